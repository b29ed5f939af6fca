#pragma once

#include "ui/base/NativeToolbar.h"

namespace qv
{

// The toolbar of the preferences window: TBGeneral, TBFieldNames, TBSoftwareUpdate, in that order.
class TBPrefs : public NativeToolbar
{
    Q_OBJECT
public:
    explicit TBPrefs(QWidget* parent = nullptr);

    ToolButton* TBGeneral = nullptr;
    ToolButton* TBFieldNames = nullptr;
    ToolButton* TBSoftwareUpdate = nullptr;
};

} // namespace qv

#pragma once

#include "ui/base/NativeToolbar.h"

namespace qv
{

// The toolbar of the variable list editor: TBNew, TBEdit, TBDelete, TBImport, TBExport, in that order.
class TBVariables : public NativeToolbar
{
    Q_OBJECT
public:
    explicit TBVariables(QWidget* parent = nullptr);

    ToolButton* TBNew = nullptr;
    ToolButton* TBEdit = nullptr;
    ToolButton* TBDelete = nullptr;
    ToolButton* TBImport = nullptr;
    ToolButton* TBExport = nullptr;
};

} // namespace qv

#pragma once

#include "ui/base/NativeToolbar.h"

namespace qv
{

// The toolbar of the import window: TBCSV, TBText, TBAddressBook, TBweb, in that order.
class TBImport : public NativeToolbar
{
    Q_OBJECT
public:
    explicit TBImport(QWidget* parent = nullptr);

    ToolButton* TBCSV = nullptr;
    ToolButton* TBText = nullptr;
    ToolButton* TBAddressBook = nullptr;
    ToolButton* TBweb = nullptr;
};

} // namespace qv

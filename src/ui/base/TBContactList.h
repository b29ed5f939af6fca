#pragma once

#include "ui/base/NativeToolbar.h"

namespace qv
{

// The toolbar of the contact list editor: TBNew, TBEdit, TbDelete, TbFlagSelected, TBDeleteAll, TBImport, TBExport, TBFieldNames, TBAdvanced, TBSubscribePage, in that order.
class TBContactList : public NativeToolbar
{
    Q_OBJECT
public:
    explicit TBContactList(QWidget* parent = nullptr);

    ToolButton* TBNew = nullptr;
    ToolButton* TBEdit = nullptr;
    ToolButton* TbDelete = nullptr;
    ToolButton* TbFlagSelected = nullptr;
    ToolButton* TBDeleteAll = nullptr;
    ToolButton* TBImport = nullptr;
    ToolButton* TBExport = nullptr;
    ToolButton* TBFieldNames = nullptr;
    ToolButton* TBAdvanced = nullptr;
    ToolButton* TBSubscribePage = nullptr;
};

} // namespace qv

#pragma once

#include "compose/ComposeSheet.h"

#include <QPointer>

namespace qv
{

class ListBoxStriped;

// The "Choose List Variable" sheet: puts a variable tag for the chosen
// global or local variable list at the saved selection of a text control
// of its document ("[--Variable:Random:" or "[--Variable:Sequential:", the
// scope, ":", the list's name and "--]").
class wndAssignVariableList : public ComposeSheet
{
    Q_OBJECT
public:
    explicit wndAssignVariableList(wndMain* parent);

    bool mSequential = false;
    int SavedSelStart = 0;
    int SavedSelLength = 0;
    QPointer<QWidget> xFocusControl;
    ListBoxStriped* lstLists = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnChoose = nullptr;

    void LoadData();
    void btnChoose_Action();
};

} // namespace qv

#pragma once

#include "compose/ComposeSheet.h"

class QLineEdit;
class QRadioButton;

namespace qv
{

// The sheet that creates a local list of its document: a name and the kind
// (contacts or variables). The name must not be empty, hold ":" or repeat
// the name of a local list of that kind (letter case ignored).
class wndListNewLocal : public ComposeSheet
{
    Q_OBJECT
public:
    explicit wndListNewLocal(wndMain* parent);

    QLineEdit* txtName = nullptr;
    QRadioButton* radContacts = nullptr;
    QRadioButton* radVariables = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    void btnOK_Action();
};

} // namespace qv

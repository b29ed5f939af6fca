#pragma once

#include "ui/base/WindowVRX.h"

#include <QPointer>
#include <array>

class QPushButton;

namespace qv
{

class TextFieldUndo_OLD;
class wndContactListEditor;

// The sheet in which the twelve custom fields of a contact list editor's
// working list are named. Done refuses two equal names and the six names
// the program uses for a contact's own data (letter case ignored, nothing
// trimmed); otherwise it stores all twelve, renames the editor's columns
// and marks the editor modified. Cancel changes nothing.
class wndFieldNames : public WindowVRX
{
    Q_OBJECT
public:
    explicit wndFieldNames(wndContactListEditor* editor);

    QPointer<wndContactListEditor> wParent;

    void setupControls();
    void btnDone_Action();
    void btnCancel_Action();

    TextFieldUndo_OLD* txtFieldName(int index) const { return txtFieldName_[static_cast<size_t>(index)]; }
    QPushButton* btnCancel() const { return btnCancel_; }
    QPushButton* btnDone() const { return btnDone_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::array<TextFieldUndo_OLD*, 12> txtFieldName_ {};
    QPushButton* btnCancel_ = nullptr;
    QPushButton* btnDone_ = nullptr;
};

} // namespace qv

#pragma once

#include "model/QVBContact.h"
#include "ui/base/WindowVRX.h"

#include <QPointer>
#include <array>

class QFrame;
class QLabel;
class QPushButton;

namespace qv
{

class ComboBoxUndo;
class TextFieldUndo_OLD;
class wndContactListEditor;

// The dialog in which one contact of a contact list editor's working list is
// created or changed: names, address, the twelve custom fields (labelled
// with the list's field names) and the status, with the subscription date
// below. It edits TempContact, a contact of its own (a new one with the
// UniqueID -1, or a copy); Done writes a copy into the editor's working list
// (appended with a new UniqueID, or in place of the contact with that
// UniqueID), reloads the editor's rows and marks it modified; Cancel drops
// it. Nothing typed is validated.
class wndContactDetails : public WindowVRX
{
    Q_OBJECT
public:
    wndContactDetails(wndContactListEditor* editor, QVBContactRef contact);

    QPointer<wndContactListEditor> wParent;
    QVBContactRef TempContact;

    // Fills the controls from TempContact and the editor's field names.
    void setupControls();
    void btnDone_Action();
    void btnCancel_Action();

    QLabel* lblInfo(int index) const { return lblInfo_[static_cast<size_t>(index)]; }
    QLabel* lblCustomField(int index) const { return lblCustomField_[static_cast<size_t>(index)]; }
    TextFieldUndo_OLD* txtCustomField(int index) const { return txtCustomField_[static_cast<size_t>(index)]; }
    TextFieldUndo_OLD* txtFirstName() const { return txtFirstName_; }
    TextFieldUndo_OLD* txtLastName() const { return txtLastName_; }
    TextFieldUndo_OLD* txtEMail() const { return txtEMail_; }
    QPushButton* btnCancel() const { return btnCancel_; }
    QPushButton* btnDone() const { return btnDone_; }
    ComboBoxUndo* popStatus() const { return popStatus_; }
    QLabel* txtDateSubscribed() const { return txtDateSubscribed_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CreateControls();

    bool assigningValues = false;
    std::array<QLabel*, 4> lblInfo_ {};
    std::array<QFrame*, 2> sepMain_ {};
    std::array<QLabel*, 12> lblCustomField_ {};
    std::array<TextFieldUndo_OLD*, 12> txtCustomField_ {};
    TextFieldUndo_OLD* txtFirstName_ = nullptr;
    TextFieldUndo_OLD* txtLastName_ = nullptr;
    TextFieldUndo_OLD* txtEMail_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
    QPushButton* btnDone_ = nullptr;
    ComboBoxUndo* popStatus_ = nullptr;
    QLabel* txtDateSubscribed_ = nullptr;
};

} // namespace qv

/*
 * Builds and runs the contact details dialog. CreateControls places every control at a fixed
 * position and wires each field so that an edit is written straight into TempContact.
 * setupControls fills the fields from TempContact with assigningValues raised, so the filling is
 * not written back; the constructor does not call it, so the fields stay empty until it is called.
 * btnDone_Action copies TempContact into the editor's working list and closes, and Cancel just
 * closes, leaving the working list untouched. In keyPressEvent, Escape means Cancel and Return or
 * Enter means Done.
 */
#include "lists/wndContactDetails.h"

#include "lists/wndContactListEditor.h"
#include "ui/controls/ComboBoxUndo.h"
#include "ui/controls/ListBoxStriped.h"
#include "ui/controls/TextFieldUndo_OLD.h"
#include "util/ShowMessage.h"

#include <QCompleter>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace qv
{

namespace
{
// A right-aligned caption 100 wide, so its text ends at left + 100, just before the field that
// field() places at left + 112 (20 + 112 = 132 for First Name).
QLabel* caption(QWidget* parent, const QString& text, int left, int top)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(left, top, 100, 16);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

TextFieldUndo_OLD* field(QWidget* parent, const QString& name, int left, int top)
{
    auto* f = new TextFieldUndo_OLD(parent);
    f->setObjectName(name);
    f->setGeometry(left, top, 162, 22);
    return f;
}

QFrame* separator(QWidget* parent, int top)
{
    auto* s = new QFrame(parent);
    s->setFrameShape(QFrame::HLine);
    s->setFrameShadow(QFrame::Sunken);
    s->setGeometry(20, top, 560, 2);
    return s;
}
} // namespace

// Application modal, without a menu bar or a Window menu entry, and deleted on close, so each
// close() in Done or Cancel also destroys the dialog and its TempContact reference.
wndContactDetails::wndContactDetails(wndContactListEditor* editor, QVBContactRef contact)
    : WindowVRX(editor)
    , wParent(editor)
    , TempContact(std::move(contact))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(QStringLiteral("Contact Details"));
    IncludeInWindowMenu = false;
    setMenuBar(nullptr);
    setFixedSize(600, 374);
    CreateControls();
    AddMenuHandlers();
}

void wndContactDetails::CreateControls()
{
    auto* content = new QWidget(this);
    setCentralWidget(content);
    // Names and address, then the custom fields in two columns of six.
    lblInfo_[0] = caption(content, QStringLiteral("First Name:"), 20, 14);
    txtFirstName_ = field(content, QStringLiteral("txtFirstName"), 132, 11);
    lblInfo_[1] = caption(content, QStringLiteral("Last Name:"), 306, 14);
    txtLastName_ = field(content, QStringLiteral("txtLastName"), 418, 11);
    lblInfo_[2] = caption(content, QStringLiteral("E-Mail:"), 20, 44);
    txtEMail_ = field(content, QStringLiteral("txtEMail"), 132, 41);
    sepMain_[0] = separator(content, 77);
    // Fields 1 to 6 go down the left column and 7 to 12 down the right one; for i = 7, left = 306
    // and top = 96 + 30 × 1 = 126, with its field at 418, 123. The last row (i = 5 or 11) sits at
    // 246, above the separator at 279.
    for (int i = 0; i < 12; ++i) {
        const int left = i < 6 ? 20 : 306;
        const int top = 96 + 30 * (i % 6);
        lblCustomField_[static_cast<size_t>(i)]
            = caption(content, QStringLiteral("Field ") + QString::number(i + 1) + QLatin1Char(':'), left, top);
        txtCustomField_[static_cast<size_t>(i)] = field(content, QStringLiteral("txtCustomField"), left + 112, top - 3);
        // All twelve fields share one object name, so the "Index" property is what tells the
        // shared handler which custom field an edit belongs to.
        txtCustomField_[static_cast<size_t>(i)]->setProperty("Index", i);
    }
    sepMain_[1] = separator(content, 279);
    lblInfo_[3] = caption(content, QStringLiteral("Status:"), 20, 297);
    btnCancel_ = new QPushButton(QStringLiteral("Cancel"), content);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    btnCancel_->setGeometry(418, 334, 75, 24);
    btnCancel_->setAutoDefault(false);
    btnDone_ = new QPushButton(QStringLiteral("Done"), content);
    btnDone_->setObjectName(QStringLiteral("btnDone"));
    btnDone_->setGeometry(505, 334, 75, 24);
    btnDone_->setDefault(true);
    popStatus_ = new ComboBoxUndo(content);
    popStatus_->setObjectName(QStringLiteral("popStatus"));
    popStatus_->setEditable(true);
    popStatus_->setInsertPolicy(QComboBox::NoInsert);
    popStatus_->setGeometry(132, 294, 220, 24);
    // No status is chosen until setupControls puts the contact's text in.
    popStatus_->setCurrentIndex(-1);
    // A placeholder; setupControls replaces the whole text with the date or "unknown".
    txtDateSubscribed_ = new QLabel(QStringLiteral("Subscribed: ^0"), content);
    txtDateSubscribed_->setObjectName(QStringLiteral("txtDateSubscribed"));
    txtDateSubscribed_->setGeometry(20, 334, 303, 20);
    QFont small = txtDateSubscribed_->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    txtDateSubscribed_->setFont(small);

    // Tab order: names, address, custom fields down the left column and
    // then the right one, status and buttons.
    QWidget* previous = txtFirstName_;
    for (QWidget* next : { static_cast<QWidget*>(txtLastName_), static_cast<QWidget*>(txtEMail_) }) {
        setTabOrder(previous, next);
        previous = next;
    }
    for (TextFieldUndo_OLD* f : txtCustomField_) {
        setTabOrder(previous, f);
        previous = f;
    }
    setTabOrder(previous, popStatus_);
    setTabOrder(popStatus_, btnCancel_);
    setTabOrder(btnCancel_, btnDone_);

    // Each edit is written into TempContact at once, so the dialog's contact is always current and
    // Done needs no gathering step; edits made while assigningValues is set (the filling) are
    // ignored.
    const auto bind = [this](TextFieldUndo_OLD* f, void (QVBContact::*set)(QStringView)) {
        connect(f, &TextFieldUndo::TextChange, this, [this, f, set] {
            if (!assigningValues)
                (TempContact.get()->*set)(f->text());
        });
    };
    bind(txtFirstName_, &QVBContact::SetFirstName);
    bind(txtLastName_, &QVBContact::SetLastName);
    bind(txtEMail_, &QVBContact::SetEMailAddress);
    for (TextFieldUndo_OLD* f : txtCustomField_)
        connect(f, &TextFieldUndo::TextChange, this, [this, f] {
            if (!assigningValues)
                TempContact->SetCustomFieldValue(f->property("Index").toInt(), f->text());
        });
    connect(popStatus_, &ComboBoxBugFix::TextChanged, this, [this] {
        if (!assigningValues)
            TempContact->SetStatus(popStatus_->currentText());
    });
    connect(btnDone_, &QPushButton::clicked, this, [this] { btnDone_Action(); });
    connect(btnCancel_, &QPushButton::clicked, this, [this] { btnCancel_Action(); });
}

void wndContactDetails::setupControls()
{
    // The old value is restored rather than cleared, so a call made while values are already being
    // assigned leaves the flag raised for its caller.
    const bool saved = assigningValues;
    assigningValues = true;
    // Cleared first so that calling setupControls again does not list the statuses twice.
    popStatus_->clear();
    popStatus_->addItems(wndContactListEditor::StatusTexts());
    if (QCompleter* c = popStatus_->completer())
        c->setCaseSensitivity(Qt::CaseInsensitive);
    txtFirstName_->setText(TempContact->FirstName());
    txtFirstName_->setCursorPosition(static_cast<int>(txtFirstName_->text().size()));
    txtLastName_->setText(TempContact->LastName());
    txtEMail_->setText(TempContact->EMailAddress());
    const std::optional<Date> date = TempContact->dateSubscribed();
    txtDateSubscribed_->setText(QStringLiteral("Subscribed: ") + (date ? date->LongDate() : QStringLiteral("unknown")));
    // The index is reset before the text is set, so a status that is not one of StatusTexts still
    // shows as typed text in the editable box.
    popStatus_->setCurrentIndex(-1);
    popStatus_->setEditText(TempContact->Status());
    for (int i = 0; i < 12; ++i) {
        txtCustomField_[static_cast<size_t>(i)]->setText(TempContact->CustomFieldValue(i));
        lblCustomField_[static_cast<size_t>(i)]->setText(
            wParent ? wParent->lstContacts()->Heading(wndContactListEditor::ColCustom0 + i) : QString());
    }
    ResetUndo();
    assigningValues = saved;
}

void wndContactDetails::btnDone_Action()
{
    wndContactListEditor* editor = wParent.data();
    // With no editor left there is nowhere to write the contact, so the dialog just closes.
    if (!editor) {
        close();
        return;
    }
    ContactList& list = *editor->TempContactList;
    // UniqueID -1 marks a contact made by the dialog: it gets a new UniqueID from the list before
    // being appended.
    if (TempContact->UniqueID() == -1) {
        TempContact->SetUniqueID(list.generateNewContactUID());
        list.MyContacts().Append(TempContact->duplicateMe());
    } else if (const int pos = list.returnContactArrayPosFromUniqueID(TempContact->UniqueID()); pos >= 0) {
        list.MyContacts().Replace(pos, TempContact->duplicateMe());
    } else {
        // Its contact left the list while the window was open: nothing is
        // lost, it comes back at the end.
        list.MyContacts().Append(TempContact->duplicateMe());
        ShowMessage(QStringLiteral("This contact was no longer in the list, so it was added again at its end."));
    }
    // The rows are rebuilt and the editor is marked modified before close(), since close() deletes
    // this dialog.
    editor->ReloadList();
    editor->SetWindowModifiedVRX(true);
    close();
}

void wndContactDetails::btnCancel_Action() { close(); }

void wndContactDetails::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        btnCancel_->click();
        return;
    }
    // While the status drop list is open, Return goes to the combo box to pick the item instead of
    // pressing Done.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !popStatus_->view()->isVisible()) {
        btnDone_->click();
        return;
    }
    WindowVRX::keyPressEvent(event);
}

} // namespace qv

/*
 * Builds and runs the sheet in which a contact list editor's twelve custom field names are edited.
 * The constructor lays out the fields in two columns of six, then the Cancel and Done buttons;
 * setupControls must follow to copy the names from the editor's working list into the fields and
 * reset their undo. Done compares each name's TextKey against six reserved names and against the
 * fields before it, and only when all differ writes the twelve names back to the editor, refreshes
 * its column headings and marks it modified. Escape presses Cancel and Return or Enter presses
 * Done.
 */
#include "lists/wndFieldNames.h"

#include "framework/TextCompare.h"
#include "lists/wndContactListEditor.h"
#include "ui/controls/TextFieldUndo_OLD.h"
#include "util/ShowMessage.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QSet>

namespace qv
{

wndFieldNames::wndFieldNames(wndContactListEditor* editor)
    : WindowVRX(editor)
    , wParent(editor)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Sheet | Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Field Names"));
    IncludeInWindowMenu = false;
    setMenuBar(nullptr);
    setFixedSize(400, 246);
    auto* content = new QWidget(this);
    setCentralWidget(content);
    for (int i = 0; i < 12; ++i) {
        auto* f = new TextFieldUndo_OLD(content);
        f->setObjectName(QStringLiteral("txtFieldName"));
        f->setProperty("Index", i);
        // Fields 0 to 5 form the left column at x 20 and fields 6 to 11 the right column at x 205,
        // 30 pixels apart from y 14: field 7 sits at (205, 44).
        f->setGeometry(i < 6 ? 20 : 205, 14 + 30 * (i % 6), 175, 22);
        if (i > 0)
            setTabOrder(txtFieldName_[static_cast<size_t>(i - 1)], f);
        txtFieldName_[static_cast<size_t>(i)] = f;
    }
    btnCancel_ = new QPushButton(QStringLiteral("Cancel"), content);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    btnCancel_->setGeometry(218, 206, 75, 24);
    btnCancel_->setAutoDefault(false);
    btnDone_ = new QPushButton(QStringLiteral("Done"), content);
    btnDone_->setObjectName(QStringLiteral("btnDone"));
    btnDone_->setGeometry(305, 206, 75, 24);
    btnDone_->setDefault(true);
    setTabOrder(txtFieldName_[11], btnCancel_);
    setTabOrder(btnCancel_, btnDone_);
    connect(btnDone_, &QPushButton::clicked, this, [this] { btnDone_Action(); });
    connect(btnCancel_, &QPushButton::clicked, this, [this] { btnCancel_Action(); });
    AddMenuHandlers();
}

void wndFieldNames::setupControls()
{
    // wParent is a QPointer, so it is null once the editor is gone and the fields then stay as
    // built.
    if (!wParent)
        return;
    for (int i = 0; i < 12; ++i)
        txtFieldName_[static_cast<size_t>(i)]->setText(wParent->TempContactList->FieldNames[static_cast<size_t>(i)]);
    txtFieldName_[0]->setCursorPosition(static_cast<int>(txtFieldName_[0]->text().size()));
    ResetUndo();
}

void wndFieldNames::btnDone_Action()
{
    QSet<QString> taken;
    for (const char* reserved :
        { "First Name", "Last Name", "Full Name", "E-Mail Address", "Status", "Subscribed Date" })
        taken.insert(TextKey(QString::fromLatin1(reserved)));
    // Each key is added to the set only after it is checked, so a name equal to a reserved one or
    // to any earlier field is refused; two blank fields give the same key and are refused too.
    for (TextFieldUndo_OLD* f : txtFieldName_) {
        const QString key = TextKey(f->text());
        if (taken.contains(key)) {
            ShowMessage(QStringLiteral("Field names are not all unique, please correct to continue.\n\nTo resolve "
                                       "issues with importing and variable insertion in dynamic e-mails, we do not "
                                       "allow any two field names to be the same. Additionally, there are a few "
                                       "internal reserved names. You can not name a custom field 'First Name', "
                                       "'Last Name', 'Full Name', 'E-mail Address', 'Status', or 'Subscribed Date'."),
                false);
            return;
        }
        taken.insert(key);
    }
    // If the editor closed while the sheet was open, Done writes nothing and just closes the
    // sheet.
    wndContactListEditor* editor = wParent.data();
    if (editor) {
        for (int i = 0; i < 12; ++i)
            editor->TempContactList->FieldNames[static_cast<size_t>(i)] = txtFieldName_[static_cast<size_t>(i)]->text();
        editor->LoadHeaderNames();
        editor->SetWindowModifiedVRX(true);
    }
    close();
}

void wndFieldNames::btnCancel_Action() { close(); }

void wndFieldNames::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        btnCancel_->click();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        btnDone_->click();
        return;
    }
    WindowVRX::keyPressEvent(event);
}

} // namespace qv

#include "lists/wndContactListEditor.h"

#include "compose/wndMain.h"
#include "ui/controls/ListBoxStriped.h"
#include "ui/shell/MenuCommands.h"
#include "ui/shell/menuMain.h"
#include "util/ShowMessage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace qv
{

namespace
{
int askSaveSheet(wndContactListEditor* w)
{
    QMessageBox box(w);
    box.setWindowModality(Qt::WindowModal);
    box.setIcon(QMessageBox::Warning);
    box.setText(QStringLiteral("Do you want to save changes to this list before closing?"));
    box.setInformativeText(QStringLiteral("If you don't save, your changes will be lost. "));
    QPushButton* save = box.addButton(QStringLiteral("&Save"), QMessageBox::AcceptRole);
    QPushButton* dontSave = box.addButton(QStringLiteral("&Don't Save"), QMessageBox::DestructiveRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(save);
    box.exec();
    if (box.clickedButton() == save)
        return 0;
    return box.clickedButton() == dontSave ? 1 : 2;
}

bool confirmSheet(wndContactListEditor* w, const QString& message)
{
    QMessageBox box(QMessageBox::Question, QString(), message, QMessageBox::NoButton, w);
    box.setWindowModality(Qt::WindowModal);
    QPushButton* yes = box.addButton(QStringLiteral("&Delete"), QMessageBox::DestructiveRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(yes);
    box.exec();
    return box.clickedButton() == yes;
}

wndContactListEditor::SaveQuestion& saveQuestion()
{
    static wndContactListEditor::SaveQuestion q = askSaveSheet;
    return q;
}

wndContactListEditor::ConfirmQuestion& confirmQuestion()
{
    static wndContactListEditor::ConfirmQuestion q = confirmSheet;
    return q;
}

QString dateText(const QVBContact& c)
{
    const std::optional<Date> d = c.dateSubscribed();
    return d ? d->ShortDate() : QString();
}
} // namespace

wndContactListEditor::SaveQuestion wndContactListEditor::SetSaveQuestion(SaveQuestion question)
{
    SaveQuestion old = saveQuestion();
    saveQuestion() = question ? std::move(question) : SaveQuestion(askSaveSheet);
    return old;
}

wndContactListEditor::ConfirmQuestion wndContactListEditor::SetConfirmQuestion(ConfirmQuestion question)
{
    ConfirmQuestion old = confirmQuestion();
    confirmQuestion() = question ? std::move(question) : ConfirmQuestion(confirmSheet);
    return old;
}

void wndContactListEditor::Install()
{
    wndMain::services().OpenContactListEditor = [](wndMain* document, ContactListRef workingCopy) -> QWidget* {
        auto* editor = new wndContactListEditor(document, std::move(workingCopy));
        editor->show();
        editor->raise();
        editor->activateWindow();
        return editor;
    };
}

wndContactListEditor::wndContactListEditor(wndMain* document, ContactListRef workingCopy)
    : wParent(document)
    , TempContactList(std::move(workingCopy))
{
    if (!TempContactList)
        TempContactList = ContactList::Create();
    resize(688, 403);
    setMinimumSize(425, 250);
    setWindowTitle(TempContactList->Name + QStringLiteral(" (Local)"));

    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    lstContacts_ = new ListBoxStriped(content);
    lstContacts_->setObjectName(QStringLiteral("lstContacts"));
    lstContacts_->SetColumnCount(ColumnCount);
    lstContacts_->SetHasHeading(true);
    lstContacts_->SetMultipleSelection(true);
    lstContacts_->DoNotUseGradient = true;
    lstContacts_->UseEnhancedSorting = true;
    QStringList widths { QStringLiteral("50") };
    for (int c = 1; c < ColumnCount; ++c)
        widths << QStringLiteral("150");
    lstContacts_->SetColumnWidths(widths.join(QLatin1Char(',')));
    const char* const headings[] = { "#", "First Name", "Last Name", "E-Mail Address", "Status", "Date Subscribed" };
    for (int c = 0; c < ColCustom0; ++c)
        lstContacts_->SetHeading(c, QString::fromLatin1(headings[c]));
    for (int i = 0; i < QVBContact::kCustomFieldCount; ++i) {
        const QString name = TempContactList->FieldNames[static_cast<size_t>(i)];
        lstContacts_->SetHeading(
            ColCustom0 + i, name.isEmpty() ? QStringLiteral("untitled ") + QString::number(i + 1) : name);
    }
    for (int c = ColFirst; c < ColumnCount; ++c)
        if (c != ColDate)
            lstContacts_->SetColumnType(c, 3);
    layout->addWidget(lstContacts_, 1);

    auto* bar = new QWidget(content);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(6, 4, 6, 4);
    btnNewContact_ = new QPushButton(QStringLiteral("New Contact"), bar);
    btnNewContact_->setObjectName(QStringLiteral("btnNewContact"));
    btnDelete_ = new QPushButton(QStringLiteral("Delete"), bar);
    btnDelete_->setObjectName(QStringLiteral("btnDelete"));
    lblCount_ = new QLabel(bar);
    lblCount_->setObjectName(QStringLiteral("lblCount"));
    barLayout->addWidget(btnNewContact_);
    barLayout->addWidget(btnDelete_);
    barLayout->addStretch(1);
    barLayout->addWidget(lblCount_);
    layout->addWidget(bar);
    setCentralWidget(content);

    connect(btnNewContact_, &QPushButton::clicked, this, [this] { NewContact(); });
    connect(btnDelete_, &QPushButton::clicked, this, [this] { DeleteSelected(); });
    connect(lstContacts_, &ListBoxStriped::Change, this, [this] { updateButtons(); });
    connect(lstContacts_, &ListBoxStriped::CellAction, this, [this](int row, int column) { cellEdited(row, column); });
    lstContacts_->KeyDown = [this](const QString& key) {
        if (key.isEmpty() || lstContacts_->IsEditing())
            return false;
        const ushort code = key.at(0).unicode();
        if (code == 8 || code == 127) {
            DeleteSelected();
            return true;
        }
        return false;
    };

    AddMenuHandler(this, QStringLiteral("FileSave"), [this](int) {
        SaveList();
        return true;
    });
    AddMenuHandler(this, QStringLiteral("FileNewContact"), [this](int) {
        NewContact();
        return true;
    });
    AddMenuHandlers();

    reloadRows();
    SetWindowModifiedVRX(false);
}

void wndContactListEditor::reloadRows()
{
    lstContacts_->DeleteAllRows();
    const RecordArray<QVBContact>& contacts = TempContactList->MyContacts();
    for (int i = 0; i < contacts.Count(); ++i) {
        lstContacts_->AddRow(QString());
        fillRow(lstContacts_->LastIndex(), *contacts[i]);
    }
    updateCount();
    updateButtons();
}

void wndContactListEditor::fillRow(int row, const QVBContact& contact)
{
    lstContacts_->SetRowTag(row, contact.UniqueID());
    lstContacts_->SetCell(row, ColNumber, QString::number(row + 1));
    lstContacts_->SetCell(row, ColFirst, contact.FirstName());
    lstContacts_->SetCell(row, ColLast, contact.LastNameView().toString());
    lstContacts_->SetCell(row, ColEMail, contact.EMailAddress());
    lstContacts_->SetCell(row, ColStatus, contact.StatusView().toString());
    lstContacts_->SetCell(row, ColDate, dateText(contact));
    for (int i = 0; i < QVBContact::kCustomFieldCount; ++i)
        lstContacts_->SetCell(row, ColCustom0 + i, contact.CustomFieldValue(i));
}

void wndContactListEditor::cellEdited(int row, int column)
{
    const int pos = TempContactList->returnContactArrayPosFromUniqueID(lstContacts_->RowTag(row).toInt());
    if (pos < 0)
        return;
    QVBContact& c = *TempContactList->MyContacts()[pos];
    const QString text = lstContacts_->Cell(row, column);
    switch (column) {
    case ColFirst:
        c.SetFirstName(text);
        break;
    case ColLast:
        c.SetLastName(text);
        break;
    case ColEMail:
        c.SetEMailAddress(text);
        break;
    case ColStatus:
        c.SetStatus(text);
        break;
    default:
        if (column < ColCustom0 || column >= ColumnCount)
            return;
        c.SetCustomFieldValue(column - ColCustom0, text);
        break;
    }
    SetWindowModifiedVRX(true);
}

void wndContactListEditor::NewContact()
{
    QVBContactRef c = QVBContact::Create();
    c->SetUniqueID(TempContactList->generateNewContactUID());
    c->SetStatus(u"OK");
    TempContactList->MyContacts().Append(c);
    lstContacts_->AddRow(QString());
    const int row = lstContacts_->LastIndex();
    fillRow(row, *c);
    lstContacts_->SetListIndex(row);
    updateCount();
    SetWindowModifiedVRX(true);
    lstContacts_->setFocus();
    lstContacts_->EditCell(row, ColEMail);
}

void wndContactListEditor::DeleteSelected()
{
    std::vector<int> rows;
    for (int r = 0; r < lstContacts_->RowCount(); ++r)
        if (lstContacts_->Selected(r))
            rows.push_back(r);
    if (rows.empty())
        return;
    const QString message = rows.size() == 1
        ? QStringLiteral("Are you sure you want to delete the selected contact?")
        : QStringLiteral("Are you sure you want to delete the ") + QString::number(rows.size())
            + QStringLiteral(" selected contacts?");
    if (!confirmQuestion()(this, message))
        return;
    RecordArray<QVBContact>& contacts = TempContactList->MyContacts();
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const int pos = TempContactList->returnContactArrayPosFromUniqueID(lstContacts_->RowTag(*it).toInt());
        if (pos >= 0)
            contacts.Remove(pos);
    }
    reloadRows();
    SetWindowModifiedVRX(true);
}

bool wndContactListEditor::SaveList()
{
    const int32_t pos = wParent ? wParent->returnContactListArrayPosFromUID(TempContactList->UniqueID) : -1;
    if (pos < 0) {
        ShowMessage(QStringLiteral("The list \"") + TempContactList->Name
            + QStringLiteral("\" could not be saved: its document no longer has it."));
        return false;
    }
    wParent->xContactLists()[static_cast<size_t>(pos)] = TempContactList->duplicateMe();
    wParent->SetWindowModifiedVRX(true);
    SetWindowModifiedVRX(false);
    return true;
}

bool wndContactListEditor::Event_CancelClose(bool)
{
    if (property("doNotSave").toBool() || !GetWindowModifiedVRX())
        return false;
    show();
    raise();
    switch (saveQuestion()(this)) {
    case 0:
        return !SaveList();
    case 1:
        return false;
    default:
        return true;
    }
}

void wndContactListEditor::Event_EnableMenuItems()
{
    if (MenuItem* item = menuMain::FileNewContact())
        item->setEnabled(true);
    if (MenuItem* item = menuMain::FileSave(); item && GetWindowModifiedVRX())
        item->setEnabled(true);
}

void wndContactListEditor::updateButtons() { btnDelete_->setEnabled(lstContacts_->ListIndex() >= 0); }

void wndContactListEditor::updateCount()
{
    const int n = TempContactList->MyContacts().Count();
    lblCount_->setText(n == 1 ? QStringLiteral("1 contact") : QString::number(n) + QStringLiteral(" contacts"));
}

} // namespace qv

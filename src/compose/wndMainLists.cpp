// The document's local lists: the list box of the Mailing Lists page, its
// buttons and keys, opening a list in its editor and deleting a list, and
// the choice of the recipient list on the Compose page.
#include "compose/DocumentWorkers.h"
#include "compose/wndAssignContactList.h"
#include "compose/wndListNewLocal.h"
#include "compose/wndMain.h"
#include "document/ListReference.h"
#include "settings/modGlobals.h"
#include "ui/controls/ListBoxStriped.h"
#include "ui/controls/UtilityButton.h"
#include "ui/controls/UtilityButtonBar.h"
#include "util/ShowMessage.h"
#include "util/gui/ResourcePictures.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <algorithm>

namespace qv
{

QImage wndMain::LocalListPicture(bool contacts, double scale)
{
    // Contact lists and variable lists get different pictures, with the larger variant at a scale
    // above 1. A missing picture gives a null image.
    Picture p;
    if (contacts)
        p = scale > 1 ? ResourcePictures::_108() : ResourcePictures::_1081();
    else
        p = scale > 1 ? ResourcePictures::bookmark32() : ResourcePictures::bookmark16();
    return p ? *p : QImage();
}

void wndMain::reloadLocalLists()
{
    lstLocalLists->DeleteAllRows();
    // Column 0 holds the name, column 1 the kind ("Contacts" or "Variables") and column 2 the
    // UniqueID as text; listsEdit and listsDelete read the kind and id back from columns 1 and 2.
    for (const ContactListRef& l : xContactLists())
        lstLocalLists->AddRow(QStringList { l->Name, QStringLiteral("Contacts"), QString::number(l->UniqueID) });
    for (const VariableListRef& l : xVariableLists())
        lstLocalLists->AddRow(QStringList { l->Name, QStringLiteral("Variables"), QString::number(l->UniqueID) });
    lstLocalLists->Sort();
    // No row stays selected after a reload, and the change handler then disables the edit and
    // remove buttons.
    lstLocalLists->SetListIndex(-1);
    lstLocalLists_Change();
}

void wndMain::lstLocalLists_Change()
{
    const bool selected = lstLocalLists->ListIndex() != -1;
    btnListsEdit->setEnabled(selected);
    cvsListsRemove->SetEnabled(selected);
}

bool wndMain::lstLocalLists_KeyDown(const QString& key)
{
    if (key.isEmpty())
        return false;
    const ushort code = key.at(0).unicode();
    // Only the first character's code counts. Codes 13 or 3 open the list, and 8 or 127 delete it;
    // Control held skips the confirmation. Returning true consumes the key.
    if (code == 13 || code == 3) {
        listsEdit();
        return true;
    }
    if (code == 8 || code == 127) {
        listsDelete(QApplication::keyboardModifiers() & Qt::ControlModifier);
        return true;
    }
    return false;
}

void wndMain::listsEdit()
{
    const int row = lstLocalLists->ListIndex();
    if (row < 0)
        return;
    const QString kind = lstLocalLists->Cell(row, 1);
    const int32_t id = lstLocalLists->Cell(row, 2).toInt();
    const bool contacts = kind.compare(QLatin1String("Contacts"), Qt::CaseInsensitive) == 0;
    const bool variables = kind.compare(QLatin1String("Variables"), Qt::CaseInsensitive) == 0;
    // A kind other than the two known ones, compared case-insensitively, does nothing.
    if (!contacts && !variables)
        return;
    const WorkerKind editorKind = contacts ? WorkerKind::ContactListEditor : WorkerKind::VariableListEditor;
    // An editor already open for this kind and id is brought to the front, so one list never gets
    // two editors.
    for (QWidget* w : WorkerWindows())
        if (WorkerKindOf(w) == editorKind && WorkerListID(w) == id) {
            w->show();
            w->raise();
            w->activateWindow();
            return;
        }
    QWidget* editor = nullptr;
    if (contacts) {
        const int32_t pos = returnContactListArrayPosFromUID(id);
        // A list missing from the array, or an unset service, opens nothing.
        if (pos < 0 || !services().OpenContactListEditor)
            return;
        // The editor receives the copy made by duplicateMe, not the stored list.
        editor = services().OpenContactListEditor(this, xContactLists()[pos]->duplicateMe());
    } else {
        const int32_t pos = returnVariableListArrayPosFromUID(id);
        if (pos < 0 || !services().OpenVariableListEditor)
            return;
        editor = services().OpenVariableListEditor(this, xVariableLists()[pos]->duplicateMe());
    }
    // Registering the editor with the list id is what lets the search above, and listsDelete, find
    // it later.
    if (editor)
        MarkWorker(editor, this, editorKind, id);
}

void wndMain::listsDelete(bool skipConfirmation)
{
    const int row = lstLocalLists->ListIndex();
    if (row < 0) {
        ShowMessage(QStringLiteral("At least one list must be selected in order to perform this operation."), false);
        return;
    }
    // While wMsg is set, the window is only brought forward and nothing is deleted.
    if (wMsg) {
        show();
        raise();
        return;
    }
    // The kind and identifier of the list of a row, and its open editors.
    struct Listed {
        bool contacts;
        int32_t id;
        QList<QWidget*> editors;
    };
    // Looks up every open editor of the row's list by kind and id.
    const auto listed = [this](int listRow) {
        Listed l { lstLocalLists->Cell(listRow, 1).compare(QLatin1String("Contacts"), Qt::CaseInsensitive) == 0,
            lstLocalLists->Cell(listRow, 2).toInt(), {} };
        const WorkerKind editorKind = l.contacts ? WorkerKind::ContactListEditor : WorkerKind::VariableListEditor;
        for (QWidget* w : WorkerWindows())
            if (WorkerKindOf(w) == editorKind && WorkerListID(w) == l.id)
                l.editors << w;
        return l;
    };
    // An editor of the list waiting for an answer (whether to save) is never
    // closed around its question: the deletion asks first.
    bool editorWaits = false;
    for (QWidget* w : listed(row).editors)
        editorWaits = editorWaits || WorkerShowsSheet(w);
    // The question is skipped only when skipConfirmation is set and no editor shows a sheet.
    if (!skipConfirmation || editorWaits) {
        show();
        QString message = QStringLiteral("Are you sure you want to permanently delete the list entitled \"")
            + lstLocalLists->Cell(row, 0) + QStringLiteral("\"?");
        if (editorWaits)
            message += QStringLiteral("\n\n") + EditorWaitsExplanation();
        // Declining leaves the list and its editors as they were.
        if (!askConfirm(message))
            return;
    }
    // The row may have changed while the question was up.
    const int now = lstLocalLists->ListIndex();
    if (now < 0)
        return;
    const Listed chosen = listed(now);
    const bool contacts = chosen.contacts;
    const int32_t id = chosen.id;
    // Its editors close without asking: the list goes, and their changes with it.
    for (qsizetype i = chosen.editors.size() - 1; i >= 0; --i)
        CloseEditorOfDeletedList(chosen.editors[i]);
    if (contacts) {
        const int32_t pos = returnContactListArrayPosFromUID(id);
        // A list missing from the array skips the erase, but its row is still removed below.
        if (pos >= 0)
            xContactLists().erase(xContactLists().begin() + pos);
    } else {
        const int32_t pos = returnVariableListArrayPosFromUID(id);
        if (pos >= 0)
            xVariableLists().erase(xVariableLists().begin() + pos);
    }
    lstLocalLists->RemoveRow(now);
    lstLocalLists_Change();
    // The list box and buttons are refreshed before the document is marked modified.
    SetWindowModifiedVRX(true);
}

void wndMain::cvsListsAdd_Action()
{
    auto* sheet = new wndListNewLocal(this);
    MarkWorker(sheet, this, WorkerKind::ComposeDialog);
    sheet->ShowWithinVRX(this, false);
}

void wndMain::btnHeaderToChoose_Action()
{
    auto* sheet = new wndAssignContactList(this);
    MarkWorker(sheet, this, WorkerKind::ComposeDialog);
    sheet->hide();
    // iType must be set before LoadData, which runs while the sheet is still hidden.
    sheet->iType = 0;
    sheet->LoadData();
    sheet->ShowWithinVRX(this, false);
}

void wndMain::SetRecipientPicture(const QString& reference)
{
    // A global list counts as missing when no global contact list has its name, compared
    // case-insensitively.
    const ListReference r = ListReference::Parse(reference);
    // A global list deleted since the document named it: the field says so
    // (the check before a mailing refuses it too).
    bool missing = false;
    if (r.IsGlobal()) {
        missing = std::none_of(modGlobals::GlobalContactLists.begin(), modGlobals::GlobalContactLists.end(),
            [&](const ContactListRef& l) { return l->Name.compare(r.name, Qt::CaseInsensitive) == 0; });
    }
    // The tooltip and the red text appear only for a missing global list and are cleared
    // otherwise.
    txtHeaderTo->setToolTip(missing ? QStringLiteral("The global list \"") + r.name
                + QStringLiteral("\" no longer exists. Please choose a new one.")
                                    : QString());
    txtHeaderTo->setStyleSheet(missing ? QStringLiteral("color: rgb(192, 0, 0);") : QString());
    // Local references show the local icon and present global lists the global icon. A missing
    // global list, or a reference that is neither, shows no icon.
    if (r.IsLocal())
        cvsRecipIcon->setPixmap(QPixmap::fromImage(modGlobals::iconLocalList));
    else if (r.IsGlobal() && !missing)
        cvsRecipIcon->setPixmap(QPixmap::fromImage(modGlobals::iconGlobalList));
    else
        cvsRecipIcon->clear();
}

} // namespace qv

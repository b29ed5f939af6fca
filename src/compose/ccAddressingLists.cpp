// The addressing panel's two lists: the attachment list and the custom
// header list, with their buttons.
#include "compose/ccAddressing.h"

#include "compose/PanelHost.h"
#include "document/AttachmentCheck.h"
#include "document/CustomHeaderRules.h"
#include "ui/controls/ListBoxStriped.h"
#include "ui/controls/UtilityButton.h"
#include "ui/controls/UtilityButtonBar.h"
#include "ui/shell/FileTypes.h"
#include "util/FileHelpers.h"
#include "util/RegularFile.h"
#include "util/ShowMessage.h"
#include "util/gui/FileDialogs.h"

namespace qv
{

namespace
{

// Status column texts; btnAttachmentsVerify_Action rewrites them for every row.
const QString kOK = QStringLiteral("OK");
const QString kError = QStringLiteral("Error");

// Attachable only when CheckAttachment gives Attachable; any other state refuses the file.
bool isAttachable(const FolderItem& item) { return CheckAttachment(item) == AttachmentState::Attachable; }

} // namespace

// ---------------------------------------------------------------- attachments

void ccAddressing::addAttachmentRow(const FolderItem& file, const QString& savedPath, bool present)
{
    // When file tests false, the row is built from savedPath alone. Example: "a/b/c.pdf" shows the
    // name "c.pdf" and the path "a/b/c.pdf".
    const QString path = file ? file.NativePath() : QString();
    const QString name = file ? file.DisplayName() : savedPath.section(QLatin1Char('/'), -1);
    lstAttachments_->AddRow(QStringList { present ? kOK : kError, name, path.isEmpty() ? savedPath : path });
    const int row = lstAttachments_->LastIndex();
    // Column 0's cell tag holds the native path. AttachmentFiles and the verify button read it,
    // and an empty tag means the row has no file.
    lstAttachments_->SetCellTag(row, 0, path);
    // The row tag keeps the saved form: savedPath when one is given, otherwise SaveInfoText of the
    // file.
    lstAttachments_->SetRowTag(row, savedPath.isEmpty() ? SaveInfoText(file) : savedPath);
}

// Returns one entry per row, with a nil FolderItem for rows without a path, so the indexes match
// the rows.
std::vector<FolderItem> ccAddressing::AttachmentFiles() const
{
    std::vector<FolderItem> files;
    for (int row = 0; row < lstAttachments_->RowCount(); ++row) {
        const QString path = lstAttachments_->CellTag(row, 0).toString();
        files.push_back(path.isEmpty() ? FolderItem() : FolderItem(path));
    }
    return files;
}

// The new row is selected, then the list is sorted.
bool ccAddressing::AddChosenFile(const FolderItem& file)
{
    if (!isAttachable(file))
        return false;
    addAttachmentRow(file, QString(), true);
    lstAttachments_->SetListIndex(lstAttachments_->LastIndex());
    lstAttachments_->Sort();
    markModified();
    return true;
}

// The dialog offers the all-files filter when FileTypes has one. A cancelled dialog returns a nil
// item and nothing happens.
void ccAddressing::cvsAttachmentsAdd_Action(int, int)
{
    const FileType* all = FileTypes::AllFiles();
    const FolderItem file
        = AskForFile(QStringLiteral("Add an Attachment"), QString(), all ? all->DialogFilter() : QString(), window());
    // A pipe or a device chosen in the dialog is refused with its reason.
    if (!file.IsNil() && !AddChosenFile(file))
        ShowMessage(QStringLiteral("\"") + file.NativePath() + QStringLiteral("\" ")
                + AttachmentStateText(CheckAttachment(file)) + QStringLiteral(" and cannot be attached."),
            false);
}

// An empty drop returns at once, so the document is not marked.
void ccAddressing::lstAttachments_DropObject(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    AddDroppedFiles(paths);
}

// Dropped paths, including folders, are collected first. Only regular files become rows, all
// marked OK; unlike AddChosenFile, CheckAttachment is not consulted here.
void ccAddressing::AddDroppedFiles(const QStringList& paths)
{
    std::vector<FolderItem> files;
    for (const QString& path : paths)
        CollectFolderFiles(FolderItem(path), files, false, false, false);
    for (const FolderItem& file : files)
        if (IsRegularFile(file))
            addAttachmentRow(file, QString(), true);
    // Also when nothing was added: the row added last is selected.
    if (lstAttachments_->LastIndex() >= 0 && lstAttachments_->LastIndex() < lstAttachments_->RowCount())
        lstAttachments_->SetListIndex(lstAttachments_->LastIndex());
    lstAttachments_->Sort();
    markModified();
}

// Remove is enabled only while a row is selected.
void ccAddressing::lstAttachments_Change() { cvsAttachmentsRemove_->SetEnabled(lstAttachments_->SelCount() > 0); }

bool ccAddressing::lstAttachments_KeyDown(const QString& key)
{
    // Backspace and delete remove the selected rows. The handler returns false in every case.
    if (key == QString(QChar(8)) || key == QString(QChar(127)))
        attachmentsDelete();
    return false;
}

void ccAddressing::cvsAttachmentsRemove_Action(int, int) { attachmentsDelete(); }

void ccAddressing::attachmentsDelete()
{
    // Rows are removed from the bottom up, so each removal leaves the rows still to be checked at
    // their indexes.
    for (int row = lstAttachments_->RowCount() - 1; row >= 0; --row)
        if (lstAttachments_->Selected(row))
            lstAttachments_->RemoveRow(row);
    // Marks the document even when no row was selected.
    markModified(true);
}

// Each row's status is recomputed from its cell tag. A row without a native path, such as one
// built from a saved path alone, gets Error. With no rows the document is not marked, but the
// message still shows.
void ccAddressing::btnAttachmentsVerify_Action(int, int)
{
    for (int row = 0; row < lstAttachments_->RowCount(); ++row) {
        const QString path = lstAttachments_->CellTag(row, 0).toString();
        // A file that can no longer be read, or is no longer a regular file,
        // would stop the mailing just as a missing one does.
        const bool ok = !path.isEmpty() && isAttachable(FolderItem(path));
        lstAttachments_->SetCell(row, 0, ok ? kOK : kError);
        markModified(true);
    }
    ShowMessage(QStringLiteral("Verification complete.\n\nPlease see the status column of the attachments list."));
}

// ---------------------------------------------------------------- custom headers

void ccAddressing::cvsHeaderAdd_Action(int, int)
{
    // Adds a row with placeholder texts and starts editing its name. The modified mark comes
    // later, through lstHeaders_CellAction.
    lstHeaders_->AddRow(QStringList { QStringLiteral("name"), QStringLiteral("value") });
    lstHeaders_->EditCell(lstHeaders_->LastIndex(), 0);
}

void ccAddressing::btnHeaderEdit_Action(int, int)
{
    // With no current row (-1), nothing is edited.
    const int row = lstHeaders_->ListIndex();
    if (row >= 0)
        lstHeaders_->EditCell(row, 0);
}

void ccAddressing::lstHeaders_Change()
{
    // The Edit and Remove buttons both follow whether any row is selected.
    const bool selected = lstHeaders_->SelCount() > 0;
    btnHeaderEdit_->setEnabled(selected);
    cvsHeaderRemove_->SetEnabled(selected);
}

bool ccAddressing::lstHeaders_KeyDown(const QString& key)
{
    // An empty key becomes a null character, which matches none of the keys below. Character 3, CR
    // and LF start editing the current row's name; both handled groups return true.
    const QChar c = key.isEmpty() ? QChar() : key.at(0);
    if (c == QChar(3) || c == QChar(13) || c == QChar(10)) {
        const int row = lstHeaders_->ListIndex();
        if (row >= 0)
            lstHeaders_->EditCell(row, 0);
        return true;
    }
    if (c == QChar(8) || c == QChar(127)) {
        headersDelete();
        return true;
    }
    return false;
}

// Any cell action marks the document, unless the host is filling the controls.
void ccAddressing::lstHeaders_CellAction(int, int) { markModified(); }

void ccAddressing::cvsHeaderRemove_Action(int, int) { headersDelete(); }

void ccAddressing::headersDelete()
{
    for (int row = lstHeaders_->RowCount() - 1; row >= 0; --row)
        if (lstHeaders_->Selected(row))
            lstHeaders_->RemoveRow(row);
    markModified(true);
}

// A name is refused when HeaderNameProblem returns text; a value is refused when IsSafeHeaderValue
// rejects it. Other columns always pass, and each refusal shows its message before returning
// false.
bool ccAddressing::headerCellAcceptable(int, int column, const QString& text)
{
    if (column == 0) {
        if (const QString problem = HeaderNameProblem(text); !problem.isEmpty()) {
            ShowMessage(QStringLiteral("This header name cannot be used.\n\n") + problem);
            return false;
        }
    }
    if (column == 1 && !IsSafeHeaderValue(text)) {
        ShowMessage(QStringLiteral("This header value cannot be used.\n\nHeader values must fit on one line."));
        return false;
    }
    return true;
}

} // namespace qv

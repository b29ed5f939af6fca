/*
 * Shows the three standard file dialogs (save, open one file, pick one folder), each built on the
 * stack, started in a shared folder and run modally by runDialog. startFolder picks that folder,
 * falling back to the documents and then the home folder; runDialog records the folder of each
 * accepted choice, so the next dialog of any kind opens there. Cancelling or choosing nothing
 * gives a default FolderItem.
 */
#include "util/gui/FileDialogs.h"

#include "util/FileHelpers.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace qv
{

namespace
{

// The folder the dialogs start in: the one last used in this run, else the
// user's documents folder, else the home folder; never the folder the
// program happened to be started from.
QString& lastFolder()
{
    // One string for the whole run, shared by all three dialogs; it changes only when a dialog is
    // accepted.
    static QString folder;
    return folder;
}

QString startFolder()
{
    // Checked anew each time, so a remembered folder that has since been removed or renamed falls
    // through to the documents folder.
    if (!lastFolder().isEmpty() && QFileInfo(lastFolder()).isDir())
        return lastFolder();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

FolderItem runDialog(QFileDialog& dialog, const QString& title, const QString& prompt, const QString& filter)
{
    if (!filter.isEmpty())
        dialog.setNameFilter(filter);
    if (!prompt.isEmpty())
        dialog.setLabelText(QFileDialog::FileName, prompt);
    dialog.setWindowTitle(title);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted)
        return FolderItem();
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return FolderItem();
    // absolutePath is the containing folder: choosing /a/b/report.txt remembers /a/b, while
    // choosing the folder /a/b in AskForFolder remembers /a.
    lastFolder() = QFileInfo(chosen.first()).absolutePath();
    return FolderItem(chosen.first());
}

} // namespace

FolderItem AskForSaveFile(
    const QString& title, const QString& prompt, const QString& filter, const QString& suggestedName, QWidget* parent)
{
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("AskForSaveFile"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // false keeps the dialog's own question before an existing file is replaced.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog.setDirectory(startFolder());
    if (!filter.isEmpty())
        dialog.setNameFilter(filter);
    dialog.selectFile(SuggestedSaveName(suggestedName));
    // runDialog gets no filter because it was already set above.
    return runDialog(dialog, title, prompt, QString());
}

FolderItem AskForFile(const QString& title, const QString& prompt, const QString& filter, QWidget* parent)
{
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("AskForFile"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDirectory(startFolder());
    return runDialog(dialog, title, prompt, filter);
}

FolderItem AskForFolder(const QString& title, QWidget* parent)
{
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("AskForFolder"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setDirectory(startFolder());
    return runDialog(dialog, title, QString(), QString());
}

} // namespace qv

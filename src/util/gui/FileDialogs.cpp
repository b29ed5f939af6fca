#include "util/gui/FileDialogs.h"

#include "util/FileHelpers.h"

#include <QFileDialog>

namespace qv
{

namespace
{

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
    return chosen.isEmpty() ? FolderItem() : FolderItem(chosen.first());
}

} // namespace

FolderItem AskForSaveFile(
    const QString& title, const QString& prompt, const QString& filter, const QString& suggestedName, QWidget* parent)
{
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("AskForSaveFile"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (!filter.isEmpty())
        dialog.setNameFilter(filter);
    dialog.selectFile(SuggestedSaveName(suggestedName));
    return runDialog(dialog, title, prompt, QString());
}

FolderItem AskForFile(const QString& title, const QString& prompt, const QString& filter, QWidget* parent)
{
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("AskForFile"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return runDialog(dialog, title, prompt, filter);
}

} // namespace qv

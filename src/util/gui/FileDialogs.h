#pragma once

#include "framework/FolderItem.h"

#include <QString>

class QWidget;

// The standard save and open dialogs. Both are application-modal, run on the
// user-interface thread, and give a nil item when the user cancels.
namespace qv
{

// filter is a file-type filter in Qt's form ("Quillvane Document (*.qvb)");
// several are separated by ";;". An empty filter shows every file. A
// non-empty prompt labels the file-name field.

// Shows the save dialog with suggestedName (cut to the longest file name,
// its extension kept) and returns the file the user chose.
FolderItem AskForSaveFile(const QString& title, const QString& prompt, const QString& filter,
    const QString& suggestedName, QWidget* parent = nullptr);

// Shows the open dialog (one existing file) and returns the chosen file.
FolderItem AskForFile(const QString& title, const QString& prompt, const QString& filter, QWidget* parent = nullptr);

// Shows the open dialog for one existing folder and returns it.
FolderItem AskForFolder(const QString& title, QWidget* parent = nullptr);

} // namespace qv

#pragma once

#include <QString>
#include <QStringList>

namespace qv
{

// A kind of file the program opens or saves: its name, file-name extensions
// (with the leading "."), and the classic type and creator codes that are
// recorded on saved files.
class FileType
{
public:
    FileType() = default;
    QString Name;
    QStringList Extensions;
    QString MacType;
    QString MacCreator;

    // A name filter for file dialogs, e.g. "Quillvane Document (*.qvb)";
    // a type without extensions matches every file.
    QString DialogFilter() const;
};

// The program's four file types, created by Initialize at start-up and kept
// for the whole run. Each accessor returns the same object on every call
// (nullptr before Initialize).
namespace FileTypes
{
void Initialize();
const FileType* QuillvaneDocument();
const FileType* AllFiles();
const FileType* CSVFile();
const FileType* TextFile();
// Every type, in registration order.
QList<const FileType*> Registered();
} // namespace FileTypes

} // namespace qv

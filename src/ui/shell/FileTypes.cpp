/*
 * Builds the program's four file types once, into a function-local static that lives for the whole
 * run, and hands out raw pointers to them. make adds each new type to the registration list as it
 * creates it, so Registered follows the order of the calls in Initialize. DialogFilter turns one
 * type's extensions into a pattern list for file dialogs.
 */
#include "ui/shell/FileTypes.h"

#include <memory>

namespace qv
{

QString FileType::DialogFilter() const
{
    if (Extensions.isEmpty())
        return Name + QStringLiteral(" (*)");
    QStringList patterns;
    for (const QString& e : Extensions)
        patterns << QLatin1Char('*') + (e.startsWith(QLatin1Char('.')) ? e : QLatin1Char('.') + e);
    return Name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

namespace FileTypes
{

namespace
{
struct Types {
    std::unique_ptr<FileType> document, all, csv, text;
    QList<const FileType*> registered;
};
Types& types()
{
    static Types t;
    return t;
}

std::unique_ptr<FileType> make(const char* name, const char* ext, const char* type, const char* creator)
{
    auto t = std::make_unique<FileType>();
    t->Name = QString::fromUtf8(name);
    // An empty extension leaves the list empty, so All Files gets the catch-all "(*)" filter.
    if (*ext)
        t->Extensions << QString::fromUtf8(ext);
    t->MacType = QString::fromUtf8(type);
    t->MacCreator = QString::fromUtf8(creator);
    types().registered << t.get();
    return t;
}
} // namespace

void Initialize()
{
    Types& t = types();
    // A second call returns at once, so pointers already handed out stay valid and no type is
    // registered twice.
    if (t.document)
        return;
    t.document = make("Quillvane Document", ".qvb", "XML?", "QVEC");
    t.all = make("All Files", "", "", "");
    t.csv = make("CSVFile", ".csv", "", "");
    t.text = make("Text File", ".txt", "", "");
}

const FileType* QuillvaneDocument() { return types().document.get(); }
const FileType* AllFiles() { return types().all.get(); }
const FileType* CSVFile() { return types().csv.get(); }
const FileType* TextFile() { return types().text.get(); }
QList<const FileType*> Registered() { return types().registered; }

} // namespace FileTypes
} // namespace qv

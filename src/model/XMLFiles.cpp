/*
 * Reads, parses and saves the program's XML files with pugixml, and formats the text of value
 * elements. Each element writer works on an XMLOut, and its pugi::xml_node form wraps the node in
 * an XMLNodeOut, so tree and streamed output share one implementation of each form. A read loads
 * the whole file into a buffer that the parsed document owns, after a size check that may ask the
 * user through the hook PromptHook holds. Every save first writes a held temporary file from a
 * tree, a streaming writer or ready text. Only a wholly written file replaces the destination
 * through PutInPlace; a failed one is deleted and described by WriteFailureMessage or
 * XMLErrorMessage.
 */
#include "model/XMLFiles.h"

#include "framework/UrlCoding.h"
#include "model/LargeXMLPrompt.h"
#include "model/SystemPreferences.h"
#include "model/XMLNodeOut.h"
#include "model/XMLTextOut.h"
#include "util/FileHelpers.h"
#include "util/HeldTempFile.h"
#include "util/ShowMessage.h"
#include "util/TempFiles.h"
#include "util/ValueHelpers.h"

#include <QFile>
#include <QFileInfo>
#include <charconv>
#include <cmath>
#include <string>

namespace qv
{

namespace
{

// The program's one prompt hook, made empty on first use; SetLargeXMLPrompt and LargeXMLPrompt
// reach it only through here.
LargeXMLPromptHook& PromptHook()
{
    static LargeXMLPromptHook hook;
    return hook;
}

// Streams the serialised document into a file, remembering any write error.
class FileWriter : public pugi::xml_writer
{
public:
    explicit FileWriter(QFile& file)
        : file_(file)
    {
    }
    // pugixml calls this for each piece of the serialised document; after the first failed piece
    // the rest are dropped, so ok() tells whether every byte reached the file.
    void write(const void* data, size_t size) override
    {
        if (ok_)
            ok_ = WriteWhole(file_, static_cast<const char*>(data), static_cast<qint64>(size));
    }
    bool ok() const { return ok_; }

private:
    QFile& file_;
    bool ok_ = true;
};

// How a write of a file failed: the device's error and its text.
struct WriteError {
    QFileDevice::FileError error = QFileDevice::NoError;
    QString text;
};

// What the user is told when the temporary file of destination could not
// be made (failed null) or written: where, and why. A full disk is said as
// such.
QString WriteFailureMessage(const FolderItem& destination, const FolderItem& temp, const WriteError* failed)
{
    // The folder named to the user is the one holding the temporary file, or the folder of
    // temporary files when none could be made.
    const FolderItem folder = temp.IsNil() ? TempFilesFolder() : temp.Parent();
    const QString where
        = folder.IsNil() ? QStringLiteral("the folder of temporary files") : HomeRelativePath(folder, true);
    const QString name = QLatin1Char('"') + destination.DisplayName() + QLatin1Char('"');
    const QString kept = QStringLiteral("The old file was left as it was.");
    // Qt gives ResourceError for ENOSPC.
    if (failed && failed->error == QFileDevice::ResourceError)
        return name
            + QStringLiteral(" could not be saved: the disk is full.\n\nThere is no space left on the disk that holds ")
            + where
            + QStringLiteral(", where the file is written before it takes the old one's place. Make room on that "
                             "disk and save again. ")
            + kept;
    // No error given means the temporary file itself could not be had.
    if (!failed)
        return name + QStringLiteral(" could not be saved: no temporary file could be made in ") + where
            + QStringLiteral(".\n\n") + kept;
    return name + QStringLiteral(" could not be saved: writing it in ") + where + QStringLiteral(" failed (")
        + failed->text + QStringLiteral(").\n\n") + kept;
}

// Flushes and closes file; its error, if any (taken before the close, which
// forgets it).
WriteError FinishFile(QFile& file)
{
    // Flushing first makes a failure to write the buffered bytes show as this file's error.
    file.flush();
    WriteError failed { file.error(), file.errorString() };
    file.close();
    // When the flush left no error, close's own error, if any, is taken instead.
    if (failed.error == QFileDevice::NoError)
        failed = { file.error(), file.errorString() };
    return failed;
}

// Writes the document into temp; on failure, failure says why.
bool WriteDocument(
    const pugi::xml_document& document, const FolderItem& temp, const FolderItem& destination, QString* failure)
{
    QFile file(temp.NativePath());
    // Truncate empties a file that already has bytes, so nothing old trails the new document.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        const WriteError failed { file.error(), file.errorString() };
        *failure = WriteFailureMessage(destination, temp, &failed);
        return false;
    }
    FileWriter writer(file);
    document.save(writer, "\t", pugi::format_default, pugi::encoding_utf8);
    const WriteError failed = FinishFile(file);
    // Both records must be clean: the writer catches a short write, and FinishFile catches a
    // failing flush or close.
    if (writer.ok() && failed.error == QFileDevice::NoError)
        return true;
    *failure = WriteFailureMessage(destination, temp, &failed);
    return false;
}

// Reads the file into a buffer that the document then owns and parses in
// place (no second copy). Only regular files are read.
pugi::xml_parse_result LoadFileInto(pugi::xml_document& document, const QString& path)
{
    // Starts as an I/O error, which is the result returned for a short read below.
    pugi::xml_parse_result failed;
    failed.status = pugi::status_io_error;
    QFile file(path);
    // An existing path that is not a regular file gives status_io_error; any other failure here,
    // including a regular file that cannot be opened, gives status_file_not_found.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        failed.status = QFileInfo::exists(path) && !QFileInfo(path).isFile() ? pugi::status_io_error
                                                                             : pugi::status_file_not_found;
        return failed;
    }
    const qint64 size = file.size();
    // An empty file is still handed to the parser, so the result is the parser's own for a buffer
    // with no content.
    if (size <= 0) {
        return document.load_buffer("", 0, kXMLParseOptions, pugi::encoding_auto);
    }
    // The buffer comes from pugixml's allocator because load_buffer_inplace_own takes ownership of
    // it and frees it with pugixml's deallocator.
    void* buffer = pugi::get_memory_allocation_function()(static_cast<size_t>(size));
    if (!buffer) {
        failed.status = pugi::status_out_of_memory;
        return failed;
    }
    qint64 done = 0;
    // A read may return fewer bytes than asked for, so reading goes on until size bytes are in or
    // a read returns nothing or fails.
    while (done < size) {
        const qint64 n = file.read(static_cast<char*>(buffer) + done, size - done);
        if (n <= 0)
            break;
        done += n;
    }
    // The document never took the buffer, so it is freed here, and status_io_error is reported.
    if (done != size) {
        pugi::get_memory_deallocation_function()(buffer);
        return failed;
    }
    return document.load_buffer_inplace_own(buffer, static_cast<size_t>(size), kXMLParseOptions, pugi::encoding_auto);
}

XmlDocumentRef NewDocument() { return std::make_shared<pugi::xml_document>(); }

// A document without a root element gives an empty reader; otherwise the reader is given the
// shared document together with its root.
XMLData RootReader(const XmlDocumentRef& document)
{
    const pugi::xml_node root = document->document_element();
    if (!root)
        return XMLData();
    return XMLData(document, root);
}

} // namespace

LargeXMLPromptHook SetLargeXMLPrompt(LargeXMLPromptHook hook)
{
    // The old hook is moved out before the new one is moved in, and is returned so a caller can
    // put it back later.
    LargeXMLPromptHook previous = std::move(PromptHook());
    PromptHook() = std::move(hook);
    return previous;
}

const LargeXMLPromptHook& LargeXMLPrompt() { return PromptHook(); }

// Rounds the magnitude to one decimal, drops a lone 0 on either side of the point, then puts the
// sign back. For example, -0.04 rounds to "0.0", becomes ".", and gets no sign, so "-." never
// appears. Infinities and NaN keep Qt's own text.
QString FormatXMLNumber(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    QString text = QString::number(std::fabs(value), 'f', 1);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    QString whole = text.left(point);
    QString fraction = text.mid(point + 1);
    if (whole == QLatin1String("0"))
        whole.clear();
    if (fraction == QLatin1String("0"))
        fraction.clear();
    QString result = whole + QLatin1Char('.') + fraction;
    if (value < 0 && result != QLatin1String("."))
        result.prepend(QLatin1Char('-'));
    return result;
}

void AppendXMLTextElement(XMLOut& out, const char* name, QStringView value, bool encode)
{
    // One buffer per thread, cleared on each call, so repeated values reuse its storage and
    // threads writing at the same time do not share it. It must be cleared because
    // AppendEncodingToURL appends.
    thread_local std::string text;
    text.clear();
    if (encode) {
        AppendEncodingToURL(value, text);
    } else {
        const QByteArray utf8 = value.toUtf8();
        text.assign(utf8.constData(), static_cast<size_t>(utf8.size()));
    }
    out.Value(name, text);
}

void AppendXMLIntegerElement(XMLOut& out, const char* name, int32_t value)
{
    // 16 bytes hold any int32 in decimal; the longest is -2147483648, at 11 characters.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.Value(name, std::string_view(digits, static_cast<size_t>(end - digits)));
}

void AppendXMLDoubleElement(XMLOut& out, const char* name, double value)
{
    // The text holds only digits, a point and a sign, or Qt's text for non-finite values, so
    // Latin-1 keeps it byte for byte.
    const QByteArray text = FormatXMLNumber(value).toLatin1();
    out.Value(name, std::string_view(text.constData(), static_cast<size_t>(text.size())));
}

void AppendXMLDateElement(XMLOut& out, const char* name, const std::optional<Date>& value)
{
    if (value)
        AppendXMLDoubleElement(out, name, value->TotalSeconds());
}

void AppendXMLColorElement(XMLOut& out, const char* name, uint32_t value)
{
    // All 32 bits are written as an unsigned decimal of at most 10 digits.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.Value(name, std::string_view(digits, static_cast<size_t>(end - digits)));
}

void AppendXMLBooleanElement(XMLOut& out, const char* name, bool value) { out.Value(name, value ? "True" : "False"); }

void AppendXMLStringArray(
    XMLOut& out, const char* containerName, const char* itemName, const QStringList& values, bool encode)
{
    if (values.isEmpty())
        return;
    out.Open(containerName);
    // Each item goes through AppendXMLTextElement, so items get the same encoding and NUL handling
    // as single text elements.
    for (const QString& value : values)
        AppendXMLTextElement(out, itemName, value, encode);
    out.Close();
}

void AppendXMLTextElement(pugi::xml_node parent, const char* name, QStringView value, bool encode)
{
    XMLNodeOut out(parent);
    AppendXMLTextElement(out, name, value, encode);
}

void AppendXMLIntegerElement(pugi::xml_node parent, const char* name, int32_t value)
{
    XMLNodeOut out(parent);
    AppendXMLIntegerElement(out, name, value);
}

void AppendXMLDoubleElement(pugi::xml_node parent, const char* name, double value)
{
    XMLNodeOut out(parent);
    AppendXMLDoubleElement(out, name, value);
}

void AppendXMLDateElement(pugi::xml_node parent, const char* name, const std::optional<Date>& value)
{
    XMLNodeOut out(parent);
    AppendXMLDateElement(out, name, value);
}

void AppendXMLColorElement(pugi::xml_node parent, const char* name, uint32_t value)
{
    XMLNodeOut out(parent);
    AppendXMLColorElement(out, name, value);
}

void AppendXMLBooleanElement(pugi::xml_node parent, const char* name, bool value)
{
    XMLNodeOut out(parent);
    AppendXMLBooleanElement(out, name, value);
}

void AppendXMLStringArray(
    pugi::xml_node parent, const char* containerName, const char* itemName, const QStringList& values, bool encode)
{
    XMLNodeOut out(parent);
    AppendXMLStringArray(out, containerName, itemName, values, encode);
}

XMLData ReadXMLFile(const FolderItem& file, bool showErrors, XMLFileOutcome* outcome, bool askWhenLarge)
{
    // report writes outcome only when the caller asked for it, so every return below can call it.
    auto report = [&](XMLFileOutcome o) {
        if (outcome)
            *outcome = o;
    };
    if (file.IsNil() || !file.Exists()) {
        report(XMLFileOutcome::Missing);
        return XMLData();
    }

    // No resource forks here: the size is the file's length.
    const double size = static_cast<double>(file.Length());
    // Only files over kLargeXMLFileLimit with askWhenLarge set are checked; all others go straight
    // to parsing.
    if (askWhenLarge && size > kLargeXMLFileLimit) {
        bool skip = false;
        // While warnings are on, the hook asks every time. A remembered answer turns warnings off
        // and stores the skip choice, which SkipLargeFile gives on later reads.
        if (WarnLargeXML()) {
            if (const LargeXMLPromptHook& ask = LargeXMLPrompt()) {
                const LargeXMLAnswer answer = ask(file.DisplayName(), FormatByteSize(size));
                if (answer.RememberDecision) {
                    SetWarnLargeXML(false);
                    SetSkipLargeFile(!answer.StillLoad);
                }
                // This read follows the answer whether or not it was remembered.
                skip = !answer.StillLoad;
            } else {
                // Nobody can be asked: decline, and say why.
                skip = true;
                ShowMessage(QStringLiteral("The XML file \"") + file.DisplayName()
                    + QStringLiteral("\" is over 50 MB in size (") + FormatByteSize(size)
                    + QStringLiteral(") and was not loaded.\n\nDefaults will be used if applicable."));
            }
        } else {
            skip = SkipLargeFile();
        }
        if (skip) {
            report(XMLFileOutcome::Skipped);
            return XMLData();
        }
    }

    XmlDocumentRef document = NewDocument();
    // A failed read and a failed parse both come back as a failed result, whose status is the
    // number shown after "Error Code:".
    const pugi::xml_parse_result result = LoadFileInto(*document, file.NativePath());
    if (!result) {
        if (showErrors)
            ShowMessage(QStringLiteral("The file \"") + file.DisplayName()
                + QStringLiteral("\" could not be read.\n\nThe current user may not have permissions to read "
                                 "this file, or the XML syntax could be invalid. Defaults will be used if "
                                 "applicable.\n\nError Code:")
                + QString::number(static_cast<int>(result.status)));
        report(XMLFileOutcome::Failed);
        return XMLData();
    }
    XMLData reader = RootReader(document);
    // A parse that succeeds but yields no root element still counts as Failed.
    report(reader.Exists() ? XMLFileOutcome::Loaded : XMLFileOutcome::Failed);
    return reader;
}

namespace
{

// The text that follows the quoted name, shared by saves whose document is missing, unfinished, or
// whose writer threw.
QString XMLErrorMessage(const FolderItem& destination)
{
    return QLatin1Char('"') + destination.DisplayName()
        + QStringLiteral("\" to be saved due to an XML error.\n\nPlease inform Orvinta Software of this error.");
}

// The temporary file of one save, held while the save runs (HeldTempFile):
// a save killed part-way leaves a file nobody holds, which the next save
// (or the next start) removes. Made nil when no temporary file can be had.
class HeldTemp
{
public:
    HeldTemp()
        : held_(HeldTempFile::Create())
    {
    }
    ~HeldTemp()
    {
        // The folder is taken while the file is still held, and is nil when no temporary file was
        // made; after the release, files left behind by killed saves are removed.
        const FolderItem folder = held_.IsNil() ? FolderItem() : held_.File().Parent();
        held_.Release();
        HeldTempFile::RemoveStale(folder);
    }
    HeldTemp(const HeldTemp&) = delete;
    HeldTemp& operator=(const HeldTemp&) = delete;
    // Nil when HeldTempFile::Create could make no file; every save checks for this before writing.
    const FolderItem& File() const { return held_.File(); }

private:
    HeldTempFile held_;
};

// Puts a written temporary file in place of destination, with its codes.
bool PutInPlace(FolderItem& temp, FolderItem& destination, bool quiet, const QString& macType,
    const QString& macCreator, QString* message)
{
    // Type and creator codes are recorded where the file system can keep them.
    if (!macCreator.isEmpty())
        temp.SetCreatorCode(macCreator);
    if (!macType.isEmpty())
        temp.SetTypeCode(macType);
    // ReplaceFileWithTemp gets quiet and message as passed in; if it fails and the temporary file
    // is still there, that file is deleted so none is left over.
    const bool replaced = ReplaceFileWithTemp(temp, destination, quiet, message);
    if (!replaced && temp.Exists())
        temp.Delete();
    return replaced;
}

// Streams write's document into temp; on failure, failure says why.
bool WriteStreamed(
    const std::function<void(XMLOut&)>& write, const FolderItem& temp, const FolderItem& destination, QString* failure)
{
    QFile file(temp.NativePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        const WriteError failed { file.error(), file.errorString() };
        *failure = WriteFailureMessage(destination, temp, &failed);
        return false;
    }
    // XMLTextOut buffers the declaration and write's output, and sends them to file in large
    // blocks.
    XMLTextOut out(file);
    write(out);
    // Finish must come before FinishFile: it writes the last buffered bytes to the still-open
    // file, and returns false for a failed write or an element left open.
    const bool written = out.Finish();
    const WriteError failed = FinishFile(file);
    if (written && failed.error == QFileDevice::NoError)
        return true;
    // A device error is the file system's; otherwise the document was left
    // unfinished.
    *failure = failed.error != QFileDevice::NoError ? WriteFailureMessage(destination, temp, &failed)
                                                    : XMLErrorMessage(destination);
    return false;
}

} // namespace

// The destination is replaced only after the whole document has been written and closed. A nil
// destination returns false at once, with no message even when quiet is false.
bool SaveXMLFile(const pugi::xml_document* document, FolderItem& destination, bool quiet, const QString& macType,
    const QString& macCreator)
{
    if (destination.IsNil())
        return false;
    HeldTemp held;
    const FolderItem& temp = held.File();
    QString failure;
    if (temp.IsNil() || !document || !WriteDocument(*document, temp, destination, &failure)) {
        // temp is a const reference into held, so a copy is made to delete the partly written
        // file.
        if (!temp.IsNil())
            FolderItem(temp).Delete();
        // (No failure said yet: no temporary file, or no document.)
        if (failure.isEmpty())
            failure = document ? WriteFailureMessage(destination, temp, nullptr) : XMLErrorMessage(destination);
        if (!quiet)
            ShowMessage(failure);
        return false;
    }
    FolderItem written = temp;
    // PutInPlace is given quiet as it came and no message pointer.
    return PutInPlace(written, destination, quiet, macType, macCreator, nullptr);
}

bool SaveXMLFileStreamed(const std::function<void(XMLOut&)>& write, FolderItem& destination, const QString& macType,
    const QString& macCreator, QString* message)
{
    if (destination.IsNil())
        return false;
    HeldTemp held;
    // held lives until the call returns, so the temporary file stays held through the write and
    // the replacement and is released afterwards.
    return SaveXMLFileStreamedThrough(held.File(), write, destination, macType, macCreator, message);
}

bool SaveXMLText(const QByteArray& text, FolderItem& destination, QString* message)
{
    if (destination.IsNil())
        return false;
    HeldTemp held;
    const FolderItem& temp = held.File();
    QString failure;
    if (temp.IsNil()) {
        failure = WriteFailureMessage(destination, temp, nullptr);
    } else {
        QFile file(temp.NativePath());
        WriteError failed;
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            failed = { file.error(), file.errorString() };
        } else {
            // WriteWhole returns false on a short or failed write; FinishFile still runs, so the
            // file is closed in every case.
            const bool whole = WriteWhole(file, text.constData(), text.size());
            failed = FinishFile(file);
            // A short write that the device did not record as an error is given a code, so that a
            // failure message is still made.
            if (!whole && failed.error == QFileDevice::NoError)
                failed = { QFileDevice::WriteError, file.errorString() };
        }
        if (failed.error != QFileDevice::NoError)
            failure = WriteFailureMessage(destination, temp, &failed);
    }
    if (failure.isEmpty()) {
        FolderItem written = temp;
        // The replacement runs quietly; any message it gives lands in failure and reaches message
        // below.
        if (PutInPlace(written, destination, true, QString(), QString(), &failure))
            return true;
    } else if (temp.Exists()) {
        FolderItem(temp).Delete();
    }
    if (message)
        *message = failure;
    return false;
}

// temp is taken by value so it can be deleted here on any failure, while the caller keeps holding
// it.
bool SaveXMLFileStreamedThrough(FolderItem temp, const std::function<void(XMLOut&)>& write, FolderItem& destination,
    const QString& macType, const QString& macCreator, QString* message)
{
    QString told;
    bool saved = false;
    if (destination.IsNil()) {
        if (!temp.IsNil())
            temp.Delete();
        return false;
    }
    try {
        // Four cases: no temporary file with a writer gives the no-temporary-file message; no
        // temporary file or no writer gives the XML error; otherwise a failed write gives its own
        // message, and a successful write is put in place.
        if (temp.IsNil() && write)
            told = WriteFailureMessage(destination, temp, nullptr);
        else if (temp.IsNil() || !write)
            told = XMLErrorMessage(destination);
        else if (WriteStreamed(write, temp, destination, &told))
            saved = PutInPlace(temp, destination, true, macType, macCreator, &told);
    } catch (const std::exception&) {
        // An exception from write or from the replacement is reported as an XML error, and the
        // temporary file is deleted below.
        told = XMLErrorMessage(destination);
        saved = false;
    }
    if (!saved && !temp.IsNil() && temp.Exists())
        temp.Delete();
    // message receives told whatever the outcome, and it stays empty when nothing was said.
    if (message)
        *message = told;
    return saved;
}

XMLData ParseXMLString(const QString& text, bool showErrors)
{
    if (text.isEmpty())
        return XMLData();
    XmlDocumentRef document = NewDocument();
    // The parser is given the text as UTF-8 with that encoding named, so it does no detection.
    const QByteArray utf8 = text.toUtf8();
    const pugi::xml_parse_result result = document->load_buffer(
        utf8.constData(), static_cast<size_t>(utf8.size()), kXMLParseOptions, pugi::encoding_utf8);
    if (!result) {
        if (showErrors)
            ShowMessage(QStringLiteral("The string could not be parsed as XML.\n\nDefaults will be used if "
                                       "applicable.\n\nError Code:")
                + QString::number(static_cast<int>(result.status)));
        return XMLData();
    }
    return RootReader(document);
}

} // namespace qv

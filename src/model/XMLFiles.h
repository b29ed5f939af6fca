#pragma once

#include "framework/Date.h"
#include "framework/FolderItem.h"
#include "model/XMLData.h"
#include "model/XMLOut.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <optional>
#include <pugixml.hpp>

namespace qv
{

// How every XML format of the program looks on disk: value elements written
// by the element writers below (elements only, one text child holding the
// value), files read through ReadXMLFile and written through SaveXMLFile.
//
// Text forms: texts percent-encoded when asked (UrlCoding.h); integers in
// decimal; doubles and dates (TotalSeconds) with the pattern "-#.#" (one
// rounded decimal, a bare point for whole numbers, "." for zero); colours as
// the decimal 32-bit &hRRGGBB value; booleans as True or False.
//
// The writers append to parent, which must belong to a document; an element
// of the same name already there is left alone.

//
// Each writer also comes for an XMLOut, which appends to the element open
// there (a tree in memory, or text streamed to a file): the forms are the
// same.

void AppendXMLTextElement(pugi::xml_node parent, const char* name, QStringView value, bool encode);
void AppendXMLIntegerElement(pugi::xml_node parent, const char* name, int32_t value);
void AppendXMLDoubleElement(pugi::xml_node parent, const char* name, double value);
// Nothing at all for an absent date.
void AppendXMLDateElement(pugi::xml_node parent, const char* name, const std::optional<Date>& value);
void AppendXMLColorElement(pugi::xml_node parent, const char* name, uint32_t value);
void AppendXMLBooleanElement(pugi::xml_node parent, const char* name, bool value);
// A container element holding one item element per text; nothing (not even
// the container) for an empty list. Empty texts give empty item elements.
void AppendXMLStringArray(
    pugi::xml_node parent, const char* containerName, const char* itemName, const QStringList& values, bool encode);

void AppendXMLTextElement(XMLOut& out, const char* name, QStringView value, bool encode);
void AppendXMLIntegerElement(XMLOut& out, const char* name, int32_t value);
void AppendXMLDoubleElement(XMLOut& out, const char* name, double value);
void AppendXMLDateElement(XMLOut& out, const char* name, const std::optional<Date>& value);
void AppendXMLColorElement(XMLOut& out, const char* name, uint32_t value);
void AppendXMLBooleanElement(XMLOut& out, const char* name, bool value);
void AppendXMLStringArray(
    XMLOut& out, const char* containerName, const char* itemName, const QStringList& values, bool encode);

// The pattern "-#.#": 1234.56 -> "1234.6", 12 -> "12.", 0.5 -> ".5", 0 -> ".".
QString FormatXMLNumber(double value);

// What ReadXMLFile did with a file.
enum class XMLFileOutcome {
    Missing, // nil or no such file
    Loaded,
    Skipped, // too large, and not loaded by the user's (remembered) answer
    Failed, // unreadable or not well-formed XML
};

// Reads an XML file into a reader over its root element. A nil or missing
// file gives a reader over nothing without a message. A file larger than
// 52428800 bytes is loaded only when the user agrees (LargeXMLPrompt.h) or
// a remembered answer says so. A file that cannot be read or is not
// well-formed gives a reader over nothing and, with showErrors, one message
// ending in "Error Code:" and the parser's code. DOCTYPE declarations are
// skipped and no entity is ever expanded or fetched. outcome, when given,
// receives what happened (so a caller can tell a missing file from one it
// must not overwrite). A file the program keeps for itself (its settings)
// is read whatever its size: askWhenLarge false.
XMLData ReadXMLFile(
    const FolderItem& file, bool showErrors, XMLFileOutcome* outcome = nullptr, bool askWhenLarge = true);

// The temporary file of every save here is held while the save runs
// (HeldTempFile); after the save, those that saves killed part-way left
// behind are removed.

// Writes document whole to a fresh temporary file and puts it in place of
// destination atomically (ReplaceFileWithTemp), keeping the destination's
// mode, owner and group (new files get 0600). macType and macCreator, when
// not empty, are recorded as the file's type and creator codes. True when
// destination now holds the document. A nil destination gives false without a
// message; on any failure the old destination is unchanged and, unless
// quiet, the user is told.
bool SaveXMLFile(const pugi::xml_document* document, FolderItem& destination, bool quiet,
    const QString& macType = QString(), const QString& macCreator = QString());

// SaveXMLFile for a document that write streams out as text (XMLTextOut)
// instead of a tree in memory: the same bytes, the same atomic replacement,
// without holding the document. Shows nothing and may run on any thread
// (write must then touch nothing another thread changes): on failure,
// message (when given) receives what SaveXMLFile would have shown, empty
// for a nil destination.
bool SaveXMLFileStreamed(const std::function<void(XMLOut&)>& write, FolderItem& destination,
    const QString& macType = QString(), const QString& macCreator = QString(), QString* message = nullptr);
// The same through a temporary file the caller made and holds (HeldTempFile; it is
// removed on failure): a writer on another thread makes it on the
// user-interface thread, so that the worker reads no per-user location.
bool SaveXMLFileStreamedThrough(FolderItem temp, const std::function<void(XMLOut&)>& write, FolderItem& destination,
    const QString& macType = QString(), const QString& macCreator = QString(), QString* message = nullptr);
// The same for a document already serialised to text (UTF-8): its bytes
// are written as they are.
bool SaveXMLText(const QByteArray& text, FolderItem& destination, QString* message = nullptr);

// Parses text into a reader over its root element; empty text gives a reader
// over nothing; malformed text too, with a message when showErrors.
XMLData ParseXMLString(const QString& text, bool showErrors);

// The parse options every reader of the program uses.
inline constexpr unsigned int kXMLParseOptions
    = pugi::parse_default | pugi::parse_comments | pugi::parse_ws_pcdata_single;

} // namespace qv

#pragma once

#include "framework/FolderItem.h"
#include "model/ContactList.h"
#include "model/VariableList.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace qv
{

// The tag of each field an export can write. The fixed contact fields have
// tags of their own, so that a custom field may carry any caption (even
// "Status") and still export its own value; custom field i is tag i (0 to
// 11).
namespace ExportFieldTag
{
inline constexpr int FirstName = -1;
inline constexpr int LastName = -2;
inline constexpr int FullName = -3;
inline constexpr int EMailAddress = -4;
inline constexpr int Status = -5;
inline constexpr int SubscribedDate = -6;
// The one field of a variable list.
inline constexpr int Value = -7;
} // namespace ExportFieldTag

// How one export writes its file.
struct ListExportOptions {
    // CSV: every value (and the header) holding '"', ',', CR or LF is
    // enclosed in double quotes, quotes doubled (RFC 4180), and the empty
    // value of a one-column line is written "" (an empty line is no record).
    // Otherwise values are written unchanged between the delimiters.
    bool csv = true;
    QString fieldDelimiter = QStringLiteral(",");
    QString recordDelimiter = QStringLiteral("\r\n");
    bool headerRow = false;
    struct Field {
        QString caption;
        int tag = 0;
    };
    // The columns, in file order.
    std::vector<Field> fields;
    // Contact lists only: export the contacts whose status is this text
    // (letter case ignored, blanks around it trimmed, a detail after ": "
    // allowed, so "Protocol Error" matches "Protocol Error: 550 ..."); empty
    // or "(Any Status)" exports every contact.
    QString statusFilter;
};

// Builds the text of a contact or variable list export and writes it to its
// file. The list is only read.
namespace ListExportWriter
{
// The file's content, UTF-8 without a byte-order mark: the header line when asked for, then one line per element,
// lines joined by the record delimiter with none after the last. ids names
// the elements in output order (an id no element has is skipped); null means
// every element in list order.
QByteArray ContactsText(const ContactList& list, const std::vector<int32_t>* ids, const ListExportOptions& options);
QByteArray VariablesText(const VariableList& list, const std::vector<int32_t>* ids, const ListExportOptions& options);

// A value as CSV writes it.
QString QuoteCSV(const QString& value);
bool StatusMatches(QStringView status, const QString& filter);

// Writes the content (from ContactsText or VariablesText) in place of destination: a
// private temporary file first, then an atomic replacement in the
// destination's folder keeping an existing file's mode. On failure neither a
// partial file nor the temporary copy is left and the old destination is
// untouched; a failed write of the temporary copy leaves in errorMessage the
// text to show ("Failed to save ..."), a failed replacement has told the user
// itself (with the destination's path) and leaves errorMessage empty.
bool WriteFile(FolderItem& destination, const QByteArray& content, QString* errorMessage);
} // namespace ListExportWriter

} // namespace qv

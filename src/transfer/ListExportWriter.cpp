#include "transfer/ListExportWriter.h"

#include "util/TempFiles.h"

#include <QFile>
#include <QHash>
#include <cmath>

namespace qv::ListExportWriter
{

namespace
{
const QString kAnyStatus = QStringLiteral("(Any Status)");

// The long date of a day, made once per day: formatting a date through the
// locale costs more than the rest of a contact's line.
class LongDates
{
public:
    QString Text(const std::optional<Date>& date)
    {
        if (!date)
            return QStringLiteral("unknown");
        const auto day = static_cast<qint64>(std::floor(date->TotalSeconds() / 86400.0));
        auto it = byDay_.constFind(day);
        if (it == byDay_.cend())
            it = byDay_.insert(day, date->LongDate());
        return *it;
    }

private:
    QHash<qint64, QString> byDay_;
};

bool needsQuotes(QStringView value)
{
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        if (u == u'"' || u == u',' || u == u'\r' || u == u'\n')
            return true;
    }
    return false;
}

// Appends text as UTF-8; most values are ASCII and go byte for byte.
void put(QByteArray& out, QStringView text)
{
    const qsizetype start = out.size();
    out.resize(start + text.size());
    char* to = out.data() + start;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u >= 0x80) {
            out.truncate(start + i);
            out += text.mid(i).toUtf8();
            return;
        }
        to[i] = static_cast<char>(u);
    }
}

void appendValue(QByteArray& out, QStringView value, bool csv)
{
    if (!csv || !needsQuotes(value)) {
        put(out, value);
        return;
    }
    out += '"';
    qsizetype from = 0;
    for (qsizetype i = 0; i < value.size(); ++i)
        if (value[i] == u'"') {
            put(out, value.mid(from, i + 1 - from));
            out += '"';
            from = i + 1;
        }
    put(out, value.mid(from));
    out += '"';
}

// Appends the lines of count elements; line(i, out) appends the fields of
// element i, false when it gives no line. The file is built as UTF-8 at
// once: no second copy of the whole text.
template <class Line> QByteArray build(const ListExportOptions& o, qsizetype count, qsizetype perLine, const Line& line)
{
    QByteArray out;
    out.reserve(count * perLine);
    bool first = true;
    if (o.headerRow) {
        for (size_t f = 0; f < o.fields.size(); ++f) {
            if (f > 0)
                put(out, o.fieldDelimiter);
            appendValue(out, o.fields[f].caption, o.csv);
        }
        first = false;
    }
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype before = out.size();
        if (!first)
            put(out, o.recordDelimiter);
        if (!line(i, out))
            out.truncate(before);
        else
            first = false;
    }
    return out;
}
} // namespace

QString QuoteCSV(const QString& value)
{
    QByteArray out;
    appendValue(out, value, true);
    return QString::fromUtf8(out);
}

bool StatusMatches(QStringView status, const QString& filter)
{
    const QStringView wanted = QStringView(filter).trimmed();
    if (wanted.isEmpty() || wanted.compare(kAnyStatus, Qt::CaseInsensitive) == 0)
        return true;
    const QStringView s = status.trimmed();
    if (s.size() < wanted.size() || s.left(wanted.size()).compare(wanted, Qt::CaseInsensitive) != 0)
        return false;
    // The status itself, or the status with a detail after its colon.
    return s.size() == wanted.size() || s.at(wanted.size()) == u':';
}

QByteArray ContactsText(const ContactList& list, const std::vector<int32_t>* ids, const ListExportOptions& o)
{
    const RecordArray<QVBContact>& contacts = list.MyContacts();
    const qsizetype count = ids ? static_cast<qsizetype>(ids->size()) : contacts.Count();
    LongDates dates;
    const bool filtered = !StatusMatches(u"", o.statusFilter);
    return build(o, count, 40 + 16 * static_cast<qsizetype>(o.fields.size()), [&](qsizetype i, QByteArray& out) {
        const int32_t pos
            = ids ? list.returnContactArrayPosFromUniqueID((*ids)[static_cast<size_t>(i)]) : static_cast<int32_t>(i);
        if (pos < 0)
            return false;
        const QVBContact& c = *contacts[pos];
        if (filtered && !StatusMatches(c.StatusView(), o.statusFilter))
            return false;
        for (size_t f = 0; f < o.fields.size(); ++f) {
            if (f > 0)
                put(out, o.fieldDelimiter);
            switch (const int tag = o.fields[f].tag) {
            case ExportFieldTag::FirstName:
                appendValue(out, c.FirstNameView(), o.csv);
                break;
            case ExportFieldTag::LastName:
                appendValue(out, c.LastNameView(), o.csv);
                break;
            case ExportFieldTag::FullName: {
                // As GetContactName, without making a text of it first.
                const QStringView first = c.FirstNameView();
                const QStringView last = c.LastNameView();
                if (first.isEmpty() || last.isEmpty()) {
                    appendValue(out,
                        first.isEmpty() && last.isEmpty() ? u"unnamed contact"
                            : first.isEmpty()             ? last
                                                          : first,
                        o.csv);
                } else if (!o.csv || !(needsQuotes(first) || needsQuotes(last))) {
                    put(out, first);
                    out += ' ';
                    put(out, last);
                } else {
                    appendValue(out, c.GetContactName(), o.csv);
                }
                break;
            }
            case ExportFieldTag::EMailAddress:
                appendValue(out, c.EMailAddressView(), o.csv);
                break;
            case ExportFieldTag::Status:
                appendValue(out, c.StatusView(), o.csv);
                break;
            case ExportFieldTag::SubscribedDate:
                appendValue(out, dates.Text(c.dateSubscribed()), o.csv);
                break;
            default:
                if (tag >= 0 && tag < QVBContact::kCustomFieldCount)
                    appendValue(out, c.CustomFieldValueView(tag), o.csv);
                break;
            }
        }
        return true;
    });
}

QByteArray VariablesText(const VariableList& list, const std::vector<int32_t>* ids, const ListExportOptions& o)
{
    const RecordArray<QVBVariable>& values = list.MyVariables();
    const qsizetype count = ids ? static_cast<qsizetype>(ids->size()) : values.Count();
    // Only the value has a column; other fields give none.
    ListExportOptions valueOnly = o;
    valueOnly.fields.clear();
    for (const ListExportOptions::Field& f : o.fields)
        if (f.tag == ExportFieldTag::Value)
            valueOnly.fields.push_back(f);
    return build(valueOnly, count, 32, [&](qsizetype i, QByteArray& out) {
        const int32_t pos
            = ids ? list.returnVariableArrayPosFromUniqueID((*ids)[static_cast<size_t>(i)]) : static_cast<int32_t>(i);
        if (pos < 0)
            return false;
        for (size_t f = 0; f < valueOnly.fields.size(); ++f) {
            if (f > 0)
                put(out, o.fieldDelimiter);
            appendValue(out, values[pos]->Value(), o.csv);
        }
        return true;
    });
}

bool WriteFile(FolderItem& destination, const QByteArray& bytes, QString* errorMessage)
{
    const auto fail = [&](const QString& label) {
        if (errorMessage)
            *errorMessage = QStringLiteral("Failed to save \"") + destination.DisplayName()
                + QStringLiteral("\" to disk.\n\nError Code: ") + label;
        return false;
    };
    FolderItem temp = NewTempFile(QStringLiteral(".txt"));
    if (temp.IsNil())
        return fail(QStringLiteral("No temporary file could be made."));
    {
        QFile out(temp.NativePath());
        const bool written
            = out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size() && out.flush();
        const QString reason = out.errorString();
        out.close();
        if (!written) {
            // The temporary copy holds the list: it never stays behind.
            QFile::remove(temp.NativePath());
            return fail(reason);
        }
    }
    // A failure to put the file in place is told by the replacement itself
    // (with the destination's path); it removes its partial copy.
    const bool replaced = ReplaceFileWithTemp(temp, destination, false);
    if (!replaced) {
        QFile::remove(temp.NativePath());
        if (errorMessage)
            errorMessage->clear();
    }
    return replaced;
}

} // namespace qv::ListExportWriter

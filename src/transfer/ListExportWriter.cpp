#include "transfer/ListExportWriter.h"

#include "util/HeldTempFile.h"
#include "util/TempFiles.h"

#include <QFile>
#include <QHash>
#include <QStringEncoder>
#include <algorithm>
#include <cmath>
#include <sys/mman.h>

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
    const QString& Text(const std::optional<Date>& date)
    {
        static const QString unknown = QStringLiteral("unknown");
        if (!date)
            return unknown;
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

// The file's bytes as they are built: UTF-8 written straight into one
// buffer, which grows only when the estimate given was short.
class Utf8Out
{
public:
    explicit Utf8Out(qsizetype estimate)
    {
        bytes_.resize(std::max<qsizetype>(estimate, 256));
        at_ = bytes_.data();
        end_ = at_ + bytes_.size();
        useLargePages();
    }
    // Appends text; most values are ASCII and go byte for byte.
    void put(QStringView text)
    {
        const char16_t* from = text.utf16();
        const qsizetype n = text.size();
        char* to = room(n);
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t u = from[i];
            if (u >= 0x80) {
                at_ = to + i;
                putEncoded(text.mid(i));
                return;
            }
            to[i] = static_cast<char>(u);
        }
        at_ = to + n;
    }
    void byte(char c)
    {
        *room(1) = c;
        ++at_;
    }
    qsizetype size() const { return at_ - bytes_.constData(); }
    void truncate(qsizetype n) { at_ = bytes_.data() + n; }
    QByteArray take()
    {
        bytes_.truncate(size());
        return std::move(bytes_);
    }

private:
    // Room for n more bytes at at_ (which it does not move).
    char* room(qsizetype n)
    {
        if (end_ - at_ < n) {
            const qsizetype used = size();
            bytes_.resize(std::max(used + n, bytes_.size() + bytes_.size() / 2));
            at_ = bytes_.data() + used;
            end_ = bytes_.data() + bytes_.size();
            useLargePages();
        }
        return at_;
    }
    // A large file's buffer is touched page by page as it fills; in 2 MB
    // pages that costs a few hundred times fewer page faults.
    void useLargePages()
    {
        constexpr quintptr kPage = 4096;
        if (bytes_.size() < (4 << 20))
            return;
        const auto from = (reinterpret_cast<quintptr>(bytes_.data()) + kPage - 1) & ~(kPage - 1);
        const auto to = (reinterpret_cast<quintptr>(bytes_.data()) + bytes_.size()) & ~(kPage - 1);
        // Only advice: without large pages the buffer works the same.
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
    }
    void putEncoded(QStringView text)
    {
        QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
        char* to = room(utf8.requiredSpace(text.size()));
        at_ = utf8.appendToBuffer(to, text);
    }

    QByteArray bytes_;
    char* at_ = nullptr;
    char* end_ = nullptr;
};

void appendValue(Utf8Out& out, QStringView value, bool csv)
{
    if (!csv || !needsQuotes(value)) {
        out.put(value);
        return;
    }
    out.byte('"');
    qsizetype from = 0;
    for (qsizetype i = 0; i < value.size(); ++i)
        if (value[i] == u'"') {
            out.put(value.mid(from, i + 1 - from));
            out.byte('"');
            from = i + 1;
        }
    out.put(value.mid(from));
    out.byte('"');
}

// Appends the lines of count elements; line(i, out) appends the fields of
// element i, false when it gives no line. The file is built as UTF-8 at
// once: no second copy of the whole text.
template <class Line> QByteArray build(const ListExportOptions& o, qsizetype count, qsizetype perLine, const Line& line)
{
    Utf8Out out(count * perLine);
    // An empty line is no record to a CSV reader: the empty value of a
    // one-column file is written "", as python's csv writer does.
    const bool quoteLoneEmpty = o.csv && o.fields.size() == 1;
    const auto endLine = [&](qsizetype lineStart) {
        if (quoteLoneEmpty && out.size() == lineStart) {
            out.byte('"');
            out.byte('"');
        }
    };
    bool first = true;
    if (o.headerRow) {
        for (size_t f = 0; f < o.fields.size(); ++f) {
            if (f > 0)
                out.put(o.fieldDelimiter);
            appendValue(out, o.fields[f].caption, o.csv);
        }
        endLine(0);
        first = false;
    }
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype before = out.size();
        if (!first)
            out.put(o.recordDelimiter);
        const qsizetype lineStart = out.size();
        if (!line(i, out)) {
            out.truncate(before);
        } else {
            endLine(lineStart);
            first = false;
        }
    }
    return out.take();
}
} // namespace

QString QuoteCSV(const QString& value)
{
    Utf8Out out(value.size() + 2);
    appendValue(out, value, true);
    return QString::fromUtf8(out.take());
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
    return build(o, count, 40 + 16 * static_cast<qsizetype>(o.fields.size()), [&](qsizetype i, Utf8Out& out) {
        const int32_t pos
            = ids ? list.returnContactArrayPosFromUniqueID((*ids)[static_cast<size_t>(i)]) : static_cast<int32_t>(i);
        if (pos < 0)
            return false;
        const QVBContact& c = *contacts[pos];
        if (filtered && !StatusMatches(c.StatusView(), o.statusFilter))
            return false;
        for (size_t f = 0; f < o.fields.size(); ++f) {
            if (f > 0)
                out.put(o.fieldDelimiter);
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
                    out.put(first);
                    out.byte(' ');
                    out.put(last);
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
    return build(valueOnly, count, 32, [&](qsizetype i, Utf8Out& out) {
        const int32_t pos
            = ids ? list.returnVariableArrayPosFromUniqueID((*ids)[static_cast<size_t>(i)]) : static_cast<int32_t>(i);
        if (pos < 0)
            return false;
        for (size_t f = 0; f < valueOnly.fields.size(); ++f) {
            if (f > 0)
                out.put(o.fieldDelimiter);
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
    // Held while it is written: one left by a killed export is removed
    // later (HeldTempFile::RemoveStale), never one still being written.
    HeldTempFile held = HeldTempFile::Create();
    FolderItem temp = held.File();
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
    // What an export killed part-way left behind (a copy of a list) goes.
    held.Release();
    HeldTempFile::RemoveStale(TempFilesFolder());
    return replaced;
}

} // namespace qv::ListExportWriter

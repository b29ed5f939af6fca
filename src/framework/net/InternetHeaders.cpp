/*
 * Stores header fields as an ordered list of name and value pairs and matches names without regard
 * to letter case. AppendHeader and SetHeader both check the name against the token characters and
 * the value for CR, LF and NUL before changing the list, so that Source can join the fields into
 * lines without one value starting another line. SetHeader keeps the position of the first field
 * of that name, and Value counts matching fields to find the index-th one.
 */
#include "framework/net/InternetHeaders.h"

namespace qv
{

bool InternetHeaders::IsValidName(const QString& name)
{
    // RFC 9110 §5.6.2: token = 1*tchar.
    static const QString kSpecials = QStringLiteral("!#$%&'*+-.^_`|~");
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        const bool alnum = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
        if (!alnum && !kSpecials.contains(c))
            return false;
    }
    return true;
}

bool InternetHeaders::IsValidValue(const QString& value)
{
    for (const QChar c : value) {
        if (c == u'\r' || c == u'\n' || c == u'\0')
            return false;
    }
    return true;
}

bool InternetHeaders::AppendHeader(const QString& name, const QString& value)
{
    if (!IsValidName(name) || !IsValidValue(value))
        return false;
    fields_.append({ name, value });
    return true;
}

bool InternetHeaders::SetHeader(const QString& name, const QString& value)
{
    if (!IsValidName(name) || !IsValidValue(value))
        return false;
    // The first match is changed in place and every later match is removed. The removal walks
    // backwards so that removeAt never shifts a field still to be visited: with A:1, B:2, a:3,
    // SetHeader("A", "x") leaves A:x, B:2.
    for (qsizetype i = 0; i < fields_.size(); ++i) {
        if (fields_[i].first.compare(name, Qt::CaseInsensitive) == 0) {
            fields_[i].second = value;
            for (qsizetype j = fields_.size() - 1; j > i; --j) {
                if (fields_[j].first.compare(name, Qt::CaseInsensitive) == 0)
                    fields_.removeAt(j);
            }
            return true;
        }
    }
    fields_.append({ name, value });
    return true;
}

void InternetHeaders::DeleteHeader(const QString& name)
{
    fields_.removeIf([&](const QPair<QString, QString>& f) { return f.first.compare(name, Qt::CaseInsensitive) == 0; });
}

QString InternetHeaders::Value(const QString& name, int index) const
{
    for (const auto& f : fields_) {
        // Only a matching field uses up the index, through the post-decrement: with index 1 the
        // second field of that name is returned.
        if (f.first.compare(name, Qt::CaseInsensitive) == 0 && index-- == 0)
            return f.second;
    }
    return QString();
}

bool InternetHeaders::Contains(const QString& name) const
{
    for (const auto& f : fields_) {
        if (f.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QByteArray InternetHeaders::Source() const
{
    QByteArray out;
    for (const auto& f : fields_)
        out += f.first.toLatin1() + ": " + f.second.toUtf8() + "\r\n";
    return out;
}

} // namespace qv

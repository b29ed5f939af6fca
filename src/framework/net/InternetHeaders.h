#pragma once

#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>

namespace qv
{

// The header fields of an HTTP request or response, in order, names compared
// without regard to letter case. A field whose name is not an RFC 9110 token
// or whose value holds CR, LF or NUL is refused, so nothing taken from data
// can add a header line to a request.
class InternetHeaders
{
public:
    // Adds a field after the others (a name may occur more than once).
    // False, and nothing added, when the name or value is refused.
    bool AppendHeader(const QString& name, const QString& value);
    // Replaces every field of that name by one field; false when refused.
    bool SetHeader(const QString& name, const QString& value);
    void DeleteHeader(const QString& name);
    void Clear() { fields_.clear(); }

    // The value of the index-th field of that name (0-based); empty when absent.
    QString Value(const QString& name, int index = 0) const;
    bool Contains(const QString& name) const;
    int Count() const { return static_cast<int>(fields_.size()); }
    QString Name(int index) const { return fields_.at(index).first; }
    QString Value(int index) const { return fields_.at(index).second; }

    // The fields as header lines, each ended by CR LF.
    QByteArray Source() const;

    static bool IsValidName(const QString& name);
    static bool IsValidValue(const QString& value);

private:
    QList<QPair<QString, QString>> fields_;
};

} // namespace qv

Q_DECLARE_METATYPE(qv::InternetHeaders)

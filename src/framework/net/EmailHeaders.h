#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace qv
{

// The extra header fields of an outgoing message, in the order they were
// first set. Setting a name that is present (letter case ignored) replaces
// its value in place. Names are checked when set; values are kept as given
// and cleaned by MailHeaderWriter when the message is written.
class EmailHeaders
{
public:
    // Sets the header. Throws InvalidArgumentException when the name is not
    // printable ASCII without ":", or when the name is an address header
    // (Reply-To, Return-Path, Sender, ...) and the value is not a valid list
    // of mailboxes.
    void SetHeader(const QString& name, const QString& value);
    // The value, or an empty text when the header is absent.
    QString Value(const QString& name) const;
    bool Contains(const QString& name) const;
    void Remove(const QString& name);
    int Count() const { return static_cast<int>(fields_.size()); }
    QString Name(int index) const { return fields_.at(index).first; }
    QString Value(int index) const { return fields_.at(index).second; }

    // Whether a header of this name carries addresses and is written from
    // parsed mailboxes.
    static bool IsAddressHeader(const QString& name);

private:
    QList<QPair<QString, QString>> fields_;
};

} // namespace qv

/*
 * Converts mail header text and address lists to and from their wire form. When supportUTF8 is
 * false, every function returns its input unchanged, except ISOEncodeString with wordWanted, which
 * still cleans the text. Encoding uses encoded words when wordWanted is set and for display names;
 * otherwise it uses quoted-printable over Latin-1 or UTF-8 bytes. The decoders undo both forms.
 */
#include "send/HeaderWordEncoding.h"

#include "framework/net/MailAddress.h"
#include "framework/net/MailHeaderWriter.h"
#include "framework/net/MimeEncoding.h"

#include <QStringDecoder>

namespace qv
{

QString ISOEncodeString(bool supportUTF8, bool wordWanted, const QString& text)
{
    if (wordWanted) {
        const QString clean = MailHeaderWriter::CleanText(text);
        if (!supportUTF8)
            return clean;
        return QString::fromLatin1(MimeEncoding::EncodeWords(clean, MimeEncoding::WordContext::Text, true));
    }
    if (!supportUTF8)
        return text;
    // Latin-1 bytes when every character fits, UTF-8 otherwise; ISODecodeString tells the two
    // apart.
    const QByteArray bytes = MimeEncoding::FitsLatin1(text) ? text.toLatin1() : text.toUtf8();
    return QString::fromLatin1(MimeEncoding::QuotedPrintableEncode(bytes));
}

QString ISOEncodeAddress(bool supportUTF8, const QString& address)
{
    if (!supportUTF8)
        return address;
    const auto list = MailAddress::ParseList(address);
    // A list that does not parse is returned as given, and a blank display name leaves the bare
    // address.
    if (!list)
        return address;
    QStringList out;
    for (const MailAddress& a : *list) {
        if (a.DisplayName().trimmed().isEmpty())
            out << a.Address();
        else
            out << QString::fromLatin1(
                       MimeEncoding::EncodeWords(a.DisplayName(), MimeEncoding::WordContext::Phrase, true))
                    + QStringLiteral(" <") + a.Address() + u'>';
    }
    return out.join(QStringLiteral(", "));
}

QString ISODecodeAddress(bool supportUTF8, const QString& address)
{
    if (!supportUTF8)
        return address;
    const auto list = MailAddress::ParseList(address);
    // A list that does not parse is decoded as plain header text instead.
    if (!list)
        return MimeEncoding::DecodeWords(address);
    QStringList out;
    for (const MailAddress& a : *list) {
        if (a.DisplayName().isEmpty())
            out << a.Address();
        else
            out << u'"' + a.DisplayName() + QStringLiteral("\" <") + a.Address() + u'>';
    }
    return out.join(QStringLiteral(", "));
}

QString ISODecodeString(bool supportUTF8, const QString& text)
{
    if (!supportUTF8)
        return text;
    if (text.contains(QLatin1String("=?")))
        return MimeEncoding::DecodeWords(text);
    const QByteArray bytes = MimeEncoding::QuotedPrintableDecode(text.toLatin1());
    // The encoder wrote ISO-8859-1 when the text fitted it, UTF-8 otherwise.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString asUtf8 = utf8.decode(bytes);
    // Valid UTF-8 that decodes to text fitting Latin-1 would have been written as Latin-1, so it
    // is read that way; the UTF-8 reading is kept only for text beyond Latin-1.
    if (!utf8.hasError() && !MimeEncoding::FitsLatin1(asUtf8))
        return asUtf8;
    return QString::fromLatin1(bytes);
}

QString MakeAddressString(const QString& name1, const QString& name2, const QString& address)
{
    // No address gives an empty result; with both names empty, the bare address is returned.
    if (address.isEmpty())
        return QString();
    QString name;
    if (!name1.isEmpty() && !name2.isEmpty())
        name = name1 + u' ' + name2;
    else
        name = name1.isEmpty() ? name2 : name1;
    if (name.isEmpty())
        return address;
    QString quoted = QStringLiteral("\"");
    // Quotes and backslashes get a backslash: names Ann and Le"e with address a@b give "Ann Le\"e"
    // <a@b>, when CleanText leaves them as they are.
    for (const QChar c : MailHeaderWriter::CleanText(name)) {
        if (c == u'"' || c == u'\\')
            quoted.append(u'\\');
        quoted.append(c);
    }
    return quoted + QStringLiteral("\" <") + address + u'>';
}

} // namespace qv

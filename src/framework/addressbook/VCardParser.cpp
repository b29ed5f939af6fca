/*
 * Turns raw vCard bytes into cards, and cards into address book people. Parse first joins physical
 * lines into logical ones, undoing continuation lines and quoted-printable soft breaks. parseLine
 * then splits each logical line into group, name, parameters and a decoded value, and a small
 * state machine gathers the properties between BEGIN:VCARD and END:VCARD into cards. Components,
 * Text and Mailbox undo vCard escapes and display-form addresses. Person uses them to fill an
 * ABPerson with its labels, and the member entries for a list card.
 */
#include "framework/addressbook/VCardParser.h"

#include "framework/net/MailAddress.h"
#include "framework/net/MimeEncoding.h"

#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>

namespace qv
{

namespace
{

// Index of the first ':' outside double quotes, -1 when none.
qsizetype valueColon(const QByteArray& line)
{
    // A ':' inside a quoted parameter value does not end the name part. An unbalanced quote hides
    // every later colon, so the result is -1.
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line.at(i);
        if (c == '"')
            quoted = !quoted;
        else if (c == ':' && !quoted)
            return i;
    }
    return -1;
}

// Whether a logical line's value is quoted-printable, found once its name
// and parameters are whole (its first ':' outside quotes), so that a value
// of many soft-broken lines is looked at once, not again for every line.
class QuotedPrintableTest
{
public:
    // Called when a new logical line starts, so the scan begins again at index 0 of the new text.
    void Reset()
    {
        scanned_ = 0;
        quoted_ = false;
        known_ = false;
        result_ = false;
    }
    bool Test(const QByteArray& line)
    {
        // scanned_ survives between calls, so when a soft-broken value grows only the appended
        // bytes are scanned. Once known_ is set, the loop does not run again and the stored result
        // is returned.
        for (; !known_ && scanned_ < line.size(); ++scanned_) {
            const char c = line.at(scanned_);
            if (c == '"') {
                quoted_ = !quoted_;
            } else if (c == ':' && !quoted_) {
                known_ = true;
                // This is a substring match on the upper-cased name and parameters, so it catches
                // both ENCODING=QUOTED-PRINTABLE and the bare vCard 2.1 form. A line starting with
                // ':' has no name and counts as not quoted-printable.
                result_ = scanned_ > 0 && line.left(scanned_).toUpper().contains("QUOTED-PRINTABLE");
            }
        }
        return result_;
    }

private:
    qsizetype scanned_ = 0;
    bool quoted_ = false;
    bool known_ = false;
    bool result_ = false;
};

// Splits at separator outside double quotes.
QList<QByteArray> splitOutsideQuotes(const QByteArray& text, char separator)
{
    // The quote marks are kept in each part for unquote to remove later. The last part is always
    // appended, even when empty, so "a;" gives two parts.
    QList<QByteArray> parts;
    QByteArray current;
    bool quoted = false;
    for (const char c : text) {
        if (c == '"')
            quoted = !quoted;
        if (c == separator && !quoted) {
            parts.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    parts.append(current);
    return parts;
}

QByteArray unquote(QByteArray value)
{
    // The value is trimmed before the quotes are tested. A value that is a single '"' is left
    // unchanged.
    value = value.trimmed();
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
        value = value.mid(1, value.size() - 2);
    return value;
}

QByteArray decodeQuotedPrintable(const QByteArray& in)
{
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in.at(i);
        // Both hex digits must be present. "=C3=A9" gives the two bytes 0xC3 0xA9, while an '='
        // followed by something that is not hex, such as "=ZZ", is kept as written.
        if (c == '=' && i + 2 < in.size()) {
            bool ok = false;
            const int byte = in.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                out.append(static_cast<char>(byte));
                i += 2;
                continue;
            }
        }
        // A trailing '=' is dropped; an '=' with only one character after it is kept.
        if (c == '=' && i == in.size() - 1)
            break; // a soft break left at the very end
        out.append(c);
    }
    return out;
}

QString decodeText(const QByteArray& bytes, const QStringList& charsets)
{
    // Each declared CHARSET is tried in order, and the first one that decodes without error wins.
    // An unknown name gives an invalid decoder and is skipped.
    for (const QString& name : charsets) {
        QStringDecoder decoder(name.toLatin1().constData());
        if (decoder.isValid()) {
            const QString text = decoder.decode(bytes);
            if (!decoder.hasError())
                return text;
        }
    }
    // Next comes UTF-8, then Latin-1, which accepts any byte, so every value ends up as some text.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

VCardProperty parseLine(const QByteArray& line)
{
    VCardProperty p;
    const qsizetype colon = valueColon(line);
    // With no colon, or an empty name before it, the property comes back empty and Parse skips it.
    if (colon <= 0)
        return p;
    const QList<QByteArray> head = splitOutsideQuotes(line.left(colon), ';');
    QByteArray name = head.first().trimmed();
    // The last dot splits the name, so "a.b.EMAIL" gives group "A.B" and name "EMAIL".
    const qsizetype dot = name.lastIndexOf('.');
    if (dot >= 0) {
        p.group = QString::fromLatin1(name.left(dot)).toUpper();
        name = name.mid(dot + 1);
    }
    p.name = QString::fromLatin1(name).toUpper();
    for (qsizetype i = 1; i < head.size(); ++i) {
        const QByteArray& param = head.at(i);
        const qsizetype eq = param.indexOf('=');
        // A bare parameter is an encoding if it names one of the known transfer encodings;
        // anything else is treated as a type.
        if (eq < 0) {
            const QString bare = QString::fromLatin1(param.trimmed());
            const QString upper = bare.toUpper();
            const bool encoding = upper == u"QUOTED-PRINTABLE" || upper == u"BASE64" || upper == u"B"
                || upper == u"8BIT" || upper == u"7BIT";
            if (!bare.isEmpty())
                p.params.append({ encoding ? QStringLiteral("ENCODING") : QStringLiteral("TYPE"), bare });
            continue;
        }
        const QString key = QString::fromLatin1(param.left(eq).trimmed()).toUpper();
        // Values are split at commas outside quotes. TYPE=work,home gives two entries, and
        // TYPE="work,voice" survives this split whole, to be split again below.
        for (const QByteArray& v : splitOutsideQuotes(param.mid(eq + 1), ',')) {
            // vCard 4 quotes a list of types as one value: TYPE="work,voice".
            if (key == u"TYPE") {
                for (const QByteArray& type : unquote(v).split(','))
                    p.params.append({ key, QString::fromUtf8(type.trimmed()) });
            } else {
                p.params.append({ key, QString::fromUtf8(unquote(v)) });
            }
        }
    }

    // Everything after the first unquoted colon is the value, so later colons, as in a URL, stay
    // in it.
    QByteArray value = line.mid(colon + 1);
    const QStringList encodings = p.ParamValues(QStringLiteral("ENCODING"));
    bool binary = false;
    // Quoted-printable is undone into bytes before the character set is applied. A base64 value is
    // binary, so its text value stays empty.
    for (const QString& e : encodings) {
        if (e.compare(u"QUOTED-PRINTABLE", Qt::CaseInsensitive) == 0)
            value = decodeQuotedPrintable(value);
        else if (e.compare(u"BASE64", Qt::CaseInsensitive) == 0 || e.compare(u"B", Qt::CaseInsensitive) == 0)
            binary = true;
    }
    if (!binary)
        p.value = decodeText(value, p.ParamValues(QStringLiteral("CHARSET")));
    return p;
}

// "_$!<Work>!$_", the way some programs store a standard label, as "Work".
QString plainLabel(QString label)
{
    label = label.trimmed();
    // "_$!<Home>!$_" has 12 characters, so mid(4, 4) gives "Home".
    if (label.startsWith(u"_$!<") && label.endsWith(u">!$_"))
        label = label.mid(4, label.size() - 8);
    return label;
}

// The three place names get fixed spelling whatever their case. "_$!<Work>!$_" does not match
// them, so it goes through plainLabel, and "mobile" becomes "Mobile".
QString labelOfType(const QString& type)
{
    const QString lower = type.trimmed().toLower();
    if (lower == u"work")
        return QStringLiteral("Work");
    if (lower == u"home")
        return QStringLiteral("Home");
    if (lower == u"other")
        return QStringLiteral("Other");
    QString label = plainLabel(type);
    if (!label.isEmpty())
        label[0] = label.at(0).toUpper();
    return label;
}

} // namespace

// parseLine upper-cases parameter keys, so the match is exact and callers pass upper-case names.
QStringList VCardProperty::ParamValues(const QString& paramName) const
{
    QStringList values;
    for (const auto& [key, value] : params) {
        if (key == paramName)
            values.append(value);
    }
    return values;
}

std::vector<VCard> VCardParser::Parse(
    const QByteArray& data, QStringList* problems, const std::function<void(double)>& progress)
{
    // The reading is told in two halves: undoing the folding, then the
    // cards. Now and then, not at every line: a large file has millions.
    constexpr int kTellEvery = 4096;
    int untilTell = kTellEvery;
    // Both halves share one countdown, so progress is called on every 4096th call to tell,
    // whichever half that falls in.
    auto tell = [&](double fraction) {
        if (progress && --untilTell <= 0) {
            untilTell = kTellEvery;
            progress(fraction);
        }
    };
    // Using at least 1 keeps the division finite for empty data.
    const double size = std::max<double>(1.0, static_cast<double>(data.size()));

    // Physical lines, then logical ones: folding and soft line breaks undone.
    // Each logical line keeps the number of its first physical line.
    std::vector<QByteArray> lines;
    std::vector<int> lineNumbers;
    QByteArray current;
    bool haveCurrent = false;
    bool softBreak = false;
    QuotedPrintableTest quotedPrintable;
    qsizetype start = 0;
    int number = 0;
    // The <= lets the last line without a newline be read. For data that ends in '\n', it also
    // yields one empty final line, which the second loop skips as blank.
    while (start <= data.size()) {
        qsizetype end = data.indexOf('\n', start);
        if (end < 0)
            end = data.size();
        QByteArray physical = data.mid(start, end - start);
        start = end + 1;
        ++number;
        tell(static_cast<double>(start) / size / 2.0);
        if (physical.endsWith('\r'))
            physical.chop(1);
        // A soft break takes precedence over folding: after a quoted-printable line ending in '=',
        // the next line is appended whole, leading blanks included.
        if (haveCurrent && softBreak) {
            current.chop(1); // the '=' of the soft break
            current += physical;
        } else if (haveCurrent && !physical.isEmpty() && (physical.at(0) == ' ' || physical.at(0) == '\t')) {
            current += physical.mid(1);
        } else {
            if (haveCurrent)
                lines.push_back(std::move(current));
            current = std::move(physical);
            lineNumbers.push_back(number);
            haveCurrent = true;
            quotedPrintable.Reset();
        }
        // For example, "NOTE;ENCODING=QUOTED-PRINTABLE:a=" followed by "b" becomes
        // "NOTE;ENCODING=QUOTED-PRINTABLE:ab". A plain value ending in '=', such as base64
        // padding, does not take in the next line.
        softBreak = current.endsWith('=') && quotedPrintable.Test(current);
        if (end == data.size())
            break;
    }
    // The number of this last line was pushed when it began, so lines and lineNumbers have the
    // same size.
    if (haveCurrent)
        lines.push_back(current);

    std::vector<VCard> cards;
    VCard card;
    bool open = false;
    int openedAt = 0;
    // Inside the card that an AGENT property of vCard 2.1 holds (the line
    // after "AGENT:" begins it): skipped whole.
    bool inAgent = false;
    // Set by an AGENT line with an empty value. It applies only to the next non-blank line that
    // has a name.
    bool agentValueNext = false;
    auto leftOpen = [&](int line, const QString& how) {
        if (problems)
            problems->append(QStringLiteral("The card that begins on line %1 has no END:VCARD; %2")
                                 .arg(openedAt)
                                 .arg(how.arg(line)));
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        tell(0.5 + static_cast<double>(i) / static_cast<double>(lines.size()) / 2.0);
        const QByteArray& line = lines[i];
        if (line.trimmed().isEmpty())
            continue;
        VCardProperty p = parseLine(line);
        if (p.name.isEmpty())
            continue;
        const bool vcard = p.value.trimmed().compare(u"VCARD", Qt::CaseInsensitive) == 0;
        // The flag is used up here, so any other line in between cancels the agent card.
        const bool agentValue = agentValueNext;
        agentValueNext = false;
        if (p.name == u"BEGIN" && vcard) {
            // Only one level of agent nesting is tracked. A BEGIN seen while already inside an
            // agent falls through and ends the outer card as damaged.
            if (open && agentValue && !inAgent) {
                inAgent = true;
                continue;
            }
            // Another card begins: one still open ends here, with what it
            // had, and is said to be damaged.
            if (open) {
                // The message names the line where the open card began and the line where the next
                // card begins.
                leftOpen(lineNumbers[i], QStringLiteral("it was read up to line %1, where the next card begins."));
                cards.push_back(std::move(card));
                card = VCard();
            }
            open = true;
            inAgent = false;
            openedAt = lineNumbers[i];
            continue;
        }
        if (p.name == u"END" && vcard) {
            // An END inside an agent closes only the agent. An END with no card open is ignored.
            if (inAgent) {
                inAgent = false;
            } else if (open) {
                cards.push_back(std::move(card));
                card = VCard();
                open = false;
            }
            continue;
        }
        if (!open || inAgent)
            continue;
        // The AGENT property itself is still kept in the card; only the embedded card is dropped.
        agentValueNext = p.name == u"AGENT" && p.value.trimmed().isEmpty();
        card.push_back(std::move(p));
    }
    if (open) {
        // number is the count of physical lines read, so it is the last line's number.
        leftOpen(number, QStringLiteral("it was read to the end of the file (line %1)."));
        cards.push_back(std::move(card));
    }
    // The final 1.0 is always reported when a callback is given, whatever the countdown.
    if (progress)
        progress(1.0);
    return cards;
}

QStringList VCardParser::Components(const QString& value, QChar separator)
{
    QStringList parts;
    QString current;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // "\n" and "\N" become a newline, and any other escaped character stands for itself. A
        // lone trailing backslash is kept. Components("Doe\;Jr;John", ';') gives "Doe;Jr" and
        // "John".
        if (c == u'\\' && i + 1 < value.size()) {
            const QChar next = value.at(++i);
            current.append(next == u'n' || next == u'N' ? QChar(u'\n') : next);
        } else if (!separator.isNull() && c == separator) {
            parts.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    parts.append(current);
    return parts;
}

// Components always returns at least one part, so constFirst has an element to return.
QString VCardParser::Text(const QString& value) { return Components(value, QChar()).constFirst(); }

VCardMailbox VCardParser::Mailbox(const QString& value)
{
    const QString text = value.trimmed();
    // Only a value ending in '>' is read as display form. A bare "a@b" is returned as the address
    // with an empty name.
    if (!text.endsWith(u'>'))
        return { QString(), text };
    if (const std::optional<MailAddress> parsed = MailAddress::Parse(text))
        return { parsed->DisplayName().trimmed(), parsed->Address() };
    // Not a mailbox a message could carry, yet in display form all the
    // same: the part in brackets is the address, never the whole text.
    const qsizetype open = text.lastIndexOf(u'<');
    if (open < 0)
        return { QString(), text };
    QString name = text.left(open).trimmed();
    // A quoted name only loses its quotes; an unquoted name has its RFC 2047 words decoded.
    if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
        name = name.mid(1, name.size() - 2);
    else
        name = MimeEncoding::DecodeWords(name);
    return { name, text.mid(open + 1, text.size() - open - 2).trimmed() };
}

VCardPerson VCardParser::Person(const VCard& card)
{
    VCardPerson out;
    ABPerson& person = out.person;
    // Every text stored passes through FieldText with a pointer to out.cutValues, so each cut is
    // counted on this card.
    auto field = [&out](const QString& text) { return FieldText(text, &out.cutValues); };
    QString formatted;
    // The name written with the first address in display form.
    QString writtenName;
    // The X-ABLabel of each group ("item1"), the last one written counting.
    QHash<QString, QString> groupLabels;
    // Labels are gathered in a first pass, so an EMAIL can use an X-ABLabel written after it.
    for (const VCardProperty& p : card) {
        if (!p.group.isEmpty() && p.name == u"X-ABLABEL")
            groupLabels.insert(p.group, Text(p.value));
    }
    QSet<QString> categories;
    for (const VCardProperty& p : card) {
        // N is family;given;..., so component 0 is the last name and component 1 the first.
        // value() gives empty text for a missing part, and a later N overwrites an earlier one.
        if (p.name == u"N") {
            const QStringList parts = Components(p.value, u';');
            person.lastName = parts.value(0).trimmed();
            person.firstName = parts.value(1).trimmed();
        } else if (p.name == u"FN") {
            formatted = Text(p.value).trimmed();
        } else if (p.name == u"ORG") {
            person.organization = Components(p.value, u';').value(0).trimmed();
        } else if (p.name == u"KIND") {
            const QString kind = Text(p.value).trimmed();
            // flags = 1 marks a company. Nothing sets it back, so a later KIND cannot undo it.
            if (kind.compare(u"org", Qt::CaseInsensitive) == 0
                || kind.compare(u"organization", Qt::CaseInsensitive) == 0)
                person.flags = 1;
        } else if (p.name == u"X-ABSHOWAS") {
            if (Text(p.value).trimmed().compare(u"COMPANY", Qt::CaseInsensitive) == 0)
                person.flags = 1;
        } else if (p.name == u"UID") {
            out.uid = Text(p.value).trimmed();
        } else if (p.name == u"CATEGORIES") {
            // Duplicate categories are dropped and card order is kept. A category that FieldText
            // leaves empty is skipped.
            for (const QString& c : Components(p.value, u',')) {
                const QString name = field(c.trimmed());
                if (!name.isEmpty() && !categories.contains(name)) {
                    categories.insert(name);
                    out.categories.append(name);
                }
            }
        } else if (p.name == u"X-EVOLUTION-LIST") {
            out.isList = Text(p.value).trimmed().compare(u"TRUE", Qt::CaseInsensitive) == 0;
        } else if (p.name == u"EMAIL") {
            const VCardMailbox mailbox = Mailbox(Text(p.value));
            if (writtenName.isEmpty())
                writtenName = mailbox.name;
            // A list's entry names its member: the member's card (and which
            // of its addresses the list mails), else the address alone.
            VCardListMember member;
            // Member entries are filled for every EMAIL and thrown away at the end unless the card
            // is a list.
            member.uid = p.ParamValues(QStringLiteral("X-EVOLUTION-DEST-CONTACT-UID")).value(0).trimmed();
            member.address = Mailbox(p.ParamValues(QStringLiteral("X-EVOLUTION-DEST-EMAIL")).value(0)).address;
            if (member.address.isEmpty())
                member.address = mailbox.address;
            bool numbered = false;
            // A missing, non-numeric or negative number gives -1.
            const int index
                = p.ParamValues(QStringLiteral("X-EVOLUTION-DEST-EMAIL-NUM")).value(0).trimmed().toInt(&numbered);
            member.emailIndex = numbered && index >= 0 ? index : -1;
            member.name = p.ParamValues(QStringLiteral("X-EVOLUTION-DEST-NAME")).value(0).trimmed();
            if (member.name.isEmpty())
                member.name = mailbox.name;
            out.members.push_back(member);

            ABEmail email;
            email.address = field(mailbox.address);
            // An empty address adds no email, but the member entry above was already recorded.
            if (email.address.isEmpty())
                continue;
            if (!p.group.isEmpty()) {
                const auto label = groupLabels.constFind(p.group);
                if (label != groupLabels.constEnd())
                    email.label = labelOfType(*label);
            }
            // A group's X-ABLabel takes precedence over TYPE parameters.
            if (email.label.isEmpty()) {
                // The first type that names a place ("work", "home",
                // "other") is the label; else the first of the user's own.
                const QStringList types = p.ParamValues(QStringLiteral("TYPE"));
                for (const QString& type : types) {
                    const QString lower = type.trimmed().toLower();
                    if (lower == u"work" || lower == u"home" || lower == u"other") {
                        email.label = labelOfType(type);
                        break;
                    }
                }
                // For example, TYPE=INTERNET,pref,cell gives the label "Cell".
                for (qsizetype t = 0; email.label.isEmpty() && t < types.size(); ++t) {
                    const QString lower = types.at(t).trimmed().toLower();
                    if (!lower.isEmpty() && lower != u"internet" && lower != u"pref" && lower != u"x400"
                        && lower != u"voice")
                        email.label = labelOfType(types.at(t));
                }
            }
            if (email.label.isEmpty())
                email.label = QStringLiteral("Other");
            email.label = field(email.label);
            person.emails.push_back(email);
        }
    }
    // The fallbacks are tried in order: FN, then ORG, then the first name written with an address.
    // A company keeps its names empty, and a list never takes an address's name. For example, a
    // card with only ORG "Acme" that is not a company gets the first name "Acme".
    if (person.firstName.isEmpty() && person.lastName.isEmpty() && person.flags != 1)
        person.firstName = formatted;
    // A card of a company without a name of its own: the books show it by
    // its organisation.
    if (person.firstName.isEmpty() && person.lastName.isEmpty() && person.flags != 1)
        person.firstName = person.organization;
    if (person.firstName.isEmpty() && person.lastName.isEmpty() && person.flags != 1 && !out.isList)
        person.firstName = writtenName;
    // A company card without ORG is shown by its FN.
    if (person.flags == 1 && person.organization.isEmpty())
        person.organization = formatted;
    // FieldText runs after the fallbacks, so each stored name is counted once.
    person.firstName = field(person.firstName);
    person.lastName = field(person.lastName);
    person.organization = field(person.organization);
    out.uid = field(out.uid);
    if (out.isList) {
        // A list is known by its shown name.
        out.listName = field(formatted.isEmpty() ? person.firstName : formatted);
        // A list's addresses belong to its members, so the list itself keeps none.
        person.emails.clear();
        for (VCardListMember& member : out.members) {
            member.uid = field(member.uid);
            member.address = field(member.address);
            member.name = field(member.name);
        }
    } else {
        // A card that is not a list keeps no members, even though its EMAIL lines filled some.
        out.members.clear();
    }
    return out;
}

} // namespace qv

// The malformed-address check: its answers must be those of Qt's own regular
// expressions (PCRE2 searching anywhere in the address) plus the white space
// and NUL rule, for every kind of address a list can hold: white space of
// every sort, letters of every plane, lone surrogates, empty and very long
// addresses, and patterns that refer back to a group or do not compile.
#include "settings/modGlobals.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <random>

namespace g = qv::modGlobals;

namespace
{

// The contact list editor's pattern.
const QString kAddressPattern = QStringLiteral(
    "^([a-zA-Z0-9_\\-\\.])+@(([0-2]?[0-5]?[0-5]\\.[0-2]?[0-5]?[0-5]\\.[0-2]?[0-5]?[0-5]\\.[0-2]?[0-5]?[0-5])|((([a-"
    "zA-Z0-9\\-])+\\.)+([a-zA-Z\\-])+))$");

// What the check must answer: white space or NUL anywhere, or no match of a
// pattern that compiles.
bool expected(const QRegularExpression& re, QStringView address)
{
    for (const QChar c : address)
        if (c.unicode() == 0 || c.isSpace())
            return true;
    return re.isValid() && !re.match(address).hasMatch();
}

QString unit(char16_t u) { return QString(QChar(u)); }

// Addresses built from pieces of every kind, with lone surrogates put at the
// start, in the middle or at the end of some.
std::vector<QString> generatedAddresses(int count)
{
    const QString locals[] = { QStringLiteral("ann"), QStringLiteral("a.b"), QStringLiteral("x_y-z"),
        QStringLiteral("A1"), QString(), QStringLiteral("ann+tag"), QStringLiteral("an!n"), QStringLiteral("..."),
        QStringLiteral("jos\u00e9"), QStringLiteral("\u00df"), QStringLiteral("\u0130x"), QStringLiteral("\u4e2d"),
        QString::fromUtf8("a\xf0\x9f\x98\x80"), QString::fromUtf8("\xf0\x90\x90\x80"), QStringLiteral("a\u00a0b") };
    const QString ats[] = { QStringLiteral("@"), QStringLiteral("@"), QStringLiteral("@"), QStringLiteral("@@"),
        QString(), QStringLiteral("\uff20") };
    const QString domains[]
        = { QStringLiteral("example.org"), QStringLiteral("b.c"), QStringLiteral("mail.ex-ample.co"),
              QStringLiteral("-x.y"), QStringLiteral("x."), QStringLiteral(".x"), QStringLiteral("ex_ample.org"),
              QStringLiteral("x.y2"), QStringLiteral("exa\u00efmple.fr"), QStringLiteral("\u4e2d\u6587.cn"),
              QStringLiteral("localhost"), QString(), QString::fromUtf8("x.\xf0\x9f\x98\x80") };
    const QString tails[] = { QString(), QString(), QString(), QString(), QStringLiteral("\n"), QStringLiteral("\r\n"),
        QStringLiteral(" "), QStringLiteral("\t"), QStringLiteral("\u2028"), QStringLiteral("\u3000"),
        QStringLiteral("\u0085"), QStringLiteral("\u00a0"), QString(QChar(0)), QStringLiteral("."),
        QStringLiteral("\u200b") };
    std::mt19937 random(20240611);
    auto pick = [&random](const auto& pieces) -> const QString& {
        return pieces[std::uniform_int_distribution<size_t>(0, std::size(pieces) - 1)(random)];
    };
    auto number = [&random](int below) { return std::uniform_int_distribution<int>(0, below - 1)(random); };
    std::vector<QString> out;
    for (int i = 0; i < count; ++i) {
        const QString local = pick(locals);
        QString domain;
        switch (number(4)) {
        case 0: { // an IPv4-like domain, three to five parts
            const int parts = 3 + number(3);
            for (int p = 0; p < parts; ++p)
                domain
                    += (p ? QStringLiteral(".") : QString()) + QString::number(number(4) ? number(300) : number(1000));
            break;
        }
        case 1: // the local part again (for the back-reference)
            domain = local + QStringLiteral(".org");
            break;
        default:
            domain = pick(domains);
        }
        QString address = local + pick(ats) + domain + pick(tails);
        const int at = number(address.size() + 1);
        switch (number(8)) {
        case 0: // a lone high surrogate
            address.insert(at, QChar(char16_t(0xd800 + number(0x400))));
            break;
        case 1: // a lone low surrogate
            address.insert(at, QChar(char16_t(0xdc00 + number(0x400))));
            break;
        case 2: // a pair in the wrong order
            address.insert(at, unit(0xdc00) + unit(0xd800));
            break;
        default:
            break;
        }
        out.push_back(address);
    }
    // Empty, surrogates at the very ends, and 10,000 units.
    const QString longLocal(9995, QLatin1Char('a'));
    for (const QString& fixed :
        { QString(), QStringLiteral(""), unit(0xd800), unit(0xdfff), unit(0xd800) + QStringLiteral("ann@b.c"),
            QStringLiteral("ann@b.c") + unit(0xdbff), unit(0xdc00) + QStringLiteral("ann@b.c"),
            QStringLiteral("ann@b.c") + unit(0xdc00), QStringLiteral("a@b.c\n"), longLocal + QStringLiteral("@b.cd"),
            longLocal + QStringLiteral("@b.c\u3000"), longLocal + QStringLiteral("@b.c") + unit(0xd800),
            QStringLiteral("a@") + QString(9996, QLatin1Char('b')) + QStringLiteral(".c"),
            unit(0xd83d) + unit(0xde00) + QStringLiteral("@b.c") })
        out.push_back(fixed);
    return out;
}

TEST(IsMalformedEMail, AnswersAsQtsExpressionsDoForEveryKindOfAddress)
{
    const std::vector<QString> addresses = generatedAddresses(20000);
    const QString patterns[] = {
        kAddressPattern,
        // A back-reference: the groups must capture.
        QStringLiteral("^([a-z]+)@\\1\\.[a-z]+$"),
        QStringLiteral("^(?<u>[^@]+)@\\k<u>\\."),
        // Characters (a pair is one), letters of any script.
        QStringLiteral("^.{1,3}@\\p{L}+(\\.\\p{L}+)*$"),
        // An empty address matches this one.
        QStringLiteral("^$|@"),
        // Patterns that do not compile flag only white space and NUL.
        QStringLiteral("["),
        QStringLiteral("(unclosed"),
        QStringLiteral("a{2,1}"),
        QStringLiteral("(?<n>a)\\k<m>"),
        unit(0xd800),
    };
    for (const QString& pattern : patterns) {
        const QRegularExpression re(pattern);
        int malformed = 0, wellFormed = 0;
        for (const QString& address : addresses) {
            const bool want = expected(re, address);
            ASSERT_EQ(g::IsMalformedEMail(pattern, address), want)
                << pattern.toStdString() << " on " << address.left(40).toStdString();
            ++(want ? malformed : wellFormed);
        }
        // Every pattern that compiles sees addresses of both kinds.
        EXPECT_GT(malformed, 1000) << pattern.toStdString();
        EXPECT_GT(wellFormed, re.isValid() ? 20 : 5000) << pattern.toStdString();
    }

    // The same text in another string, and patterns that change from one
    // address to the next, give the same answers.
    const QString copy = QString(kAddressPattern.constData(), kAddressPattern.size());
    const QString otherPattern = patterns[1];
    const QRegularExpression re(kAddressPattern), other(otherPattern);
    for (size_t i = 0; i < 400; ++i) {
        const QString& address = addresses[i];
        ASSERT_EQ(g::IsMalformedEMail(i % 3 ? copy : otherPattern, address), expected(i % 3 ? re : other, address))
            << i;
    }
}

TEST(IsMalformedEMail, EveryCodeUnitIsWhiteSpaceAsQCharSaysOrNot)
{
    // Any text matches the first pattern: only white space, NUL and lone
    // surrogates flag an address, wherever they stand.
    for (const QString& pattern : { QStringLiteral(".*"), kAddressPattern }) {
        const QRegularExpression re(pattern);
        for (int u = 0; u <= 0xffff; ++u) {
            const QString c = unit(char16_t(u));
            for (const QString& text : { c + QStringLiteral("a@b.c"), QStringLiteral("a") + c + QStringLiteral("@b.c"),
                     QStringLiteral("a@b.c") + c })
                ASSERT_EQ(g::IsMalformedEMail(pattern, text), expected(re, text)) << u;
        }
    }
}

} // namespace

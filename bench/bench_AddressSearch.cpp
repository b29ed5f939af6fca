// The mailbox checker's address search (MessageCandidate::FirstAddressIn) on
// texts that grow from 16 K to 4 M characters, in the shapes that make a
// regular expression engine slow: a long run of address characters not
// followed by "@" before the address, a run of "a." pairs (a word boundary
// at every other character) with and without an "@" whose domain fails after
// it, many "@" whose domain fails, and long domains. Side by side, the same search by the
// address pattern in QRegularExpression (PCRE2 with its JIT), while it takes
// under two seconds a text, with what it found: "(error)" where it gave up
// and reported no match although there is an address.
//
// Linear growth shows as a time per character that stays about the same
// while the text grows 256-fold (a quadratic search would take 256 times as
// long a character); the verdict compares the largest size's with the
// smallest's.
// Run: bench_AddressSearch
#include "BenchTiming.h"
#include "mailbox/MessageCandidate.h"

#include <QRegularExpression>
#include <QString>
#include <cstdio>
#include <functional>
#include <vector>

namespace
{

const QString kAddress = QStringLiteral(" <failed.reader@example.test>: unknown user");

struct Shape {
    const char* name;
    std::function<QString(qsizetype)> make; // a text of about that many characters
};

// piece repeated to about size characters, then tail and the address.
QString Repeated(const QString& piece, qsizetype size, const QString& tail = QString())
{
    QString text;
    text.reserve(size + tail.size() + kAddress.size());
    while (text.size() + piece.size() <= size)
        text += piece;
    return text + tail + kAddress;
}

const QRegularExpression& Pattern()
{
    static const QRegularExpression pattern = [] {
        QRegularExpression p(QStringLiteral(
            R"(\b([a-zA-Z0-9_\-\.])+@(([0-2]?[0-5]?[0-5]\.[0-2]?[0-5]?[0-5]\.[0-2]?[0-5]?[0-5]\.[0-2]?[0-5]?[0-5])|((([a-zA-Z0-9\-])+\.)+([a-zA-Z\-])+))\b)"));
        p.optimize();
        return p;
    }();
    return pattern;
}

} // namespace

int main()
{
    const std::vector<Shape> shapes {
        { "run of letters", [](qsizetype n) { return Repeated(QStringLiteral("a"), n); } },
        { "run of a. pairs", [](qsizetype n) { return Repeated(QStringLiteral("a."), n); } },
        { "a. pairs, @, no domain",
            [](qsizetype n) { return Repeated(QStringLiteral("a."), n, QStringLiteral("@!")); } },
        { "a@ without domain", [](qsizetype n) { return Repeated(QStringLiteral("a@"), n); } },
        { "x@ then long labels",
            [](qsizetype n) { return QStringLiteral("x@") + Repeated(QStringLiteral("b1."), n); } },
    };
    bool linear = true;
    std::printf(
        "%-22s %10s %12s %10s   %12s %s\n", "shape", "chars", "ours (ms)", "ns/char", "regex (ms)", "regex found");
    for (const Shape& shape : shapes) {
        double firstPerChar = 0;
        double lastPerChar = 0;
        bool regexOn = true;
        for (qsizetype size = 16 * 1024; size <= 4 * 1024 * 1024; size *= 2) {
            const QString text = shape.make(size);
            QString ours;
            const double t = qv::bench::BestOf(7, [&] { ours = qv::MessageCandidate::FirstAddressIn(text); });
            const double perChar = t * 1e9 / static_cast<double>(text.size());
            if (firstPerChar == 0)
                firstPerChar = perChar;
            lastPerChar = perChar;
            std::printf(
                "%-22s %10lld %12.3f %10.2f", shape.name, static_cast<long long>(text.size()), t * 1e3, perChar);
            if (regexOn) {
                QString theirs;
                const double r = qv::bench::BestOf(1, [&] {
                    const QRegularExpressionMatch m = Pattern().match(text);
                    theirs = m.hasMatch() ? m.captured(0) : QString();
                });
                const QString shown = theirs.isEmpty() ? QStringLiteral("(error)")
                    : theirs.size() > 30               ? theirs.left(12) + QStringLiteral("...") + theirs.right(12)
                                                       : theirs;
                std::printf("   %12.3f %s", r * 1e3, qPrintable(shown));
                regexOn = r < 2.0;
            } else {
                std::printf("   %12s", "(skipped)");
            }
            std::printf("   ours: %s\n", qPrintable(ours.size() > 30 ? ours.left(12) + "..." + ours.right(12) : ours));
        }
        const double growth = lastPerChar / firstPerChar;
        // Over 256 times the text, a search that grows with the square of the
        // text takes 256 times as long a character; caches make a linear one
        // somewhat slower a character once the text outgrows them.
        linear = linear && growth < 4.0;
        std::printf("%-22s time per character at 4 M / at 16 K: %.2f\n\n", shape.name, growth);
    }
    std::printf(
        "verdict: %s\n", linear ? "linear (time per character steady as the text grows 256-fold)" : "NOT linear");
    return linear ? 0 : 1;
}

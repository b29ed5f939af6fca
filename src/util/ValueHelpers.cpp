#include "util/ValueHelpers.h"

#include "framework/TextCompare.h"
#include "framework/UrlCoding.h"
#include "util/kQueskConstants.h"

#include <QByteArray>
#include <QStringList>
#include <cmath>

namespace qv
{

QString DecodeURLText(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return DecodeURLTextUtf8(utf8.constData(), utf8.size());
}

bool IsTrueValue(const QVariant& value)
{
    const QString text = value.toString();
    if (text.isEmpty())
        return false;
    if (TextEquals(text, u"false") || TextEquals(text, u"no") || TextEquals(text, u"off"))
        return false;
    // "0.00" and "-0" parse as zero and so are false; a text such as "yes" fails to parse and
    // stays true.
    bool numeric = false;
    const double number = text.toDouble(&numeric);
    if (numeric && number == 0.0)
        return false;
    return true;
}

QString YesNoText(bool flag) { return flag ? QStringLiteral("Yes") : QStringLiteral("No"); }

double LeadingNumber(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i].isSpace())
        ++i;
    const qsizetype begin = i;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == u'.') {
        qsizetype j = i + 1;
        qsizetype fraction = 0;
        while (j < n && text[j].unicode() >= u'0' && text[j].unicode() <= u'9') {
            ++j;
            ++fraction;
        }
        // A dot counts only with a digit on one side: "-.5" and "5." are read, while "." alone
        // leaves digits at 0 and gives 0.
        if (digits + fraction > 0) {
            i = j;
            digits += fraction;
        }
    }
    if (digits == 0)
        return 0.0;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (text[j] == u'+' || text[j] == u'-'))
            ++j;
        const qsizetype expBegin = j;
        while (j < n && text[j].unicode() >= u'0' && text[j].unicode() <= u'9')
            ++j;
        // An "e" with no exponent digits stays outside the number, so "2e" and "2e+" read as 2.
        if (j > expBegin)
            i = j;
    }
    bool ok = false;
    const double value = text.mid(begin, i - begin).toString().toDouble(&ok);
    return ok ? value : 0.0;
}

int CompareVersionStrings(const QString& first, const QString& second)
{
    const QStringList a = first.split(u'.');
    const QStringList b = second.split(u'.');
    // Fields compare as numbers, so "1.10" (10) beats "1.9" (9); a missing field reads 0, so "1.2"
    // equals "1.2.0".
    for (int field = 0; field < 3; ++field) {
        const double x = field < a.size() ? LeadingNumber(a[field]) : 0.0;
        const double y = field < b.size() ? LeadingNumber(b[field]) : 0.0;
        if (x < y)
            return -1;
        if (x > y)
            return 1;
    }
    return 0;
}

int BoolToInt(bool flag) { return flag ? 1 : 0; }

QString FormatByteSize(double bytes)
{
    constexpr double kKB = 1024.0;
    constexpr double kMB = 1048576.0;
    constexpr double kGB = 1073741824.0;
    constexpr double kTB = 1099511627776.0;

    const double m = std::fabs(bytes);
    // Whole numbers are written with no grouping and no leading zeros; a
    // magnitude that rounds to nothing is written "0".
    const auto whole = [](double v) { return QString::number(std::round(v), 'f', 0); };
    // Example: 1536 is at least kKB and below kMB, so whole(1.5) rounds to "2 KB"; MB and GB keep
    // one decimal instead.
    QString text;
    if (std::isnan(m))
        text = QStringLiteral("0 ") + kQueskConstants_bytes();
    else if (m < kKB)
        text = whole(m) + u' ' + kQueskConstants_bytes();
    else if (m < kMB)
        text = whole(m / kKB) + QStringLiteral(" KB");
    else if (m < kGB)
        text = QString::number(m / kMB, 'f', 1) + QStringLiteral(" MB");
    else if (m < kTB)
        text = QString::number(m / kGB, 'f', 1) + QStringLiteral(" GB");
    else
        text = whole(m) + kQueskConstants_bytes();
    // The sign comes back after the magnitude is formatted, so -2048 gives "-2 KB" and -0.3 gives
    // "-0 bytes"; NaN is never below 0 and gets no sign.
    if (bytes < 0)
        text.prepend(u'-');
    return text;
}

} // namespace qv

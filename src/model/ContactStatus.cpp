/*
 * Holds the program's one status table as a function-local static, built on first use, and derives
 * everything else from it. Texts builds its list once and reuses it; RequiredChoices builds a
 * fresh list on each call; IsFailure scans the rows in table order.
 */
#include "model/ContactStatus.h"

namespace qv::ContactStatus
{

const std::array<Row, kCount>& Table()
{
    // Each row is text, failure, offeredAsRequired; the row order is the menu order.
    static const std::array<Row, kCount> rows { {
        { QStringLiteral("OK"), false, true },
        { QStringLiteral("Sent Successfully"), false, true },
        { QStringLiteral("Bounced"), true, true },
        { QStringLiteral("Cancelled"), true, true },
        { QStringLiteral("Connection Error"), true, true },
        { QStringLiteral("Duplicate E-Mail"), false, true },
        { QStringLiteral("Duplicate Name"), false, true },
        { QStringLiteral("Flagged"), false, true },
        { QStringLiteral("Imported"), false, true },
        { QStringLiteral("Invalid Exchange"), true, true },
        { QStringLiteral("Malformed Address"), true, true },
        { QStringLiteral("Protocol Error"), true, true },
        { QStringLiteral("Send Error"), true, true },
        { QStringLiteral("Send/Relay Denied"), true, true },
        { QStringLiteral("Service Unavailable"), true, true },
        { QStringLiteral("SMTP Auth Failed"), true, true },
        { QStringLiteral("Timeout"), true, true },
        { QStringLiteral("Unsubscribe"), true, false },
    } };
    return rows;
}

const QStringList& Texts()
{
    // Filled from Table on the first call only; later calls return the same list.
    static const QStringList texts = [] {
        QStringList t;
        for (const Row& r : Table())
            t << r.text;
        return t;
    }();
    return texts;
}

QStringList RequiredChoices(const QString& anyStatus)
{
    // For anyStatus "Any" this gives 18 entries: "Any", then the 17 offered rows, without
    // "Unsubscribe".
    QStringList choices { anyStatus };
    for (const Row& r : Table())
        if (r.offeredAsRequired)
            choices << (r.text == QLatin1String("Protocol Error") ? r.text + QLatin1Char(' ') : r.text);
    return choices;
}

bool IsFailure(QStringView status)
{
    // Substring match: "send error: 550" holds "Send Error", so it is true; "Imported" holds no
    // failure text, so it is false.
    for (const Row& r : Table())
        if (r.failure && status.contains(r.text, Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace qv::ContactStatus

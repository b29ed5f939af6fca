/*
 * Finds a row or filter by stored text: a text match that ignores letter case first, then a
 * numeric match for text that is wholly a number.
 */
#include "filters/RowTextMatch.h"

#include "framework/TextCompare.h"
#include "util/ValueHelpers.h"

#include <QRegularExpression>

namespace qv
{

bool IsWhollyNumeric(const QString& text)
{
    // Built once; it also accepts "5." and ".5", and blanks on either side.
    static const QRegularExpression number(QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$)"));
    return number.match(text).hasMatch();
}

int FindRowByText(const QStringList& rows, const QString& text)
{
    for (int i = 0; i < rows.size(); ++i)
        if (TextEquals(rows[i], text))
            return i;
    if (!IsWhollyNumeric(text))
        return -1;
    // Rows are compared by value only when they are wholly numbers too, so "5 star" never matches
    // "5".
    const double value = LeadingNumber(text);
    for (int i = 0; i < rows.size(); ++i)
        if (IsWhollyNumeric(rows[i]) && LeadingNumber(rows[i]) == value)
            return i;
    return -1;
}

int FindFilterByName(const QStringList& names, const QString& name)
{
    const qsizetype exact = names.indexOf(name);
    return exact >= 0 ? static_cast<int>(exact) : FindRowByText(names, name);
}

} // namespace qv

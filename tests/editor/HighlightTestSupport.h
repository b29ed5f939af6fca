/*
 * Formats highlight segments and placeholders as short upper-case strings, so highlight tests can
 * compare styling as string lists. The placeholder overload and the list overload both go through
 * the single-segment formatter.
 */
#pragma once

#include "editor/HighlightDefinition.h"
#include "editor/TextPlaceholder.h"
#include "editor/TextSegment.h"

#include <QString>
#include <QStringList>

namespace qv::test
{

// A segment written as "offset,length,type,#colour[/#background][ b][ i][ u]";
// a placeholder also gives its label's range, " label offset,length", in
// front of its style.
inline QString Describe(const TextSegment& s, const TextPlaceholder* p = nullptr)
{
    // Colours print as six zero-padded hex digits, so a text colour of 0xff becomes "0000ff"
    // before upper-casing.
    QString out = QStringLiteral("%1,%2,%3,#%4")
                      .arg(s.offset())
                      .arg(s.length())
                      .arg(static_cast<int>(s.Type))
                      .arg(s.textColor(), 6, 16, QLatin1Char('0'));
    if (s.hasBackgroundColor())
        out += QStringLiteral("/#%1").arg(s.backgroundColor(), 6, 16, QLatin1Char('0'));
    if (p)
        out += QStringLiteral(" label %1,%2").arg(p->textRange.offset()).arg(p->textRange.length());
    if (s.bold)
        out += QStringLiteral(" b");
    if (s.italic)
        out += QStringLiteral(" i");
    if (s.underline)
        out += QStringLiteral(" u");
    // The whole string is upper-cased, including the words, so a placeholder gives " LABEL 3,4"
    // and bold gives " B".
    return out.toUpper();
}

// A placeholder is described by its segment plus the offset and length of its label range.
inline QString Describe(const TextPlaceholder& p) { return Describe(p.segment(), &p); }

inline QStringList Describe(const SegmentList& segments)
{
    QStringList out;
    for (const auto& s : segments)
        out << Describe(s);
    return out;
}

} // namespace qv::test

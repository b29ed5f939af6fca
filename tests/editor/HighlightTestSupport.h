#pragma once

#include "editor/HighlightDefinition.h"
#include "editor/TextPlaceholder.h"
#include "editor/TextSegment.h"

#include <QString>
#include <QStringList>

namespace qv::test
{

// A segment written as "offset,length,type,#colour[/#background][ b][ i][ u]".
inline QString Describe(const TextSegment& s)
{
    QString out = QStringLiteral("%1,%2,%3,#%4")
                      .arg(s.offset())
                      .arg(s.length())
                      .arg(s.Type)
                      .arg(s.textColor(), 6, 16, QLatin1Char('0'));
    if (s.hasBackgroundColor())
        out += QStringLiteral("/#%1").arg(s.backgroundColor(), 6, 16, QLatin1Char('0'));
    if (s.Type == TextSegment::kPlaceholder) {
        if (const auto* p = dynamic_cast<const TextPlaceholder*>(&s))
            out += QStringLiteral(" label %1,%2").arg(p->textRange.offset()).arg(p->textRange.length());
    }
    if (s.bold)
        out += QStringLiteral(" b");
    if (s.italic)
        out += QStringLiteral(" i");
    if (s.underline)
        out += QStringLiteral(" u");
    return out.toUpper();
}

inline QStringList Describe(const SegmentList& segments)
{
    QStringList out;
    for (const auto& s : segments)
        out << Describe(s);
    return out;
}

} // namespace qv::test

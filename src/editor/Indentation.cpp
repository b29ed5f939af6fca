/*
 * Implements the indentation rules: it measures a line's leading white space, then adds tabs to it
 * or cuts characters from it by an indent value. The block questions are answered from
 * HighlightDefinition::blockMarks, with the indent value taken from isBlockStart.
 */
#include "editor/Indentation.h"

#include "editor/HighlightDefinition.h"

#include <algorithm>

namespace qv
{

namespace
{
bool isLineBreak(QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); }
} // namespace

QString Indentation::Leading(QStringView lineText)
{
    qsizetype n = 0;
    // Stops at the first non-space or line break, so "\t\t\r\n" gives "\t\t".
    while (n < lineText.size() && lineText[n].isSpace() && !isLineBreak(lineText[n]))
        ++n;
    return lineText.left(n).toString();
}

QString Indentation::Tabs(int count) { return count > 0 ? QString(count, QLatin1Char('\t')) : QString(); }

QString Indentation::Adjusted(const QString& indent, int indentValue)
{
    if (indentValue > 0)
        return indent + Tabs(indentValue);
    // For "\t\t\t" and -2 the result is "\t"; -5 is clamped to an empty result.
    if (indentValue < 0)
        return indent.left(std::max<qsizetype>(0, indent.size() + indentValue));
    return indent;
}

int Indentation::StepAfter(const HighlightDefinition& definition, const QString& lineText)
{
    // blockMarks decides whether the block stays open, and isBlockStart supplies the value. That
    // value is 0 when the line opens its block through a marker other than the first.
    return definition.blockMarks(lineText).start ? definition.isBlockStart(lineText) : 0;
}

bool Indentation::ClosesBlock(const HighlightDefinition& definition, const QString& lineText)
{
    return definition.blockMarks(lineText).end;
}

bool Indentation::OpensBlock(const HighlightDefinition& definition, const QString& lineText)
{
    return definition.blockMarks(lineText).start;
}

} // namespace qv

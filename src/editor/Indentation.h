#pragma once

#include <QString>
#include <QStringView>

namespace qv
{

class HighlightDefinition;

// The indentation rules of the code editor: a line's indentation is its
// leading white space (a line of white space only is all indentation; the
// line break never is). A block opened on a line indents the lines below it
// by the definition's indent value: n > 0 adds n tabs, n < 0 removes the
// last n characters of the copied indentation.
class Indentation
{
public:
    Indentation() = delete;

    // The leading white space of a line's text (line break excluded).
    static QString Leading(QStringView lineText);
    // count tab characters; empty for 0 or less.
    static QString Tabs(int count);
    // indent changed by an indent value as described above.
    static QString Adjusted(const QString& indent, int indentValue);
    // The indent value a line's text gives the line below it: the
    // definition's block-start value when the line opens a block it leaves
    // open ("<li>a</li>" keeps the level), else 0.
    static int StepAfter(const HighlightDefinition& definition, const QString& lineText);
    // Whether the line's text closes a block (HighlightDefinition::blockMarks).
    static bool ClosesBlock(const HighlightDefinition& definition, const QString& lineText);
    // Whether the line's text opens a block that it leaves open.
    static bool OpensBlock(const HighlightDefinition& definition, const QString& lineText);
};

} // namespace qv

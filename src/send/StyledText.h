#pragma once

#include "send/StyledRun.h"

#include <QString>
#include <vector>

class QTextDocument;

namespace qv
{

// Styled text as an ordered list of runs: the sender's working copy of the
// styled message body. Positions count UTF-16 code units of PlainText(), the
// runs' texts joined.
class StyledText
{
public:
    // A change of the text: [Start, Start + Length) of the plain text is
    // replaced by Value, which takes the style of the character at Start.
    struct Splice {
        qsizetype Start = 0;
        qsizetype Length = 0;
        QString Value;
    };

    std::vector<StyledRun> Runs;

    QString PlainText() const;
    qsizetype Length() const;

    // Applies splices sorted by Start and not overlapping, in one pass;
    // characters outside them keep their runs. A splice that starts at or
    // past the end of the text is ignored. Adjacent runs of one style are
    // joined.
    void ApplySplices(const std::vector<Splice>& splices);

    // The runs of a text document: one per text fragment, a paragraph end as
    // "\n" in the style of the paragraph's last fragment.
    static StyledText FromTextDocument(const QTextDocument& document);

private:
    static void AppendRun(std::vector<StyledRun>& runs, const StyledRun& style, QStringView text);
};

} // namespace qv

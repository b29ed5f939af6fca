#pragma once

#include "EditorWidgetTestSupport.h"
#include "support/TestSupport.h"
#include "support/WindowTestSupport.h"

#include "editor/BuiltInHtmlDefinition.h"
#include "editor/HighlightDefinition.h"
#include "editor/LineHighlighter.h"
#include "editor/LineManager.h"
#include "editor/ModifiedLineRangeManager.h"
#include "editor/TextLine.h"

#include <QPointer>
#include <gtest/gtest.h>
#include <memory>

namespace qv::test
{

// Hears what the highlighting, bracket and autocomplete tests look at.
class MoreEditorOwner : public RecordingEditorOwner
{
public:
    struct Match {
        QString opening;
        CharPos openingOffset;
        QString closing;
        CharPos closingOffset;
    };
    void HighlightingComplete() override { ++completed; }
    void BlockCharsMatched(const QString& o, CharPos oo, const QString& c, CharPos co) override
    {
        matches.push_back({ o, oo, c, co });
    }
    int completed = 0;
    std::vector<Match> matches;
};

// The control with the operations of folding, highlighting, brackets and
// autocomplete opened up, counting highlighted lines.
class MoreEditField : public TestEditField
{
public:
    using CustomEditField::blockBeginPosX;
    using CustomEditField::blockBeginPosY;
    using CustomEditField::CurrentEventID;
    using CustomEditField::HighlightClosingBlock;
    using CustomEditField::HighlightOpeningBlock;
    using CustomEditField::IndentBlockEndLine;
    using CustomEditField::IndentNewLine;
    using CustomEditField::IsBlockChar;
    using CustomEditField::MatchingBlockHighlight;
    using CustomEditField::OpeningBlockLineForLine;
    using CustomEditField::PaintHighlightedBlock;
    using CustomEditField::ReindentLine;

    void LineHighlighted(LineIndex line) override
    {
        ++highlightedCount;
        CustomEditField::LineHighlighted(line);
    }
    int highlightedCount = 0;
};

inline std::shared_ptr<HighlightDefinition> HtmlDefinition()
{
    auto d = std::make_shared<HighlightDefinition>();
    d->loadFromXml(BuiltInHtmlDefinition());
    return d;
}

// A test of an opened editor: closes every window at the end.
class MoreEditorTest : public ::testing::Test
{
protected:
    void TearDown() override { CloseAllWindows(); }
    MoreEditorOwner owner;
};

// An opened editor (600 x 400 points) with the owner attached.
inline std::unique_ptr<MoreEditField> OpenMoreEditor(MoreEditorOwner& owner)
{
    auto editor = std::make_unique<MoreEditField>();
    editor->setEventHandler(&owner);
    editor->resize(600, 400);
    editor->show();
    return editor;
}

// Installs the definition and waits until every line is highlighted.
inline bool HighlightWith(MoreEditField& editor, MoreEditorOwner& owner, std::shared_ptr<HighlightDefinition> d)
{
    const int before = owner.completed;
    editor.setSyntaxDefinition(std::move(d));
    return RunUntil([&] { return owner.completed > before; });
}

// Starts the highlighter where it is idle and runs the event loop until it
// has highlighted every queued line.
inline bool WaitForHighlighting(MoreEditField& editor, MoreEditorOwner& owner)
{
    const int before = owner.completed;
    if (!editor.highlighter().IsRunning() && editor.modifiedLines().RangeCount() == 0)
        return true;
    editor.Highlight();
    return RunUntil([&] { return owner.completed > before; });
}

// Lines hidden by folds must follow a shown line that starts a folded block:
// otherwise nothing on screen could show them again.
inline ::testing::AssertionResult NoStrandedLines(MoreEditField& editor)
{
    LineManager& table = editor.lines();
    bool previousShownFolded = false;
    bool inHiddenRun = false;
    for (LineIndex i = 0; i < table.Count(); ++i) {
        const auto line = table.getLine(i);
        if (!line->visible) {
            if (!inHiddenRun && !previousShownFolded)
                return ::testing::AssertionFailure() << "line " << i << " is hidden under no folded line";
            inHiddenRun = true;
            previousShownFolded = false;
            continue;
        }
        if (previousShownFolded)
            return ::testing::AssertionFailure() << "line " << i - 1 << " is folded but hides nothing";
        inHiddenRun = false;
        if (line->folded && !line->isBlockStart)
            return ::testing::AssertionFailure() << "line " << i << " is folded but shows no marker";
        previousShownFolded = line->folded;
    }
    if (previousShownFolded)
        return ::testing::AssertionFailure() << "the last line is folded but hides nothing";
    return ::testing::AssertionSuccess();
}

} // namespace qv::test

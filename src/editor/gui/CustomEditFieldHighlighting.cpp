#include "editor/gui/CustomEditField.h"

#include "editor/CharSelectionManager.h"
#include "editor/LineHighlighter.h"
#include "editor/LineManager.h"
#include "editor/Message.h"
#include "editor/ModifiedLineRange.h"
#include "editor/ModifiedLineRangeManager.h"

namespace qv
{

void CustomEditField::receiveMessage(Message& message)
{
    if (mLines && message.Sender() == mLines.get()) {
        switch (message.Kind()) {
        case 1:
            LineCountChanged(message.Info(Message::kData1).toInt());
            break;
        case 2: {
            const LineIndex first = message.Info(Message::kData1).toInt();
            const LineIndex count = message.Info(Message::kData2).toInt();
            if (count > 1)
                InvalidateAllLines();
            else
                InvalidateLine(first);
            if (loadingDocument && !mSyntaxDefinition)
                break;
            modifiedLines().AddRange(std::make_shared<ModifiedLineRange>(first, count));
            // A line typed in is coloured (and measured) at once.
            if (count == 1)
                highlighter().HighlightLine(first, nullptr);
            if (highlighter().GetState() == CooperativeThread::State::NotRunning)
                highlighter().Run();
            break;
        }
        case 3:
            MaxLineLengthChanged(message.Info(Message::kData1).toInt());
            break;
        default:
            break;
        }
        return;
    }
    if (mHighlighter && message.Sender() == mHighlighter.get()) {
        switch (message.Kind()) {
        case 0:
            if (auto* handler = events())
                handler->HighlightingComplete();
            break;
        case 1:
            InvalidateLine(message.Info(Message::kData1).toInt());
            break;
        case 2:
            Redraw(false);
            break;
        default:
            break;
        }
    }
}

void CustomEditField::Highlight()
{
    LineHighlighter& h = highlighter();
    if (!h.IsRunning())
        h.Run();
}

void CustomEditField::ClearDirtyLines()
{
    lines().clearDirtyLines();
    InvalidateAllLines();
    Redraw(false);
}

void CustomEditField::ClearHighlightedCharacterRanges()
{
    if (mHighlightedranges && mHighlightedranges->SelectionCount() > 0) {
        mHighlightedranges->Clear();
        InvalidateAllLines();
        Redraw(false);
    }
}

} // namespace qv

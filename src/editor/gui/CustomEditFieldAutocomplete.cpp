// Autocomplete of the code editor control. The control has no vocabulary of
// its own: it asks its owner (AutocompleteOptionsForPrefix) for the options
// for the word at the caret, shows them as a grey inline suggestion when the
// caret stands at the end of a line, and on request either accepts that
// suggestion or lists every option in a SuggestionWindow under the caret.
// The window talks to the control only through the message bus.

#include "editor/gui/CustomEditField.h"

#include "editor/EditorPaintUtils.h"
#include "editor/GapBuffer.h"
#include "editor/LineManager.h"
#include "editor/Message.h"
#include "editor/MessageRouter.h"
#include "editor/TextChars.h"
#include "editor/TextLine.h"
#include "editor/TextSegment.h"
#include "editor/gui/AutocompleteOptions.h"
#include "editor/gui/SuggestionWindow.h"

#include <algorithm>

namespace qv
{

namespace
{

const QString kEllipsis = QString(QChar(0x2026));

// The text without its first n characters (code points).
QString withoutFirstChars(const QString& text, CharPos n)
{
    if (n <= 0)
        return text;
    return text.mid(UnitIndex(text, 0, 0, n));
}

// The last n characters (code points) of the text.
QString lastChars(const QString& text, CharPos n) { return withoutFirstChars(text, CharCount(text) - n); }

} // namespace

std::shared_ptr<AutocompleteOptions> CustomEditField::CurrentAutocompleteOptions()
{
    return mCurrentAutocompleteOptions;
}

bool CustomEditField::fetchAutocompleteOptions()
{
    mCurrentAutocompleteOptions.reset();
    const auto word = CurrentWord();
    if (word->length() == 0 || CaretPos() == word->offset())
        return false;
    const QString prefix = TextStorage().getText(word->offset(), word->length()).trimmed();
    if (prefix.isEmpty() || prefix == QStringLiteral("."))
        return false;
    CustomEditFieldEvents* handler = events();
    if (!handler)
        return false;
    std::shared_ptr<AutocompleteOptions> options = handler->AutocompleteOptionsForPrefix(prefix);
    if (!options || options->Options.isEmpty())
        return false;
    options->Prefix = prefix;
    options->CurrentPathComponent = prefix.mid(prefix.lastIndexOf(QLatin1Char('.')) + 1);
    mCurrentAutocompleteOptions = std::move(options);
    return true;
}

void CustomEditField::AutocompleteEOL()
{
    fetchAutocompleteOptions();
    const auto options = CurrentAutocompleteOptions();
    if (!options)
        return;
    const QString& component = options->CurrentPathComponent;
    if (options->Options.size() >= 2) {
        const QString& common = options->LongestCommonPrefix;
        OptionForTrailingSuggestion = common;
        const CharPos missing = CharCount(common) - CharCount(component);
        trailingSuggestion = (missing > 0 ? lastChars(common, missing) : QString()) + kEllipsis;
    } else {
        const QString& only = options->Options.front();
        OptionForTrailingSuggestion = only;
        trailingSuggestion = withoutFirstChars(only, EditorPaintUtils::CommonPrefixLength(only, component));
    }
    int32_t x = 0;
    int32_t y = 0;
    if (XYAtCharPos(CaretPos(), CaretLine(), x, y))
        AutocompleteSuggestionInsertionX = x;
}

void CustomEditField::AutocompleteManual()
{
    const auto word = CurrentWord();
    if (word->length() == 0)
        return;
    if (!trailingSuggestion.isEmpty() && trailingSuggestion != kEllipsis) {
        AutocompleteOptionSelected(OptionForTrailingSuggestion);
        return;
    }
    fetchAutocompleteOptions();
    const auto options = CurrentAutocompleteOptions();
    if (!options || options->Options.isEmpty())
        return;

    // Just below the caret's line. XYAtCharPos answers in device pixels;
    // windows are placed in points.
    int32_t caretX = 0;
    int32_t lineBottom = 0;
    XYAtCharPos(CaretPos(), CaretLine(), caretX, lineBottom);
    const float scale = std::max(retinaScalingFactor, 1.0f);
    int32_t fieldX = 0;
    int32_t fieldY = 0;
    getFieldXY(fieldX, fieldY);
    int32_t x = fieldX + static_cast<int32_t>(caretX / scale);
    int32_t y = fieldY + static_cast<int32_t>(lineBottom / scale);
    if (CustomEditFieldEvents* handler = events()) {
        int32_t proposedX = x;
        int32_t proposedY = y;
        if (handler->ShouldDisplaySuggestionWindowAtPos(proposedX, proposedY)) {
            x = proposedX;
            y = proposedY;
        }
    }

    // A window still open from before goes: it might never have had the
    // focus, whose loss would close it.
    if (currentSuggestionWindow) {
        MessageRouter::Unsubscribe(this, currentSuggestionWindow.data());
        currentSuggestionWindow->close();
    }
    // A child of the control, so it goes with it; the window flags keep it a
    // window of its own above the control's window.
    auto* window = new SuggestionWindow(this);
    currentSuggestionWindow = window;
    suggestionWordStart_ = word->offset();
    MessageRouter::Subscribe(this, window);
    window->show(x, y);
}

void CustomEditField::getFieldXY(int32_t& x, int32_t& y)
{
    const QPoint corner = mapToGlobal(QPoint(0, 0));
    x = corner.x();
    y = corner.y();
}

void CustomEditField::AutocompleteOptionSelected(const QString& text)
{
    // The window is released first, so nothing it might still say during
    // the insertion is acted on.
    if (currentSuggestionWindow)
        MessageRouter::Unsubscribe(this, currentSuggestionWindow.data());
    currentSuggestionWindow = nullptr;

    {
        RepaintHold hold(*this);
        // The completion is an undo step of its own, its re-indentation
        // included; typing after it starts a new step.
        CurrentEventID = undoRuns().NewEventID();
        const auto options = CurrentAutocompleteOptions();
        if (text.isEmpty()) {
            // Nothing chosen: nothing to insert.
        } else if (SelLength() > 0) {
            Replace(SelStart(), SelLength(), text, -1);
        } else if (options) {
            // The typed part is the word's last component, up to the end of
            // the word (the caret may stand inside it).
            const auto word = CurrentWord();
            const CharPos wordStart = word->length() > 0 ? word->offset() : CaretPos();
            const CharPos wordEnd = word->length() > 0 ? word->offset() + word->length() : CaretPos();
            const CharPos start = std::max(wordEnd - CharCount(options->CurrentPathComponent), wordStart);
            const QString typed = TextStorage().getText(start, wordEnd - start);
            if (AutocompleteAppliesStandardCase) {
                Replace(start, wordEnd - start, text, -1);
            } else {
                // The characters typed as the option begins keep their case;
                // the rest of the option replaces the rest of the part.
                const CharPos keep = EditorPaintUtils::CommonPrefixLength(text, typed);
                Replace(start + keep, wordEnd - start - keep, withoutFirstChars(text, keep), -1);
            }
        }
        // Without options (dropped by a later fetch) the part to replace is
        // unknown: nothing is inserted.

        if (AutoIndentNewLines) {
            const auto line = lines().getLine(CaretLine());
            if (line && line->isBlockEnd && IndentBlockEndLine(CaretLine(), true) > 0)
                InvalidateLine(CaretLine());
        }
        CurrentEventID = 0;
    }
    takeKeyboardFocus();
    Redraw(false);
}

void CustomEditField::AutocompleteCancelled(bool takeFocus)
{
    if (takeFocus)
        takeKeyboardFocus();
    if (currentSuggestionWindow)
        MessageRouter::Unsubscribe(this, currentSuggestionWindow.data());
    currentSuggestionWindow = nullptr;
}

void CustomEditField::takeKeyboardFocus()
{
    activateWindow();
    setFocus(Qt::OtherFocusReason);
}

bool CustomEditField::autocompleteTrigger(const QString& key)
{
    if (!EnableAutocomplete || !events())
        return false;
    const bool found = fetchAutocompleteOptions();
    CustomEditFieldEvents* handler = events();
    if (!handler || !handler->ShouldTriggerAutocomplete(key, found))
        return false;
    AutocompleteManual();
    return true;
}

void CustomEditField::autocompleteAfterSelectionChange()
{
    if (EnableAutocomplete && SelLength() <= 0) {
        const auto line = lines().getLine(CaretLine());
        if (line && CaretPos() == line->offset() + line->contentLength())
            AutocompleteEOL();
    }
    if (!currentSuggestionWindow)
        return;
    const auto word = CurrentWord();
    const bool inWord = SelLength() <= 0 && word->length() > 0 && CaretPos() != word->offset()
        && word->offset() == suggestionWordStart_;
    if (!inWord)
        dismissSuggestionWindow();
}

void CustomEditField::dismissSuggestionWindow()
{
    const QPointer<SuggestionWindow> window = currentSuggestionWindow;
    AutocompleteCancelled(window && window->isActiveWindow());
    // The window deletes itself later, never under a delivery of its own.
    if (window)
        window->close();
}

bool CustomEditField::suggestionWindowMessage(Message& message)
{
    if (!currentSuggestionWindow || message.Sender() != currentSuggestionWindow.data())
        return false;
    switch (message.Kind()) {
    case 1:
        AutocompleteCancelled(message.Info(Message::kData1).toBool());
        break;
    case 2:
        if (const auto options = CurrentAutocompleteOptions())
            message.addInfo(Message::kData2, QVariant::fromValue(options));
        break;
    case 3:
        HandleKeyDown(message.Info(Message::kData1).toString());
        // The list follows the word as it now stands at the caret, wherever
        // the caret is in its line.
        if (currentSuggestionWindow)
            fetchAutocompleteOptions();
        break;
    case 4:
        AutocompleteOptionSelected(message.Info(Message::kData1).toString());
        break;
    default:
        break;
    }
    return true;
}

} // namespace qv

#pragma once

#include "editor/EditorTypes.h"
#include "util/gui/ResourcePictures.h"

#include <QString>
#include <memory>

class QMenu;
class QPainter;

namespace qv
{

class AutocompleteOptions;
class TextLine;
class TextPlaceholder;

// What the owner of a CustomEditField hears from it: 31 optional hooks.
// Every hook has a default that stands for "no handler", so an owner
// overrides only what it wants; a hook with a Boolean result answers true
// when the owner handled the matter (the control then skips its own
// handling), and the default answers false.
//
// Positions are in device pixels; line indexes count from 0 unless stated.
// An owner attaches itself with CustomEditField::setEventHandler. Detaching
// is automatic when the handler object is destroyed, so a window that holds
// its editor may derive from this class in any order.
class CustomEditFieldEvents
{
public:
    CustomEditFieldEvents() = default;
    virtual ~CustomEditFieldEvents() = default;
    CustomEditFieldEvents(const CustomEditFieldEvents&) = delete;
    CustomEditFieldEvents& operator=(const CustomEditFieldEvents&) = delete;

    // Raised when the control opens, with repaint requests still suppressed
    // and before the control's own defaults (font, scroll ranges).
    virtual void Open() { }
    // True: the click is handled and the control does nothing more.
    virtual bool MouseDown(int32_t x, int32_t y)
    {
        (void)x;
        (void)y;
        return false;
    }
    virtual void Close() { }
    virtual void LostFocus() { }
    virtual void GotFocus() { }
    virtual void MouseMove(int32_t x, int32_t y)
    {
        (void)x;
        (void)y;
    }
    // True: the key is handled; the control only repaints.
    virtual bool KeyDown(const QString& key)
    {
        (void)key;
        return false;
    }
    // line counts from 1, column from 0.
    virtual void SelChanged(int32_t line, int32_t column, int32_t length)
    {
        (void)line;
        (void)column;
        (void)length;
    }
    virtual void LineCountChanged(int32_t count) { (void)count; }
    virtual void MaxLineLengthChanged(double width) { (void)width; }
    // nullptr: no options, no autocompletion.
    virtual std::shared_ptr<AutocompleteOptions> AutocompleteOptionsForPrefix(const QString& prefix)
    {
        (void)prefix;
        return nullptr;
    }
    virtual void TextChanged() { }
    virtual void MouseUp(int32_t x, int32_t y)
    {
        (void)x;
        (void)y;
    }
    // True: autocompletion starts and the key goes no further.
    virtual bool ShouldTriggerAutocomplete(const QString& key, bool hasOptions)
    {
        (void)key;
        (void)hasOptions;
        return false;
    }
    // True: the menu is shown as the handler left it; false: the control
    // adds its own editing items.
    virtual bool ConstructContextualMenu(QMenu& menu, int32_t x, int32_t y)
    {
        (void)menu;
        (void)x;
        (void)y;
        return false;
    }
    virtual void HighlightingComplete() { }
    // True: the line's background is filled with color as the handler left
    // it (preset to BackColor).
    virtual bool UseBackgroundColorForLine(LineIndex line, Colour& color)
    {
        (void)line;
        (void)color;
        return false;
    }
    virtual void TextInserted(CharPos offset, const QString& text)
    {
        (void)offset;
        (void)text;
    }
    virtual void TextRemoved(CharPos offset, const QString& text)
    {
        (void)offset;
        (void)text;
    }
    virtual void EnableMenuItems() { }
    virtual void ScrollValuesChanged() { }
    virtual void PaintOver(QPainter& g) { (void)g; }
    // x: the gutter width; y: top of the line's strip; width and height of
    // the strip. What these two draw scrolls sideways with the text: after
    // a sideways scroll the painter is clipped to the columns that came into
    // view (an owner that draws at fixed places in the view marks every
    // line in HorizontalScrollValueChanged).
    virtual void PaintBelowLine(LineIndex line, QPainter& g, int32_t x, int32_t y, int32_t width, int32_t height)
    {
        (void)line;
        (void)g;
        (void)x;
        (void)y;
        (void)width;
        (void)height;
    }
    virtual void PaintAboveLine(LineIndex line, QPainter& g, int32_t x, int32_t y, int32_t width, int32_t height)
    {
        (void)line;
        (void)g;
        (void)x;
        (void)y;
        (void)width;
        (void)height;
    }
    virtual void HorizontalScrollValueChanged() { }
    virtual void VerticalScrollValueChanged() { }
    virtual void GutterClicked(LineIndex line, int32_t x, int32_t y)
    {
        (void)line;
        (void)x;
        (void)y;
    }
    // nullptr: the control's own bookmark picture.
    virtual Picture UseBookmarkIconForLine(LineIndex line)
    {
        (void)line;
        return nullptr;
    }
    virtual void BlockCharsMatched(
        const QString& openingChar, CharPos openingOffset, const QString& closingChar, CharPos closingOffset)
    {
        (void)openingChar;
        (void)openingOffset;
        (void)closingChar;
        (void)closingOffset;
    }
    virtual void PlaceholderSelected(
        const QString& text, LineIndex line, TextLine& textLine, TextPlaceholder& placeholder, bool doubleClick)
    {
        (void)text;
        (void)line;
        (void)textLine;
        (void)placeholder;
        (void)doubleClick;
    }
    // True: the suggestion window opens at (x, y) as the handler left them.
    virtual bool ShouldDisplaySuggestionWindowAtPos(int32_t& x, int32_t& y)
    {
        (void)x;
        (void)y;
        return false;
    }

    // The token the control watches: once the handler is destroyed, the
    // control stops raising hooks on it.
    std::weak_ptr<void> aliveToken() const { return alive_; }

private:
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace qv

#pragma once

#include "framework/SpellChecker.h"

#include <QObject>
#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

class QMenu;
class QWidget;

namespace qv
{

// Automatic spell checking of a text control, the part every kind of control
// shares: misspelt words are underlined, and checked again once the event
// loop is free after a change, a scroll, a resize, a caret move or a focus
// change (answers are cached per word, so only new words reach the
// dictionary). The word the caret stands at the end of is left alone while
// the control has the focus: it is still being typed. Without a dictionary
// nothing is checked and nothing said. Subclasses say which words are on
// screen and how to draw and replace them.
class SpellingUnderliner : public QObject
{
    Q_OBJECT
public:
    void SetEnabled(bool on);
    bool Enabled() const { return enabled_; }
    // The checker in use (nullptr while off or without a dictionary).
    SpellChecker* Checker() const { return checker_.get(); }
    // The words underlined now (positions in the control's text).
    const std::vector<SpellRange>& Underlined() const { return underlined_; }
    // Checks now instead of when the event loop is free.
    void CheckNow();
    // The misspelt word at text position pos, whether or not on screen.
    std::optional<SpellRange> MisspeltWordAt(int pos);
    // Puts the suggestions for the misspelt word at pos first in menu:
    // choosing one replaces the word, "Ignore Spelling" accepts it for the
    // rest of the run. Nothing for a correct word or a read-only control.
    void AddSuggestions(QMenu* menu, int pos);

protected:
    // Owned by control.
    explicit SpellingUnderliner(QWidget* control);

    // Starts or stops following the control's own change signals.
    virtual void Follow(bool on) = 0;
    // False while the control must not be checked (password, read-only).
    virtual bool Checkable() const { return true; }
    virtual bool Editable() const = 0;
    // The misspelt words on screen.
    virtual std::vector<SpellRange> Find(SpellChecker& checker) = 0;
    // The text around pos (a line or paragraph) and where it starts.
    virtual QString TextAround(int pos, int* start) const = 0;
    virtual void Draw(const std::vector<SpellRange>& ranges) = 0;
    // Replaces the word at range by replacement, if it still reads word.
    virtual void Replace(const SpellRange& range, const QString& word, const QString& replacement) = 0;

    // The caret position of a word still being typed, or -1.
    int TypingAt(int caret, bool hasSelection) const;
    void schedule();
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply(const std::vector<SpellRange>& ranges);

    QWidget* control_;
    std::shared_ptr<SpellChecker> checker_;
    QTimer timer_;
    std::vector<SpellRange> underlined_;
    bool enabled_ = false;
};

} // namespace qv

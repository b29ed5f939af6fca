#pragma once

#include "framework/SpellChecker.h"

#include <QObject>
#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

class QMenu;
class QTextEdit;

namespace qv
{

// Automatic spell checking of a QTextEdit: misspelt words of the part of the
// text on screen are underlined (extra selections of the area; those others
// set are kept). After every change, scroll, resize or caret move the
// visible part is checked again, once the event loop is free; answers are
// cached per word, so only words not seen before reach the dictionary and a
// long text costs no more than what is on screen. The word the caret stands
// at the end of is left alone while the area has the focus (it is still
// being typed). Without a dictionary nothing is checked.
class TextAreaSpelling : public QObject
{
    Q_OBJECT
public:
    // Owned by area.
    explicit TextAreaSpelling(QTextEdit* area);

    void SetEnabled(bool on);
    bool Enabled() const { return enabled_; }
    // The checker in use (nullptr while off or without a dictionary).
    SpellChecker* Checker() const { return checker_.get(); }
    // The words underlined now, as document positions.
    const std::vector<SpellRange>& Underlined() const { return underlined_; }
    // Checks the visible part now instead of when the event loop is free.
    void CheckNow();
    // The misspelt word at document position pos, whether or not on screen.
    std::optional<SpellRange> MisspeltWordAt(int pos);
    // Puts the suggestions for the misspelt word at pos first in menu.
    void AddSuggestions(QMenu* menu, int pos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void schedule();
    void apply(const std::vector<SpellRange>& ranges);

    QTextEdit* area_;
    std::shared_ptr<SpellChecker> checker_;
    QTimer timer_;
    std::vector<SpellRange> underlined_;
    bool enabled_ = false;
};

} // namespace qv

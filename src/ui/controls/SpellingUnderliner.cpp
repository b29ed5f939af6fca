/*
 * Base logic of background spell checking. SetEnabled fetches the user's checker and installs an
 * event filter; events and subclass signals call schedule, and the zero-interval timer later runs
 * CheckNow. CheckNow asks the subclass for misspelt ranges and redraws only when they differ from
 * the last set.
 */
#include "ui/controls/SpellingUnderliner.h"

#include "ui/controls/SpellingMenu.h"

#include <QEvent>
#include <QWidget>

namespace qv
{

SpellingUnderliner::SpellingUnderliner(QWidget* control)
    : QObject(control)
    , control_(control)
{
    // A single-shot zero timer fires once control returns to the event loop. schedule never
    // restarts it while it is pending, so a burst of events causes only one check.
    timer_.setSingleShot(true);
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, &SpellingUnderliner::CheckNow);
}

void SpellingUnderliner::SetEnabled(bool on)
{
    if (on == enabled_)
        return;
    enabled_ = on;
    if (on) {
        checker_ = SpellChecker::ForUser();
        Follow(true);
        control_->installEventFilter(this);
        schedule();
    } else {
        Follow(false);
        control_->removeEventFilter(this);
        timer_.stop();
        // Removes every underline before the checker is dropped.
        apply({});
        checker_.reset();
    }
}

bool SpellingUnderliner::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::ReadOnlyChange:
        schedule();
        break;
    default:
        break;
    }
    // Events are only observed, never consumed.
    return QObject::eventFilter(watched, event);
}

void SpellingUnderliner::schedule()
{
    if (enabled_ && checker_ && !timer_.isActive())
        timer_.start();
}

int SpellingUnderliner::TypingAt(int caret, bool hasSelection) const
{
    return control_->hasFocus() && !hasSelection ? caret : -1;
}

void SpellingUnderliner::CheckNow()
{
    timer_.stop();
    if (!enabled_ || !checker_)
        return;
    // A control that is not checkable gets an empty list, which removes any existing underlines.
    apply(Checkable() ? Find(*checker_) : std::vector<SpellRange> {});
}

void SpellingUnderliner::apply(const std::vector<SpellRange>& ranges)
{
    if (ranges == underlined_)
        return;
    underlined_ = ranges;
    Draw(ranges);
}

std::optional<SpellRange> SpellingUnderliner::MisspeltWordAt(int pos)
{
    if (!enabled_ || !checker_ || !Checkable())
        return std::nullopt;
    int start = 0;
    const QString text = TextAround(pos, &start);
    const int at = pos - start;
    // Asks only about positions at - 1 to at + 1. Results are local to the fetched text, so with
    // start 100 and pos 107 (at 7), a match at local 5 of length 4 comes back as {105, 4}.
    for (const SpellRange& r : checker_->Misspellings(text, at - 1, at + 1))
        if (r.start <= at && at <= r.end())
            return SpellRange { start + r.start, r.length };
    return std::nullopt;
}

void SpellingUnderliner::AddSuggestions(QMenu* menu, int pos)
{
    const std::optional<SpellRange> found = MisspeltWordAt(pos);
    if (!found || !Editable())
        return;
    int start = 0;
    const QString word = TextAround(pos, &start).mid(found->start - start, found->length);
    const SpellRange range = *found;
    // The ignore action holds its own reference to the checker, keeping it alive even if spelling
    // is switched off before the item is chosen; CheckNow then returns early.
    auto checker = checker_;
    SpellingMenu::Prepend(
        menu, *checker, word, [this, range, word](const QString& guess) { Replace(range, word, guess); },
        [this, checker, word] {
            checker->Ignore(word);
            CheckNow();
        });
}

} // namespace qv

/*
 * Inserts spelling actions ahead of a menu's existing first action, each one wired to a callback
 * supplied by the caller.
 */
#include "ui/controls/SpellingMenu.h"

#include "framework/SpellChecker.h"

#include <QMenu>

namespace qv::SpellingMenu
{

void Prepend(QMenu* menu, SpellChecker& checker, const QString& word,
    const std::function<void(const QString&)>& replace, const std::function<void()>& ignore)
{
    // Every insertion goes before this same action, so the new items keep the order they are added
    // in. For an empty menu the value is null and insertAction appends.
    QAction* before = menu->actions().isEmpty() ? nullptr : menu->actions().first();
    const QStringList guesses = checker.Suggestions(word);
    for (const QString& guess : guesses) {
        auto* a = new QAction(guess, menu);
        // replace and guess are copied into the lambda, so the action still works after Prepend
        // returns.
        QObject::connect(a, &QAction::triggered, menu, [replace, guess] { replace(guess); });
        menu->insertAction(before, a);
    }
    if (guesses.isEmpty()) {
        auto* none = new QAction(SpellingMenu_kNoGuesses(), menu);
        none->setEnabled(false);
        menu->insertAction(before, none);
    }
    auto* ignoreAction = new QAction(SpellingMenu_kIgnoreSpelling(), menu);
    QObject::connect(ignoreAction, &QAction::triggered, menu, [ignore] { ignore(); });
    menu->insertAction(before, ignoreAction);
    if (before)
        menu->insertSeparator(before);
}

} // namespace qv::SpellingMenu

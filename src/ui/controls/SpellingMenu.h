#pragma once

#include "framework/Localized.h"

#include <QString>
#include <functional>

class QMenu;

namespace qv
{

class SpellChecker;

QV_LOCALIZED(SpellingMenu, kNoGuesses, "No Guesses Found")
QV_LOCALIZED(SpellingMenu, kIgnoreSpelling, "Ignore Spelling")

// The spelling part of a text control's contextual menu: for a misspelt word,
// its suggestions (choosing one calls replace with it), or a disabled "No
// Guesses Found", then "Ignore Spelling" (calls ignore), then a separator, all
// put before the items menu already holds.
namespace SpellingMenu
{
void Prepend(QMenu* menu, SpellChecker& checker, const QString& word,
    const std::function<void(const QString&)>& replace, const std::function<void()>& ignore);
}

} // namespace qv

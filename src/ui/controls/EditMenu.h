#pragma once

#include <QString>
#include <memory>

class QPoint;

namespace qv
{

class MenuItem;

// What the contextual menu of a text control works on.
class EditTarget
{
public:
    virtual ~EditTarget() = default;
    virtual QString Text() const = 0;
    virtual QString SelText() const = 0;
    virtual bool ReadOnly() const { return false; }
    // A masked text is never cut, copied or spoken.
    virtual bool Password() const { return false; }
    // Replaces the selection (inserts at the caret when nothing is selected).
    virtual void SetSelText(const QString& text) = 0;
    virtual void SelectAllText() = 0;
    virtual bool CanUndo() const { return false; }
    virtual void UndoStep() { }
};

// The contextual menu the program's text controls share: Undo (optional),
// Cut, Copy, Paste, Delete, Select All and a Speech submenu with Start and
// Stop Speaking, each enabled by its rule. The chosen item is recognised by
// its text.
namespace EditMenu
{

struct Texts {
    QString undo, cut, copy, paste, del, selectAll, speech, start, stop;
    // The localized texts ("&Undo", "Cut", ..., "Select &All", "Speech").
    static Texts Localized();
    // The fixed English texts of the older controls ("Undo", "Select All").
    static Texts English();
};

// Appends the menu's items, as they stand now, to base.
void Populate(MenuItem* base, const EditTarget& target, const Texts& texts, bool withUndo);
// A new menu holding them.
std::unique_ptr<MenuItem> Build(const EditTarget& target, const Texts& texts, bool withUndo);
// Carries out the command of chosen (nothing for an unknown text or nullptr).
void Handle(EditTarget& target, const Texts& texts, const MenuItem* chosen);
// Builds the menu, shows it at pos and carries out the choice.
void PopUp(EditTarget& target, const Texts& texts, bool withUndo, const QPoint& pos);

// The Speech commands of the Edit menu and of the contextual menus: the
// selection when there is one, else the whole text; nothing for a password.
void StartSpeaking(const EditTarget& target);
void StopSpeaking();

} // namespace EditMenu

// Line ends the single-line controls remove from the end of their text, one
// per change: CR LF, then CR, then LF. Answers the length of the line end
// that text ends with (0 for none).
int TrailingLineEndLength(const QString& text);

} // namespace qv

#pragma once

#include <QString>
#include <QVariant>

namespace qv
{

// One button that a MegaListbox draws in every row of its ButtonColumn.
// The list keeps the buttons it is given (MegaListbox::AddButton) for its
// lifetime and never changes them; Tag is the owner's.
class cListButton
{
public:
    // Drawn on the button in every row; when empty, each row's caption comes
    // from the list's GetButtonCaption event.
    QString Caption;
    QVariant Tag;
    // Outline only (true) or a filled pill (false).
    bool Beveled = false;
};

} // namespace qv

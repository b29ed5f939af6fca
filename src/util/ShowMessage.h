#pragma once

#include "framework/MessageBox.h"

#include <QString>

namespace qv
{

// The program's general message box: text with every NUL character removed
// and, when apostrophesToQuotes is true, every apostrophe shown as a double
// quotation mark, shown through ShowMessageBox with a single OK button and
// the icon of kind (a note unless the caller says otherwise). Returns after
// the box has been dismissed.
//
// A user-interface call: from any thread but the user-interface thread it
// throws ThreadAccessingUIException before anything is shown.
void ShowMessage(const QString& text, bool apostrophesToQuotes = false, MessageKind kind = MessageKind::Note);

} // namespace qv

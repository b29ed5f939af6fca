#pragma once

#include <QString>
#include <QStringList>

namespace qv
{

// The rule by which a stored name picks a row of a popup menu (a filter's
// name, a criterion's field name): the first row whose text equals text,
// letter case ignored; when none does and text is wholly a number ("5",
// "-2.5", "1e3"), the first row whose text is wholly a number of the same
// value. So a row "5 star" or "0" is found by its own text, and "05" finds a
// row "5" only when no row is "05" itself. -1 when no row matches.
int FindRowByText(const QStringList& rows, const QString& text);

// The filter a stored choice names, among a document's filter names: the
// first whose name is exactly name, else FindRowByText. So of two filters
// whose names differ only in letter case, each is found by its own name.
// -1 when none matches.
int FindFilterByName(const QStringList& names, const QString& name);

// True when text is wholly a decimal number (optional sign, digits with an
// optional fraction, optional exponent; blanks around it allowed).
bool IsWhollyNumeric(const QString& text);

} // namespace qv

#pragma once

#include <QString>

class QLineEdit;

namespace qv
{

// text with every occurrence of find replaced, left to right in one pass,
// letter case ignored; a replacement is never searched again. An empty find
// changes nothing.
QString ReplaceAllCaseInsensitive(const QString& text, const QString& find, const QString& replacement);

// Replaces a field's whole text as one edit that the field's own undo can
// take back (setText would empty its undo history).
void ReplaceWholeText(QLineEdit* field, const QString& text);

} // namespace qv

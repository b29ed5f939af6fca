#pragma once

#include <QString>

namespace qv
{

// The syntax definition the raw-HTML editor highlights with, as the text of
// a highlightDefinition document (load it with
// HighlightDefinition::loadFromXml): comments (with TODO and HACK marked),
// CDATA, doctypes, processing instructions, tags with their attributes and
// strings, and entities; block markers for block elements, multi-line
// comments and template constructs.
QString BuiltInHtmlDefinition();

} // namespace qv

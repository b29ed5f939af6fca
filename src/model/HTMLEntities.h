#pragma once

#include <QString>

namespace qv
{

// Decodes HTML character references: numeric ones (&#233; &#xE9;) and the
// named ones of XML and Latin-1 (&amp; &lt; &gt; &quot; &apos; &nbsp; ...
// &yuml;). An unknown or malformed reference is kept as written.
QString DecodeHTMLEntities(const QString& text);

// Text made safe inside a double-quoted HTML attribute: '"', '<' and '>'
// become references, and so does a '&' that does not already begin a
// reference DecodeHTMLEntities knows (what is encoded stays as it is).
QString EncodeHTMLAttribute(const QString& text);

} // namespace qv

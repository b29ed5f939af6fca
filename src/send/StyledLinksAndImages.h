#pragma once

#include "send/StyledText.h"

#include <QString>

namespace qv
{

// The link and image markup tags of styled text ("[HYPERLINK url=(...)
// text=(...)]", "[LOCALIMAGE name=(...) description=(...)]",
// "[REMOTEIMAGE name=(...) description=(...)]") and their HTML.

// Gives every tag of the text the style of its first character, so that the
// HTML conversion never cuts a tag with span elements. The text is unchanged.
void UnifyWYSIWYGLinksAndImagesStyles(StyledText& text);

// Replaces each tag of an HTML body (made by StyledTextToHTML, so values
// arrive HTML-encoded) by an anchor or an image element. Attribute values
// are quoted; links must be http, https or mailto and remote images http or
// https, otherwise only the link text is kept (an image is dropped). A local
// image refers to the attachment by "cid:" and ContentIDForFileName of its
// name. A tag without a required value is removed; a tag without its "]" is
// left as text, with the later tags of its kind.
void ParseWYSIWYGLinksAndImages(QString& body);

// The Content-ID under which an attached file is sent and a local image
// refers to it, an RFC 5322 msg-id without its angle brackets: the file
// name kept to letters, digits and ". - _ +" (other characters left out,
// no dot first, last or doubled; "attachment" when nothing is left), then,
// when anything was left out, "." and eight hex digits of a hash of the
// whole name, so that names in other scripts stay apart; then
// "@quillvane.invalid".
QString ContentIDForFileName(const QString& fileName);

} // namespace qv

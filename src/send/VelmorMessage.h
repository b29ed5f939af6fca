#pragma once

#include "framework/net/EmailMessage.h"

#include <cstdint>

namespace qv
{

// The message the sender builds for one recipient, for the preview and for
// the mailing alike. Everything it does is EmailMessage's; the four fields
// below are kept for the document model and are never set by the sender.
class VelmorMessage : public EmailMessage
{
public:
    QString ParsedPlainText;
    QString ParsedHTML;
    int32_t BodyKind = 0;
    bool HasBeenParsed = false;
};

} // namespace qv

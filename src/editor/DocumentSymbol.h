#pragma once

#include "editor/EditorTypes.h"

#include <QString>

namespace qv
{

// One symbol found in a line: its trimmed text, the character offset where
// its match began in the scanned text, and the type of the rule that found it.
class DocumentSymbol
{
public:
    DocumentSymbol(const QString& name, CharPos offset, const QString& type)
        : Name(name)
        , Offset(offset)
        , Type(type)
    {
    }

    QString Name;
    CharPos Offset = 0;
    QString Type;
};

} // namespace qv

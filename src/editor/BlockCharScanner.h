#pragma once

#include "editor/EditorTypes.h"

#include <QString>
#include <QStringView>

namespace qv
{

class GapBuffer;

// Finds the partner of a bracket in an editor's text. Three pairs exist:
// ( ), [ ] and { }; nothing else pairs (no angle brackets, no quotes). Every
// bracket character of the text counts, also inside strings, comments and
// tags, and a backslash does not hide one; brackets of the other two kinds
// are skipped, so in "( ] )" the last ")" pairs with the first "(".
//
// The scans read the store character by character outward from the bracket,
// so their cost grows with the distance to the partner, not with the text.
class BlockCharScanner
{
public:
    BlockCharScanner() = delete;

    // Whether the text holds any bracket character.
    static bool IsBlockChar(QStringView text);
    // Offset of the opening bracket that pairs with the closing bracket at
    // offset, or -1. opening receives the partner character, or stays empty
    // when closing is not one of ")", "]", "}".
    static CharPos PreviousBlockChar(const GapBuffer& store, const QString& closing, CharPos offset, QString& opening);
    // The mirror: offset of the closing bracket that pairs with the opening
    // bracket at offset, or -1.
    static CharPos NextBlockChar(const GapBuffer& store, const QString& opening, CharPos offset, QString& closing);

    static constexpr char16_t kOpening[] = u"([{";
    static constexpr char16_t kClosing[] = u")]}";

private:
    // step -1: bracket is a closing one, searched backwards; +1: forwards.
    static CharPos scan(const GapBuffer& store, const QString& bracket, CharPos offset, int step, QString& partner);
};

} // namespace qv

#pragma once

#include <QString>

namespace qv
{

// How a document names a contact or variable list: the kind word "Local"
// (one of the document's own lists) or "Global" (one of the program's), a
// ":" and the list's name, which may itself hold ":". Anything else names no
// list ("<no list selected>", an empty text).
//
// The kind is only the word before the first ":", letter case ignored, so a
// global list named "Local partners" is global. This is the one reader of
// references: every caller goes through Parse.
struct ListReference {
    enum class Kind { None, Local, Global };
    Kind kind = Kind::None;
    QString word; // the kind word as written: the text before the first ":", or the whole text
    QString name; // everything after the first ":"

    static ListReference Parse(const QString& reference);
    // "Local:" or "Global:" and the name; the empty text for Kind::None.
    QString ToString() const;

    bool IsLocal() const { return kind == Kind::Local; }
    bool IsGlobal() const { return kind == Kind::Global; }
};

} // namespace qv

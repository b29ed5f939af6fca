#pragma once

#include <QString>
#include <QStringList>

namespace qv
{

// The one rule for the name of a new list, global or local, contact or
// variable list. The name is taken as typed (never trimmed). It must not be
// empty, must not hold ":" (a list reference is the scope word, ":" and the
// name), "[" or "]" (a variable tag "[--Variable:...:NAME--]" would end
// early and name another list or none), and must not repeat, letter case
// ignored, the name of another list of the same kind in the same store.
struct ListNameRule {
    enum class Verdict { Accepted, Empty, Refused };
    Verdict verdict = Verdict::Accepted;
    // For Refused: the message line, a blank line and the explanation.
    QString message;

    static ListNameRule Check(const QString& name, const QStringList& namesOfSameKind);
};

} // namespace qv

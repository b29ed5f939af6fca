#pragma once

#include "model/ContactList.h"
#include "model/VariableList.h"
#include "send/StyledText.h"

#include <QHash>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

class QRandomGenerator;

namespace qv
{

// The mail merge: recipient tags ("[--To:FirstName--]", custom fields by
// name or as "untitled n"), variable tags ("[--Variable:Random:Global:" or
// "Sequential", "Global" or "Local", a list name, "--]") and the date and
// time tags ("[--LongDate--]" and the others) are replaced by one
// recipient's data, list values and the current date and time. Tags are
// matched without regard to letter case; text that is no known tag stays.
//
// The merge is one pass from left to right: a value put into the text is
// never searched for tags again, so contact data and variable values cannot
// expand tags or loop. Values are assigned as if the tags were served kind
// by kind: global lists in their order, then local lists, each list's
// random tags and then its sequential tags in text order. A sequential
// position is shared by every list of its scope; it is read modulo the size
// of the list being merged, moves on by one for each value taken and goes
// back to 0 after the list's last value. A list without values removes its
// tags and leaves the position.
//
// The lists are read at every call (the document may change while a mailing
// runs). Used on one thread; the random generator is the caller's.
class MailMerge
{
public:
    // Where merged text goes: contact data put into an HTML body is written
    // with character references; into styled text, a "[" of contact data
    // becomes an inert bracket (it can never open a link or image tag).
    enum class Target { Plain, HTML, Styled };

    void SetRecipientList(ContactListRef list) { mToList_ = std::move(list); }
    void SetGlobalVariableLists(const std::vector<VariableListRef>* lists) { globalLists_ = lists; }
    void SetLocalVariableLists(const std::vector<VariableListRef>* lists) { localLists_ = lists; }
    void SetRandom(QRandomGenerator* random) { random_ = random; }

    // Recipient tags of the prefix (not "From": the text is then left as it
    // is; likewise without a recipient list). contactIndex must be a
    // position in the list's contacts (OutOfBoundsException otherwise).
    void ReplaceWithInfo(QString& text, const QString& prefix, int contactIndex, Target target = Target::Plain);
    // Variable, date and time tags.
    void ReplaceWithVars(int32_t& globalPos, int32_t& localPos, QString& text);
    // Both in the one pass (recipient tags, then variables, in value order).
    void Merge(QString& text, const QString& prefix, int contactIndex, int32_t& globalPos, int32_t& localPos,
        Target target = Target::Plain);

    // The same on styled text: a value takes the style of its tag's first
    // character; every other character keeps its style.
    void StyleReplaceWithInfo(StyledText& text, const QString& prefix, int contactIndex);
    void StyleReplaceWithVars(StyledText& text, int32_t& globalPos, int32_t& localPos);
    void StyleMerge(StyledText& text, const QString& prefix, int contactIndex, int32_t& globalPos, int32_t& localPos);

    // Called after each message built for sending; nothing to do.
    void AdvanceMailingFromArrayPos() { }

private:
    enum class Kind : uint8_t {
        FullName,
        FirstName,
        LastName,
        EMailAddress,
        SubscribedDate,
        Custom,
        RandomGlobal,
        SequentialGlobal,
        RandomLocal,
        SequentialLocal,
        LongDate,
        LongTime,
        ShortDate,
        ShortTime,
    };
    struct TagInfo {
        Kind kind;
        int index; // custom field or list index
    };
    struct Hit {
        qsizetype start;
        qsizetype length;
        TagInfo tag;
        QString value;
        bool contactData;
    };

    // Finds the tags and computes their values, in text order.
    std::vector<Hit> Collect(QStringView text, const QString* prefix, int contactIndex, int32_t* globalPos,
        int32_t* localPos, Target target);
    void RebuildTable(const QString* prefix);
    QString ContactValue(Kind kind, int index, const QVBContact& contact) const;
    void DateTexts();

    ContactListRef mToList_;
    const std::vector<VariableListRef>* globalLists_ = nullptr;
    const std::vector<VariableListRef>* localLists_ = nullptr;
    QRandomGenerator* random_ = nullptr;

    // Tag texts (between "[--" and "--]", case folded) and what they are,
    // for the inputs they were made from.
    QHash<QString, TagInfo> table_;
    bool tableValid_ = false;
    QString tablePrefix_;
    bool tableHasPrefix_ = false;
    std::array<QString, 12> tableFieldNames_;
    QStringList tableGlobalNames_, tableLocalNames_;
    QString key_; // reused lookup buffer

    // The date and time texts of the last instant asked for.
    double dateSeconds_ = -1;
    std::array<QString, 4> dateTexts_;
};

} // namespace qv

/*
 * Replaces merge tags in plain and styled text in one left-to-right pass. Collect is the shared
 * core. RebuildTable first brings the case-folded table of known tag texts up to date. The scan
 * then records each matching "[--...--]" span as a hit, and values are filled in for the
 * recipient, variable and date hits. ApplyHits splices the values into a QString, while Splices
 * hands them to StyledText::ApplySplices. The six public entry points differ only in which prefix
 * and position pointers they pass, and so in which kinds of tag are replaced.
 */
#include "send/MailMerge.h"

#include "framework/Date.h"
#include "framework/TextCompare.h"
#include "send/modStyledTextToHTML.h"

#include <QRandomGenerator>
#include <algorithm>

namespace qv
{

namespace
{

// Longest text between "[--" and "--]" that can be a tag (list and field
// names included); anything longer is text.
constexpr qsizetype kLongestTag = 1024;

// Folds each UTF-16 unit on its own, so the output has exactly the input's length and a resize is
// enough; reusing the caller's buffer (key_) avoids an allocation per lookup.
void FoldInto(QString& out, QStringView in)
{
    out.resize(in.size());
    QChar* o = out.data();
    for (qsizetype i = 0; i < in.size(); ++i)
        o[i] = in[i].toCaseFolded();
}

QString Folded(QStringView in)
{
    QString out;
    FoldInto(out, in);
    return out;
}

// A null list pointer counts as an empty list. Names are compared in order, so a renamed, added,
// removed or reordered list forces a rebuild, since table entries hold list indexes.
bool SameNames(const std::vector<VariableListRef>* lists, const QStringList& names)
{
    const qsizetype n = lists ? static_cast<qsizetype>(lists->size()) : 0;
    if (n != names.size())
        return false;
    for (qsizetype i = 0; i < n; ++i)
        if ((*lists)[static_cast<size_t>(i)]->Name != names[i])
            return false;
    return true;
}

QStringList Names(const std::vector<VariableListRef>* lists)
{
    QStringList out;
    if (lists)
        for (const VariableListRef& l : *lists)
            out << l->Name;
    return out;
}

} // namespace

// A null prefix (variables only) leaves the recipient part of the table as it was last built; a
// "From" prefix or a missing recipient list builds no recipient part. The table is rebuilt only
// when the prefix state, the twelve field names or either scope's list names differ from those it
// was made from.
void MailMerge::RebuildTable(const QString* prefix)
{
    const bool hasPrefix = prefix && mToList_ && !TextEquals(*prefix, u"From");
    std::array<QString, 12> fieldNames;
    if (hasPrefix)
        fieldNames = mToList_->FieldNames;
    const bool prefixSame = !prefix
        || (hasPrefix == tableHasPrefix_
            && (!hasPrefix || (*prefix == tablePrefix_ && fieldNames == tableFieldNames_)));
    if (tableValid_ && prefixSame && SameNames(globalLists_, tableGlobalNames_)
        && SameNames(localLists_, tableLocalNames_))
        return;
    if (prefix) {
        tableHasPrefix_ = hasPrefix;
        tablePrefix_ = hasPrefix ? *prefix : QString();
        tableFieldNames_ = fieldNames;
    }
    tableGlobalNames_ = Names(globalLists_);
    tableLocalNames_ = Names(localLists_);
    table_.clear();
    // The first entry of a key wins: built-in names before custom fields,
    // lower fields and earlier lists before later ones.
    auto add = [&](const QString& key, Kind kind, int index) {
        // Keys are stored folded, so "To:FirstName" and "to:firstname" find the same entry.
        const QString folded = Folded(key);
        if (!table_.contains(folded))
            table_.insert(folded, TagInfo { kind, index });
    };
    if (tableHasPrefix_) {
        const QString p = tablePrefix_ + u':';
        add(p + QStringLiteral("FullName"), Kind::FullName, 0);
        add(p + QStringLiteral("FirstName"), Kind::FirstName, 0);
        add(p + QStringLiteral("LastName"), Kind::LastName, 0);
        add(p + QStringLiteral("EMailAddress"), Kind::EMailAddress, 0);
        add(p + QStringLiteral("SubscribedDate"), Kind::SubscribedDate, 0);
        for (int i = 0; i < 12; ++i) {
            const QString& name = tableFieldNames_[static_cast<size_t>(i)];
            // An unnamed field is reachable as "untitled n" with n from 1 to 12; e.g. an empty
            // name at index 2 with prefix "To" gives the key "to:untitled 3" with Custom index 2.
            add(p + (name.isEmpty() ? QStringLiteral("untitled %1").arg(i + 1) : name), Kind::Custom, i);
        }
    }
    for (int i = 0; i < tableGlobalNames_.size(); ++i) {
        add(QStringLiteral("Variable:Random:Global:") + tableGlobalNames_[i], Kind::RandomGlobal, i);
        add(QStringLiteral("Variable:Sequential:Global:") + tableGlobalNames_[i], Kind::SequentialGlobal, i);
    }
    for (int i = 0; i < tableLocalNames_.size(); ++i) {
        add(QStringLiteral("Variable:Random:Local:") + tableLocalNames_[i], Kind::RandomLocal, i);
        add(QStringLiteral("Variable:Sequential:Local:") + tableLocalNames_[i], Kind::SequentialLocal, i);
    }
    // Each date kind's index is its position in dateTexts_ as DateTexts fills it.
    add(QStringLiteral("LongDate"), Kind::LongDate, 0);
    add(QStringLiteral("LongTime"), Kind::LongTime, 1);
    add(QStringLiteral("ShortDate"), Kind::ShortDate, 2);
    add(QStringLiteral("ShortTime"), Kind::ShortTime, 3);
    tableValid_ = true;
}

QString MailMerge::ContactValue(Kind kind, int index, const QVBContact& c) const
{
    switch (kind) {
    case Kind::FullName:
        // There is always one blank between the names, even when one is empty: "Ann" and "" give
        // "Ann ".
        return c.FirstName() + u' ' + c.LastName();
    case Kind::FirstName:
        return c.FirstName();
    case Kind::LastName:
        return c.LastName();
    case Kind::EMailAddress:
        return c.EMailAddress();
    case Kind::SubscribedDate: {
        const auto d = c.dateSubscribed();
        return d ? d->LongDate() : QStringLiteral("unknown");
    }
    default:
        // Reached only for Custom, because only recipient kinds come here; index is the field, 0
        // to 11.
        return c.CustomFieldValue(index);
    }
}

void MailMerge::DateTexts()
{
    const Date now;
    // The four texts are made again only when the instant differs from the last one asked for.
    if (now.TotalSeconds() == dateSeconds_)
        return;
    dateSeconds_ = now.TotalSeconds();
    dateTexts_ = { now.LongDate(), now.LongTime(), now.ShortDate(), now.ShortTime() };
}

std::vector<MailMerge::Hit> MailMerge::Collect(
    QStringView text, const QString* prefix, int contactIndex, int32_t* globalPos, int32_t* localPos, Target target)
{
    std::vector<Hit> hits;
    RebuildTable(prefix);
    const bool info = prefix && tableHasPrefix_;
    const bool vars = globalPos && localPos;
    const qsizetype n = text.size();
    qsizetype i = 0;
    qsizetype lastClose = -1; // the first "--]" at or after the last opening looked at
    while (i < n) {
        const qsizetype open = text.indexOf(u'[', i);
        // The shortest tag, "[----]", takes six characters; with fewer left after this "[" no tag
        // can start here or later. This also keeps the reads at open + 1 and open + 2 in range.
        if (open < 0 || open + 6 > n)
            break;
        if (text[open + 1] != u'-' || text[open + 2] != u'-') {
            i = open + 1;
            continue;
        }
        // A close found for an earlier opening that still lies past this opening's "[--" is also
        // this opening's first "--]", so it is reused instead of searched again; a run of many
        // "[--" before one "--]" then does not rescan the text.
        const qsizetype close = (lastClose >= open + 3) ? lastClose : text.indexOf(u"--]", open + 3);
        if (close < 0)
            break; // no tag can end after this point
        lastClose = close;
        const QStringView inner = text.mid(open + 3, close - open - 3);
        // Longer spans are never looked up and stay text.
        if (inner.size() <= kLongestTag) {
            FoldInto(key_, inner);
            const auto it = table_.constFind(key_);
            if (it != table_.constEnd()) {
                const Kind k = it->kind;
                // Recipient kinds need a prefix with recipient data; the other kinds need both
                // position pointers. A known tag whose side was not asked for stays as text.
                const bool isInfo = k <= Kind::Custom;
                const bool isDate = k >= Kind::LongDate;
                if ((isInfo && info) || (!isInfo && vars) || (isDate && vars)) {
                    hits.push_back(Hit { open, close + 3 - open, *it, QString(), isInfo });
                    // Scanning resumes after the tag, so hits never overlap and stay in increasing
                    // start order, which ApplyHits and the styled splices rely on.
                    i = close + 3;
                    lastClose = -1;
                    continue;
                }
            }
        }
        // Retrying just after this "[" lets a tag start inside a rejected span: in "[--x
        // [--To:FirstName--]" the first span fails and the second "[--" then matches.
        i = open + 1;
    }
    if (hits.empty())
        return hits;

    // Recipient values, each made once.
    if (info) {
        const QVBContact& contact = *mToList_->MyContacts().at(contactIndex);
        std::array<QString, 17> made;
        std::array<bool, 17> have {};
        for (Hit& h : hits) {
            if (!h.contactData)
                continue;
            // Slots 0 to 4 are the five built-in kinds by enum value and slots 5 to 16 are the
            // twelve custom fields; e.g. custom index 3 uses slot 8.
            const size_t slot
                = h.tag.kind == Kind::Custom ? 5 + static_cast<size_t>(h.tag.index) : static_cast<size_t>(h.tag.kind);
            if (!have[slot]) {
                QString v = ContactValue(h.tag.kind, h.tag.index, contact);
                // Only contact data is escaped for the target; list values and date texts go in as
                // they are.
                if (target == Target::HTML)
                    v = v.toHtmlEscaped();
                else if (target == Target::Styled)
                    v.replace(u'[', QChar(modStyledTextToHTML::kInertBracket));
                made[slot] = std::move(v);
                have[slot] = true;
            }
            h.value = made[slot];
        }
    }

    if (vars) {
        // Variable values in the order the lists are served: global lists,
        // then local ones, each list's random tags before its sequential ones.
        std::vector<size_t> order;
        bool anyDate = false;
        for (size_t k = 0; k < hits.size(); ++k) {
            const Kind kind = hits[k].tag.kind;
            if (kind >= Kind::RandomGlobal && kind <= Kind::SequentialLocal)
                order.push_back(k);
            else if (kind >= Kind::LongDate)
                anyDate = true;
        }
        auto rank = [&](size_t k) {
            const Kind kind = hits[k].tag.kind;
            const int local = kind >= Kind::RandomLocal ? 1 : 0;
            const int sequential = (kind == Kind::SequentialGlobal || kind == Kind::SequentialLocal) ? 1 : 0;
            // Packs the scope above bit 40, the list index from bit 1 up, and random (0) or
            // sequential (1) in bit 0. Global list 0 random ranks 0, its sequential tags rank 1,
            // global list 1 random ranks 2, and local list 0 random ranks 2^40. The stable sort
            // keeps text order within a rank.
            return (static_cast<int64_t>(local) << 40) | (static_cast<int64_t>(hits[k].tag.index) << 1) | sequential;
        };
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return rank(a) < rank(b); });
        for (size_t k : order) {
            Hit& h = hits[k];
            const bool local = h.tag.kind >= Kind::RandomLocal;
            const auto* lists = local ? localLists_ : globalLists_;
            const VariableList& list = *(*lists)[static_cast<size_t>(h.tag.index)];
            const int count = list.MyVariables().Count();
            if (count == 0)
                continue; // the tag is removed; the position stays
            if (h.tag.kind == Kind::RandomGlobal || h.tag.kind == Kind::RandomLocal) {
                // Uses the caller's generator when one is set, otherwise Qt's global one; bounded
                // gives 0 to count - 1.
                const int pick = random_ ? static_cast<int>(random_->bounded(count))
                                         : static_cast<int>(QRandomGenerator::global()->bounded(count));
                h.value = list.MyVariables().at(pick)->Value();
            } else {
                int32_t& pos = local ? *localPos : *globalPos;
                // Every list of the scope shares one position, so it is reduced modulo this list's
                // size. E.g. pos 7 with 3 values takes value 1 and leaves pos 2, and pos 2 takes
                // value 2 and leaves pos 0. A negative position reads as 0.
                const int at = pos < 0 ? 0 : pos % count;
                h.value = list.MyVariables().at(at)->Value();
                pos = at + 1 > count - 1 ? 0 : at + 1;
            }
        }
        // Date texts are fetched once per call, and only when a date tag was found.
        if (anyDate) {
            DateTexts();
            for (Hit& h : hits)
                if (h.tag.kind >= Kind::LongDate)
                    h.value = dateTexts_[static_cast<size_t>(h.tag.index)];
        }
    }
    return hits;
}

namespace
{

template <class Hits> void ApplyHits(QString& text, const Hits& hits)
{
    if (hits.empty())
        return;
    // The final length is worked out first so that out is allocated once.
    qsizetype size = text.size();
    for (const auto& h : hits)
        size += h.value.size() - h.length;
    QString out;
    out.reserve(size);
    qsizetype from = 0;
    for (const auto& h : hits) {
        // Needs the hits in increasing start order without overlap; the text between them is
        // copied unchanged.
        out.append(text.constData() + from, h.start - from);
        out.append(h.value);
        from = h.start + h.length;
    }
    out.append(text.constData() + from, text.size() - from);
    text = std::move(out);
}

template <class Hits> std::vector<StyledText::Splice> Splices(const Hits& hits)
{
    std::vector<StyledText::Splice> out;
    out.reserve(hits.size());
    // Start and length index the styled text's plain text, where Collect found them.
    for (const auto& h : hits)
        out.push_back({ h.start, h.length, h.value });
    return out;
}

} // namespace

void MailMerge::ReplaceWithInfo(QString& text, const QString& prefix, int contactIndex, Target target)
{
    // With null positions only recipient tags are replaced; variable and date tags stay.
    ApplyHits(text, Collect(text, &prefix, contactIndex, nullptr, nullptr, target));
}

void MailMerge::ReplaceWithVars(int32_t& globalPos, int32_t& localPos, QString& text)
{
    // With a null prefix the table's recipient part is kept as it is, and recipient tags are not
    // replaced.
    ApplyHits(text, Collect(text, nullptr, 0, &globalPos, &localPos, Target::Plain));
}

void MailMerge::Merge(
    QString& text, const QString& prefix, int contactIndex, int32_t& globalPos, int32_t& localPos, Target target)
{
    ApplyHits(text, Collect(text, &prefix, contactIndex, &globalPos, &localPos, target));
}

void MailMerge::StyleReplaceWithInfo(StyledText& text, const QString& prefix, int contactIndex)
{
    text.ApplySplices(Splices(Collect(text.PlainText(), &prefix, contactIndex, nullptr, nullptr, Target::Styled)));
}

void MailMerge::StyleReplaceWithVars(StyledText& text, int32_t& globalPos, int32_t& localPos)
{
    text.ApplySplices(Splices(Collect(text.PlainText(), nullptr, 0, &globalPos, &localPos, Target::Styled)));
}

void MailMerge::StyleMerge(
    StyledText& text, const QString& prefix, int contactIndex, int32_t& globalPos, int32_t& localPos)
{
    text.ApplySplices(Splices(Collect(text.PlainText(), &prefix, contactIndex, &globalPos, &localPos, Target::Styled)));
}

} // namespace qv

/*
 * Reads and writes a contact list as XML and answers its lookups and copies. SetupFromXML walks
 * each user element once: UserSlotOf maps each child's name to a slot, ValueDecoder
 * percent-decodes the values into one shared UTF-16 buffer, and the spans it returns become the
 * views of a QVBContact::Texts. Writing goes through a ContactListSnapshot, so the list and its
 * XML form share one writer.
 */
#include "model/ContactList.h"

#include "framework/TextCompare.h"
#include "framework/UrlCoding.h"
#include "model/ContactListSnapshot.h"
#include "model/XMLFiles.h"
#include "model/XMLNodeOut.h"

#include <QStringDecoder>
#include <cstring>
#include <string>
#include <vector>

namespace qv
{

namespace
{

// Slots of the values of one user element, in QVBContact::Texts order.
enum UserSlot { kABUID, kEMail, kFirst, kLast, kStatus, kField0, kDate = kField0 + 12, kSlotCount };

// Which value a child element of user holds, by its exact name; -1 for none.
int UserSlotOf(const char* name)
{
    // Example: "field-7" answers kField0 + 7 and "field-11" answers kField0 + 11, while "field-07"
    // and "field-12" fail both tests and answer -1.
    if (std::strncmp(name, "field-", 6) == 0) {
        const char* d = name + 6;
        // Decimal 0 to 11 without leading zeros.
        if (d[0] >= '0' && d[0] <= '9' && d[1] == '\0')
            return kField0 + (d[0] - '0');
        if (d[0] == '1' && (d[1] == '0' || d[1] == '1') && d[2] == '\0')
            return kField0 + 10 + (d[1] - '0');
        return -1;
    }
    if (std::strcmp(name, "mEMailAddress") == 0)
        return kEMail;
    if (std::strcmp(name, "mFirstName") == 0)
        return kFirst;
    if (std::strcmp(name, "mLastName") == 0)
        return kLast;
    if (std::strcmp(name, "mStatus") == 0)
        return kStatus;
    if (std::strcmp(name, "mDateSubscribed") == 0)
        return kDate;
    if (std::strcmp(name, "AddressBookUID") == 0)
        return kABUID;
    return -1;
}

bool NameIs(const char* name, const char* expected)
{
    // The slower match used only after the exact strcmp has failed; it builds two QStrings for
    // each call.
    return TextEquals(QString::fromUtf8(name), QString::fromLatin1(expected));
}

// Decodes percent-encoded UTF-8 values of one element into a shared UTF-16
// buffer, so a whole contact takes no allocation per field.
class ValueDecoder
{
public:
    // Called once per user element, so the buffer's capacity is reused from contact to contact.
    void Reset() { buffer_.clear(); }
    // Appends the decoded value and returns its (start, length) in the buffer.
    std::pair<size_t, size_t> Add(const char* text)
    {
        const size_t n = std::strlen(text);
        const char* bytes = text;
        size_t length = n;
        // When this answers true the decoded bytes in scratch_ are used; otherwise the raw text is
        // converted as it stands.
        if (DecodingFromURLInto(text, static_cast<qsizetype>(n), scratch_)) {
            bytes = scratch_.constData();
            length = static_cast<size_t>(scratch_.size());
        }
        const size_t start = buffer_.size();
        // requiredSpace gives an upper bound, so the buffer is grown first and trimmed afterwards
        // to what the decoder wrote.
        buffer_.resize(start + static_cast<size_t>(decoder_.requiredSpace(static_cast<qsizetype>(length))));
        QChar* begin = reinterpret_cast<QChar*>(buffer_.data() + start);
        QChar* end = decoder_.appendToBuffer(begin, QByteArrayView(bytes, static_cast<qsizetype>(length)));
        const size_t used = static_cast<size_t>(end - begin);
        buffer_.resize(start + used);
        // Offsets are returned rather than views, because a later Add can reallocate buffer_;
        // views are only made after every Add for the element.
        return { start, used };
    }
    QStringView View(std::pair<size_t, size_t> span) const
    {
        return QStringView(buffer_.data() + span.first, static_cast<qsizetype>(span.second));
    }

private:
    std::vector<char16_t> buffer_;
    QByteArray scratch_;
    // Stateless, so each value is decoded on its own and no partial sequence carries over into the
    // next one.
    QStringDecoder decoder_ { QStringDecoder::Utf8, QStringDecoder::Flag::Stateless };
};

} // namespace

bool ContactList::HasContact(QStringView value, QStringView /*fieldName*/) const
{
    return contacts_.IndexOfEMail(value) >= 0;
}

QVBContactRef ContactList::GetContactByEmail(QStringView address) const
{
    const int i = contacts_.IndexOfEMail(address);
    return i < 0 ? QVBContactRef() : contacts_.at(i);
}

ContactListRef ContactList::duplicateMe() const
{
    auto copy = Create();
    copy->FieldNames = FieldNames;
    // The counter is copied along with the contacts, so identifiers issued later in the copy come
    // after every copied one.
    copy->masterItemCount_ = masterItemCount_;
    copy->contacts_.Reserve(contacts_.Count());
    for (const QVBContactRef& c : contacts_)
        copy->contacts_.Append(c->duplicateMe());
    copy->Name = Name;
    copy->UniqueID = UniqueID;
    copy->UniqueWebID = UniqueWebID;
    copy->WebIDSecret = WebIDSecret;
    return copy;
}

void ContactList::SetupFromXML(const XMLData& data)
{
    const XMLData setup = data.GetXMLData(QStringLiteral("list-setup"));
    Name = setup.GetURLDecodedString(QStringLiteral("mName"), QString());
    UniqueWebID = setup.GetURLDecodedString(QStringLiteral("mWebID"), QString());
    WebIDSecret = setup.GetURLDecodedString(QStringLiteral("mWebIDS"), QString());
    for (int i = 0; i < QVBContact::kCustomFieldCount; ++i)
        FieldNames[static_cast<size_t>(i)]
            = setup.GetURLDecodedString(QStringLiteral("fieldname-") + QString::number(i), QString());

    const pugi::xml_node recipients = data.GetNode(QStringLiteral("recipients"));
    if (!recipients)
        return;

    // One pass over each user element; the first element of each name wins,
    // as a lookup by name would find it.
    ValueDecoder decoder;
    // The date slot is left out: its text is kept raw in dateText and is never decoded into the
    // buffer.
    std::array<std::pair<size_t, size_t>, kField0 + 12> spans;
    for (pugi::xml_node user = recipients.first_child(); user; user = user.next_sibling()) {
        if (user.type() != pugi::node_element)
            continue;
        const char* userName = user.name();
        // The exact byte comparison comes first, so the usual "user" name costs no QString.
        if (std::strcmp(userName, "user") != 0 && !NameIs(userName, "user"))
            continue;
        decoder.Reset();
        spans.fill({ 0, 0 });
        std::array<bool, kSlotCount> seen {};
        const char* dateText = nullptr;
        for (pugi::xml_node child = user.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element)
                continue;
            const int slot = UserSlotOf(child.name());
            // A slot counts as seen even when its element has no text (see below), so a later
            // element with the same name and some text is still ignored.
            if (slot < 0 || seen[static_cast<size_t>(slot)])
                continue;
            seen[static_cast<size_t>(slot)] = true;
            const char* text = XmlElementText(child);
            if (!text)
                continue;
            if (slot == kDate)
                dateText = text;
            else
                spans[static_cast<size_t>(slot)] = decoder.Add(text);
        }
        // The date is set below; a missing one stays absent.
        auto contact = std::make_shared<QVBContact>(QVBContact::WithoutDate {});
        // Any slot that no element filled keeps the span {0, 0} and becomes an empty view.
        QVBContact::Texts texts;
        texts.AddressBookUID = decoder.View(spans[kABUID]);
        texts.EMailAddress = decoder.View(spans[kEMail]);
        texts.FirstName = decoder.View(spans[kFirst]);
        texts.LastName = decoder.View(spans[kLast]);
        texts.Status = decoder.View(spans[kStatus]);
        for (int j = 0; j < QVBContact::kCustomFieldCount; ++j)
            texts.CustomFieldValues[static_cast<size_t>(j)] = decoder.View(spans[static_cast<size_t>(kField0 + j)]);
        contact->SetTexts(texts);
        if (dateText)
            contact->SetDateSubscribed(Date::FromTotalSeconds(LeadingNumberUtf8(dateText)));
        // Identifiers are not read from the file; each contact read gets the next number from the
        // list's counter.
        contact->SetUniqueID(generateNewContactUID());
        contacts_.Append(std::move(contact));
    }
}

void ContactList::WriteToXML(pugi::xml_node parent) const
{
    XMLNodeOut out(parent);
    WriteToXML(out);
}

// The snapshot copies every contact at once on this thread, and the web-service password is
// written as an empty element.
void ContactList::WriteToXML(XMLOut& out) const { ContactListSnapshot(*this).WriteToXML(out); }

} // namespace qv

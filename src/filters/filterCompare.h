#pragma once

#include "filters/filterItem.h"
#include "model/QVBContact.h"
#include "model/XMLData.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <span>
#include <vector>

namespace qv
{

class filterCompare;
// A filter is shared by whoever shows, stores or counts it (a popup row, a
// running count); nobody changes a filter once it is shared: an edit makes a
// new one.
using filterCompareRef = std::shared_ptr<filterCompare>;

// A recipient filter: a name, a list of criteria and whether all of them
// (isAnd) or any one of them must hold for a contact to pass.
//
// A criterion names a contact value by field name, letter case ignored:
// "First Name", "Last Name", "Email Address" / "E-mail Address", "Full Name"
// (the contact's display name), "Status", "Date Subscribed" / "Subscribed
// Date" (a date), or else the first of the list's custom field names equal to
// it (nothing found: the empty text). The built-in names always win over a
// custom field of the same name.
//
// Test codes (compareType): 0 is equal to, 7 is not equal to, 2 contains,
// 6 does not contain, 3 begins with, 4 ends with (texts, letter case
// ignored); 9 is in the next N days (now < date < now + N days), 8 was in the
// last N days (now - N days < date < now), N being the leading number of
// FieldValue. Any other code never holds. A date test holds for no contact
// without a subscription date, and tests the date 0 on a text field.
//
// Evaluation stops at the criterion that decides: the first failing one for
// All, the first holding one for Any. A filter without criteria passes no
// contact.
class filterCompare
{
public:
    enum Code : int32_t {
        kIsEqualTo = 0,
        kContains = 2,
        kBeginsWith = 3,
        kEndsWith = 4,
        kDoesNotContain = 6,
        kIsNotEqualTo = 7,
        kWasInTheLastDays = 8,
        kIsInTheNextDays = 9,
    };

    // The current time as Date::TotalSeconds. An empty clock reads the
    // system clock.
    using Clock = std::function<double()>;

    bool isAnd = false;
    QString filterName;

    // True when contact passes the filter. customFieldNames are the custom
    // field names of the contact's list, parallel to its custom values.
    // Nothing is changed. The clock is read at most once, when the first date
    // test runs.
    bool CompareContact(
        const QVBContact& contact, std::span<const QString> customFieldNames, const Clock& clock = {}) const;

    // Appends a criterion after the existing ones.
    void addFilter(const filterItem& item) { filters_.push_back(item); }
    // The number of criteria.
    int32_t Count() const { return static_cast<int32_t>(filters_.size()); }
    // The criterion at a 0-based index; OutOfBoundsException outside 0 to
    // Count() - 1.
    const filterItem& Item(int32_t index) const;

    // Appends one "filter" element holding the whole filter as the last child
    // of parent (which must belong to a document).
    void WriteToXML(pugi::xml_node parent) const;
    // Reads a "filter" element into this filter: sets the name and the mode
    // and appends the criteria read after those it holds. Missing parts give
    // their defaults (empty name, Any, no criteria; a criterion's missing
    // values empty and code 0). Never fails.
    void SetupFromXML(const XMLData& data);

    // The filter resolved against one list's custom field names, for
    // evaluating many contacts of that list: the field of each criterion is
    // looked up once instead of for every contact.
    class Evaluator
    {
    public:
        bool Matches(const QVBContact& contact) const;
        // Forgets the clock reading, so that the next date test reads the
        // clock again. Without a call the first reading serves every later
        // contact.
        void RefreshClock() const { now_.reset(); }

    private:
        friend class filterCompare;
        enum class Field { Nothing, FirstName, LastName, EMail, FullName, Status, DateSubscribed, Custom };
        struct Criterion {
            Field field = Field::Nothing;
            int customIndex = -1;
            int32_t code = 0;
            QString value;
            double days = 0;
        };
        bool test(const Criterion& c, const QVBContact& contact) const;
        double now() const;

        std::vector<Criterion> criteria_;
        bool isAnd_ = false;
        Clock clock_;
        mutable std::optional<double> now_;
    };

    // An evaluator of this filter as it is now (later changes to the filter
    // do not reach it) for a list with the given custom field names.
    Evaluator Prepare(std::span<const QString> customFieldNames, Clock clock = {}) const;

    friend bool operator==(const filterCompare& a, const filterCompare& b)
    {
        return a.isAnd == b.isAnd && a.filterName == b.filterName && a.filters_ == b.filters_;
    }

private:
    std::vector<filterItem> filters_;
};

} // namespace qv

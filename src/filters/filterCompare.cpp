/*
 * Evaluates a recipient filter against contacts, and writes and reads it as XML. Prepare copies
 * the criteria into an Evaluator, resolving each field name once to a built-in value or a custom
 * field index and reading each day count once. Matches then runs the criteria in order through
 * test. The evaluator reads the clock on the first date test and keeps that reading, so all its
 * date tests share one moment. CompareContact builds a fresh evaluator for every call.
 */
#include "filters/filterCompare.h"

#include "filters/FilterFieldNames.h"
#include "framework/Date.h"
#include "framework/Exceptions.h"
#include "framework/TextCompare.h"
#include "model/XMLFiles.h"
#include "util/ValueHelpers.h"

namespace qv
{

namespace
{

// Day counts become seconds, the unit of Date::TotalSeconds.
constexpr double kSecondsPerDay = 24.0 * 60.0 * 60.0;

} // namespace

const filterItem& filterCompare::Item(int32_t index) const
{
    if (index < 0 || index >= Count())
        throw OutOfBoundsException(QStringLiteral("Filter criterion %1 of %2").arg(index).arg(Count()));
    return filters_[static_cast<size_t>(index)];
}

filterCompare::Evaluator filterCompare::Prepare(std::span<const QString> customFieldNames, Clock clock) const
{
    using Field = Evaluator::Field;
    Evaluator e;
    e.isAnd_ = isAnd;
    e.clock_ = std::move(clock);
    e.criteria_.reserve(filters_.size());
    for (const filterItem& item : filters_) {
        Evaluator::Criterion c;
        c.code = item.compareType;
        c.value = item.FieldValue;
        // The leading number of the value is parsed only for the two date codes; other codes keep
        // 0 days.
        if (c.code == kWasInTheLastDays || c.code == kIsInTheNextDays)
            c.days = LeadingNumber(item.FieldValue);
        const QString& name = item.FieldName;
        switch (BuiltInFilterFieldNamed(name)) {
        case BuiltInFilterField::FirstName:
            c.field = Field::FirstName;
            break;
        case BuiltInFilterField::LastName:
            c.field = Field::LastName;
            break;
        case BuiltInFilterField::EMail:
            c.field = Field::EMail;
            break;
        case BuiltInFilterField::FullName:
            c.field = Field::FullName;
            break;
        case BuiltInFilterField::Status:
            c.field = Field::Status;
            break;
        case BuiltInFilterField::DateSubscribed:
            c.field = Field::DateSubscribed;
            break;
        case BuiltInFilterField::None: {
            // Only as many names as a contact has custom values are searched, and the first equal
            // one wins. With no match the field stays Nothing, which tests the empty text.
            const int n = static_cast<int>(std::min<size_t>(customFieldNames.size(), QVBContact::kCustomFieldCount));
            for (int j = 0; j < n; ++j) {
                if (TextEquals(customFieldNames[static_cast<size_t>(j)], name)) {
                    c.field = Field::Custom;
                    c.customIndex = j;
                    break;
                }
            }
            break;
        }
        }
        e.criteria_.push_back(std::move(c));
    }
    return e;
}

bool filterCompare::CompareContact(
    const QVBContact& contact, std::span<const QString> customFieldNames, const Clock& clock) const
{
    return Prepare(customFieldNames, clock).Matches(contact);
}

double filterCompare::Evaluator::now() const
{
    // Read once and kept until RefreshClock; an empty clock falls back to the system time.
    if (!now_)
        now_ = clock_ ? clock_() : Date::Now().TotalSeconds();
    return *now_;
}

bool filterCompare::Evaluator::test(const Criterion& c, const QVBContact& contact) const
{
    if (c.code == kWasInTheLastDays || c.code == kIsInTheNextDays) {
        double date = 0; // a text field tests the date 0
        if (c.field == Field::DateSubscribed) {
            const std::optional<Date> subscribed = contact.dateSubscribed();
            if (!subscribed)
                return false; // no date to compare
            date = subscribed->TotalSeconds();
        }
        // Both ends of the window are open. With 7 days the span is 604800 s, so a date of exactly
        // now, or now minus 604800, fails the last-days test.
        const double t = now();
        const double span = c.days * kSecondsPerDay;
        if (c.code == kIsInTheNextDays)
            return t < date && date < t + span;
        return t - span < date && date < t;
    }

    QString fullName;
    QStringView value;
    switch (c.field) {
    case Field::FirstName:
        value = contact.FirstNameView();
        break;
    case Field::LastName:
        value = contact.LastNameView();
        break;
    case Field::EMail:
        value = contact.EMailAddressView();
        break;
    case Field::FullName:
        fullName = contact.GetContactName();
        value = fullName;
        break;
    case Field::Status:
        value = contact.StatusView();
        break;
    case Field::Custom:
        // customIndex is below kCustomFieldCount, as Prepare bounded the search.
        value = contact.CustomFieldValueView(c.customIndex);
        break;
    case Field::DateSubscribed: // a text test of a date tests the empty text
    case Field::Nothing:
        break;
    }

    switch (c.code) {
    case kIsEqualTo:
        return TextEquals(value, c.value);
    case kIsNotEqualTo:
        return !TextEquals(value, c.value);
    case kContains:
        // A positive InStr result counts as found and 0 as absent; a Nothing field searches the
        // empty text.
        return InStr(value, c.value) > 0;
    case kDoesNotContain:
        return InStr(value, c.value) == 0;
    case kBeginsWith:
        // A value shorter than the operand is compared whole, so it fails.
        return value.startsWith(c.value, Qt::CaseInsensitive);
    case kEndsWith:
        return value.endsWith(c.value, Qt::CaseInsensitive);
    default:
        return false;
    }
}

bool filterCompare::Evaluator::Matches(const QVBContact& contact) const
{
    bool match = false;
    for (const Criterion& c : criteria_) {
        match = test(c, contact);
        // Stops at the first result that differs from the mode. Under All, a false ends the loop
        // with false; under Any, a true ends it with true. Otherwise the last result is returned,
        // and no criteria give false.
        if (isAnd_ != match)
            break;
    }
    return match;
}

void filterCompare::WriteToXML(pugi::xml_node parent) const
{
    pugi::xml_node filter = parent.append_child("filter");
    pugi::xml_node setup = filter.append_child("filter-setup");
    AppendXMLTextElement(setup, "mName", filterName, true);
    AppendXMLBooleanElement(setup, "mAnd", isAnd);
    pugi::xml_node criteria = filter.append_child("filters");
    for (const filterItem& item : filters_) {
        pugi::xml_node f = criteria.append_child("filter");
        AppendXMLTextElement(f, "FieldName", item.FieldName, true);
        AppendXMLTextElement(f, "FieldValue", item.FieldValue, true);
        AppendXMLIntegerElement(f, "compareType", item.compareType);
    }
}

void filterCompare::SetupFromXML(const XMLData& data)
{
    const XMLData setup = data.GetXMLData(QStringLiteral("filter-setup"));
    // The name and mode are overwritten, but criteria are appended to those already held, so
    // reading into a used filter keeps its old criteria.
    filterName = setup.GetURLDecodedString(QStringLiteral("mName"), QString(), false);
    isAnd = setup.GetBoolean(QStringLiteral("mAnd"), false);

    const pugi::xml_node criteria = data.GetNode(QStringLiteral("filters"));
    for (const pugi::xml_node child : XmlChildrenNamed(criteria, "filter")) {
        // Each criterion element is read through a view of data over that element.
        const XMLData item = data.Over(child);
        filterItem f;
        f.FieldName = item.GetURLDecodedString(QStringLiteral("FieldName"), QString(), false);
        f.FieldValue = item.GetURLDecodedString(QStringLiteral("FieldValue"), QString(), false);
        f.compareType = item.GetInteger(QStringLiteral("compareType"), 0);
        filters_.push_back(std::move(f));
    }
}

} // namespace qv

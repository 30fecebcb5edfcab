/*
 * Keeps the alert rules in memory and in the user defaults. The constructor loads them once from
 * the stored JSON record. When there is no usable record, it builds one from the single legacy
 * lead time. Every change goes through setValue, which stores the whole record as compact JSON and
 * then emits valueChanged. Per-event edits copy the rules, change or create the override under the
 * occurrence's event key, and save the copy.
 */
#include "app/AlertRuleStore.h"

#include "engine/Json.h"
#include "platform/UserDefaults.h"

#include <cmath>

namespace vantorel {

namespace {

// The single lead time older versions stored: any number, cut towards zero; 0 without one.
qint64 legacyLeadMinutes(const UserDefaults& defaults)
{
    if (const auto whole = defaults.integer(AlertRuleStore::legacyLeadMinutesKey)) return *whole;
    const auto number = defaults.number(AlertRuleStore::legacyLeadMinutesKey);
    // 0x1p63 is 2^63. Values at or beyond it would not fit a qint64, and NaN fails the comparison,
    // so all of these count as no lead time.
    if (!number || !(std::abs(*number) < 0x1p63)) // not finite, or beyond 64 bits
        return 0;
    return qint64(std::trunc(*number));
}

AlertRules load(const UserDefaults& defaults)
{
    // If any step fails (no data, not a JSON object, not a valid rules record), control falls
    // through to defaults built from the legacy lead time.
    if (const auto data = defaults.data(AlertRuleStore::rulesKey))
        if (const auto object = Json::parseObject(*data))
            if (auto rules = AlertRules::fromJson(*object)) return std::move(*rules);
    AlertRules rules;
    rules.leadMinutes = { legacyLeadMinutes(defaults) };
    return rules;
}

} // namespace

AlertRuleStore::AlertRuleStore(UserDefaults* defaults, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults ? defaults : &UserDefaults::standard())
    , m_value(load(*m_defaults))
{
}

void AlertRuleStore::setValue(const AlertRules& rules)
{
    m_value = rules;
    m_defaults->setData(rulesKey, Json::compact(m_value.toJson()));
    emit valueChanged();
}

template <class Edit> void AlertRuleStore::editOverride(const AlertOccurrence& occurrence, Edit edit)
{
    AlertRules rules = m_value;
    edit(rules.overrides[occurrence.eventKey()]); // a fresh override when there is none
    setValue(rules);
}

void AlertRuleStore::selectMeetingLink(const AlertOccurrence& occurrence, const std::optional<Url>& url)
{
    // A link that is not among the occurrence's own meeting links is ignored. An empty optional
    // clears the preferred link.
    if (url && !occurrence.meetingLinks().contains(*url)) return;
    editOverride(occurrence, [&](EventAlertOverride& o) { o.preferredMeetingURL = url; });
}

void AlertRuleStore::setPriority(const AlertOccurrence& occurrence, std::optional<AlertPriority> priority)
{
    editOverride(occurrence, [&](EventAlertOverride& o) { o.priority = priority; });
}

void AlertRuleStore::update(
    const AlertOccurrence& occurrence, bool hidden, const std::optional<QList<qint64>>& times)
{
    editOverride(occurrence, [&](EventAlertOverride& o) {
        o.hidden = hidden;
        // Given times are stored normalized. No times at all resets the override's lead minutes to
        // none.
        o.leadMinutes = times ? std::optional(AlertRules::normalized(*times)) : std::nullopt;
    });
}

} // namespace vantorel

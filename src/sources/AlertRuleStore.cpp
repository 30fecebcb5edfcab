#include "sources/AlertRuleStore.h"

#include "engine/Json.h"
#include "platform/UserDefaults.h"
#include "sources/SourcesLog.h"

#include <cmath>

namespace vantorel {

namespace {

// The single lead time older versions stored: any number, cut towards zero; 0 without one.
qint64 legacyLeadMinutes(const UserDefaults& defaults)
{
    if (const auto whole = defaults.integer(AlertRuleStore::legacyLeadMinutesKey)) return *whole;
    const auto number = defaults.number(AlertRuleStore::legacyLeadMinutesKey);
    if (!number || !(std::abs(*number) < 0x1p63)) // not finite, or beyond 64 bits
        return 0;
    return qint64(std::trunc(*number));
}

AlertRules load(UserDefaults& defaults)
{
    if (const auto data = defaults.data(AlertRuleStore::rulesKey))
        if (const auto object = Json::parseObject(*data))
            if (auto rules = AlertRules::fromJson(*object)) return std::move(*rules);
    if (defaults.contains(AlertRuleStore::rulesKey)) {
        // The defaults below apply, but what was stored is kept aside by the next save.
        qCWarning(sourcesLog) << "Stored alert rules could not be read; the default rules apply until they are changed";
        defaults.markUnreadable(AlertRuleStore::rulesKey);
    }
    AlertRules rules;
    rules.leadMinutes = { legacyLeadMinutes(defaults) };
    return rules;
}

} // namespace

AlertRuleStore::AlertRuleStore(UserDefaults* defaults, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_value(load(*m_defaults))
{
}

UserDefaults::Saved AlertRuleStore::setValue(const AlertRules& rules)
{
    const UserDefaults::Saved saved = m_defaults->setData(rulesKey, Json::compact(rules.toJson()));
    if (saved) m_value = rules;
    emit valueChanged();
    return saved;
}

template <class Edit> UserDefaults::Saved AlertRuleStore::editOverride(const AlertOccurrence& occurrence, Edit edit)
{
    AlertRules rules = m_value;
    edit(rules.overrides[occurrence.eventKey()]); // a fresh override when there is none
    return setValue(rules);
}

UserDefaults::Saved AlertRuleStore::selectMeetingLink(const AlertOccurrence& occurrence, const std::optional<Url>& url)
{
    if (url && !occurrence.meetingLinks().contains(*url)) return {};
    return editOverride(occurrence, [&](EventAlertOverride& o) { o.preferredMeetingURL = url; });
}

UserDefaults::Saved AlertRuleStore::setPriority(const AlertOccurrence& occurrence, std::optional<AlertPriority> priority)
{
    return editOverride(occurrence, [&](EventAlertOverride& o) { o.priority = priority; });
}

UserDefaults::Saved AlertRuleStore::update(
    const AlertOccurrence& occurrence, bool hidden, const std::optional<QList<qint64>>& times)
{
    return editOverride(occurrence, [&](EventAlertOverride& o) {
        o.hidden = hidden;
        o.leadMinutes = times ? std::optional(AlertRules::normalized(*times)) : std::nullopt;
    });
}

} // namespace vantorel

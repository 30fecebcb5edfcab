/*
 * Loads the alert rules from user defaults once, keeps them in memory and writes them back as
 * compact JSON on each change. When stored rules are absent or unreadable, the defaults apply with
 * the legacy single lead time, and unreadable data is marked so it is kept aside. setEventOverride
 * cleans an event's choices. update starts from the stored choices and passes through
 * setEventOverride, so both end in setValue, which saves and then emits valueChanged.
 */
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
    // A whole number stored as such is taken as is. Otherwise a floating value is cut towards
    // zero: 12.9 gives 12 and -3.7 gives -3.
    if (const auto whole = defaults.stored(UserSettings::legacyLeadMinutes)) return *whole;
    const auto number = defaults.number(UserSettings::legacyLeadMinutes);
    // The negated comparison also rejects NaN, which compares false to everything. Values of 2^63
    // and beyond would not fit in a qint64.
    if (!number || !(std::abs(*number) < 0x1p63)) // not finite, or beyond 64 bits
        return UserSettings::legacyLeadMinutes.fallback;
    return qint64(std::trunc(*number));
}

AlertRules load(UserDefaults& defaults)
{
    // Each step may fail: the key is absent, the text is not a JSON object, or AlertRules rejects
    // the object. Any failure falls through to the defaults.
    if (const auto data = defaults.stored(UserSettings::alertRules))
        if (const auto object = Json::parseObject(*data))
            if (auto rules = AlertRules::fromJson(*object)) return std::move(*rules);
    // Reached only when a value exists but could not be read. An absent key goes straight to the
    // defaults with no warning.
    if (defaults.contains(UserSettings::alertRules)) {
        // The defaults below apply, but what was stored is kept aside by the next save.
        qCWarning(sourcesLog) << "Stored alert rules could not be read; the default rules apply until they are changed";
        defaults.markUnreadable(UserSettings::alertRules);
    }
    AlertRules rules;
    // The defaults carry exactly one lead time, from the legacy key or its fallback.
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
    const UserDefaults::Saved saved = m_defaults->set(UserSettings::alertRules, Json::compact(rules.toJson()));
    // The rules in memory change only when the save succeeded, but valueChanged fires either way
    // so observers can redisplay the rules that were kept.
    if (saved) m_value = rules;
    emit valueChanged();
    return saved;
}

std::optional<EventAlertOverride> AlertRuleStore::eventOverride(const AlertOccurrence& occurrence) const
{
    const auto found = m_value.overrides.constFind(occurrence.eventKey());
    if (found == m_value.overrides.constEnd()) return std::nullopt;
    return *found;
}

UserDefaults::Saved AlertRuleStore::setEventOverride(const AlertOccurrence& occurrence, EventAlertOverride chosen)
{
    const std::optional<EventAlertOverride> stored = eventOverride(occurrence);
    // A preferred link the occurrence does not offer is not accepted; the stored link, or none,
    // stays instead.
    if (chosen.preferredMeetingURL && !occurrence.meetingLinks().contains(*chosen.preferredMeetingURL))
        chosen.preferredMeetingURL = stored ? stored->preferredMeetingURL : std::nullopt;
    // Normalized before the comparison below, so that comparison sees the cleaned lead times.
    if (chosen.leadMinutes) chosen.leadMinutes = AlertRules::normalized(*chosen.leadMinutes);
    // An entry at the defaults would only fill the saved rules.
    const std::optional<EventAlertOverride> kept
        = chosen == EventAlertOverride {} ? std::nullopt : std::optional(std::move(chosen));
    // When nothing would change, this returns a default Saved without saving or emitting. That
    // includes removing an entry that does not exist.
    if (kept == stored) return {};
    AlertRules rules = m_value;
    if (kept)
        rules.overrides.insert(occurrence.eventKey(), *kept);
    else
        rules.overrides.remove(occurrence.eventKey());
    return setValue(rules);
}

UserDefaults::Saved AlertRuleStore::update(
    const AlertOccurrence& occurrence, bool hidden, const std::optional<QList<qint64>>& times)
{
    // Starts from the stored choices so the preferred link and other fields survive; only hidden
    // and the lead times are replaced.
    EventAlertOverride chosen = eventOverride(occurrence).value_or(EventAlertOverride {});
    chosen.hidden = hidden;
    chosen.leadMinutes = times;
    return setEventOverride(occurrence, std::move(chosen));
}

} // namespace vantorel

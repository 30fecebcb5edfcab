/*
 * Applies the user's alert settings to occurrences: whether each is excluded and why, which lead
 * minutes apply, and the delivery copies to schedule. Lead minutes come from a per-event override,
 * else a per-calendar list, else the meeting or reminder setting, and are normalized to sorted,
 * unique values from 0 to 1440. leads subtracts them from the event time and, for calendar-backed
 * items, keeps only times inside work hours. deliveries skips excluded items and emits one copy
 * per remaining lead. The settings round-trip through JSON.
 */
#include "engine/AlertRules.h"

#include "engine/ExclusionTests.h"
#include "engine/Json.h"
#include "engine/OccurrenceTexts.h"
#include "engine/Text.h"

#include <algorithm>

namespace vantorel {

namespace {

// One day, in minutes.
constexpr qint64 longestLeadMinutes = 1440;

bool isAccepted(const std::optional<QString>& attendance)
{
    // An absent attendance counts as not accepted, so acceptedOnly excludes items that carry none.
    return attendance && (*attendance == u"accepted" || *attendance == u"organizer");
}

std::optional<AlertExclusionReason> meetingFilterReason(const AlertRules& rules, const AlertOccurrence& o)
{
    // The filters run in a fixed order and the first one that fails is reported; an all-day free
    // event, with both filters on, reports allDayEvent.
    if (o.isAllDay.value_or(false) && !rules.includeAllDayEvents) return AlertExclusionReason::allDayEvent;
    if (rules.acceptedOnly && !isAccepted(o.attendance)) return AlertExclusionReason::notAccepted;
    if (rules.conferenceOnly && o.meetingLinks().isEmpty()) return AlertExclusionReason::noMeetingLink;
    if (rules.excludeFreeEvents && o.availability == u"free") return AlertExclusionReason::freeEvent;
    // A missing hasAlarms counts as having no alarm.
    if (rules.requireCalendarAlarm && !o.hasAlarms.value_or(false))
        return AlertExclusionReason::noCalendarAlarm;
    return std::nullopt;
}

// Builds a converter for a JSON object whose values must all convert; a single bad value makes the
// whole object none. Pairs come in the iteration order of QJsonObject.
template <class Value, class Convert> auto objectOf(Convert convert)
{
    return [convert](const QJsonValue& value) -> std::optional<QList<std::pair<QString, Value>>> {
        if (!value.isObject()) return std::nullopt;
        const QJsonObject object = value.toObject();
        QList<std::pair<QString, Value>> out;
        out.reserve(object.size());
        for (auto it = object.begin(); it != object.end(); ++it) {
            std::optional<Value> converted = convert(it.value());
            if (!converted) return std::nullopt;
            out.append({ it.key(), std::move(*converted) });
        }
        return out;
    };
}

std::optional<EventAlertOverride> toOverride(const QJsonValue& value)
{
    // A value that is not an object gives none.
    return value.isObject() ? EventAlertOverride::fromJson(value.toObject()) : std::nullopt;
}

std::optional<EventExclusionRule> toRule(const QJsonValue& value)
{
    return value.isObject() ? EventExclusionRule::fromJson(value.toObject()) : std::nullopt;
}

std::optional<WorkHours> toHours(const QJsonValue& value)
{
    return value.isObject() ? WorkHours::fromJson(value.toObject()) : std::nullopt;
}

} // namespace

const EventAlertOverride* AlertRules::overrideFor(const AlertOccurrence& occurrence) const
{
    if (overrides.isEmpty()) // spares building the key on every tick for most users
        return nullptr;
    // Looked up by eventKey, so one override covers every delivery and snooze of an event; the
    // returned pointer points into overrides.
    const auto it = overrides.constFind(occurrence.eventKey());
    return it == overrides.cend() ? nullptr : &*it;
}

QList<qint64> AlertRules::normalized(const QList<qint64>& minutes)
{
    QList<qint64> out; // not reserved: comparing an allocated empty list trips a null memcmp in Qt 6.4
    for (qint64 m : minutes)
        if (m >= 0 && m <= longestLeadMinutes) out.append(m);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

QList<qint64> AlertRules::times(const AlertOccurrence& occurrence) const
{
    // An override decides the leads only when it sets leadMinutes; if its list normalizes to
    // empty, the item has no alert times.
    if (const EventAlertOverride* o = overrideFor(occurrence); o && o->leadMinutes)
        return normalized(*o->leadMinutes);
    // Looked up only when some calendar has its own: judging thousands of items, reading each
    // one's calendar identifier is a trip to memory.
    if (!calendarLeadMinutes.isEmpty()) {
        // An item without a calendar is looked up under the empty string.
        if (const auto it = calendarLeadMinutes.constFind(occurrence.calendarID.value_or(QString()));
            it != calendarLeadMinutes.cend())
            return normalized(*it);
    }
    if (occurrence.isMeeting()) return normalized(leadMinutes);
    // A non-meeting gets a single lead: reminderLeadMinutes when calendar-backed, otherwise 0,
    // which alerts at the item's own time. A reminder lead outside 0 to 1440 normalizes to an
    // empty list.
    return normalized({ occurrence.isCalendarBacked() ? reminderLeadMinutes : 0 });
}

AlertOccurrence AlertRules::applyingOverrides(const AlertOccurrence& occurrence) const
{
    AlertOccurrence copy = occurrence;
    const EventAlertOverride* it = overrideFor(occurrence);
    if (!it) return copy;
    // Only the fields the override sets are changed.
    if (it->priority) copy.priority = it->priority;
    if (it->preferredMeetingURL) {
        const QList<Url> links = occurrence.meetingLinks();
        // A preferred link that is no longer among the item's links is ignored; otherwise joinURLs
        // is filled with the links and the preferred one becomes joinURL.
        if (links.contains(*it->preferredMeetingURL)) {
            copy.joinURLs = links;
            copy.joinURL = it->preferredMeetingURL;
        }
    }
    return copy;
}

QList<std::pair<qint64, TimePoint>> AlertRules::leads(const AlertOccurrence& occurrence, const QTimeZone& zone) const
{
    return leads(times(occurrence), occurrence, zone);
}

QList<std::pair<qint64, TimePoint>> AlertRules::leads(
    const QList<qint64>& minutes, const AlertOccurrence& occurrence, const QTimeZone& zone) const
{
    // Overrides change neither the item's kind, its time nor its key: the times are the same
    // with or without them.
    const TimePoint eventTime = occurrence.eventDate();
    // Work hours filter only calendar-backed items; custom reminders and breaks keep every lead.
    const bool filterByHours = useWorkHours && occurrence.isCalendarBacked();
    QList<std::pair<qint64, TimePoint>> out;
    for (qint64 m : minutes) {
        // Minutes become seconds before subtracting; an event at 1000 with a 10-minute lead gives
        // 400.
        const TimePoint alertTime = eventTime - double(m) * 60.0;
        if (filterByHours && !hours.includes(alertTime, zone)) continue;
        out.append({ m, alertTime });
    }
    return out;
}

QList<TimePoint> AlertRules::alertTimes(const AlertOccurrence& occurrence, const QTimeZone& zone) const
{
    QList<TimePoint> out;
    for (const auto& [minutes, time] : leads(occurrence, zone))
        out.append(time);
    return out;
}

void AlertRules::appendDeliveries(
    const AlertOccurrence& occurrence, const QTimeZone& zone, QList<AlertOccurrence>& out) const
{
    // The lead times are taken from the occurrence before overrides are applied; an item with none
    // adds nothing.
    const auto alerts = leads(occurrence, zone);
    if (alerts.isEmpty()) return;
    const AlertOccurrence applied = applyingOverrides(occurrence);
    const TimePoint eventTime = applied.eventDate();
    for (const auto& [m, alertTime] : alerts) {
        AlertOccurrence copy = applied;
        copy.date = alertTime;
        // The event time is kept in scheduledDate so that eventDate and eventKey still refer to
        // the event after date moves to the alert time.
        copy.scheduledDate = eventTime;
        // Lead 0 keeps the plain id; for "apple:x" with leads 0 and 10 this gives "apple:x" and
        // "apple:x:alert:10".
        if (m > 0) copy.id += QStringLiteral(":alert:") + QString::number(m);
        out.append(std::move(copy));
    }
}

QList<AlertOccurrence> AlertRules::deliveries(
    const QList<AlertOccurrence>& occurrences, const QTimeZone& zone) const
{
    QList<AlertOccurrence> out;
    out.reserve(occurrences.size());
    std::optional<ExclusionTests> tests; // made once for the list
    for (const AlertOccurrence& occurrence : occurrences) {
        // Built when the first item arrives, so an empty list never builds the tests.
        if (!tests) tests.emplace(exclusionTests());
        // Made per occurrence and shared by the rule and keyword tests of that item.
        OccurrenceTexts texts(occurrence);
        if (!exclusionReason(occurrence, texts, *tests)) appendDeliveries(occurrence, zone, out);
    }
    return out;
}

std::optional<AlertExclusionReason> AlertRules::exclusionReason(const AlertOccurrence& occurrence) const
{
    OccurrenceTexts texts(occurrence);
    return exclusionReason(occurrence, texts, exclusionTests());
}

ExclusionTests AlertRules::exclusionTests() const
{
    return ExclusionTests(exclusionRules, excludedKeywords);
}

std::optional<AlertExclusionReason> AlertRules::exclusionReason(
    const AlertOccurrence& occurrence, OccurrenceTexts& texts, const ExclusionTests& tests) const
{
    // The rule and keyword matches are passed as callables bound to this item's texts and tests,
    // not as results computed here.
    return exclusionReasonGiven(
        occurrence, [&] { return tests.anyRuleMatches(texts); }, [&] { return tests.anyKeywordMatches(texts); });
}

bool AlertRules::isDismissed(const AlertOccurrence& occurrence) const
{
    const EventAlertOverride* o = overrideFor(occurrence);
    // Only an override that sets hidden marks the occurrence dismissed.
    return o && o->hidden;
}

std::optional<AlertExclusionReason> AlertRules::kindReason(const AlertOccurrence& occurrence) const
{
    // Meetings go through the meeting filters; a reminder's only filter here is the date-only
    // check, and other kinds pass.
    if (occurrence.isMeeting()) return meetingFilterReason(*this, occurrence);
    // A reminder flagged all-day is treated as having no due time.
    if (occurrence.originalID().startsWith(u"reminder:") && occurrence.isAllDay.value_or(false)
        && !includeDateOnlyReminders)
        return AlertExclusionReason::dateOnlyReminder;
    return std::nullopt;
}

std::optional<AlertExclusionReason> AlertRules::eligibilityReason(
    const AlertOccurrence& occurrence, const QTimeZone& zone) const
{
    return eligibilityReason(occurrence, exclusionReason(occurrence), zone);
}

std::optional<AlertExclusionReason> AlertRules::eligibilityReason(const AlertOccurrence& occurrence,
    const std::optional<AlertExclusionReason>& exclusion, const QTimeZone& zone) const
{
    // An exclusion takes precedence, then the absence of lead times, and work hours come last.
    if (exclusion) return exclusion;
    if (times(occurrence).isEmpty()) return AlertExclusionReason::noAlertTimes;
    // The work-hours check can only fail when useWorkHours is on and the item is calendar-backed,
    // because leads keeps every time otherwise.
    if (!useWorkHours || !occurrence.isCalendarBacked()) return std::nullopt;
    if (leads(occurrence, zone).isEmpty()) return AlertExclusionReason::outsideWorkHours;
    return std::nullopt;
}

std::optional<AlertExclusionReason> AlertRules::eligibilityReason(const AlertOccurrence& occurrence,
    const std::optional<AlertExclusionReason>& exclusion, const QTimeZone& zone, QList<TimePoint>& alertTimes) const
{
    // Cleared first so that the caller sees an empty list on every early return.
    alertTimes.clear();
    if (exclusion) return exclusion;
    const QList<qint64> minutes = times(occurrence);
    if (minutes.isEmpty()) return AlertExclusionReason::noAlertTimes;
    // Reuses the minutes already computed instead of calling times a second time.
    for (const auto& [m, time] : leads(minutes, occurrence, zone))
        alertTimes.append(time);
    // Reachable only when the work-hours filter dropped every lead, since leads keeps all minutes
    // otherwise.
    if (alertTimes.isEmpty()) return AlertExclusionReason::outsideWorkHours; // every one left out
    return std::nullopt;
}

QJsonObject AlertRules::toJson() const
{
    QJsonObject o;
    o.insert(u"leadMinutes", Json::fromIntegers(leadMinutes));
    o.insert(u"reminderLeadMinutes", reminderLeadMinutes);
    o.insert(u"includeAllDayEvents", includeAllDayEvents);
    o.insert(u"includeDateOnlyReminders", includeDateOnlyReminders);
    o.insert(u"acceptedOnly", acceptedOnly);
    o.insert(u"conferenceOnly", conferenceOnly);
    o.insert(u"excludeFreeEvents", excludeFreeEvents);
    o.insert(u"requireCalendarAlarm", requireCalendarAlarm);
    o.insert(u"excludedKeywords", excludedKeywords);
    // Written only when rules are set; fromJson reads the member as optional.
    if (exclusionRules) {
        QJsonArray rules;
        for (const EventExclusionRule& rule : *exclusionRules)
            rules.append(rule.toJson());
        o.insert(u"exclusionRules", rules);
    }
    o.insert(u"useWorkHours", useWorkHours);
    o.insert(u"hours", hours.toJson());
    QJsonObject calendars;
    // Each calendar's leads are stored under its calendar identifier, as they are given, without
    // normalizing.
    for (auto it = calendarLeadMinutes.cbegin(); it != calendarLeadMinutes.cend(); ++it)
        calendars.insert(it.key(), Json::fromIntegers(it.value()));
    o.insert(u"calendarLeadMinutes", calendars);
    QJsonObject eventOverrides;
    // Overrides are stored under their eventKey.
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it)
        eventOverrides.insert(it.key(), it.value().toJson());
    o.insert(u"overrides", eventOverrides);
    return o;
}

std::optional<AlertRules> AlertRules::fromJson(const QJsonObject& object)
{
    Json::Reader r(object);
    AlertRules rules;
    // Every member is required except exclusionRules; a failure in any of them makes the result
    // none at the ok check.
    rules.leadMinutes = r.required(u"leadMinutes", Json::listOf(Json::toInteger));
    rules.reminderLeadMinutes = r.required(u"reminderLeadMinutes", Json::toInteger);
    rules.includeAllDayEvents = r.required(u"includeAllDayEvents", Json::toBool);
    rules.includeDateOnlyReminders = r.required(u"includeDateOnlyReminders", Json::toBool);
    rules.acceptedOnly = r.required(u"acceptedOnly", Json::toBool);
    rules.conferenceOnly = r.required(u"conferenceOnly", Json::toBool);
    rules.excludeFreeEvents = r.required(u"excludeFreeEvents", Json::toBool);
    rules.requireCalendarAlarm = r.required(u"requireCalendarAlarm", Json::toBool);
    // The excluded keywords are kept as one string.
    rules.excludedKeywords = r.required(u"excludedKeywords", Json::toString);
    rules.exclusionRules = r.optional(u"exclusionRules", Json::listOf(toRule));
    rules.useWorkHours = r.required(u"useWorkHours", Json::toBool);
    rules.hours = r.required(u"hours", toHours);
    const auto calendars
        = r.required(u"calendarLeadMinutes", objectOf<QList<qint64>>(Json::listOf(Json::toInteger)));
    const auto eventOverrides = r.required(u"overrides", objectOf<EventAlertOverride>(toOverride));
    // The maps are filled only after every member has been read successfully.
    if (!r.ok()) return std::nullopt;
    // Cleared so that only the stored per-calendar entries remain.
    rules.calendarLeadMinutes.clear();
    for (const auto& [key, minutes] : calendars)
        rules.calendarLeadMinutes.insert(key, minutes);
    for (const auto& [key, override] : eventOverrides)
        rules.overrides.insert(key, override);
    return rules;
}

} // namespace vantorel

#include "calendar/ReminderCompletion.h"

#include "calendar/CalendarItemParser.h"
#include "calendar/CalendarTimeZones.h"

#include <algorithm>
#include <libical/ical.h>
#include <memory>

namespace vantorel::ReminderCompletion {

namespace {

struct ComponentDeleter {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};

// The parser leaves X-LIC-ERROR wherever it could not read something; writing such a tree
// back would drop what the user's file said.
bool hasParseErrors(icalcomponent* c)
{
    if (icalcomponent_get_first_property(c, ICAL_XLICERROR_PROPERTY)) return true;
    for (icalcomponent* child = icalcomponent_get_first_component(c, ICAL_ANY_COMPONENT); child;
         child = icalcomponent_get_next_component(c, ICAL_ANY_COMPONENT)) {
        if (hasParseErrors(child)) return true;
    }
    return false;
}

void removeAll(icalcomponent* c, icalproperty_kind kind)
{
    while (icalproperty* p = icalcomponent_get_first_property(c, kind)) {
        icalcomponent_remove_property(c, p);
        icalproperty_free(p);
    }
}

icaltimetype timeOf(icalproperty* p)
{
    icalvalue* v = p ? icalproperty_get_value(p) : nullptr;
    if (!v) return icaltime_null_time();
    if (icalvalue_isa(v) == ICAL_DATE_VALUE) return icalvalue_get_date(v);
    if (icalvalue_isa(v) == ICAL_DATETIME_VALUE) return icalvalue_get_datetime(v);
    return icaltime_null_time();
}

void setTime(icalproperty* p, icaltimetype t)
{
    icalproperty_set_value(p, t.is_date ? icalvalue_new_date(t) : icalvalue_new_datetime(t));
}

// The zone a time of the to-do is written in: UTC, the one its TZID names, or none (floating,
// or a name nobody defines).
const CalendarZone* zoneOf(icalproperty* p, const icaltimetype& t, CalendarTimeZones& zones,
    const QHash<QByteArray, icalcomponent*>& definitions)
{
    if (t.is_date) return nullptr;
    if (icaltime_is_utc(t)) return zones.utc();
    icalparameter* tzid = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER);
    const char* name = tzid ? icalparameter_get_tzid(tzid) : nullptr;
    if (!name) return nullptr;
    return zones.zone(QByteArray(name), definitions.value(QByteArray(name)));
}

// The instances the to-do's exclusions name, as wall times in the series' zone: one written in
// another zone (UTC, as many writers put them) names the same moment. Read once, since the walk to
// the next instance looks at every one of them on each step.
QList<icaltimetype> excludedWallTimes(icalcomponent* todo, const CalendarZone* series,
    CalendarTimeZones& zones, const QHash<QByteArray, icalcomponent*>& definitions)
{
    QList<icaltimetype> out;
    for (icalproperty* exclusion = icalcomponent_get_first_property(todo, ICAL_EXDATE_PROPERTY); exclusion;
         exclusion = icalcomponent_get_next_property(todo, ICAL_EXDATE_PROPERTY)) {
        icaltimetype e = timeOf(exclusion);
        const CalendarZone* own = zoneOf(exclusion, e, zones, definitions);
        if (series && own && own != series) {
            if (const auto moment = own->moment(
                    QDate(e.year, e.month, e.day), QTime(e.hour, e.minute, std::min(e.second, 59)))) {
                const auto [date, time] = series->wallTime(*moment);
                e = icalWall(date, time);
            }
        }
        e.zone = nullptr;
        out.append(e);
    }
    return out;
}

// Moves a repeating to-do on to its next instance. False when the rule has none left.
bool advance(icalcomponent* todo, const QHash<QByteArray, icalcomponent*>& definitions)
{
    icalproperty* ruleProperty = icalcomponent_get_first_property(todo, ICAL_RRULE_PROPERTY);
    if (!ruleProperty) return false;
    icalproperty* startProperty = icalcomponent_get_first_property(todo, ICAL_DTSTART_PROPERTY);
    icalproperty* dueProperty = icalcomponent_get_first_property(todo, ICAL_DUE_PROPERTY);
    // The rule counts from the start; a to-do without one repeats from its due date.
    icalproperty* baseProperty = startProperty ? startProperty : dueProperty;
    const icaltimetype base = timeOf(baseProperty);
    if (icaltime_is_null_time(base)) return false;
    icalrecurrencetype rule = icalproperty_get_rrule(ruleProperty);
    if (rule.freq == ICAL_NO_RECURRENCE || rule.count == 1) return false;

    CalendarTimeZones zones;
    const QList<icaltimetype> exclusions
        = excludedWallTimes(todo, zoneOf(baseProperty, base, zones, definitions), zones, definitions);
    icaltimetype wall = base;
    wall.zone = nullptr;
    icalrecur_iterator* it = icalrecur_iterator_new(rule, wall);
    if (!it) return false;
    icaltimetype next = icaltime_null_time();
    for (int step = 0; step < 100'000; ++step) {
        const icaltimetype t = icalrecur_iterator_next(it);
        if (icaltime_is_null_time(t)) break;
        if (icaltime_compare(t, wall) <= 0) continue;
        const bool excluded = std::ranges::any_of(exclusions, [&](const icaltimetype& e) {
            return e.is_date ? icaltime_compare_date_only(e, t) == 0 : icaltime_compare(e, t) == 0;
        });
        if (!excluded) {
            next = t;
            break;
        }
    }
    icalrecur_iterator_free(it);
    if (icaltime_is_null_time(next)) return false;

    next.zone = base.zone;
    next.is_date = base.is_date;
    if (startProperty && dueProperty) {
        const icaltimetype due = timeOf(dueProperty);
        if (!icaltime_is_null_time(due)) {
            icaltimetype shifted = icaltime_add(next, icaltime_subtract(due, base));
            shifted.zone = due.zone;
            shifted.is_date = due.is_date;
            setTime(dueProperty, shifted);
        }
    }
    setTime(baseProperty, next);
    if (rule.count > 1) {
        // The instance just completed leaves the count.
        rule.count -= 1;
        icalproperty_set_rrule(ruleProperty, rule);
    }
    return true;
}

} // namespace

std::expected<QByteArray, QString> completed(const QByteArray& text, TimePoint when, const QString& uid)
{
    const QString unreadable = QStringLiteral("The reminder’s file could not be read.");
    if (!CalendarItemParser::nestingIsSound(text)) return std::unexpected(unreadable);
    // Written back with every value kept.
    const CalendarItemParser::ParsedText parsed = CalendarItemParser::parseText(text);
    std::unique_ptr<icalcomponent, ComponentDeleter> root(parsed.root);
    if (!root) return std::unexpected(unreadable);
    const QString wouldLose
        = QStringLiteral("The reminder’s file holds text that would be lost if it were written again.");
    if (parsed.valuesLeftOut) return std::unexpected(wouldLose);
    // The calendars of the file: the root, or each of several written one after another.
    QList<icalcomponent*> calendars;
    if (icalcomponent_isa(root.get()) == ICAL_VCALENDAR_COMPONENT) {
        calendars.append(root.get());
    } else if (icalcomponent_isa(root.get()) == ICAL_XROOT_COMPONENT) {
        for (icalcomponent* c = icalcomponent_get_first_component(root.get(), ICAL_ANY_COMPONENT); c;
             c = icalcomponent_get_next_component(root.get(), ICAL_ANY_COMPONENT)) {
            if (icalcomponent_isa(c) != ICAL_VCALENDAR_COMPONENT) return std::unexpected(unreadable);
            calendars.append(c);
        }
    }
    if (calendars.isEmpty()) return std::unexpected(unreadable);
    for (icalcomponent* calendar : calendars) {
        if (hasParseErrors(calendar)) return std::unexpected(wouldLose);
    }

    // The item is the to-do of that UID, or the first event or to-do of the file; its main entry
    // has no RECURRENCE-ID.
    const QByteArray wanted = uid.toUtf8();
    auto isWanted = [&](icalcomponent* c) {
        if (wanted.isEmpty()) return true;
        icalproperty* p = icalcomponent_get_first_property(c, ICAL_UID_PROPERTY);
        const char* found = p ? icalproperty_get_uid(p) : nullptr;
        return found && wanted == found;
    };
    icalcomponent* todo = nullptr;
    icalcomponent* holder = nullptr;
    bool itemFound = false;
    for (icalcomponent* calendar : calendars) {
        holder = calendar;
        for (icalcomponent* c = icalcomponent_get_first_component(calendar, ICAL_ANY_COMPONENT);
             c && !todo && !itemFound; c = icalcomponent_get_next_component(calendar, ICAL_ANY_COMPONENT)) {
            const icalcomponent_kind kind = icalcomponent_isa(c);
            if (kind == ICAL_VEVENT_COMPONENT && isWanted(c)) itemFound = true;
            if (kind == ICAL_VTODO_COMPONENT && isWanted(c)
                && !icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY))
                todo = c;
        }
        if (todo || itemFound) break;
    }
    if (!todo) return std::unexpected(QStringLiteral("The reminder is no longer in its file."));

    const icaltimetype at = icaltime_from_timet_with_zone(
        static_cast<time_t>(TimePoints::unixSecondsClamped(when)), 0, icaltimezone_get_utc_timezone());
    if (!advance(todo, CalendarItemParser::zoneDefinitions(calendars))) {
        removeAll(todo, ICAL_STATUS_PROPERTY);
        removeAll(todo, ICAL_COMPLETED_PROPERTY);
        icalcomponent_add_property(todo, icalproperty_new_status(ICAL_STATUS_COMPLETED));
        icalcomponent_add_property(todo, icalproperty_new_completed(at));
    }
    // The entry was revised now, so that sync tools see the change: its revision time says so,
    // and so does its stamp, which in a calendar without a method is the time of the last
    // revision (with a method it is when the message was made, and stays).
    removeAll(todo, ICAL_LASTMODIFIED_PROPERTY);
    icalcomponent_add_property(todo, icalproperty_new_lastmodified(at));
    if (!icalcomponent_get_first_property(holder, ICAL_METHOD_PROPERTY)) {
        removeAll(todo, ICAL_DTSTAMP_PROPERTY);
        icalcomponent_add_property(todo, icalproperty_new_dtstamp(at));
    }

    QByteArray result;
    for (icalcomponent* calendar : calendars) {
        char* out = icalcomponent_as_ical_string_r(calendar);
        if (!out) return std::unexpected(unreadable);
        result += out;
        icalmemory_free_buffer(out);
    }
    return result;
}

} // namespace vantorel::ReminderCompletion

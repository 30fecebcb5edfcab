#include "calendar/CalendarItemRecord.h"

#include "engine/TimePoint.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>
#include <libical/ical.h>

namespace vantorel {

namespace {

constexpr double day = 86'400;

bool overlaps(double start, double end, double from, double to)
{
    if (end <= start) return start >= from && start < to;
    return start < to && end > from;
}

icaltimetype icalWall(QDate date, QTime time, bool isDate)
{
    icaltimetype t = icaltime_null_time();
    t.year = date.year();
    t.month = date.month();
    t.day = date.day();
    t.is_date = isDate ? 1 : 0;
    if (!isDate) {
        t.hour = time.hour();
        t.minute = time.minute();
        t.second = time.second();
    }
    return t;
}

// How an instance of an entry starting at a moment ends.
struct Span {
    qint64 days = -1; // for dates: whole days; -1 for times
    double seconds = 0;
};

Span spanOf(const ItemTime& start, const CalendarEntry& e, const QTimeZone& local)
{
    Span span;
    if (start.isDate) {
        if (e.end && e.end->isDate)
            span.days = std::max<qint64>(0, start.date.daysTo(e.end->date));
        else if (e.durationSeconds)
            span.days = *e.durationSeconds / 86'400;
        else
            span.days = 1;
        return span;
    }
    if (e.end) {
        const auto s = start.moment(local);
        const auto t = e.end->moment(local);
        if (s && t) span.seconds = std::max(0.0, *t - *s);
    } else if (e.durationSeconds) {
        span.seconds = double(*e.durationSeconds);
    }
    return span;
}

std::optional<double> endOf(const ItemTime& startTime, double start, const Span& span, const QTimeZone& local)
{
    if (span.days >= 0) {
        ItemTime end = startTime;
        end.date = startTime.date.addDays(span.days);
        return end.moment(local);
    }
    return start + span.seconds;
}

// Moments are compared in whole seconds: written times have no fractions.
qint64 key(double moment)
{
    return qint64(std::floor(moment));
}

} // namespace

bool ItemInstance::within(double from, double to) const
{
    if (fromRule && start < from - ItemBounds::maximumLookBack) return false;
    return overlaps(start, end, from, to);
}

std::optional<double> ItemTime::moment(const QTimeZone& local) const
{
    if (isDate || !zone) return TimePoints::wallTime(date, time, local);
    return zone->moment(date, time);
}

std::optional<double> CalendarItemRecord::finalEnd(const QTimeZone& local) const
{
    // Two days cover a time read in another zone than it was meant in, and a last date given
    // in whole days.
    constexpr double slack = 2 * day;
    auto lengthOf = [&](const ItemTime& start, const CalendarEntry& e) {
        const Span span = spanOf(start, e, local);
        return span.days >= 0 ? double(span.days + 1) * day : span.seconds;
    };
    double latest = -std::numeric_limits<double>::infinity();
    auto reach = [&](const ItemTime& start, double length) {
        const auto moment = start.moment(local);
        if (!moment) return false;
        latest = std::max(latest, *moment + length + slack);
        return true;
    };
    double mainLength = 0;
    if (main && main->start) {
        const CalendarEntry& m = *main;
        mainLength = lengthOf(*m.start, m);
        if (!reach(*m.start, mainLength)) return std::nullopt;
        if (!m.rule.isEmpty()) {
            const icalrecurrencetype rule = icalrecurrencetype_from_string(m.rule.constData());
            if (rule.freq != ICAL_NO_RECURRENCE) {
                if (icaltime_is_null_time(rule.until)) return std::nullopt;
                const QDateTime until(QDate(rule.until.year, rule.until.month, rule.until.day),
                    rule.until.is_date ? QTime(23, 59, 59) : QTime(rule.until.hour, rule.until.minute,
                                                                 std::min(rule.until.second, 59)),
                    QTimeZone::utc());
                if (!until.isValid()) return std::nullopt;
                latest = std::max(latest, TimePoints::fromDateTime(until) + mainLength + slack);
            }
        }
        for (const ItemTime& t : m.extraDates)
            if (!reach(t, mainLength)) return std::nullopt;
    }
    for (const CalendarEntry& o : overrides) {
        const std::optional<ItemTime>& start = o.start ? o.start : o.recurrenceId;
        if (!start) continue;
        if (!reach(*start, std::max(mainLength, lengthOf(*start, o)))) return std::nullopt;
    }
    if (!std::isfinite(latest)) return std::nullopt;
    return latest;
}

bool CalendarItemRecord::usesFileZone() const
{
    auto fileZone = [](const std::optional<ItemTime>& t) { return t && t->zone && t->zone->defined; };
    auto entryUses = [&](const CalendarEntry& e) {
        if (fileZone(e.start) || fileZone(e.end) || fileZone(e.due) || fileZone(e.recurrenceId)) return true;
        for (const ItemTime& t : e.extraDates)
            if (t.zone && t.zone->defined) return true;
        for (const ItemTime& t : e.excludedDates)
            if (t.zone && t.zone->defined) return true;
        return false;
    };
    if (main && entryUses(*main)) return true;
    return std::any_of(overrides.cbegin(), overrides.cend(), entryUses);
}

void CalendarItemRecord::compactNotes()
{
    std::optional<CompactText> mainNotes;
    if (main && main->description) {
        mainNotes = main->description;
        main->description->compact();
    }
    for (CalendarEntry& o : overrides) {
        if (!o.description) continue;
        if (mainNotes && *o.description == *mainNotes)
            o.description = main->description;
        else
            o.description->compact();
    }
}

namespace {

bool hasFilters(const icalrecurrencetype& r)
{
    return r.by_second[0] != ICAL_RECURRENCE_ARRAY_MAX || r.by_minute[0] != ICAL_RECURRENCE_ARRAY_MAX
        || r.by_hour[0] != ICAL_RECURRENCE_ARRAY_MAX || r.by_day[0] != ICAL_RECURRENCE_ARRAY_MAX
        || r.by_month_day[0] != ICAL_RECURRENCE_ARRAY_MAX || r.by_year_day[0] != ICAL_RECURRENCE_ARRAY_MAX
        || r.by_week_no[0] != ICAL_RECURRENCE_ARRAY_MAX || r.by_month[0] != ICAL_RECURRENCE_ARRAY_MAX
        || r.by_set_pos[0] != ICAL_RECURRENCE_ARRAY_MAX;
}

// The fixed step of a rule in seconds of wall time, when its candidates lie on a lattice that
// can be entered anywhere: sub-daily rules always (their filters only pick among the lattice's
// points and keep the start's phase), daily and weekly rules without filters. 0 otherwise.
qint64 latticeStep(const icalrecurrencetype& r)
{
    const qint64 interval = std::max<qint64>(r.interval, 1);
    switch (r.freq) {
    case ICAL_SECONDLY_RECURRENCE:
        return interval;
    case ICAL_MINUTELY_RECURRENCE:
        return interval * 60;
    case ICAL_HOURLY_RECURRENCE:
        return interval * 3600;
    case ICAL_DAILY_RECURRENCE:
        return hasFilters(r) ? 0 : interval * 86'400;
    case ICAL_WEEKLY_RECURRENCE:
        return hasFilters(r) ? 0 : interval * 7 * 86'400;
    default:
        return 0;
    }
}

bool isSubDaily(const icalrecurrencetype& r)
{
    return r.freq == ICAL_HOURLY_RECURRENCE || r.freq == ICAL_MINUTELY_RECURRENCE
        || r.freq == ICAL_SECONDLY_RECURRENCE;
}

} // namespace

ItemExpansion CalendarItemRecord::expansion(double from, double to, const QTimeZone& local) const
{
    ItemExpansion out;
    QList<ItemInstance>& result = out.instances;
    auto finish = [&]() {
        std::stable_sort(result.begin(), result.end(),
            [](const ItemInstance& a, const ItemInstance& b) { return a.start < b.start; });
        if (result.size() > ItemBounds::maximumInstances) {
            result.resize(ItemBounds::maximumInstances);
            out.complete = false;
        }
        return out;
    };
    auto addStandalone = [&](const CalendarEntry& e, int index, const std::optional<Span>& inherited) {
        const ItemTime startTime = e.start ? *e.start : *e.recurrenceId;
        const auto start = startTime.moment(local);
        if (!start) return;
        const Span span
            = (e.end || e.durationSeconds || !inherited) ? spanOf(startTime, e, local) : *inherited;
        const auto end = endOf(startTime, *start, span, local);
        if (end && overlaps(*start, *end, from, to)) result.append({ *start, *end, index, false });
    };

    if (!main || !main->start) {
        for (int i = 0; i < overrides.size(); ++i) {
            if (overrides[i].start || overrides[i].recurrenceId) addStandalone(overrides[i], i, std::nullopt);
        }
        return finish();
    }

    const CalendarEntry& m = *main;
    const ItemTime& first = *m.start;
    const auto firstMoment = first.moment(local);
    if (!firstMoment) return finish();
    const Span span = spanOf(first, m, local);
    const double longest = span.days >= 0 ? double(span.days + 1) * day : span.seconds;

    QSet<qint64> skipped;
    for (const ItemTime& t : m.excludedDates) {
        // A date excludes the instance of that day.
        ItemTime at = t;
        if (t.isDate || first.isDate) {
            at = first;
            at.date = t.date;
        }
        if (auto moment = at.moment(local)) skipped.insert(key(*moment));
    }
    for (const CalendarEntry& o : overrides) {
        if (auto moment = o.recurrenceId->moment(local)) skipped.insert(key(*moment));
    }

    QSet<qint64> seen;
    qsizetype ruleInstances = 0;
    auto addOriginal = [&](double start, bool fromRule) {
        const qint64 k = key(start);
        if (skipped.contains(k) || seen.contains(k)) return false;
        seen.insert(k);
        ItemTime startTime = first;
        if (first.isDate) startTime.date = TimePoints::localDate(start, local);
        const auto end = endOf(startTime, start, span, local);
        if (!end) return false;
        const ItemInstance instance { start, *end, -1, fromRule };
        if (!instance.within(from, to)) return false;
        result.append(instance);
        return true;
    };

    addOriginal(*firstMoment, false);
    if (!m.rule.isEmpty()) {
        icalrecurrencetype rule = icalrecurrencetype_from_string(m.rule.constData());
        // Begin near the window, not at the first instance: an instance that began more than the
        // look-back before the window is not looked for, however long it lasts.
        icaltimetype begin = icalWall(first.date, first.time, first.isDate);
        const double near = from - std::min(longest, ItemBounds::maximumLookBack) - day;
        const qint64 step = rule.freq == ICAL_NO_RECURRENCE ? 0 : latticeStep(rule);
        const bool jumpByCount = step > 0 && (rule.count == 0 || !hasFilters(rule));
        bool startNear = false;
        bool exhausted = false;
        std::pair<QDate, QTime> wall;
        if (rule.freq != ICAL_NO_RECURRENCE
            && (jumpByCount ? from - std::min(longest, ItemBounds::maximumLookBack) : near) > *firstMoment) {
            // The iterator works in the item's wall time, so a day is given for any offset.
            if (first.isDate || !first.zone) {
                const QDateTime l = TimePoints::toDateTime(near, local);
                wall = { l.date(), l.time() };
            } else {
                wall = first.zone->wallTime(near);
            }
            if (jumpByCount) {
                // Jump by arithmetic to the last point of the rule's lattice before the window
                // (less the look-back): the phase of the interval is kept, and a count is reduced
                // by the points passed. The lattice is in wall time; the point found is moved back
                // until its moment lies before the target, whatever the zone's offsets did.
                const double target = from - std::min(longest, ItemBounds::maximumLookBack);
                const QDateTime a(first.date, first.isDate ? QTime(0, 0) : first.time, QTimeZone::utc());
                std::pair<QDate, QTime> targetWall;
                if (first.isDate || !first.zone) {
                    const QDateTime l = TimePoints::toDateTime(target, local);
                    targetWall = { l.date(), l.time() };
                } else {
                    targetWall = first.zone->wallTime(target);
                }
                const QDateTime b(targetWall.first, targetWall.second, QTimeZone::utc());
                qint64 passed = std::max<qint64>(0, a.secsTo(b) / step);
                QDateTime aligned = a.addSecs(passed * step);
                for (int attempt = 0; attempt < 4 && passed > 0; ++attempt) {
                    ItemTime probe = first;
                    probe.date = aligned.date();
                    if (!first.isDate) probe.time = aligned.time();
                    const auto moment = probe.moment(local);
                    if (!moment || *moment <= target) break;
                    passed = std::max<qint64>(0,
                        passed - std::max<qint64>(1, qint64(std::ceil((*moment - target) / double(step)))));
                    aligned = a.addSecs(passed * step);
                }
                if (rule.count > 0 && passed >= rule.count) {
                    exhausted = true;
                } else if (passed > 0) {
                    if (rule.count > 0) rule.count -= int(passed);
                    // A day's start with a sub-daily rule is walked in time steps: each day that a
                    // step falls on gives one instance.
                    begin = icalWall(aligned.date(), aligned.time(), first.isDate && !isSubDaily(rule));
                }
            } else if (rule.count == 0) {
                startNear = true;
            }
        }
        if (first.isDate && isSubDaily(rule)) begin.is_date = 0;
        icalrecur_iterator* it
            = rule.freq == ICAL_NO_RECURRENCE || exhausted ? nullptr : icalrecur_iterator_new(rule, begin);
        if (it) {
            if (startNear) icalrecur_iterator_set_start(it, icalWall(wall.first, wall.second, first.isDate));
            bool reachedEnd = false;
            for (int steps = 0; steps < ItemBounds::maximumSteps; ++steps) {
                const icaltimetype next = icalrecur_iterator_next(it);
                if (icaltime_is_null_time(next)) {
                    reachedEnd = true;
                    break;
                }
                ItemTime t = first;
                t.date = QDate(next.year, next.month, next.day);
                if (!first.isDate) t.time = QTime(next.hour, next.minute, std::min(next.second, 59));
                const auto moment = t.moment(local);
                if (!moment) continue;
                if (*moment >= to) {
                    reachedEnd = true;
                    break;
                }
                // Later instances begin later: past the bound, none of them would be kept.
                if (addOriginal(*moment, true) && ++ruleInstances >= ItemBounds::maximumInstances + 1) break;
            }
            if (!reachedEnd) out.complete = false;
            icalrecur_iterator_free(it);
        }
    }
    for (const ItemTime& t : m.extraDates) {
        ItemTime at = t;
        if (t.isDate && !first.isDate) {
            at = first;
            at.date = t.date;
        }
        if (auto moment = at.moment(local)) addOriginal(*moment, false);
    }
    for (int i = 0; i < overrides.size(); ++i)
        addStandalone(overrides[i], i, span);
    return finish();
}

} // namespace vantorel

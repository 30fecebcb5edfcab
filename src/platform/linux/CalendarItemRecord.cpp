/*
 * Turns a calendar item into its instances in a time window. The main entry gives its first start,
 * the starts its recurrence rule yields when walked with libical, and its extra dates, less
 * excluded dates and the starts that overrides replace. Overrides then add their own instances.
 * `instances` keeps one expansion over a widened window per zone and filters it, and `expand` does
 * the walking. Starts are compared as whole seconds, so one start is never added twice.
 */
#include "platform/linux/CalendarItemRecord.h"

#include "engine/TimePoint.h"

#include <QSet>
#include <cmath>
#include <libical/ical.h>

namespace vantorel {

namespace {

// Expanded instances are kept for this long around the asked window.
constexpr double cacheMargin = 86'400;
// Most rule instances walked for one expansion: rules counted from far in the past walk from
// their start; everything else starts near the window.
constexpr int maximumSteps = 50'000;
constexpr double day = 86'400;

// An instance that ends at or before its start counts only when its start lies in [from, to). Any
// other instance needs a real overlap, so one ending at 10 misses the window [10, 20).
bool overlaps(double start, double end, double from, double to)
{
    if (end <= start) return start >= from && start < to;
    return start < to && end > from;
}

// Builds a libical time from wall fields alone, with no zone. A date leaves hour, minute and
// second at zero.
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

// For dates, the span is the day count to an end date (never negative), or a duration cut down to
// whole days (129600 s gives 1), else one day. For times, it is end minus start clamped at zero,
// or the duration. It stays zero when neither is known or a moment cannot be found.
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

// A day span moves the wall date and takes its moment again, so an all-day instance ends at the
// next local midnight even across a daylight-saving change.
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

// Dates and floating times are read in `local`, even when a date carries a zone.
std::optional<double> ItemTime::moment(const QTimeZone& local) const
{
    if (isDate || !zone) return TimePoints::wallTime(date, time, local);
    return zone->moment(date, time);
}

// Expands again only when the zone changes or the window leaves the kept range. The kept range is
// widened by a day on each side, so [1000, 5000) keeps [-85400, 91400) and a later [1300, 5300)
// reuses it.
QList<ItemInstance> CalendarItemRecord::instances(double from, double to, const QTimeZone& local) const
{
    const QByteArray zoneId = local.id();
    if (zoneId != m_cachedZone || from < m_cachedFrom || to > m_cachedTo) {
        m_cachedZone = zoneId;
        m_cachedFrom = from - cacheMargin;
        m_cachedTo = to + cacheMargin;
        m_cached = expand(m_cachedFrom, m_cachedTo, local);
    }
    QList<ItemInstance> result;
    for (const ItemInstance& i : m_cached) {
        if (overlaps(i.start, i.end, from, to)) result.append(i);
    }
    return result;
}

QList<ItemInstance> CalendarItemRecord::expand(double from, double to, const QTimeZone& local) const
{
    QList<ItemInstance> result;
    // An override starts at its own start, or else at its recurrence id. It takes its span from
    // its own end or duration, else from `inherited`. With no inherited span, `spanOf` gives one
    // day for a date and zero seconds for a time.
    auto addStandalone = [&](const CalendarEntry& e, int index, const std::optional<Span>& inherited) {
        const ItemTime startTime = e.start ? *e.start : *e.recurrenceId;
        const auto start = startTime.moment(local);
        if (!start) return;
        const Span span
            = (e.end || e.durationSeconds || !inherited) ? spanOf(startTime, e, local) : *inherited;
        const auto end = endOf(startTime, *start, span, local);
        if (end && overlaps(*start, *end, from, to)) result.append({ *start, *end, index });
    };

    // Without a main start, only overrides that carry a start or a recurrence id yield instances.
    if (!main || !main->start) {
        for (int i = 0; i < overrides.size(); ++i) {
            if (overrides[i].start || overrides[i].recurrenceId) addStandalone(overrides[i], i, std::nullopt);
        }
        return result;
    }

    const CalendarEntry& m = *main;
    const ItemTime& first = *m.start;
    const auto firstMoment = first.moment(local);
    if (!firstMoment) return result;
    const Span span = spanOf(first, m, local);
    // This bounds how long one instance can run, so the walk can begin early enough. A two-day
    // all-day event gives 3 × 86400.
    const double longest = span.days >= 0 ? double(span.days + 1) * day : span.seconds;

    QSet<qint64> skipped;
    for (const ItemTime& t : m.excludedDates) {
        // A date excludes the instance of that day.
        ItemTime at = t;
        // A date-only exclusion, or any exclusion on an all-day item, takes the first start's time
        // and zone with the excluded date.
        if (t.isDate || first.isDate) {
            at = first;
            at.date = t.date;
        }
        if (auto moment = at.moment(local)) skipped.insert(key(*moment));
    }
    // Each override replaces the original instance at its recurrence id, so that start is skipped.
    for (const CalendarEntry& o : overrides) {
        if (auto moment = o.recurrenceId->moment(local)) skipped.insert(key(*moment));
    }

    // A start reached twice, such as the first start that the rule yields again, is added once.
    QSet<qint64> seen;
    auto addOriginal = [&](double start) {
        const qint64 k = key(start);
        if (skipped.contains(k) || seen.contains(k)) return;
        seen.insert(k);
        ItemTime startTime = first;
        // An all-day instance takes the local date of its moment.
        if (first.isDate) startTime.date = TimePoints::localDate(start, local);
        const auto end = endOf(startTime, start, span, local);
        if (end && overlaps(start, *end, from, to)) result.append({ start, *end, -1 });
    };

    // The first start always counts, whether or not the rule yields it.
    addOriginal(*firstMoment);
    if (!m.rule.isEmpty()) {
        const icalrecurrencetype rule = icalrecurrencetype_from_string(m.rule.constData());
        // Start near the window instead of walking from the first instance. The iterator works
        // in the item's wall time, so step back a day for any offset.
        icaltimetype begin = icalWall(first.date, first.time, first.isDate);
        // Instances that start before the window but still run into it are walked. With from =
        // 1,000,000 and a two-day event: 1,000,000 − 259200 − 86400 = 654400.
        const double near = from - longest - day;
        bool startNear = false;
        std::pair<QDate, QTime> wall;
        // A rule with COUNT must be walked from its first instance to count right, and so must a
        // window that begins before the first start.
        if (rule.freq != ICAL_NO_RECURRENCE && rule.count == 0 && near > *firstMoment) {
            if (first.isDate || !first.zone) {
                const QDateTime l = TimePoints::toDateTime(near, local);
                wall = { l.date(), l.time() };
            } else {
                wall = first.zone->wallTime(near);
            }
            const bool subDaily = rule.freq == ICAL_HOURLY_RECURRENCE || rule.freq == ICAL_MINUTELY_RECURRENCE
                || rule.freq == ICAL_SECONDLY_RECURRENCE;
            if (subDaily && !first.isDate) {
                // The iterator's own restart loses the phase of a sub-daily interval: begin
                // instead at the last point of the rule's lattice before the window.
                const qint64 unit = rule.freq == ICAL_HOURLY_RECURRENCE ? 3600
                    : rule.freq == ICAL_MINUTELY_RECURRENCE             ? 60
                                                                        : 1;
                // With hourly interval 3, the step is 10800. If the near wall time is 25000 s
                // after the first, skip = 2 × 10800 = 21600, so the walk begins 6 hours after the
                // first start.
                const qint64 step = qint64(std::max<short>(rule.interval, 1)) * unit;
                const QDateTime a(first.date, first.time, QTimeZone::utc());
                const QDateTime b(wall.first, wall.second, QTimeZone::utc());
                const qint64 skip = (a.secsTo(b) / step) * step;
                const QDateTime aligned = a.addSecs(skip);
                begin = icalWall(aligned.date(), aligned.time(), false);
            } else {
                startNear = true;
            }
        }
        icalrecur_iterator* it
            = rule.freq == ICAL_NO_RECURRENCE ? nullptr : icalrecur_iterator_new(rule, begin);
        if (it) {
            if (startNear) icalrecur_iterator_set_start(it, icalWall(wall.first, wall.second, first.isDate));
            // `maximumSteps` caps the walk, even for rules that never end.
            for (int step = 0; step < maximumSteps; ++step) {
                const icaltimetype next = icalrecur_iterator_next(it);
                if (icaltime_is_null_time(next)) break;
                ItemTime t = first;
                t.date = QDate(next.year, next.month, next.day);
                // libical can give second 60, which QTime rejects, so it becomes 59.
                if (!first.isDate) t.time = QTime(next.hour, next.minute, std::min(next.second, 59));
                const auto moment = t.moment(local);
                if (!moment) continue;
                // The iterator yields starts in order, so the first start at or after `to` ends
                // the walk.
                if (*moment >= to) break;
                addOriginal(*moment);
            }
            icalrecur_iterator_free(it);
        }
    }
    for (const ItemTime& t : m.extraDates) {
        ItemTime at = t;
        // Only a date-only extra date on a timed item borrows the first start's time and zone.
        if (t.isDate && !first.isDate) {
            at = first;
            at.date = t.date;
        }
        if (auto moment = at.moment(local)) addOriginal(*moment);
    }
    // Overrides come last and inherit the main entry's span when they give none of their own.
    for (int i = 0; i < overrides.size(); ++i)
        addStandalone(overrides[i], i, span);
    return result;
}

} // namespace vantorel

#include "calendar/CalendarItemRecord.h"

#include "engine/TimePoint.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>
#include <libical/ical.h>

namespace vantorel {

namespace {

constexpr double daySeconds = 86'400;

bool overlaps(double start, double end, double from, double to)
{
    if (end <= start) return start >= from && start < to;
    return start < to && end > from;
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

// An exclusion or a RECURRENCE-ID written without a zone names an instance of a zoned series in
// the series' own wall time (such values are of the series' type): not in the user's zone.
ItemTime inSeriesZone(const ItemTime& t, const std::optional<CalendarEntry>& main)
{
    ItemTime out = t;
    if (!t.isDate && !t.zone && main && main->start && !main->start->isDate) out.zone = main->start->zone;
    return out;
}

// Whether two RECURRENCE-IDs name one instance of the series `main`. Two revisions may write it
// in several forms (in the series' zone, floating, or in UTC): each is read in the series' zone,
// and times in the system's zones are compared as moments. A date, or a time in a zone only the
// file defines, is compared as written.
bool namesOneInstance(const ItemTime& first, const ItemTime& second, const std::optional<CalendarEntry>& main)
{
    const ItemTime a = inSeriesZone(first, main);
    const ItemTime b = inSeriesZone(second, main);
    auto inSystemZone = [](const ItemTime& t) { return !t.isDate && t.zone && t.zone->system.isValid(); };
    if (inSystemZone(a) && inSystemZone(b)) {
        const auto x = a.zone->moment(a.date, a.time);
        const auto y = b.zone->moment(b.date, b.time);
        if (x && y) return key(*x) == key(*y);
    }
    return a.date == b.date && a.time == b.time;
}

} // namespace

bool ItemInstance::within(double from, double to) const
{
    if (fromRule && start < from - ItemBounds::maximumLookBackSeconds) return false;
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
    constexpr double slackSeconds = 2 * daySeconds;
    auto lengthOf = [&](const ItemTime& start, const CalendarEntry& e) {
        const Span span = spanOf(start, e, local);
        return span.days >= 0 ? double(span.days + 1) * daySeconds : span.seconds;
    };
    double latest = -std::numeric_limits<double>::infinity();
    auto reach = [&](const ItemTime& start, double length) {
        const auto moment = start.moment(local);
        if (!moment) return false;
        latest = std::max(latest, *moment + length + slackSeconds);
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
                latest = std::max(latest, TimePoints::fromDateTime(until) + mainLength + slackSeconds);
            }
        }
        for (const ItemTime& t : m.extraDates)
            if (!reach(t, mainLength)) return std::nullopt;
        for (const ItemPeriod& p : m.extraPeriods) {
            const auto start = p.start.moment(local);
            const auto end = p.end ? p.end->moment(local) : start;
            if (!start || !end) return std::nullopt;
            latest = std::max(latest, std::max(*end, *start + double(p.seconds)) + slackSeconds);
        }
    }
    // An override moving every later instance may move the last one later still.
    double shift = 0;
    for (const CalendarEntry& o : overrides) {
        if (!o.start && !o.recurrenceId) continue;
        const std::optional<ItemTime> start = o.start ? o.start : inSeriesZone(*o.recurrenceId, main);
        const double length = std::max(mainLength, lengthOf(*start, o));
        if (!reach(*start, length)) return std::nullopt;
        if (o.thisAndFuture && o.start) {
            const auto from = inSeriesZone(*o.recurrenceId, main).moment(local);
            const auto to = o.start->moment(local);
            if (!from || !to) return std::nullopt;
            shift = std::max(shift, *to - *from + std::max(0.0, length - mainLength));
        }
    }
    latest += shift;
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

void CalendarItemRecord::add(CalendarEntry entry)
{
    if (!entry.recurrenceId) {
        if (main && !entry.supersedes(*main)) return;
        auto zoneOf
            = [](const CalendarEntry& e) { return e.start && !e.start->isDate ? e.start->zone : nullptr; };
        const bool sameZone = main && zoneOf(*main) == zoneOf(entry);
        main = std::move(entry);
        if (sameZone) return;
        // The series' zone may make one instance of two overrides read before it.
        QList<CalendarEntry> read = std::exchange(overrides, {});
        for (CalendarEntry& o : read)
            addOverride(std::move(o));
        return;
    }
    addOverride(std::move(entry));
}

void CalendarItemRecord::addOverride(CalendarEntry entry)
{
    const auto repeated = std::find_if(overrides.begin(), overrides.end(),
        [&](const CalendarEntry& o) { return namesOneInstance(*o.recurrenceId, *entry.recurrenceId, main); });
    if (repeated != overrides.end()) {
        if (entry.supersedes(*repeated)) *repeated = std::move(entry);
    } else if (overrides.size() < 1000) {
        overrides.append(std::move(entry));
    }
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

// One item's instances in a window, gathered in steps: the instances the main entry's times
// and rule give, less the excluded and moved ones, then the moved ones where they were moved.
class Expander {
public:
    Expander(const CalendarItemRecord& item, double from, double to, const QTimeZone& local)
        : m_item(item)
        , m_from(from)
        , m_to(to)
        , m_local(local)
    {
    }

    ItemExpansion run()
    {
        if (!m_item.main || !m_item.main->start) {
            addOverridesAlone();
            return finished();
        }
        const ItemTime& first = *m_item.main->start;
        const auto firstMoment = first.moment(m_local);
        if (!firstMoment) return finished();
        m_span = spanOf(first, *m_item.main, m_local);
        gatherSkipped();
        gatherRanges();
        addOriginal(*firstMoment, false);
        addRuleInstances(*firstMoment);
        addExtraDates();
        addOverrides(m_span);
        return finished();
    }

private:
    // Where the rule's iterator begins: near the window rather than at the first instance.
    struct RuleStart {
        icaltimetype begin;
        std::optional<icaltimetype> near; // a start the iterator skips forward to
        bool exhausted = false; // the count ended before the window
    };

    // An override that moves its instance and every later one (RANGE=THISANDFUTURE), until a
    // later one takes over.
    struct Range {
        double from = 0; // the moment of the instance it names
        // How far it moves them: days on the calendar and hours on the clock in the series' zone,
        // as the user moved that instance, whatever clock change lies between.
        qint64 days = 0;
        qint64 seconds = 0;
        int entry = 0;
        std::optional<Span> span; // the length it gives them, if it gives one
    };

    const ItemTime& first() const { return *m_item.main->start; }

    static double lengthOf(const Span& span) { return span.days >= 0 ? double(span.days + 1) * daySeconds : span.seconds; }
    double longest() const { return m_longest; }

    // The instance an override names: for an all-day series the day it names in its own zone,
    // however it is written (some writers name the day's midnight as a time in their zone).
    std::optional<double> recurrenceMoment(const CalendarEntry& o) const
    {
        ItemTime at = inSeriesZone(*o.recurrenceId, m_item.main);
        if (first().isDate) {
            at = first();
            at.date = o.recurrenceId->date;
        }
        return at.moment(m_local);
    }

    // Sorted by start, at most the bound.
    ItemExpansion finished()
    {
        QList<ItemInstance>& result = m_out.instances;
        std::stable_sort(result.begin(), result.end(),
            [](const ItemInstance& a, const ItemInstance& b) { return a.start < b.start; });
        if (result.size() > ItemBounds::maximumInstances) {
            result.resize(ItemBounds::maximumInstances);
            m_out.complete = false;
        }
        return std::move(m_out);
    }

    // An entry that stands for one instance of its own: an override, or a moved instance alone.
    void addStandalone(const CalendarEntry& e, int index, const std::optional<Span>& inherited)
    {
        ItemTime startTime = e.start ? *e.start : inSeriesZone(*e.recurrenceId, m_item.main);
        if (!e.start && m_item.main && m_item.main->start && first().isDate) {
            startTime = first();
            startTime.date = e.recurrenceId->date;
        }
        const auto start = startTime.moment(m_local);
        if (!start) return;
        const Span span = (e.end || e.durationSeconds || !inherited) ? spanOf(startTime, e, m_local) : *inherited;
        const auto end = endOf(startTime, *start, span, m_local);
        if (end && overlaps(*start, *end, m_from, m_to)) m_out.instances.append({ *start, *end, index, false });
    }

    // Without a main entry, the moved instances are all there is.
    void addOverridesAlone()
    {
        for (int i = 0; i < m_item.overrides.size(); ++i) {
            const CalendarEntry& o = m_item.overrides[i];
            if (o.start || o.recurrenceId) addStandalone(o, i, std::nullopt);
        }
    }

    void addOverrides(const Span& inherited)
    {
        for (int i = 0; i < m_item.overrides.size(); ++i)
            addStandalone(m_item.overrides[i], i, inherited);
    }

    // The excluded instances and the moved ones, which their overrides stand for.
    void gatherSkipped()
    {
        for (const ItemTime& t : m_item.main->excludedDates) {
            // A date excludes the instance of that day.
            ItemTime at = inSeriesZone(t, m_item.main);
            if (t.isDate || first().isDate) {
                at = first();
                at.date = t.date;
            }
            if (auto moment = at.moment(m_local)) m_skipped.insert(key(*moment));
        }
        for (const CalendarEntry& o : m_item.overrides) {
            if (auto moment = recurrenceMoment(o)) m_skipped.insert(key(*moment));
        }
    }

    // The overrides that move every later instance, by the instance they name; and how far the
    // rule is walked beyond the window so that the instances they move into it are found.
    void gatherRanges()
    {
        m_longest = lengthOf(m_span);
        for (int i = 0; i < m_item.overrides.size(); ++i) {
            const CalendarEntry& o = m_item.overrides[i];
            if (!o.thisAndFuture) continue;
            const auto from = recurrenceMoment(o);
            if (!from) continue;
            Range range { *from, 0, 0, i, std::nullopt };
            if (o.start) {
                const auto to = o.start->moment(m_local);
                if (!to) continue;
                const auto was = wallAt(*from);
                const auto now = wallAt(*to);
                range.days = was.first.daysTo(now.first);
                range.seconds = was.second.secsTo(now.second);
                if (o.end || o.durationSeconds) range.span = spanOf(*o.start, o, m_local);
            }
            if (range.span) m_longest = std::max(m_longest, lengthOf(*range.span));
            // An instance moves by the nominal offset, give or take the clock changes between:
            // a day's slack covers any.
            const double nominal = double(range.days) * daySeconds + double(range.seconds);
            if (nominal > 0) m_walkBefore = std::max(m_walkBefore, nominal + daySeconds);
            if (nominal < 0) m_walkAfter = std::max(m_walkAfter, daySeconds - nominal);
            m_ranges.push_back(range);
        }
        std::stable_sort(m_ranges.begin(), m_ranges.end(), [](const Range& a, const Range& b) { return a.from < b.from; });
    }

    // The latest override moving every later instance that names one at or before `start`.
    const Range* rangeFor(double start) const
    {
        const auto after = std::upper_bound(m_ranges.cbegin(), m_ranges.cend(), key(start),
            [](qint64 k, const Range& r) { return k < key(r.from); });
        return after == m_ranges.cbegin() ? nullptr : &*(after - 1);
    }

    // An instance of the main entry starting at `start`, once; true when it is in the window.
    // `ownEnd` is the end of an extra date that gives its own. An override moving this and later
    // instances moves it, and gives it its properties and length.
    bool addOriginal(double start, bool fromRule, std::optional<double> ownEnd = std::nullopt)
    {
        const qint64 k = key(start);
        if (m_skipped.contains(k) || m_seen.contains(k)) return false;
        m_seen.insert(k);
        ItemTime startTime = first();
        if (first().isDate) startTime.date = TimePoints::localDate(start, m_local);
        auto end = ownEnd ? ownEnd : endOf(startTime, start, m_span, m_local);
        if (!end) return false;
        ItemInstance instance { start, *end, -1, fromRule };
        if (const Range* range = rangeFor(start)) {
            instance.entry = range->entry;
            const auto wall = wallAt(start);
            const QDateTime moved = QDateTime(wall.first, wall.second, QTimeZone::utc())
                                        .addDays(range->days)
                                        .addSecs(range->seconds);
            startTime.date = moved.date();
            startTime.time = moved.time();
            const auto movedStart = startTime.moment(m_local);
            if (!movedStart) return false;
            instance.start = *movedStart;
            if (range->span)
                end = endOf(startTime, instance.start, *range->span, m_local);
            else if (ownEnd)
                end = instance.start + (*ownEnd - start);
            else
                end = endOf(startTime, instance.start, m_span, m_local);
            if (!end) return false;
            instance.end = *end;
        }
        if (!instance.within(m_from, m_to)) return false;
        m_out.instances.append(instance);
        return true;
    }

    void addExtraDates()
    {
        for (const ItemTime& t : m_item.main->extraDates) {
            ItemTime at = t;
            if (t.isDate && !first().isDate) {
                at = first();
                at.date = t.date;
            }
            if (auto moment = at.moment(m_local)) addOriginal(*moment, false);
        }
        for (const ItemPeriod& p : m_item.main->extraPeriods) {
            const auto start = p.start.moment(m_local);
            if (!start) continue;
            const auto end = p.end ? p.end->moment(m_local) : std::optional<double>(*start + double(p.seconds));
            if (end) addOriginal(*start, false, std::max(*start, *end));
        }
    }

    void addRuleInstances(double firstMoment)
    {
        if (m_item.main->rule.isEmpty()) return;
        icalrecurrencetype rule = icalrecurrencetype_from_string(m_item.main->rule.constData());
        if (rule.freq == ICAL_NO_RECURRENCE) return;
        untilInWallTime(rule);
        const RuleStart start = startNearWindow(rule, firstMoment);
        if (start.exhausted) return;
        icalrecur_iterator* it = icalrecur_iterator_new(rule, start.begin);
        if (!it) return;
        if (start.near) icalrecur_iterator_set_start(it, *start.near);
        walk(it);
        icalrecur_iterator_free(it);
    }

    // An UNTIL in UTC is a moment, while the iterator compares it with the wall times of the
    // start's zone: it is given the wall time of that moment there.
    void untilInWallTime(icalrecurrencetype& rule) const
    {
        if (icaltime_is_null_time(rule.until) || rule.until.is_date || !icaltime_is_utc(rule.until)) return;
        if (first().isDate) return;
        const QDateTime until(QDate(rule.until.year, rule.until.month, rule.until.day),
            QTime(rule.until.hour, rule.until.minute, std::min(rule.until.second, 59)), QTimeZone::utc());
        if (!until.isValid()) return;
        const auto wall = wallAt(TimePoints::fromDateTime(until));
        rule.until = icalWall(wall.first, wall.second, false);
    }

    // The iterator works in the item's wall time, so a day is given for any offset.
    std::pair<QDate, QTime> wallAt(double moment) const
    {
        if (first().isDate || !first().zone) {
            const QDateTime l = TimePoints::toDateTime(moment, m_local);
            return { l.date(), l.time() };
        }
        return first().zone->wallTime(moment);
    }

    // Begins near the window, not at the first instance: an instance that began more than the
    // look-back before the window is not looked for, however long it lasts. May reduce the
    // rule's count by the instances passed.
    RuleStart startNearWindow(icalrecurrencetype& rule, double firstMoment) const
    {
        RuleStart out { icalWall(first().date, first().time, first().isDate) };
        const double target = m_from - m_walkBefore - std::min(longest(), ItemBounds::maximumLookBackSeconds);
        const double near = target - daySeconds;
        const qint64 step = latticeStep(rule);
        const bool jumpByCount = step > 0 && (rule.count == 0 || !hasFilters(rule));
        if ((jumpByCount ? target : near) > firstMoment) {
            if (jumpByCount) {
                jumpAlongLattice(rule, step, target, out);
            } else if (rule.count == 0) {
                const auto wall = wallAt(near);
                out.near = icalWall(wall.first, wall.second, first().isDate);
            }
        }
        if (first().isDate && isSubDaily(rule)) out.begin.is_date = 0;
        return out;
    }

    // Jumps by arithmetic to the last point of the rule's lattice before `target`: the phase of
    // the interval is kept, and a count is reduced by the points passed. The lattice is in wall
    // time; the point found is moved back until its moment lies before the target, whatever the
    // zone's offsets did.
    void jumpAlongLattice(icalrecurrencetype& rule, qint64 step, double target, RuleStart& out) const
    {
        const QDateTime a(first().date, first().isDate ? QTime(0, 0) : first().time, QTimeZone::utc());
        const auto targetWall = wallAt(target);
        const QDateTime b(targetWall.first, targetWall.second, QTimeZone::utc());
        qint64 passed = std::max<qint64>(0, a.secsTo(b) / step);
        QDateTime aligned = a.addSecs(passed * step);
        for (int attempt = 0; attempt < 4 && passed > 0; ++attempt) {
            ItemTime probe = first();
            probe.date = aligned.date();
            if (!first().isDate) probe.time = aligned.time();
            const auto moment = probe.moment(m_local);
            if (!moment || *moment <= target) break;
            passed = std::max<qint64>(
                0, passed - std::max<qint64>(1, qint64(std::ceil((*moment - target) / double(step)))));
            aligned = a.addSecs(passed * step);
        }
        if (rule.count > 0 && passed >= rule.count) {
            out.exhausted = true;
        } else if (passed > 0) {
            if (rule.count > 0) rule.count -= int(passed);
            // A day's start with a sub-daily rule is walked in time steps: each day that a step
            // falls on gives one instance.
            out.begin = icalWall(aligned.date(), aligned.time(), first().isDate && !isSubDaily(rule));
        }
    }

    // Takes the iterator's points up to the window's end, within the bounds on steps and
    // instances; the expansion is incomplete when a bound stopped it first.
    void walk(icalrecur_iterator* it)
    {
        qsizetype ruleInstances = 0;
        for (int steps = 0; steps < ItemBounds::maximumSteps; ++steps) {
            const icaltimetype next = icalrecur_iterator_next(it);
            if (icaltime_is_null_time(next)) return;
            ItemTime t = first();
            t.date = QDate(next.year, next.month, next.day);
            if (!first().isDate) t.time = QTime(next.hour, next.minute, std::min(next.second, 59));
            const auto moment = t.moment(m_local);
            if (!moment) continue;
            if (*moment >= m_to + m_walkAfter) return;
            // Later instances begin later: past the bound, none of them would be kept.
            if (addOriginal(*moment, true) && ++ruleInstances >= ItemBounds::maximumInstances + 1) break;
        }
        m_out.complete = false;
    }

    const CalendarItemRecord& m_item;
    const double m_from;
    const double m_to;
    const QTimeZone& m_local;
    ItemExpansion m_out;
    Span m_span;
    QSet<qint64> m_skipped;
    QSet<qint64> m_seen;
    std::vector<Range> m_ranges; // by the instance they name
    double m_longest = 0;
    double m_walkBefore = 0; // how far an override moves later instances later, at most
    double m_walkAfter = 0; // how far it moves them earlier, at most
};

} // namespace

ItemExpansion CalendarItemRecord::expansion(double from, double to, const QTimeZone& local) const
{
    return Expander(*this, from, to, local).run();
}

} // namespace vantorel

#include "engine/Scheduler.h"

#include <algorithm>

namespace vantorel::Scheduler {

QList<AlertOccurrence> due(const QList<AlertOccurrence>& items, TimePoint now, qint64 leadMinutes,
    const QSet<QString>& fired, double grace)
{
    // In double: a lead of any size shifts the alert time without overflowing.
    const double lead = leadMinutes > 0 ? double(leadMinutes) * 60.0 : 0.0;
    QList<AlertOccurrence> result;
    for (const AlertOccurrence& o : items) {
        const TimePoint alertTime = o.date - lead;
        // Written so that a NaN anywhere makes the occurrence not due.
        if (!(now >= alertTime && now - alertTime <= grace))
            continue;
        if (o.endDate && !(*o.endDate > now))
            continue;
        if (fired.contains(o.occurrenceKey()))
            continue;
        result.append(o);
    }
    std::stable_sort(result.begin(), result.end(),
        [](const AlertOccurrence& a, const AlertOccurrence& b) { return a.date < b.date; });
    return result;
}

QList<AlertOccurrence> breaks(TimePoint now, qint64 minutes, const WorkHours& hours, const QTimeZone& zone)
{
    constexpr qint64 twoDays = 2880;
    QList<AlertOccurrence> result;
    if (minutes < 5)
        return result;
    const QDateTime local = TimePoints::toDateTime(now, zone);
    if (!local.isValid())
        return result;
    const QDateTime midnight = local.date().startOfDay(zone);
    if (!midnight.isValid())
        return result;
    const TimePoint start = TimePoints::fromDateTime(midnight);
    // Minutes are added as elapsed time, so a clock change moves the wall-clock slots with it.
    for (qint64 k = 0; k < twoDays; k += minutes) {
        const TimePoint t = start + double(k) * 60.0;
        if (hours.includes(t, zone)) {
            AlertOccurrence o;
            o.id = QStringLiteral("break");
            o.title = QStringLiteral("A little room to breathe.");
            o.date = t;
            o.source = QStringLiteral("Break reminder");
            result.append(o);
        }
        if (minutes >= twoDays - k)
            break;
    }
    return result;
}

} // namespace vantorel::Scheduler

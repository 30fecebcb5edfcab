#include "engine/TimePoint.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vantorel::TimePoints {

namespace {
// 2^63 as a double: every double strictly inside (-2^63 - 1, 2^63) truncates into int64.
constexpr double twoTo63 = 9223372036854775808.0;
} // namespace

std::optional<qint64> unixSeconds(TimePoint t)
{
    const double u = toUnix(t);
    if (!std::isfinite(u))
        return std::nullopt;
    const double whole = std::trunc(u);
    if (whole >= twoTo63 || whole < -twoTo63)
        return std::nullopt;
    return static_cast<qint64>(whole);
}

bool isRepresentable(TimePoint t) { return unixSeconds(t).has_value(); }

qint64 unixSecondsClamped(TimePoint t)
{
    if (auto s = unixSeconds(t))
        return *s;
    if (std::isnan(t))
        return 0;
    return t > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

QDateTime toDateTime(TimePoint t, const QTimeZone& zone)
{
    const double ms = std::floor(toUnix(t) * 1000.0);
    // Far times have whole seconds but no millisecond count; converting them would overflow.
    if (!(ms >= -twoTo63 && ms < twoTo63))
        return QDateTime();
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms), zone);
}

TimePoint fromDateTime(const QDateTime& dateTime)
{
    return fromUnix(static_cast<double>(dateTime.toMSecsSinceEpoch()) / 1000.0);
}

std::optional<TimePoint> wallTime(QDate date, QTime time, const QTimeZone& zone)
{
    if (!date.isValid() || !time.isValid() || !zone.isValid())
        return std::nullopt;
    // The wall time read as if it were UTC; the real moment is this minus the zone's offset. UTC
    // as Qt::UTC rather than a QTimeZone: a QDateTime carrying a QTimeZone is allocated, and
    // reading the calendars converts many times.
    const qint64 naiveMs = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
    auto offsetAt = [&](qint64 utcMs) {
        return qint64(zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(utcMs, Qt::UTC))) * 1000;
    };
    constexpr qint64 day = 86'400'000;
    const qint64 before = offsetAt(naiveMs - day);
    const qint64 after = offsetAt(naiveMs + day);
    std::optional<qint64> best;
    for (qint64 offset : { before, after }) {
        const qint64 candidate = naiveMs - offset;
        if (best && candidate == *best) continue; // no change of offset near: one candidate
        if (offsetAt(candidate) == offset && (!best || candidate < *best))
            best = candidate;
    }
    if (!best) {
        // Skipped by a clock change: the first moment after the gap is the transition itself.
        const auto transition = zone.nextTransition(
            QDateTime::fromMSecsSinceEpoch(naiveMs - std::max(before, after) - 1, Qt::UTC));
        if (!transition.atUtc.isValid())
            return std::nullopt;
        best = transition.atUtc.toMSecsSinceEpoch();
    }
    return fromUnix(static_cast<double>(*best) / 1000.0);
}

TimePoint wholeMinute(TimePoint t) { return std::floor(t / 60) * 60; }

QDate localDate(TimePoint t, const QTimeZone& zone) { return toDateTime(t, zone).date(); }

int weekday(QDate date) { return date.dayOfWeek() % 7 + 1; }

} // namespace vantorel::TimePoints

#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>
#include <optional>

namespace vantorel {

// A moment in time: seconds (with fraction) since 2001-01-01 00:00:00 UTC. Stored data keeps
// this form, and QDateTime would lose everything below a millisecond.
using TimePoint = double;

namespace TimePoints {

// Seconds from 1970-01-01 to 2001-01-01, both UTC.
inline constexpr double unixEpochOffset = 978307200.0;

inline double toUnix(TimePoint t) { return t + unixEpochOffset; }
inline TimePoint fromUnix(double unixSeconds) { return unixSeconds - unixEpochOffset; }

// Whole seconds since 1970, truncated toward zero; none when the time is not finite or the
// count does not fit a 64-bit signed integer.
std::optional<qint64> unixSeconds(TimePoint t);

// True when `unixSeconds` gives a value: the range every stored time point must lie in.
bool isRepresentable(TimePoint t);

// `unixSeconds` for a time already known to be representable; out-of-range input gives the
// nearest representable count (0 for NaN) instead of undefined behaviour.
qint64 unixSecondsClamped(TimePoint t);

// Invalid for a time whose millisecond count is not finite or does not fit 64 bits.
QDateTime toDateTime(TimePoint t, const QTimeZone& zone);
TimePoint fromDateTime(const QDateTime& dateTime);

// The moment a wall-clock time occurs in a zone. A time skipped by a clock change gives the
// first moment after the gap; a time that occurs twice gives the earlier one. None for an
// invalid date or time.
std::optional<TimePoint> wallTime(QDate date, QTime time, const QTimeZone& zone);

// The start of the minute a moment lies in: what a field that shows hour and minute can hold.
// Every zone in use today is offset from UTC by whole minutes, so this is also the local minute.
TimePoint wholeMinute(TimePoint t);

// The calendar day of a moment in a zone.
QDate localDate(TimePoint t, const QTimeZone& zone);

// Weekday numbered as the user's calendar does: Sunday = 1 ... Saturday = 7.
int weekday(QDate date);

} // namespace TimePoints
} // namespace vantorel

/*
 * Tests TimePoints conversions. A TimePoint is a double count of seconds from the start of 2001 in
 * UTC. Conversion to whole Unix seconds truncates toward zero and fails when the value does not
 * fit qint64; the clamped variant returns 0 for NaN and the maximum for overflow. Wall times
 * resolve a missing time to the first moment after the gap and a repeated one to the earlier
 * instant. Weekdays are numbered from Sunday as 1.
 */
#include "engine/TimePoint.h"

#include "support/TestPrinters.h"

#include <gtest/gtest.h>
#include <limits>

using namespace vantorel;

TEST(TimePoint, UnixSecondsTruncateTowardZero)
{
    struct Case {
        double unix;
        qint64 expected;
    };
    for (const Case& c : { Case { 100.9, 100 }, Case { -0.5, 0 }, Case { -1.5, -1 }, Case { 0, 0 } }) {
        SCOPED_TRACE(c.unix);
        // Truncation toward zero: -0.5 gives 0 and -1.5 gives -1, not -1 and -2.
        EXPECT_EQ(TimePoints::unixSeconds(TimePoints::fromUnix(c.unix)), c.expected);
    }
}

TEST(TimePoint, UnrepresentableTimesHaveNoSeconds)
{
    // 1e19 and -1e19 lie just beyond the qint64 range of about ±9.22e18.
    for (double t : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
             -std::numeric_limits<double>::infinity(), 1e19, -1e19 }) {
        SCOPED_TRACE(t);
        EXPECT_FALSE(TimePoints::unixSeconds(t).has_value());
        EXPECT_FALSE(TimePoints::isRepresentable(t));
    }
    EXPECT_EQ(TimePoints::unixSecondsClamped(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(TimePoints::unixSecondsClamped(1e19), std::numeric_limits<qint64>::max());
}

TEST(TimePoint, ZeroIsTheStartOf2001)
{
    const QDateTime utc = TimePoints::toDateTime(0, QTimeZone::utc());
    EXPECT_EQ(utc, QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc()));
    EXPECT_DOUBLE_EQ(TimePoints::fromDateTime(utc), 0);
}

TEST(TimePoint, WallTimeInOrdinaryAndShiftedDays)
{
    const QTimeZone berlin("Europe/Berlin");
    const QTimeZone kolkata("Asia/Kolkata");
    auto utcOf = [](std::optional<TimePoint> t) {
        return TimePoints::toDateTime(t.value(), QTimeZone::utc()).toUTC().toString(Qt::ISODate);
    };
    // An ordinary time and a half-hour zone.
    EXPECT_EQ(utcOf(TimePoints::wallTime(QDate(2026, 6, 1), QTime(9, 0), berlin)), "2026-06-01T07:00:00Z");
    EXPECT_EQ(utcOf(TimePoints::wallTime(QDate(2026, 6, 1), QTime(9, 0), kolkata)), "2026-06-01T03:30:00Z");
    // 02:30 does not exist on 29 March 2026 in Berlin: the first moment after the gap is 03:00 CEST.
    EXPECT_EQ(utcOf(TimePoints::wallTime(QDate(2026, 3, 29), QTime(2, 30), berlin)), "2026-03-29T01:00:00Z");
    // 02:30 occurs twice on 25 October 2026: the earlier one (CEST) is taken.
    EXPECT_EQ(utcOf(TimePoints::wallTime(QDate(2026, 10, 25), QTime(2, 30), berlin)), "2026-10-25T00:30:00Z");
    // An invalid date has no wall time.
    EXPECT_FALSE(TimePoints::wallTime(QDate(), QTime(1, 0), berlin).has_value());
}

TEST(TimePoint, WeekdaysStartOnSunday)
{
    // 13 December 2026 is a Sunday (1), so Saturday the 19th is 7.
    EXPECT_EQ(TimePoints::weekday(QDate(2026, 12, 13)), 1); // a Sunday
    EXPECT_EQ(TimePoints::weekday(QDate(2026, 12, 14)), 2);
    EXPECT_EQ(TimePoints::weekday(QDate(2026, 12, 19)), 7);
}

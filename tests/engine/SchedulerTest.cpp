/*
 * Tests two Scheduler functions. due picks the occurrences whose alert time, the date brought
 * forward by a lead in minutes, has come and is no older than a grace in seconds. It leaves out
 * fired keys and ended items and keeps input order among equal dates. breaks builds break-reminder
 * occurrences every N minutes across 48 elapsed hours from today's local midnight in a given zone,
 * filtered by work hours. Helpers build occurrences and print ids or wall times so that failures
 * show readable values.
 */
#include "engine/Scheduler.h"

#include "support/WallClock.h"

#include <gtest/gtest.h>
#include <limits>

using namespace vantorel;
using vantorel::test::at;
using vantorel::test::wall;

namespace {

const QTimeZone kolkata("Asia/Kolkata");
const QTimeZone berlin("Europe/Berlin");
const QTimeZone newYork("America/New_York");
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

AlertOccurrence item(const char* id, TimePoint date, std::optional<TimePoint> end = std::nullopt)
{
    AlertOccurrence o;
    o.id = QString::fromLatin1(id);
    o.title = o.id;
    o.date = date;
    o.endDate = end;
    o.source = QStringLiteral("Calendar");
    return o;
}

std::string ids(const QList<AlertOccurrence>& list)
{
    QStringList out;
    for (const AlertOccurrence& o : list)
        out.append(o.id);
    return out.join(QStringLiteral(", ")).toStdString();
}

// "MM-dd HH:mm" of each occurrence, joined, so that a failure shows the times.
std::string walls(const QList<AlertOccurrence>& list, const QTimeZone& zone)
{
    QStringList out;
    for (const AlertOccurrence& o : list)
        out.append(wall(o.date, zone).mid(5, 11));
    return out.join(QStringLiteral(", ")).toStdString();
}

std::string joined(const QStringList& list)
{
    return list.join(QStringLiteral(", ")).toStdString();
}

WorkHours alwaysOpen()
{
    WorkHours hours;
    hours.enabled = false;
    return hours;
}

} // namespace

TEST(SchedulerDue, AlertTimeAndGraceBoundaries)
{
    // A fractional now checks that the boundaries hold for non-whole seconds.
    const TimePoint now = 800'000'000.25;
    struct Case {
        const char* name;
        TimePoint date;
        qint64 lead;
        double grace;
        bool due;
    };
    // Leads are minutes: date now+600 with lead 10 has its alert time at now and is due, while
    // now+601 is not. Date now+300 with lead 10 alerts at now-300, exactly the grace, and still
    // counts. A negative lead acts as none. A lead too large for the arithmetic, NaN grace or NaN
    // date gives nothing.
    const Case cases[] = {
        { "exactly now", now, 0, 300, true },
        { "grace ago", now - 300, 0, 300, true },
        { "just past grace", now - 300.001, 0, 300, false },
        { "one second ahead", now + 1, 0, 300, false },
        { "lead brings it forward", now + 600, 10, 300, true },
        { "lead just short", now + 601, 10, 300, false },
        { "lead counts into grace", now + 600 - 300, 10, 300, true },
        { "negative lead is none", now + 300, -5, 300, false },
        { "negative lead, due now", now, -5, 300, true },
        { "short grace", now - 10, 0, 10, true },
        { "short grace passed", now - 10.5, 0, 10, false },
        { "grace not a number", now, 0, notANumber, false },
        { "date not a number", notANumber, 0, 300, false },
        { "huge lead", now, std::numeric_limits<qint64>::max(), 300, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = Scheduler::due({ item("apple:a", c.date) }, now, c.lead, {}, c.grace);
        EXPECT_EQ(result.size(), c.due ? 1 : 0);
    }
    // A NaN current time makes nothing due.
    EXPECT_TRUE(Scheduler::due({ item("apple:a", now) }, notANumber, 0, {}, 300).isEmpty());
}

TEST(SchedulerDue, FiredKeysAndEndedItemsAreLeftOut)
{
    const TimePoint now = 800'000'000;
    const AlertOccurrence fired = item("apple:fired", now - 5);
    const AlertOccurrence ended = item("apple:ended", now - 5, now);
    const AlertOccurrence ending = item("apple:ending", now - 5, now + 1);
    // A different accountID gives a different occurrenceKey, so this copy is due although the
    // original's key has been fired.
    AlertOccurrence otherAccount = fired;
    otherAccount.accountID = QStringLiteral("work");
    const auto result
        = Scheduler::due({ fired, ended, ending, otherAccount }, now, 0, { fired.occurrenceKey() }, 300);
    // ended has endDate equal to now, so it is dropped; ending still has a second left. ending and
    // otherAccount share a date and keep their input order.
    EXPECT_EQ(ids(result), "apple:ending, apple:fired");
    // Shows that the surviving "apple:fired" entry is the other-account copy.
    EXPECT_EQ(result.last().accountID, QStringLiteral("work"));
}

TEST(SchedulerDue, SortedByDateKeepingInputOrderForTies)
{
    const TimePoint now = 800'000'000;
    const QList<AlertOccurrence> items { item("c", now - 10), item("a", now - 30), item("late", now + 5),
        item("d", now - 10), item("b", now - 30), item("e", now) };
    // "late" is five seconds ahead and not due. a and b, then c and d, tie on their dates and stay
    // in input order.
    EXPECT_EQ(ids(Scheduler::due(items, now, 0, {}, 300)), "a, b, c, d, e");
}

TEST(SchedulerBreaks, TooShortIntervalGivesNothing)
{
    const TimePoint now = at(kolkata, 2026, 12, 14, 10, 0);
    EXPECT_TRUE(Scheduler::breaks(now, 4, alwaysOpen(), kolkata).isEmpty());
    EXPECT_TRUE(Scheduler::breaks(now, -60, alwaysOpen(), kolkata).isEmpty());
    // Five minutes is the smallest interval accepted; two days of 2880 minutes divided by 5 gives
    // 576 slots.
    EXPECT_EQ(Scheduler::breaks(now, 5, alwaysOpen(), kolkata).size(), 576);
}

TEST(SchedulerBreaks, HourlyAroundTheClockFromLocalMidnight)
{
    const TimePoint now = at(kolkata, 2026, 12, 14, 15, 42, 10);
    const auto list = Scheduler::breaks(now, 60, alwaysOpen(), kolkata);
    // 48 hourly slots, starting at today's midnight although now is 15:42, so past slots of today
    // are included.
    ASSERT_EQ(list.size(), 48);
    EXPECT_EQ(wall(list.first().date, kolkata), "2026-12-14 00:00:00");
    EXPECT_EQ(wall(list.last().date, kolkata), "2026-12-15 23:00:00");
    for (qsizetype i = 1; i < list.size(); ++i)
        EXPECT_DOUBLE_EQ(list[i].date - list[i - 1].date, 3600);
    const AlertOccurrence& b = list.first();
    AlertOccurrence expected;
    expected.id = QStringLiteral("break");
    expected.title = QStringLiteral("A little room to breathe.");
    expected.date = b.date;
    expected.source = QStringLiteral("Break reminder");
    // Every break has this fixed id, title and source, and only its date differs.
    EXPECT_EQ(b, expected);
    // Slots sharing an id still get distinct occurrence keys, so firing one does not hide the
    // next.
    EXPECT_NE(list[0].occurrenceKey(), list[1].occurrenceKey());
}

TEST(SchedulerBreaks, WorkHoursDecideTheSlots)
{
    QStringList monday, friday;
    // Under default WorkHours the test expects slots from 09:00 through 17:00 on weekdays. From
    // Monday 14 December that is Monday and Tuesday. From Friday 18 December it is Friday alone,
    // since the next day is a Saturday.
    for (int h = 9; h <= 17; ++h) {
        monday.append(QStringLiteral("12-14 %1:00").arg(h, 2, 10, QLatin1Char('0')));
        friday.append(QStringLiteral("12-18 %1:00").arg(h, 2, 10, QLatin1Char('0')));
    }
    QStringList mondayAndTuesday = monday;
    for (const QString& slot : monday)
        mondayAndTuesday.append(QString(slot).replace(QStringLiteral("12-14"), QStringLiteral("12-15")));
    // Run in two zones to show that hours are compared in local wall time.
    for (const QTimeZone& zone : { kolkata, newYork }) {
        SCOPED_TRACE(zone.id().toStdString());
        EXPECT_EQ(walls(Scheduler::breaks(at(zone, 2026, 12, 14, 12, 0), 60, WorkHours(), zone), zone),
            joined(mondayAndTuesday));
        EXPECT_EQ(walls(Scheduler::breaks(at(zone, 2026, 12, 18, 23, 59), 60, WorkHours(), zone), zone),
            joined(friday));
    }
}

TEST(SchedulerBreaks, CountedFromMidnightNotFromNow)
{
    const auto list = Scheduler::breaks(at(kolkata, 2026, 12, 14, 7, 13), 45, alwaysOpen(), kolkata);
    // 2880 minutes divided by 45 gives 64 slots; the last is 63 × 45 = 2835 minutes, which is 47 h
    // 15 min, landing at 23:15 tomorrow.
    ASSERT_EQ(list.size(), 64);
    EXPECT_EQ(walls(list.mid(0, 4), kolkata), "12-14 00:00, 12-14 00:45, 12-14 01:30, 12-14 02:15");
    EXPECT_EQ(wall(list.last().date, kolkata), "2026-12-15 23:15:00");

    // An interval of two days or more leaves only midnight, and the largest qint64 interval does
    // not overflow into extra slots.
    for (qint64 minutes : { qint64(2880), qint64(3000), std::numeric_limits<qint64>::max() }) {
        SCOPED_TRACE(minutes);
        const auto single
            = Scheduler::breaks(at(kolkata, 2026, 12, 14, 7, 13), minutes, alwaysOpen(), kolkata);
        EXPECT_EQ(walls(single, kolkata), "12-14 00:00");
    }
    // Midnight outside the window leaves nothing.
    EXPECT_TRUE(Scheduler::breaks(at(kolkata, 2026, 12, 14, 7, 13), 3000, WorkHours(), kolkata).isEmpty());
}

TEST(SchedulerBreaks, ClockChangeDaysCountElapsedMinutes)
{
    // Window 00:00 to 04:00 on all seven days, so clock-change hours fall inside it and 04:00
    // itself does not.
    WorkHours everyDay = alwaysOpen();
    everyDay.enabled = true;
    everyDay.startHour = 0;
    everyDay.endHour = 4;
    everyDay.weekdays = { 1, 2, 3, 4, 5, 6, 7 };
    // 29 March 2026 in Berlin: 02:00 does not exist; the slots run on in elapsed hours.
    const auto spring = Scheduler::breaks(at(berlin, 2026, 3, 29, 12, 0), 60, everyDay, berlin);
    // Slots step in elapsed hours. On the 23-hour day, elapsed hour 2 reads 03:00, and 47 elapsed
    // hours reach 03-31 00:00.
    EXPECT_EQ(walls(spring, berlin),
        "03-29 00:00, 03-29 01:00, 03-29 03:00, 03-30 00:00, 03-30 01:00, 03-30 02:00, 03-30 03:00, 03-31 "
        "00:00");
    // 25 October 2026: 02:00 to 03:00 happens twice and both get a slot; the 25-hour day
    // leaves the last slot at 22:00 tomorrow.
    const auto autumn = Scheduler::breaks(at(berlin, 2026, 10, 25, 12, 0), 60, everyDay, berlin);
    // On the 25-hour day, elapsed hours 2 and 3 both read 02:00.
    EXPECT_EQ(walls(autumn, berlin),
        "10-25 00:00, 10-25 01:00, 10-25 02:00, 10-25 02:00, 10-25 03:00, 10-26 00:00, 10-26 01:00, "
        "10-26 02:00, 10-26 03:00");
    // 48 elapsed hours minus one from 10-25 midnight is 22:00 on 10-26, because that day had 25
    // hours.
    EXPECT_EQ(wall(Scheduler::breaks(at(berlin, 2026, 10, 25, 12, 0), 60, alwaysOpen(), berlin).last().date,
                  berlin),
        "2026-10-26 22:00:00");
    // Dates rise strictly even where wall times repeat.
    for (const auto& list : { spring, autumn })
        for (qsizetype i = 1; i < list.size(); ++i)
            EXPECT_GT(list[i].date, list[i - 1].date);
}

TEST(SchedulerBreaks, MidnightThatDoesNotExistStartsAtTheFirstMoment)
{
    // Santiago moved its clocks from 00:00 to 01:00 on 6 September 2026.
    const QTimeZone santiago("America/Santiago");
    // The list starts at the first moment of the day that exists.
    const auto list = Scheduler::breaks(at(santiago, 2026, 9, 6, 12, 0), 60, alwaysOpen(), santiago);
    ASSERT_FALSE(list.isEmpty());
    EXPECT_EQ(wall(list.first().date, santiago), "2026-09-06 01:00:00");
}

TEST(SchedulerBreaks, TimeTheZoneCannotPlaceGivesNothing)
{
    // NaN, infinity and 1e18 seconds cannot be placed in the zone, so breaks returns an empty list
    // rather than slots.
    for (double now : { notANumber, std::numeric_limits<double>::infinity(), 1e18 }) {
        SCOPED_TRACE(now);
        EXPECT_TRUE(Scheduler::breaks(now, 60, alwaysOpen(), kolkata).isEmpty());
    }
}

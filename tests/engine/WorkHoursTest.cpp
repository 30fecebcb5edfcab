/*
 * Tests WorkHours, a weekly window made of a start and an end hour with optional minutes and a set
 * of weekdays numbered 1 for Sunday through 7 for Saturday. includes() reads a time point as wall
 * clock in the zone it is given. Probes check that the start is inside and the end outside, that
 * an overnight window counts on its starting day, and how zones and clock changes are read.
 * Further tests cover isValidSchedule(), minute-of-day arithmetic at the edges of qint64, times
 * the zone cannot place, JSON writing and strict reading, and the stored weekdays setting.
 */
#include "engine/WorkHours.h"

#include "engine/Json.h"
#include "support/WallClock.h"

#include <QJsonArray>
#include <gtest/gtest.h>
#include <limits>

using namespace vantorel;
using vantorel::test::at;

namespace {

const QTimeZone kolkata("Asia/Kolkata"); // +05:30 all year
// Berlin changes its clocks in March and October 2026, which the clock-change test relies on.
const QTimeZone berlin("Europe/Berlin");

// A wall-clock time in December 2026 (expectProbes fixes the year) and whether includes() must
// accept it.
struct Probe {
    int month, day, hour, minute;
    double second;
    bool inside;
};

// December 2026: the 14th is a Monday, the 18th a Friday, the 19th a Saturday, the 20th a Sunday.
void expectProbes(const WorkHours& hours, const QTimeZone& zone, std::initializer_list<Probe> probes)
{
    for (const Probe& p : probes) {
        SCOPED_TRACE(QStringLiteral("%1-%2 %3:%4:%5")
                         .arg(p.month)
                         .arg(p.day)
                         .arg(p.hour)
                         .arg(p.minute)
                         .arg(p.second)
                         .toStdString());
        // The probe is placed with at() in the same zone includes() reads it in, so each probe is
        // checked exactly as written; 59.9 seconds probes the instant just before a boundary.
        EXPECT_EQ(hours.includes(at(zone, 2026, p.month, p.day, p.hour, p.minute, p.second), zone), p.inside);
    }
}

// Only the given fields are set, so enabled keeps its default of true; nothing is checked here,
// which lets the validity tests build invalid schedules.
WorkHours window(qint64 startHour, std::optional<qint64> startMinute, qint64 endHour,
    std::optional<qint64> endMinute, QSet<qint64> weekdays)
{
    WorkHours hours;
    hours.startHour = startHour;
    hours.startMinute = startMinute;
    hours.endHour = endHour;
    hours.endMinute = endMinute;
    hours.weekdays = std::move(weekdays);
    return hours;
}

} // namespace

TEST(WorkHours, DefaultsAreWeekdaysNineToSix)
{
    const WorkHours hours;
    EXPECT_TRUE(hours.enabled);
    // 9 × 60 = 540 and 18 × 60 = 1080.
    EXPECT_EQ(hours.startMinuteOfDay(), 540);
    EXPECT_EQ(hours.endMinuteOfDay(), 1080);
    EXPECT_EQ(hours.weekdays, (QSet<qint64> { 2, 3, 4, 5, 6 }));
    EXPECT_TRUE(hours.isValidSchedule());
}

TEST(WorkHours, SameDayWindowIncludesStartAndExcludesEnd)
{
    // The answers do not depend on the zone, because every probe is placed in the zone it is read
    // in.
    for (const QTimeZone& zone : { kolkata, berlin }) {
        SCOPED_TRACE(zone.id().toStdString());
        expectProbes(WorkHours(), zone,
            {
                { 12, 14, 9, 0, 0, true },
                { 12, 14, 8, 59, 59.9, false },
                { 12, 14, 17, 59, 59.9, true },
                { 12, 14, 18, 0, 0, false },
                { 12, 18, 12, 0, 0, true },
                { 12, 19, 10, 0, 0, false },
                { 12, 20, 10, 0, 0, false },
            });
    }
}

TEST(WorkHours, MinutesNarrowTheWindow)
{
    // 09:30 to 17:15 on Monday only, that is minutes 570 up to but not including 1035.
    expectProbes(window(9, 30, 17, 15, { 2 }), kolkata,
        {
            { 12, 14, 9, 29, 0, false },
            { 12, 14, 9, 30, 0, true },
            { 12, 14, 17, 14, 0, true },
            { 12, 14, 17, 15, 0, false },
        });
}

TEST(WorkHours, OvernightWindowBelongsToTheDayItStarts)
{
    // Friday only, 22:00 to 06:00.
    expectProbes(window(22, std::nullopt, 6, std::nullopt, { 6 }), kolkata,
        {
            { 12, 18, 23, 0, 0, true },
            { 12, 18, 22, 0, 0, true },
            { 12, 18, 21, 59, 0, false },
            { 12, 19, 5, 59, 0, true },
            { 12, 19, 6, 0, 0, false },
            { 12, 18, 5, 0, 0, false }, // Thursday evening is not listed
            { 12, 19, 22, 30, 0, false },
        });
    // Saturday only: the morning after it is Sunday, weekday 1.
    expectProbes(window(22, std::nullopt, 6, std::nullopt, { 7 }), kolkata,
        {
            { 12, 20, 1, 0, 0, true },
            { 12, 19, 1, 0, 0, false },
            { 12, 20, 22, 0, 0, false },
        });
}

TEST(WorkHours, WeekdayHourAndMinuteAreReadInTheGivenZone)
{
    // Monday 09:00 in Kolkata is Monday 04:30 in Berlin.
    const TimePoint t = at(kolkata, 2026, 12, 14, 9, 0);
    EXPECT_TRUE(WorkHours().includes(t, kolkata));
    EXPECT_FALSE(WorkHours().includes(t, berlin));
    // Sunday 23:00 in Berlin is already Monday 03:30 in Kolkata.
    const WorkHours earlyMonday = window(3, 30, 4, std::nullopt, { 2 });
    const TimePoint sundayNight = at(berlin, 2026, 12, 20, 23, 0);
    // The window runs from minute 210 to 240 on Monday; 23:00 Sunday in Berlin reads as 03:30
    // Monday in Kolkata, exactly at the included start.
    EXPECT_TRUE(earlyMonday.includes(sundayNight, kolkata));
    EXPECT_FALSE(earlyMonday.includes(sundayNight, berlin));
}

TEST(WorkHours, ClockChangeDaysReadTheWallClock)
{
    // Every weekday, 01:00 to 04:00.
    const WorkHours everyDay = window(1, std::nullopt, 4, std::nullopt, { 1, 2, 3, 4, 5, 6, 7 });
    // 29 March 2026: Berlin skips from 02:00 to 03:00.
    EXPECT_TRUE(everyDay.includes(at(berlin, 2026, 3, 29, 3, 30), berlin));
    // The end is judged by the wall clock: 04:00 is outside even though only two real hours have
    // passed since 01:00 that day.
    EXPECT_FALSE(everyDay.includes(at(berlin, 2026, 3, 29, 4, 0), berlin));
    // 25 October 2026: 02:30 happens twice; both are inside.
    const TimePoint firstTwoThirty = at(berlin, 2026, 10, 25, 2, 30);
    EXPECT_TRUE(everyDay.includes(firstTwoThirty, berlin));
    // One hour later the clock reads 02:30 again, in CET this time, and the wall-clock reading
    // keeps it inside.
    EXPECT_TRUE(everyDay.includes(firstTwoThirty + 3600, berlin));
    EXPECT_FALSE(everyDay.includes(firstTwoThirty + 3 * 3600, berlin)); // 04:30 CET
}

TEST(WorkHours, ValidityRules)
{
    struct Case {
        const char* name;
        WorkHours hours;
        bool valid;
    };
    const qint64 huge = std::numeric_limits<qint64>::max();
    // Valid means hours 0–23, minutes 0–59 when present, weekdays 1–7 with at least one, and a
    // start that differs from the end once an absent minute counts as zero; values at the ends of
    // qint64 are refused too.
    const Case cases[] = {
        { "defaults", WorkHours(), true },
        { "overnight", window(22, std::nullopt, 6, std::nullopt, { 6 }), true },
        { "extremes", window(0, 0, 23, 59, { 1, 7 }), true },
        { "equal hours", window(9, std::nullopt, 9, std::nullopt, { 2 }), false },
        { "equal hours and minutes", window(9, 15, 9, 15, { 2 }), false },
        { "absent minute equals zero", window(9, 0, 9, std::nullopt, { 2 }), false },
        { "start minute 60", window(9, 60, 17, std::nullopt, { 2 }), false },
        { "end minute -1", window(9, std::nullopt, 17, -1, { 2 }), false },
        { "end hour 24", window(9, std::nullopt, 24, std::nullopt, { 2 }), false },
        { "start hour -1", window(-1, std::nullopt, 17, std::nullopt, { 2 }), false },
        { "weekday 0", window(9, std::nullopt, 17, std::nullopt, { 0, 2 }), false },
        { "weekday 8", window(9, std::nullopt, 17, std::nullopt, { 8 }), false },
        { "no weekdays", window(9, std::nullopt, 17, std::nullopt, {}), false },
        { "huge hour", window(huge, std::nullopt, 17, std::nullopt, { 2 }), false },
        { "huge minute", window(9, huge, 17, std::nullopt, { 2 }), false },
        { "lowest hour", window(std::numeric_limits<qint64>::min(), -1, 17, std::nullopt, { 2 }), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.hours.isValidSchedule(), c.valid);
        // An invalid enabled window holds no time at all; a disabled one holds every time.
        WorkHours hours = c.hours;
        // Monday the 14th through Sunday the 20th, at four hours of each day.
        for (int day = 14; day <= 20; ++day)
            for (int hour : { 0, 9, 12, 23 }) {
                const TimePoint t = at(kolkata, 2026, 12, day, hour, 0);
                if (!c.valid) {
                    EXPECT_FALSE(hours.includes(t, kolkata));
                }
                hours.enabled = false;
                EXPECT_TRUE(hours.includes(t, kolkata));
                hours.enabled = true;
            }
    }
}

TEST(WorkHours, MinuteOfDaySaturatesForAbsurdHours)
{
    const qint64 max = std::numeric_limits<qint64>::max();
    const qint64 min = std::numeric_limits<qint64>::min();
    // The minute of day is hour × 60 + minute held to the qint64 range: a maximal or minimal hour
    // gives max or min instead of wrapping, and 60 plus a maximal minute stays at max.
    EXPECT_EQ(window(max, std::nullopt, 0, std::nullopt, {}).startMinuteOfDay(), max);
    EXPECT_EQ(window(min, std::nullopt, 0, std::nullopt, {}).startMinuteOfDay(), min);
    EXPECT_EQ(window(0, std::nullopt, 1, max, {}).endMinuteOfDay(), max);
    // 9 × 60 + 30 = 570.
    EXPECT_EQ(window(9, 30, 17, std::nullopt, {}).startMinuteOfDay(), 570);
}

TEST(WorkHours, TimesTheZoneCannotPlaceAreOutside)
{
    // NaN, infinity and times too far out for the zone are outside even for a window of
    // 00:00–23:59 on every day, and are still inside once the window is disabled.
    for (double t : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e17,
             -1e18, 9e18 }) {
        SCOPED_TRACE(t);
        WorkHours hours = window(0, std::nullopt, 23, 59, { 1, 2, 3, 4, 5, 6, 7 });
        EXPECT_FALSE(hours.includes(t, kolkata));
        hours.enabled = false;
        EXPECT_TRUE(hours.includes(t, kolkata));
    }
}

TEST(WorkHours, JsonRoundTripAndOmittedMinutes)
{
    const WorkHours plain;
    const QJsonObject json = plain.toJson();
    // Absent minutes are left out of the JSON instead of being written as null or zero.
    EXPECT_FALSE(json.contains(u"startMinute"));
    EXPECT_FALSE(json.contains(u"endMinute"));
    EXPECT_EQ(json.value(u"startHour").toInteger(), 9);
    EXPECT_EQ(json.value(u"weekdays").toArray().size(), 5);
    EXPECT_EQ(WorkHours::fromJson(json), plain);

    // The weekday set has no order, and a false enabled round trips; the default of true in toBool
    // means the key must be written.
    WorkHours full = window(22, 15, 6, 45, { 7, 1 });
    full.enabled = false;
    const QJsonObject fullJson = full.toJson();
    EXPECT_EQ(fullJson.value(u"startMinute").toInteger(), 15);
    EXPECT_EQ(fullJson.value(u"enabled").toBool(true), false);
    EXPECT_EQ(WorkHours::fromJson(fullJson), full);

    // Out-of-range values are stored as given.
    const WorkHours odd = window(99, -3, 24, 75, { 0, 9 });
    // Neither toJson nor fromJson checks ranges; only isValidSchedule() judges them.
    EXPECT_EQ(WorkHours::fromJson(odd.toJson()), odd);
}

TEST(WorkHours, JsonReading)
{
    // value() takes the text to be a valid JSON object; fromJson gives nullopt when it refuses
    // one.
    auto read = [](const char* text) { return WorkHours::fromJson(Json::parseObject(text).value()); };
    // Repeated weekdays fold into the set.
    const auto minimal = read(R"({"enabled":true,"startHour":8,"endHour":17,"weekdays":[2,2,3,3]})");
    ASSERT_TRUE(minimal.has_value());
    EXPECT_EQ(minimal->startHour, 8);
    EXPECT_FALSE(minimal->startMinute.has_value());
    EXPECT_FALSE(minimal->endMinute.has_value());
    EXPECT_EQ(minimal->weekdays, (QSet<qint64> { 2, 3 }));

    // A null minute reads as absent, an empty weekday list is accepted here though no valid
    // schedule has one, and the unknown key "x" is ignored.
    const auto nulls = read(
        R"({"enabled":false,"startHour":8,"endHour":17,"startMinute":null,"endMinute":5,"weekdays":[],"x":1})");
    ASSERT_TRUE(nulls.has_value());
    EXPECT_FALSE(nulls->startMinute.has_value());
    EXPECT_EQ(nulls->endMinute, 5);
    EXPECT_TRUE(nulls->weekdays.isEmpty());

    // enabled, startHour, endHour and weekdays are required; enabled must be a boolean, hours must
    // be whole numbers that fit (not text, 8.5 or 1e30), a minute must not be text, and weekdays
    // must be an array of integers only.
    for (const char* bad : {
             R"({"enabled":true,"startHour":8,"endHour":17})",
             R"({"startHour":8,"endHour":17,"weekdays":[2]})",
             R"({"enabled":true,"endHour":17,"weekdays":[2]})",
             R"({"enabled":true,"startHour":null,"endHour":17,"weekdays":[2]})",
             R"({"enabled":1,"startHour":8,"endHour":17,"weekdays":[2]})",
             R"({"enabled":true,"startHour":"8","endHour":17,"weekdays":[2]})",
             R"({"enabled":true,"startHour":8.5,"endHour":17,"weekdays":[2]})",
             R"({"enabled":true,"startHour":1e30,"endHour":17,"weekdays":[2]})",
             R"({"enabled":true,"startHour":8,"endHour":17,"startMinute":"5","weekdays":[2]})",
             R"({"enabled":true,"startHour":8,"endHour":17,"weekdays":[2,"3"]})",
             R"({"enabled":true,"startHour":8,"endHour":17,"weekdays":2})",
         }) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(read(bad).has_value());
    }
}

// The stored "workdays" setting as the break reminders and the settings window both read it.
TEST(WorkHours, StoredWeekdays)
{
    // A missing setting gives Monday to Friday and an empty list gives no day; integers are kept
    // even when they are out of range, while any element that is not an integer (text, a double, a
    // nested list) makes the whole list fall back to Monday to Friday.
    const QSet<qint64> mondayToFriday { 2, 3, 4, 5, 6 };
    const struct {
        const char* name;
        std::optional<QVariantList> stored;
        QSet<qint64> expected;
    } cases[] = {
        { "missing", std::nullopt, mondayToFriday },
        { "empty: no day", QVariantList(), {} },
        { "integers", QVariantList { 1LL, 7LL, 7LL }, { 1, 7 } },
        { "numbers no weekday has are kept", QVariantList { 0LL, 9LL }, { 0, 9 } },
        { "texts", QVariantList { QStringLiteral("1") }, mondayToFriday },
        { "an integer beside a text", QVariantList { 1LL, QStringLiteral("7") }, mondayToFriday },
        { "a double", QVariantList { 1LL, 2.0 }, mondayToFriday },
        { "a nested list", QVariantList { QVariant(QVariantList { 1LL }) }, mondayToFriday },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WorkHours::storedWeekdays(c.stored), c.expected);
    }
}

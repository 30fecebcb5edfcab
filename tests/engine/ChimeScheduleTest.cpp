/*
 * Checks how a ChimeSchedule expands into chime occurrences for a time window and how it reads and
 * writes JSON. Each expansion covers from five minutes before now to 48 hours after it. Interval
 * mode steps elapsed seconds from the anchor; hourly mode takes chosen minutes of each local hour
 * at or after the anchor; work hours then filter the result. interval() builds a schedule with
 * work hours off, hourly() derives from it, and walls() and head() turn the results into local
 * wall-clock text.
 */
#include "engine/ChimeSchedule.h"

#include "engine/Json.h"
#include "support/WallClock.h"

#include <QJsonArray>
#include <gtest/gtest.h>
#include <limits>

using namespace vantorel;
using vantorel::test::at;
using vantorel::test::wall;

namespace {

const QTimeZone kolkata("Asia/Kolkata");
const QTimeZone berlin("Europe/Berlin");
const QUuid scheduleId = QUuid::fromString(QStringLiteral("6f1c2a3b-4d5e-4f60-8a7b-9c0d1e2f3a4b"));

// Work hours are switched off, so only the mode decides which times come out.
ChimeSchedule interval(qint64 minutes, TimePoint anchor)
{
    WorkHours open;
    open.enabled = false;
    // The fields in order are id, title, enabled, mode, interval minutes, anchor, minutes of the
    // hour and hours, followed by two unset optionals.
    return ChimeSchedule { scheduleId, QStringLiteral("Stretch"), true, ChimeSchedule::Mode::interval,
        minutes, anchor, {}, open, std::nullopt, std::nullopt };
}

ChimeSchedule hourly(QSet<qint64> minutes, TimePoint anchor)
{
    ChimeSchedule s = interval(60, anchor);
    s.mode = ChimeSchedule::Mode::hourly;
    s.minutesOfHour = std::move(minutes);
    return s;
}

QStringList walls(const QList<AlertOccurrence>& list, const QTimeZone& zone)
{
    QStringList out;
    for (const AlertOccurrence& o : list)
        out.append(wall(o.date, zone));
    return out;
}

std::string head(const QList<AlertOccurrence>& list, const QTimeZone& zone, qsizetype count)
{
    return walls(list, zone).mid(0, count).join(QStringLiteral(", ")).toStdString();
}

// Checks the window every expansion must respect: no earlier than 300 seconds before now, no later
// than 172800 seconds (48 hours) after it, and strictly increasing.
void expectIncreasingInside(const QList<AlertOccurrence>& list, TimePoint now)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        EXPECT_GE(list[i].date, now - 300);
        EXPECT_LE(list[i].date, now + 172800);
        if (i > 0) {
            EXPECT_GT(list[i].date, list[i - 1].date);
        }
    }
}

} // namespace

TEST(ChimeSchedule, IntervalCountsFromTheAnchorButNeverChimesAtIt)
{
    const TimePoint nine = at(kolkata, 2026, 12, 14, 9, 0);
    // 48 hourly chimes: the anchor itself at 09:00 is skipped, the first is 10:00, and the last
    // lands exactly on now + 48 hours, so the end is inclusive.
    const auto fromNow = interval(60, nine).occurrences(nine, kolkata);
    ASSERT_EQ(fromNow.size(), 48);
    EXPECT_EQ(wall(fromNow.first().date, kolkata), "2026-12-14 10:00:00");
    EXPECT_EQ(wall(fromNow.last().date, kolkata), "2026-12-16 09:00:00"); // equal to the window's end

    const TimePoint eight = at(kolkata, 2026, 12, 14, 8, 0);
    // Two minutes past 09:00, the 09:00 chime is still inside the 300-second look-back; six
    // minutes past, it is not, so the next chime is 10:00.
    EXPECT_EQ(head(interval(60, eight).occurrences(nine + 120, kolkata), kolkata, 1), "2026-12-14 09:00:00");
    EXPECT_EQ(head(interval(60, eight).occurrences(nine + 360, kolkata), kolkata, 1), "2026-12-14 10:00:00");
    // An anchor in the future: one interval after it.
    const TimePoint tomorrow = at(kolkata, 2026, 12, 15, 8, 0);
    EXPECT_EQ(head(interval(60, tomorrow).occurrences(nine, kolkata), kolkata, 1), "2026-12-15 09:00:00");
    // A fractional anchor keeps its fraction.
    const auto fraction = interval(90, eight + 0.5).occurrences(nine, kolkata);
    ASSERT_FALSE(fraction.isEmpty());
    // 08:00:00.5 plus 90 minutes is 09:30:00.5, with no rounding to whole seconds.
    EXPECT_DOUBLE_EQ(fraction.first().date, eight + 5400.5);
}

TEST(ChimeSchedule, IntervalRange)
{
    const TimePoint now = at(kolkata, 2026, 12, 14, 9, 0);
    const TimePoint longAgo = at(kolkata, 2026, 1, 1, 0, 0);
    struct Case {
        qint64 minutes;
        qsizetype count;
    };
    const qint64 max = std::numeric_limits<qint64>::max();
    // Only 1 to 1440 minutes produce chimes. Zero, negatives, 1441 and the qint64 extremes give
    // none.
    for (const Case& c : { Case { 0, 0 }, Case { -1, 0 }, Case { 1441, 0 }, Case { max, 0 },
             Case { std::numeric_limits<qint64>::min(), 0 }, Case { 1, 2886 }, Case { 1440, 2 } }) {
        SCOPED_TRACE(c.minutes);
        const auto list = interval(c.minutes, longAgo).occurrences(now, kolkata);
        EXPECT_EQ(list.size(), c.count);
        expectIncreasingInside(list, now);
    }
}

TEST(ChimeSchedule, HourlyPicksWholeMinutesAtOrAfterTheLowerBound)
{
    const TimePoint now = at(kolkata, 2026, 12, 14, 10, 12, 30);
    const auto list = hourly({ 0, 30 }, at(kolkata, 2026, 1, 1, 0, 0)).occurrences(now, kolkata);
    // Half-hour steps run from 10:30 to 10:00 two days on: 47.5 × 2 + 1 = 96. Today's 10:00 is
    // 12.5 minutes back, beyond the look-back.
    ASSERT_EQ(list.size(), 96);
    EXPECT_EQ(head(list, kolkata, 3), "2026-12-14 10:30:00, 2026-12-14 11:00:00, 2026-12-14 11:30:00");
    EXPECT_EQ(wall(list.last().date, kolkata), "2026-12-16 10:00:00");

    const TimePoint morning = at(kolkata, 2026, 12, 14, 9, 0);
    // The anchor bounds hourly chimes from below. An anchor of 08:00:30 excludes 08:00, while one
    // of exactly 08:00 includes it, unlike interval mode, which never chimes at its anchor.
    EXPECT_EQ(
        head(hourly({ 0 }, at(kolkata, 2026, 12, 15, 8, 0, 30)).occurrences(morning, kolkata), kolkata, 1),
        "2026-12-15 09:00:00");
    EXPECT_EQ(head(hourly({ 0 }, at(kolkata, 2026, 12, 15, 8, 0)).occurrences(morning, kolkata), kolkata, 1),
        "2026-12-15 08:00:00");
    // The look-back reaches a chime of the last five minutes.
    EXPECT_EQ(head(hourly({ 0 }, 0).occurrences(morning + 299, kolkata), kolkata, 1), "2026-12-14 09:00:00");
    EXPECT_EQ(head(hourly({ 0 }, 0).occurrences(morning + 301, kolkata), kolkata, 1), "2026-12-14 10:00:00");
}

TEST(ChimeSchedule, HourlyMinutesOutsideTheHourAreIgnored)
{
    const TimePoint now = at(kolkata, 2026, 12, 14, 9, 0);
    // Minutes are used only within 0 to 59: 75, -1 and 60 are ignored, and an empty set gives
    // nothing.
    EXPECT_TRUE(hourly({ 75 }, 0).occurrences(now, kolkata).isEmpty());
    EXPECT_TRUE(hourly({}, 0).occurrences(now, kolkata).isEmpty());
    const auto list = hourly({ -1, 15, 60 }, 0).occurrences(now, kolkata);
    ASSERT_EQ(list.size(), 48);
    for (const AlertOccurrence& o : list)
        EXPECT_EQ(wall(o.date, kolkata).mid(13), ":15:00");
}

TEST(ChimeSchedule, HourlyMinutesAreReadInTheGivenZone)
{
    // In +05:30, the top of the local hour is half past in UTC.
    const TimePoint now = at(kolkata, 2026, 12, 14, 9, 10);
    // From 09:10 with the five-minute look-back, 09:00 is out, so 10:00 local comes first.
    const auto list = hourly({ 0 }, 0).occurrences(now, kolkata);
    ASSERT_EQ(list.size(), 48);
    EXPECT_EQ(wall(list.first().date, kolkata), "2026-12-14 10:00:00");
    EXPECT_EQ(wall(list.first().date, QTimeZone::utc()), "2026-12-14 04:30:00");
    // Read in UTC, the top of the hour falls at half past the hour on Kolkata wall time.
    const auto utc = hourly({ 0 }, 0).occurrences(now, QTimeZone::utc());
    ASSERT_FALSE(utc.isEmpty());
    EXPECT_EQ(wall(utc.first().date, kolkata), "2026-12-14 09:30:00");
}

TEST(ChimeSchedule, ClockChangeDays)
{
    // 29 March 2026 in Berlin: 02:00 is skipped, so the day has 23 top-of-the-hour chimes.
    const auto spring = hourly({ 0 }, 0).occurrences(at(berlin, 2026, 3, 29, 0, 0), berlin);
    // On the spring change day the skipped hour is not replaced, which leaves 23 chimes that day.
    EXPECT_EQ(walls(spring, berlin).filter(QStringLiteral("2026-03-29")).size(), 23);
    EXPECT_EQ(head(spring, berlin, 3), "2026-03-29 00:00:00, 2026-03-29 01:00:00, 2026-03-29 03:00:00");
    expectIncreasingInside(spring, at(berlin, 2026, 3, 29, 0, 0));
    // 25 October 2026: 02:00 comes twice, an hour apart.
    const auto autumn = hourly({ 0 }, 0).occurrences(at(berlin, 2026, 10, 25, 0, 0), berlin);
    const QStringList autumnDay = walls(autumn, berlin).filter(QStringLiteral("2026-10-25"));
    // On the autumn change day the repeated hour chimes twice, giving 25.
    EXPECT_EQ(autumnDay.size(), 25);
    EXPECT_EQ(autumnDay.count(QStringLiteral("2026-10-25 02:00:00")), 2);
    // Intervals are elapsed time: hourly from 00:00 passes 01:00 and then lands on 03:00.
    const auto elapsed
        = interval(60, at(berlin, 2026, 3, 29, 0, 0)).occurrences(at(berlin, 2026, 3, 29, 0, 0), berlin);
    EXPECT_EQ(head(elapsed, berlin, 2), "2026-03-29 01:00:00, 2026-03-29 03:00:00");
}

TEST(ChimeSchedule, WorkHoursFilterTheChimes)
{
    // A half-hour interval anchored at midnight; resetting hours to WorkHours() turns the default
    // hours on.
    ChimeSchedule s = interval(30, at(kolkata, 2026, 12, 18, 0, 0));
    s.hours = WorkHours();
    const TimePoint fridayMorning = at(kolkata, 2026, 12, 18, 8, 0);
    const QStringList inside = walls(s.occurrences(fridayMorning, kolkata), kolkata);
    EXPECT_EQ(inside.first(), "2026-12-18 09:00:00");
    EXPECT_EQ(inside.last(), "2026-12-18 17:30:00");
    // From 09:00 to 17:30 in 30-minute steps is 8.5 × 2 + 1 = 18 chimes.
    EXPECT_EQ(inside.size(), 18); // nothing on Saturday, nothing at 18:00
    s.hours.enabled = false;
    // Without hours: 48 × 2 + 1 = 97, starting at now itself since 08:00 is on the grid.
    EXPECT_EQ(s.occurrences(fridayMorning, kolkata).size(), 97); // 08:00 Friday to 08:00 Sunday
}

TEST(ChimeSchedule, BreakLengthOutsideItsRangeIsDropped)
{
    const TimePoint now = at(kolkata, 2026, 12, 14, 9, 0);
    struct Case {
        std::optional<qint64> stored;
        std::optional<qint64> carried;
    };
    for (const Case& c : { Case { std::nullopt, std::nullopt }, Case { 4, std::nullopt }, Case { 5, 5 },
             Case { 3600, 3600 }, Case { 3601, std::nullopt }, Case { -300, std::nullopt } }) {
        SCOPED_TRACE(c.stored.value_or(-1));
        ChimeSchedule s = interval(60, now);
        s.breakDurationSeconds = c.stored;
        const auto list = s.occurrences(now, kolkata);
        ASSERT_FALSE(list.isEmpty());
        EXPECT_EQ(list.first().breakDurationSeconds, c.carried);
    }
}

TEST(ChimeSchedule, OccurrenceRecord)
{
    const TimePoint now = at(kolkata, 2026, 12, 14, 9, 0);
    ChimeSchedule s = interval(60, now);
    s.presentation = ChimeSchedule::Presentation::notification;
    s.breakDurationSeconds = 300;
    // The id is "break:chime:" followed by the schedule id in upper-case hex without braces.
    EXPECT_EQ(s.occurrenceID(), "break:chime:6F1C2A3B-4D5E-4F60-8A7B-9C0D1E2F3A4B");
    const auto list = s.occurrences(now, kolkata);
    ASSERT_FALSE(list.isEmpty());
    AlertOccurrence expected;
    expected.id = s.occurrenceID();
    expected.title = QStringLiteral("Stretch");
    expected.date = now + 3600;
    expected.source = QStringLiteral("Chime");
    expected.breakDurationSeconds = 300;
    // The expected record sets only id, title, date, source "Chime" and the break length, yet it
    // equals the first occurrence.
    EXPECT_EQ(list.first(), expected);
    EXPECT_EQ(list.first().tone(now), AlertTone::breakTime);
    // A chime's event time is its own chime time.
    EXPECT_EQ(list.first().eventDate(), now + 3600);
}

TEST(ChimeSchedule, NothingWhenDisabledOrTimesAreNotFinite)
{
    const TimePoint now = at(kolkata, 2026, 12, 14, 9, 0);
    const double inf = std::numeric_limits<double>::infinity();
    const double notANumber = std::numeric_limits<double>::quiet_NaN();
    for (ChimeSchedule s : { interval(1, now), hourly({ 0, 15, 30, 45 }, now) }) {
        SCOPED_TRACE(ChimeSchedule::rawValue(s.mode).toStdString());
        EXPECT_FALSE(s.occurrences(now, kolkata).isEmpty());
        // Infinity, NaN or a value as large as 1e19, used either as now or as the anchor, gives an
        // empty list.
        for (double bad : { inf, -inf, notANumber, 1e19 }) {
            EXPECT_TRUE(s.occurrences(bad, kolkata).isEmpty());
            ChimeSchedule badAnchor = s;
            badAnchor.anchor = bad;
            EXPECT_TRUE(badAnchor.occurrences(now, kolkata).isEmpty());
        }
        // A disabled schedule gives nothing even when all times are valid.
        s.enabled = false;
        EXPECT_TRUE(s.occurrences(now, kolkata).isEmpty());
    }
}

TEST(ChimeSchedule, FarAnchorsStayInsideTheWindow)
{
    // These anchors have no whole-minute precision left; the list must still be sane.
    const TimePoint now = at(kolkata, 2026, 12, 14, 9, 0);
    // Doubles this large cannot resolve single minutes, yet every result must still stay inside
    // the window and increase.
    for (TimePoint anchor : { -9.0e18, 9.0e18, -9.0e15, 1e12 }) {
        SCOPED_TRACE(anchor);
        for (qint64 minutes : { 1, 7, 1440 })
            expectIncreasingInside(interval(minutes, anchor).occurrences(now, kolkata), now);
        expectIncreasingInside(hourly({ 0 }, anchor).occurrences(now, kolkata), now);
    }
}

TEST(ChimeSchedule, JsonRoundTrip)
{
    ChimeSchedule s = hourly({ 45, 0, 15 }, 812'345'678.25);
    s.hours = WorkHours();
    s.hours.startMinute = 30;
    s.breakDurationSeconds = 600;
    s.presentation = ChimeSchedule::Presentation::fullscreen;
    const QJsonObject json = s.toJson().value();
    // The id is written in upper case without braces, and the fractional anchor is kept.
    EXPECT_EQ(json.value(u"id").toString(), "6F1C2A3B-4D5E-4F60-8A7B-9C0D1E2F3A4B");
    EXPECT_EQ(json.value(u"mode").toString(), "hourly");
    EXPECT_DOUBLE_EQ(json.value(u"anchor").toDouble(), 812'345'678.25);
    EXPECT_EQ(json.value(u"hours").toObject().value(u"startMinute").toInteger(), 30);
    // The minutes were given as {45, 0, 15}; set equality ignores their order.
    EXPECT_EQ(ChimeSchedule::fromJson(json), s);

    const ChimeSchedule plain = interval(45, 0);
    const QJsonObject plainJson = plain.toJson().value();
    // Unset optionals are left out, while minutesOfHour is written even when empty.
    EXPECT_FALSE(plainJson.contains(u"breakDurationSeconds"));
    EXPECT_FALSE(plainJson.contains(u"presentation"));
    EXPECT_EQ(plainJson.value(u"minutesOfHour").toArray().size(), 0);
    EXPECT_EQ(ChimeSchedule::fromJson(plainJson), plain);

    // Out-of-range values are kept as they are; the expansion and the store deal with them.
    ChimeSchedule odd = hourly({ -1, 75 }, 0);
    odd.intervalMinutes = std::numeric_limits<qint64>::max();
    odd.breakDurationSeconds = 4;
    odd.unknownPresentation = QString();
    odd.hours.startHour = 99;
    odd.hours.weekdays = { 0 };
    EXPECT_EQ(ChimeSchedule::fromJson(odd.toJson().value()), odd);

    for (double bad :
        { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e19 }) {
        SCOPED_TRACE(bad);
        // toJson returns nullopt for an anchor that is NaN, infinite or 1e19.
        EXPECT_FALSE(interval(60, bad).toJson().has_value());
    }
}

TEST(ChimeSchedule, JsonReading)
{
    const QJsonObject valid = interval(60, 0).toJson().value();
    auto with = [&](const char* key, QJsonValue value) {
        QJsonObject o = valid;
        // An undefined value removes the key; any other value replaces it.
        if (value.isUndefined())
            o.remove(QLatin1String(key));
        else
            o.insert(QLatin1String(key), value);
        return ChimeSchedule::fromJson(o);
    };
    // A null presentation reads as absent.
    EXPECT_TRUE(with("presentation", QJsonValue::Null).has_value());
    // The stored text names the presentation; a text naming none is kept and written back as it was.
    EXPECT_EQ(with("presentation", QStringLiteral("notification"))->presentation,
        ChimeSchedule::Presentation::notification);
    const auto banner = with("presentation", QStringLiteral("banner"));
    ASSERT_TRUE(banner.has_value());
    EXPECT_EQ(banner->presentation, std::nullopt);
    EXPECT_EQ(banner->toJson().value().value(u"presentation"), QJsonValue(QStringLiteral("banner")));
    EXPECT_TRUE(with("extra", 1).has_value());
    // A lower-case id is accepted and equals the stored one, while the braced form below is
    // refused.
    const auto lower = with("id", QStringLiteral("6f1c2a3b-4d5e-4f60-8a7b-9c0d1e2f3a4b"));
    ASSERT_TRUE(lower.has_value());
    EXPECT_EQ(lower->id, scheduleId);
    EXPECT_EQ(with("mode", QStringLiteral("hourly"))->mode, ChimeSchedule::Mode::hourly);

    struct Bad {
        const char* key;
        QJsonValue value;
    };
    const Bad cases[] = {
        { "id", QJsonValue::Undefined },
        { "id", QStringLiteral("not-a-uuid") },
        { "id", QStringLiteral("{6f1c2a3b-4d5e-4f60-8a7b-9c0d1e2f3a4b}") },
        { "title", QJsonValue::Null },
        { "enabled", QStringLiteral("true") },
        { "mode", QStringLiteral("daily") },
        { "mode", QStringLiteral("Interval") },
        { "mode", QJsonValue::Undefined },
        { "intervalMinutes", 1.5 },
        { "intervalMinutes", 1e30 },
        { "anchor", QJsonValue::Undefined },
        { "anchor", QStringLiteral("0") },
        { "anchor", 1e300 },
        { "minutesOfHour", QJsonValue::Undefined },
        { "minutesOfHour", QJsonArray { 0, QStringLiteral("15") } },
        { "hours", QJsonValue::Undefined },
        { "hours", QJsonObject { { "enabled", true } } },
        { "breakDurationSeconds", QStringLiteral("60") },
        { "presentation", 1 },
    };
    // Each case breaks one key. A missing required key, a wrong type, an unknown or wrongly cased
    // mode, a fractional or huge intervalMinutes, an anchor of 1e300, a partial hours object or a
    // numeric presentation each make fromJson return nothing.
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_FALSE(with(c.key, c.value).has_value());
    }
}

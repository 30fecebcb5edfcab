/*
 * Checks how a CustomReminder turns its stored date and repeat interval into the next
 * AlertOccurrence, which fields that occurrence carries, and how reminder lists are encoded and
 * decoded. Time points are built from Berlin wall-clock times and turned back into Berlin text, so
 * expectations read as local times. A list decodes only when the whole text is a JSON array;
 * single entries that fail are kept apart in unreadable and written back unchanged by encodeList.
 */
#include "app/CustomReminder.h"

#include "support/TestPrinters.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace vantorel;

namespace {

// Every helper and case uses this zone by default; it observes summer time, which the clock-change
// case relies on.
const QTimeZone berlin("Europe/Berlin");

TimePoint at(int y, int m, int d, int h, int min, int s = 0, const QTimeZone& zone = berlin)
{
    return TimePoints::fromDateTime(QDateTime(QDate(y, m, d), QTime(h, min, s), zone));
}

// Seconds are kept in the text so that the 300 s and 301 s cases differ visibly.
QString local(TimePoint t)
{
    return TimePoints::toDateTime(t, berlin).toString("yyyy-MM-dd HH:mm:ss");
}

CustomReminder reminder(TimePoint date, qint64 repeatDays)
{
    return { "6BA7B810-9DAD-11D1-80B4-00C04FD430C8", "Stretch", date, repeatDays, QString() };
}

} // namespace

TEST(CustomReminder, OccurrenceRollsForward)
{
    const struct {
        const char* what;
        TimePoint date;
        qint64 repeat;
        TimePoint now;
        const char* expected;
    } cases[] = {
        { "daily, exactly 300 s late", at(2026, 6, 1, 9, 0), 1, at(2026, 6, 10, 9, 5, 0),
            "2026-06-10 09:00:00" },
        { "daily, 301 s late", at(2026, 6, 1, 9, 0), 1, at(2026, 6, 10, 9, 5, 1), "2026-06-11 09:00:00" },
        { "weekly, asked on 20 March", at(2026, 3, 1, 9, 0), 7, at(2026, 3, 20, 10, 0),
            "2026-03-22 09:00:00" },
        { "weekly, 4 minutes late", at(2026, 3, 1, 9, 0), 7, at(2026, 3, 15, 9, 4), "2026-03-15 09:00:00" },
        { "weekly, 6 minutes late", at(2026, 3, 1, 9, 0), 7, at(2026, 3, 15, 9, 6), "2026-03-22 09:00:00" },
        // 3 weeks and an hour ago: the next time is 6 days 23 hours ahead.
        { "weekly, three weeks on", at(2026, 6, 1, 9, 0), 7, at(2026, 6, 22, 10, 0), "2026-06-29 09:00:00" },
        { "negative repeat is one-off", at(2026, 6, 1, 9, 0), -1, at(2026, 6, 22, 10, 0),
            "2026-06-01 09:00:00" },
        { "one-off due yesterday", at(2026, 6, 1, 9, 0), 0, at(2026, 6, 2, 10, 0), "2026-06-01 09:00:00" },
        { "future date untouched", at(2026, 6, 5, 9, 0), 1, at(2026, 6, 2, 10, 0), "2026-06-05 09:00:00" },
        // Wall-clock time survives the change to summer time (29 March 2026 in Berlin).
        { "daily across a clock change", at(2026, 3, 27, 9, 0), 1, at(2026, 3, 30, 12, 0),
            "2026-03-31 09:00:00" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A date already past by more than 300 s moves forward in whole repeats of repeatDays days
        // at the same wall-clock time; with a repeat of 0 or below, or a date still ahead, it
        // stays. Example: weekly from 1 March 9:00, asked on 15 March at 9:06, is 360 s past, so
        // it moves to 22 March.
        EXPECT_EQ(local(reminder(c.date, c.repeat).occurrence(c.now, berlin).date), c.expected);
    }
}

TEST(CustomReminder, OccurrenceFields)
{
    CustomReminder r = reminder(at(2026, 6, 1, 9, 0), 0);
    r.notes = "Bring water";
    // Now lies a month before the date, so the one-off keeps it and only the other fields are
    // under test.
    const AlertOccurrence o = r.occurrence(at(2026, 5, 1, 9, 0), berlin);
    EXPECT_EQ(o.id, "custom:6BA7B810-9DAD-11D1-80B4-00C04FD430C8");
    EXPECT_EQ(o.source, "Reminder");
    EXPECT_EQ(o.title, "Stretch");
    EXPECT_EQ(o.notes, CompactText::from(QStringLiteral("Bring water")));
    EXPECT_FALSE(o.priority || o.endDate || o.scheduledDate || o.calendarID);
}

TEST(CustomReminder, StoredList)
{
    // A fractional date and an entry with no notes must both come back equal after encoding with
    // an empty unreadable list.
    const QList<CustomReminder> list { reminder(12.5, 3), { "A", "B", 0, 0, std::nullopt } };
    EXPECT_EQ(CustomReminder::decodeList(CustomReminder::encodeList(list, {})),
        (CustomReminder::StoredList { list, {} }));
    const auto noNotes = CustomReminder::decodeList(R"([{"id":"A","title":"t","date":1,"repeatDays":0}])");
    ASSERT_TRUE(noNotes);
    ASSERT_EQ(noNotes->reminders.size(), 1);
    EXPECT_FALSE(noNotes->reminders.first().notes);
    EXPECT_TRUE(noNotes->unreadable.isEmpty());
    // A top-level object, cut-off JSON and empty text fail as a whole instead of giving an empty
    // list.
    for (const char* bad : { R"({"id":"A"})", "[", "" }) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(CustomReminder::decodeList(bad));
    }
}

// One entry that cannot be read costs only itself, and saving the list keeps it as it was.
TEST(CustomReminder, AnUnreadableEntryCostsOnlyItself)
{
    const QByteArray good = R"({"id":"A","title":"t","date":1,"repeatDays":0})";
    // Each fails as an entry: repeatDays missing or fractional, a date of 1e300, 1e12 repeat days,
    // or a bare number; only that entry is dropped.
    for (const QByteArray& bad : {
             QByteArray(R"({"id":"B","title":"t","date":1})"),
             QByteArray(R"({"id":"B","title":"t","date":1,"repeatDays":1.5})"),
             QByteArray(R"({"id":"B","title":"t","date":1e300,"repeatDays":1})"),
             QByteArray(R"({"id":"B","title":"t","date":1,"repeatDays":1e12})"),
             QByteArray("3"),
         }) {
        SCOPED_TRACE(bad.toStdString());
        // The bad entry comes first, so the good one after it must still be read.
        const auto stored = CustomReminder::decodeList("[" + bad + "," + good + "]");
        ASSERT_TRUE(stored);
        ASSERT_EQ(stored->reminders.size(), 1);
        EXPECT_EQ(stored->reminders.first().id, "A");
        ASSERT_EQ(stored->unreadable.size(), 1);

        // Saved again with a new reminder: the unreadable entry is still there, unchanged.
        const QList<CustomReminder> now { stored->reminders.first(), reminder(5, 0) };
        const auto saved = CustomReminder::decodeList(CustomReminder::encodeList(now, stored->unreadable));
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->reminders, now);
        EXPECT_EQ(saved->unreadable, stored->unreadable);
        // The kept value equals the bad text parsed as JSON, so it is stored as read, not
        // rewritten.
        EXPECT_EQ(saved->unreadable.first(), QJsonDocument::fromJson("[" + bad + "]").array().first());
    }
}

#include "app/CustomReminder.h"

#include "support/TestPrinters.h"

#include <gtest/gtest.h>

using namespace vantorel;

namespace {

const QTimeZone berlin("Europe/Berlin");

TimePoint at(int y, int m, int d, int h, int min, int s = 0, const QTimeZone& zone = berlin)
{
    return TimePoints::fromDateTime(QDateTime(QDate(y, m, d), QTime(h, min, s), zone));
}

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
        EXPECT_EQ(local(reminder(c.date, c.repeat).occurrence(c.now, berlin).date), c.expected);
    }
}

TEST(CustomReminder, OccurrenceFields)
{
    CustomReminder r = reminder(at(2026, 6, 1, 9, 0), 0);
    r.notes = "Bring water";
    const AlertOccurrence o = r.occurrence(at(2026, 5, 1, 9, 0), berlin);
    EXPECT_EQ(o.id, "custom:6BA7B810-9DAD-11D1-80B4-00C04FD430C8");
    EXPECT_EQ(o.source, "Reminder");
    EXPECT_EQ(o.title, "Stretch");
    EXPECT_EQ(o.notes, "Bring water");
    EXPECT_FALSE(o.priority || o.endDate || o.scheduledDate || o.calendarID);
}

TEST(CustomReminder, StoredList)
{
    const QList<CustomReminder> list { reminder(12.5, 3), { "A", "B", 0, 0, std::nullopt } };
    EXPECT_EQ(CustomReminder::decodeList(CustomReminder::encodeList(list)), list);
    const auto noNotes = CustomReminder::decodeList(R"([{"id":"A","title":"t","date":1,"repeatDays":0}])");
    ASSERT_TRUE(noNotes);
    EXPECT_FALSE(noNotes->first().notes);
    for (const char* bad : {
             R"([{"id":"A","title":"t","date":1,"repeatDays":0},{"id":"B","title":"t","date":1}])",
             R"([{"id":"A","title":"t","date":1,"repeatDays":1.5}])",
             R"([{"id":"A","title":"t","date":1e300,"repeatDays":1}])",
             R"([{"id":"A","title":"t","date":1,"repeatDays":1e12}])",
             R"({"id":"A"})",
             R"([3])",
         }) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(CustomReminder::decodeList(bad));
    }
}

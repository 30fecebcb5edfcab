#include "CalendarFolderFixture.h"

#include <QSignalSpy>
#include <functional>

using namespace vantorel;
using namespace vantorel::testing;

namespace {

// The events of every calendar from 600 s before `now` to a week after it, asked as the
// application asks: the window prepared, then the calendars, then their events.
QStringList weekFrom(CalendarFolderStore& store, TimePoint now)
{
    const TimePoint start = now - 600;
    const TimePoint end = now + 7 * 86'400;
    await(store.prepareEvents(start, end, QTimeZone::utc()));
    QStringList ids;
    for (const auto& c : store.calendars(CalendarEntityType::event))
        ids.append(c.identifier);
    QStringList out;
    for (const auto& e : await(store.eventsElsewhere(start, end, ids, QTimeZone::utc())))
        out.append(e->calendarItemIdentifier + u' ' + e->title.value_or(QString()) + u' ' + iso(*e->startDate));
    QStringList lists;
    for (const auto& c : store.calendars(CalendarEntityType::reminder))
        lists.append(c.identifier);
    for (const auto& r : await(store.incompleteReminders(start - 86'400, end, lists, QTimeZone::utc())))
        out.append(r.calendarItemIdentifier + u' ' + r.title + QStringLiteral(" to do"));
    out.sort();
    return out;
}

const QByteArray weekly = "UID:x\r\nSUMMARY:Weekly\r\nDTSTART:20260105T100000Z\r\nDURATION:PT1H\r\n"
                          "RRULE:FREQ=WEEKLY;UNTIL=20260420T100000Z\r\n";
const QByteArray moved = "UID:x\r\nSUMMARY:Moved\r\nRECURRENCE-ID:20260223T100000Z\r\n"
                         "DTSTART:20260310T100000Z\r\nDURATION:PT1H\r\n";

} // namespace

// A store that runs for days answers every window as a store opened at that moment does: what
// it kept from earlier windows (records let go, expansions, the items gathered from several
// files) never changes what it lists. Asked every few hours for over a week from two first
// reads (early in a day and just before midnight), with another file of the calendar written
// now and then, and with the clock put back a day at the end.
TEST_F(CalendarFolder, ARunningStoreListsWhatAFreshStoreLists)
{
    const struct {
        const char* name;
        std::vector<std::pair<QString, QByteArray>> files;
    } rows[] = {
        { "a series, its moved instance in a file of its own",
            { { "work/a.ics", event(weekly) }, { "work/b.ics", event(moved) } } },
        { "the moved instance in the file read first",
            { { "work/a.ics", event(moved) }, { "work/b.ics", event(weekly) } } },
        { "a series that ended before its last instance moved later",
            { { "work/a.ics",
                  event("UID:x\r\nSUMMARY:Ended\r\nDTSTART:20260105T100000Z\r\nDURATION:PT1H\r\n"
                        "RRULE:FREQ=WEEKLY;UNTIL=20260223T100000Z\r\n") },
                { "work/b.ics", event(moved) } } },
        { "an old single event moved into the window by a file of its own",
            { { "work/a.ics", event("UID:x\r\nSUMMARY:Old\r\nDTSTART:20260223T100000Z\r\nDURATION:PT1H\r\n") },
                { "work/b.ics", event(moved) } } },
        { "a series in a zone its file defines, its moved instance in another file",
            { { "work/a.ics",
                  calendar("BEGIN:VTIMEZONE\r\nTZID:Own\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
                           "TZOFFSETFROM:+0130\r\nTZOFFSETTO:+0130\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"
                           "BEGIN:VEVENT\r\nUID:x\r\nSUMMARY:Own zone\r\nDTSTART;TZID=Own:20260105T113000\r\n"
                           "DURATION:PT1H\r\nRRULE:FREQ=WEEKLY;UNTIL=20260420T100000Z\r\nEND:VEVENT\r\n") },
                { "work/b.ics", event(moved) } } },
        { "an instance of the window moved back into the past by a file of its own",
            { { "work/a.ics", event(weekly) },
                { "work/b.ics",
                    event("UID:x\r\nSUMMARY:Moved back\r\nRECURRENCE-ID:20260309T100000Z\r\n"
                          "DTSTART:20260202T100000Z\r\nDURATION:PT1H\r\n") } } },
        { "a to-do revised in a file of its own",
            { { "tasks/a.ics", todo("UID:t\r\nSEQUENCE:1\r\nSUMMARY:Due long ago\r\nDUE:20260101T090000Z\r\n") },
                { "tasks/b.ics", todo("UID:t\r\nSEQUENCE:2\r\nSUMMARY:Due soon\r\nDUE:20260310T090000Z\r\n") } } },
        { "a series and its moved instance in one file",
            { { "work/a.ics", event(weekly + "END:VEVENT\r\nBEGIN:VEVENT\r\n" + moved) } } },
        { "an item in two files beside a daily series",
            { { "work/a.ics", event(weekly) }, { "work/b.ics", event(moved) },
                { "home/d.ics",
                    event("UID:d\r\nSUMMARY:Daily\r\nDTSTART:20260301T080000Z\r\nRRULE:FREQ=DAILY;COUNT=20\r\n") } } },
    };
    for (const auto& row : rows) {
        for (const char* first : { "2026-03-04T06:00:00Z", "2026-03-04T23:59:00Z" }) {
            SCOPED_TRACE(std::string(row.name) + ", first read at " + first);
            QDir(root).removeRecursively();
            for (const auto& [path, bytes] : row.files)
                write(path, bytes);
            write(QStringLiteral("work/other.ics"), event("UID:o\r\nSUMMARY:Other\r\nDTSTART:20260101T080000Z\r\n"));
            // As the application keeps it: the last look serves while the watch says nothing.
            auto running = std::make_unique<CalendarFolderStore>(root);
            running->setChangeDelay(20);
            std::vector<TimePoint> times;
            for (int hours = 0; hours <= 9 * 24; hours += 6)
                times.push_back(at(first) + hours * 3600.0);
            times.push_back(times.back() - 86'400); // the clock put back
            times.push_back(at(first) + 18 * 3600.0 + 120); // the day's margin ahead used up
            int asked = 0;
            for (const TimePoint now : times) {
                SCOPED_TRACE("asked at " + iso(now).toStdString());
                if (++asked % 5 == 2) {
                    // Another file of the calendar changes: a look at the files the watch named.
                    QSignalSpy spy(running.get(), &CalendarStore::changed);
                    write(QStringLiteral("work/other.ics"),
                        event("UID:o\r\nSUMMARY:Other " + QByteArray::number(asked) + "\r\nDTSTART:20260101T080000Z\r\n"));
                    ASSERT_TRUE(spy.wait(5000));
                }
                const QStringList kept = weekFrom(*running, now);
                auto fresh = open();
                const QStringList expected = weekFrom(*fresh, now);
                EXPECT_EQ(kept, expected);
                if (kept != expected) break; // the next times would say the same
            }
        }
    }
}

// What a fresh store gives for the series at the two times the running store was seen
// to differ: the moved instance at its new time, and none at its old one.
TEST_F(CalendarFolder, AMovedInstanceInAFileOfItsOwnIsListedAtItsNewTime)
{
    write(QStringLiteral("work/a.ics"), event(weekly));
    write(QStringLiteral("work/b.ics"), event(moved));
    auto store = std::make_unique<CalendarFolderStore>(root);
    const QStringList expected { "work/a.ics Moved 2026-03-10T10:00:00Z", "work/a.ics Weekly 2026-03-09T10:00:00Z" };
    EXPECT_EQ(weekFrom(*store, at("2026-03-04T06:00:00Z")), expected);
    EXPECT_EQ(weekFrom(*store, at("2026-03-05T00:01:00Z")), expected);
    EXPECT_EQ(weekFrom(*store, at("2026-03-09T09:00:00Z")), expected);
}

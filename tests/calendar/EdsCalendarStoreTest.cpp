/*
 * Tests of the store that reads the desktop calendar service, run against calendars that the
 * DesktopCalendars fixture makes through the service's own client library. Each test adds sources
 * and puts items in with receive, modify or remove. It then opens a store that has settled over a
 * window and checks the calendars, event instances and reminders the store gives. Several tests
 * hold the store's answers against a CalendarFolderStore reading the same text from files, or
 * against a freshly opened store, so any difference between the readers shows as a failure. Tests
 * of live changes act in the service and then wait for both the store's changed signal and a
 * matching answer. Calendar identifiers are "eds:" plus the source UID, and item identifiers add
 * "/" and the item's UID.
 */
#include "DesktopCalendarFixture.h"
#include "support/LogCapture.h"
#include "support/Patience.h"

using namespace vantorel;
using namespace vantorel::testing;

namespace {

// The week most tests read, as a half-open range from midnight UTC on the 9th to midnight UTC
// seven days later.
const TimePoint from = at("2026-03-09T00:00:00Z");
const TimePoint to = at("2026-03-16T00:00:00Z");

// Gives the first calendar with the identifier, or nullptr. The pointer points into the list, so
// callers keep the list in a local variable for as long as they use the pointer.
const CalendarStoreCalendar* find(const QList<CalendarStoreCalendar>& list, const QString& id)
{
    for (const auto& c : list) {
        if (c.identifier == id) return &c;
    }
    return nullptr;
}

// One "title start end" string per instance, sorted so that comparisons do not depend on the order
// the store lists them in. An event without a title yields a string that begins with a space.
QStringList summary(const QList<CalendarStoreEvent>& events)
{
    QStringList out;
    for (const auto& e : events)
        out.append(e->title.value_or(QString()) + u' ' + iso(*e->startDate) + u' ' + iso(*e->endDate));
    out.sort();
    return out;
}

} // namespace

TEST_F(DesktopCalendars, ListsEnabledCalendarsAndTaskListsWithTheirDetails)
{
    // Three sources cover the listing rules: a calendar with a colour, a task list, and a calendar
    // committed disabled.
    const QString work = addSource("Work", false, "#3465a4");
    const QString chores = addSource("Chores", true);
    const QString hidden = addSource("Hidden", false, nullptr, false);
    // open returns only once the store has settled over the window, so the listing below is
    // complete.
    auto store = open(from, to);
    EXPECT_EQ(store->authorizationStatus(CalendarEntityType::event), CalendarAuthorizationStatus::fullAccess);
    EXPECT_EQ(store->unavailableReason(), std::nullopt);

    const auto calendars = store->calendars(CalendarEntityType::event);
    const auto lists = store->calendars(CalendarEntityType::reminder);
    const CalendarStoreCalendar* w = find(calendars, QStringLiteral("eds:") + work);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->title, QStringLiteral("Work"));
    // Sources made by addSource have the "local-stub" parent, and their calendars are expected
    // under this source title.
    EXPECT_EQ(w->sourceTitle, QStringLiteral("On This Computer"));
    EXPECT_EQ(w->color, QStringLiteral("#3465a4"));
    EXPECT_TRUE(w->allowsContentModifications);
    EXPECT_FALSE(w->isSubscribed);
    // A calendar is listed only for its own kind. The event calendar is absent from the reminder
    // lists, the task list is absent from the event calendars, and the disabled source is in
    // neither.
    EXPECT_EQ(find(lists, QStringLiteral("eds:") + work), nullptr);
    const CalendarStoreCalendar* c = find(lists, QStringLiteral("eds:") + chores);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->title, QStringLiteral("Chores"));
    EXPECT_EQ(find(calendars, QStringLiteral("eds:") + chores), nullptr);
    EXPECT_EQ(find(calendars, QStringLiteral("eds:") + hidden), nullptr);
}

// A calendar the service cannot open is listed with why, and the failure is logged once under
// the store's category, naming the calendar; the others are read as before.
TEST_F(DesktopCalendars, ACalendarThatCannotBeOpenedSaysWhy)
{
    // Capture starts before the store exists, so the message logged while the store connects is
    // caught.
    test::LogCapture log;
    // Named once per round: the calendars of earlier rounds stay in the service.
    static int round = 0;
    // The closing '.' keeps the search below exact: "Unopenable 1." does not match the line for
    // "Unopenable 10." from a later round.
    const QByteArray title = "Unopenable " + QByteArray::number(++round) + '.';
    // A backend name the service has no factory for, so connecting to this calendar fails while it
    // is still listed.
    const QString broken = addSource(title.constData(), false, nullptr, true, "no-such-backend");
    const QString work = addSource("Readable");
    // A readable calendar beside the broken one shows that one failure does not stop the others
    // being read.
    receive(client(work), event("UID:read\r\nSUMMARY:Read\r\nDTSTART:20260310T090000Z\r\nDTEND:20260310T091500Z\r\n"));
    auto store = open(from, to);

    const auto calendars = store->calendars(CalendarEntityType::event);
    const CalendarStoreCalendar* b = find(calendars, QStringLiteral("eds:") + broken);
    ASSERT_NE(b, nullptr);
    // unreadableReason is optional. It is set, and not empty, only for the calendar that failed.
    ASSERT_TRUE(b->unreadableReason);
    EXPECT_FALSE(b->unreadableReason->isEmpty());
    const CalendarStoreCalendar* w = find(calendars, QStringLiteral("eds:") + work);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->unreadableReason);
    EXPECT_EQ(store->events(from, to, { QStringLiteral("eds:") + work }, QTimeZone::utc()).size(), 1);

    // Exactly one line must name this calendar. A failure logged again on each read would give
    // more than one.
    const QStringList lines
        = log.containing(QStringLiteral("could not connect to the calendar ") + QString::fromUtf8(title));
    ASSERT_EQ(lines.size(), 1) << log.lines().join(u'\n').toStdString();
    EXPECT_TRUE(lines.front().startsWith(u"vantorel.platform: "));
}

TEST_F(DesktopCalendars, ReadsTheEventsOfTheWindow)
{
    const QString uid = addSource("Meetings");
    ECalClient* c = client(uid);
    // The second event lies three months after the window and must not be listed.
    receive(c, event("UID:one\r\nSUMMARY:Standup\r\nDTSTART:20260310T090000Z\r\nDTEND:20260310T091500Z\r\n"));
    receive(c, event("UID:far\r\nSUMMARY:Far away\r\nDTSTART:20260610T090000Z\r\nDTEND:20260610T091500Z\r\n"));
    auto store = open(from, to);
    const auto events = store->events(from, to, { QStringLiteral("eds:") + uid }, QTimeZone::utc());
    EXPECT_EQ(summary(events), QStringList({ "Standup 2026-03-10T09:00:00Z 2026-03-10T09:15:00Z" }));
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0]->calendarIdentifier, QStringLiteral("eds:") + uid);
    // The item identifier joins the calendar identifier and the event's UID with a slash.
    EXPECT_EQ(events[0]->calendarItemIdentifier, QStringLiteral("eds:") + uid + QStringLiteral("/one"));
    EXPECT_EQ(events[0]->calendarTitle, QStringLiteral("Meetings"));
}

namespace {

// Berlin is at +01:00 until the last Sunday of March and at +02:00 after it, so every time in the
// test week is one hour ahead of UTC. For example, 14:00 Berlin is 13:00Z.
const QByteArray berlinZone
    = "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nBEGIN:DAYLIGHT\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\n"
      "DTSTART:19700329T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\nEND:DAYLIGHT\r\nBEGIN:STANDARD\r\n"
      "TZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nDTSTART:19701025T030000\r\n"
      "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
// A zone no system knows by that name.
const QByteArray officeZone = "BEGIN:VTIMEZONE\r\nTZID:Office Time\r\nBEGIN:STANDARD\r\nTZOFFSETFROM:+0530\r\n"
                              "TZOFFSETTO:+0530\r\nDTSTART:19700101T000000\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";

// name becomes the file's name in the folder. text is written to that file and received into the
// service unchanged.
struct Item {
    const char* name;
    QByteArray text; // one calendar file
};

// The same items for both stores: what each gives must match.
const Item items[] = {
    { "zoned", calendar(berlinZone
                   + "BEGIN:VEVENT\r\nUID:zoned\r\nSUMMARY:Zoned\r\nDTSTART;TZID=Europe/Berlin:20260310T140000\r\n"
                     "DTEND;TZID=Europe/Berlin:20260310T150000\r\nEND:VEVENT\r\n") },
    { "weekly with exceptions",
        calendar(berlinZone
            + "BEGIN:VEVENT\r\nUID:weekly\r\nSUMMARY:Weekly\r\nDTSTART;TZID=Europe/Berlin:20260203T100000\r\n"
              "DTEND;TZID=Europe/Berlin:20260203T103000\r\nRRULE:FREQ=WEEKLY;COUNT=12\r\n"
              "EXDATE;TZID=Europe/Berlin:20260310T100000\r\nEND:VEVENT\r\n"
              "BEGIN:VEVENT\r\nUID:weekly\r\nSUMMARY:Weekly (moved)\r\n"
              "RECURRENCE-ID;TZID=Europe/Berlin:20260317T100000\r\n"
              "DTSTART;TZID=Europe/Berlin:20260312T160000\r\nDTEND;TZID=Europe/Berlin:20260312T170000\r\n"
              "END:VEVENT\r\n") },
    { "daily until", calendar("BEGIN:VEVENT\r\nUID:daily\r\nSUMMARY:Daily\r\nDTSTART:20260301T070000Z\r\n"
                              "DURATION:PT20M\r\nRRULE:FREQ=DAILY;UNTIL=20260311T070000Z\r\nEND:VEVENT\r\n") },
    { "all day", event("UID:allday\r\nSUMMARY:Holiday\r\nDTSTART;VALUE=DATE:20260311\r\n"
                       "DTEND;VALUE=DATE:20260313\r\n") },
    { "floating", event("UID:floating\r\nSUMMARY:Floating\r\nDTSTART:20260312T083000\r\nDTEND:20260312T090000\r\n") },
    { "own zone", calendar(officeZone
                      + "BEGIN:VEVENT\r\nUID:office\r\nSUMMARY:Office\r\nDTSTART;TZID=Office Time:20260313T100000\r\n"
                        "DTEND;TZID=Office Time:20260313T110000\r\nEND:VEVENT\r\n") },
    { "cancelled", event("UID:cancelled\r\nSUMMARY:Cancelled\r\nSTATUS:CANCELLED\r\nDTSTART:20260311T120000Z\r\n"
                         "DTEND:20260311T130000Z\r\n") },
    { "yearly all day", event("UID:birthday\r\nSUMMARY:Birthday\r\nDTSTART;VALUE=DATE:20000314\r\n"
                              "RRULE:FREQ=YEARLY\r\n") },
};

// Only three of these are both incomplete and due within the windows. "done" is completed, "no due
// date" has nothing to place it in a window, and "due later" falls in June.
const Item todos[] = {
    { "due in a zone", calendar(berlinZone
                           + "BEGIN:VTODO\r\nUID:call\r\nSUMMARY:Call back\r\nDUE;TZID=Europe/Berlin:20260311T090000\r\n"
                             "END:VTODO\r\n") },
    { "due on a day", todo("UID:bins\r\nSUMMARY:Bins\r\nDUE;VALUE=DATE:20260312\r\n") },
    { "due in UTC", todo("UID:utc\r\nSUMMARY:Report\r\nDUE:20260313T170000Z\r\n") },
    { "done", todo("UID:done\r\nSUMMARY:Done\r\nDUE:20260311T090000Z\r\nSTATUS:COMPLETED\r\n"
                   "COMPLETED:20260309T090000Z\r\n") },
    { "no due date", todo("UID:someday\r\nSUMMARY:Someday\r\n") },
    { "due later", todo("UID:later\r\nSUMMARY:Later\r\nDUE:20260610T090000Z\r\n") },
};

// One line per instance: title, start, end, whether all day, and the status as its integer value.
// The list is sorted so the two stores can be compared in any order.
QStringList describe(const QList<CalendarStoreEvent>& events)
{
    QStringList out;
    for (const auto& e : events)
        out.append(QStringLiteral("%1 | %2 | %3 | %4 | %5")
                       .arg(e->title.value_or(QString()), iso(*e->startDate), iso(*e->endDate),
                           e->isAllDay ? QStringLiteral("all day") : QStringLiteral("timed"))
                       .arg(int(e->status)));
    out.sort();
    return out;
}

// The due date, then "-" where the due components carry no time or no zone. A reminder with no due
// components gives an empty date.
QStringList describe(const QList<CalendarStoreReminder>& reminders)
{
    QStringList out;
    for (const auto& r : reminders) {
        const auto& d = r.dueDateComponents;
        out.append(QStringLiteral("%1 | %2 %3 %4")
                       .arg(r.title, d ? d->date.toString(Qt::ISODate) : QString(),
                           d && d->time ? d->time->toString(Qt::ISODate) : QStringLiteral("-"),
                           d && d->timeZone ? QString::fromUtf8(d->timeZone->id()) : QStringLiteral("-")));
    }
    out.sort();
    return out;
}

} // namespace

TEST_F(DesktopCalendars, GivesTheSameInstancesAsTheCalendarFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder store's root. Event files go under "events/" and task files under "tasks/", and
    // the identifiers passed to it below name those directories.
    const QString root = dir.path() + QStringLiteral("/calendars");
    // An ASSERT inside this lambda returns only from the lambda, so a file that fails to open
    // stops that file alone and not the test.
    auto file = [&](const QString& relative, const QByteArray& text) {
        QDir().mkpath(QFileInfo(root + u'/' + relative).absolutePath());
        QFile f(root + u'/' + relative);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    const QString events = addSource("Side by side");
    const QString tasks = addSource("Side by side tasks", true);
    ECalClient* eventClient = client(events);
    ECalClient* taskClient = client(tasks, true);
    // Every item goes both to a file and into the service, so both stores read identical text.
    for (const Item& i : items) {
        file(QStringLiteral("events/") + QString::fromLatin1(i.name) + QStringLiteral(".ics"), i.text);
        receive(eventClient, i.text);
    }
    for (const Item& i : todos) {
        file(QStringLiteral("tasks/") + QString::fromLatin1(i.name) + QStringLiteral(".ics"), i.text);
        receive(taskClient, i.text);
    }
    // Series examples from the expected week: the daily rule ends at 07:00Z on the 11th inclusive,
    // giving the 9th, 10th and 11th. The weekly series excludes its instance on the 10th, and its
    // instance on the 17th is moved into the week, to 16:00 Berlin on the 12th, which is 15:00Z.
    CalendarFolderStore folder(root);
    auto desktop = open(from, to);
    // Berlin is the view's zone. All-day and floating times are placed in it: the Holiday from the
    // 11th starts at Berlin midnight, 23:00Z on the 10th, and Floating at 08:30 becomes 07:30Z.
    const QTimeZone berlin("Europe/Berlin");
    // Windows of one day to a week, starting on different days.
    const std::pair<const char*, const char*> windows[] = {
        { "2026-03-09T00:00:00Z", "2026-03-16T00:00:00Z" },
        { "2026-03-10T12:00:00Z", "2026-03-11T12:00:00Z" },
        { "2026-03-12T00:00:00Z", "2026-03-14T00:00:00Z" },
    };
    // Three windows of different lengths and starting points. The second starts and ends at noon,
    // which cuts through days, so the two stores must also agree on instances that only overlap a
    // window's edge.
    for (const auto& [start, end] : windows) {
        SCOPED_TRACE(start);
        const QStringList expected = describe(folder.events(at(start), at(end), { "events/events" }, berlin));
        const QStringList actual
            = describe(desktop->events(at(start), at(end), { QStringLiteral("eds:") + events }, berlin));
        EXPECT_EQ(actual, expected);
        // Without this check, both stores giving nothing would pass as agreement.
        EXPECT_FALSE(expected.isEmpty());
        const QStringList expectedReminders
            = describe(await(folder.incompleteReminders(at(start), at(end), { "tasks/tasks" }, berlin)));
        const QStringList actualReminders = describe(
            await(desktop->incompleteReminders(at(start), at(end), { QStringLiteral("eds:") + tasks }, berlin)));
        // Reminders are awaited on both sides, and incomplete reminders must match in the same way
        // events do.
        EXPECT_EQ(actualReminders, expectedReminders);
    }
    // The whole week, spelt out once, so that both stores agreeing on a wrong answer shows too.
    EXPECT_EQ(describe(desktop->events(from, to, { QStringLiteral("eds:") + events }, berlin)),
        QStringList({
            "Birthday | 2026-03-13T23:00:00Z | 2026-03-14T23:00:00Z | all day | 0",
            "Cancelled | 2026-03-11T12:00:00Z | 2026-03-11T13:00:00Z | timed | 3",
            "Daily | 2026-03-09T07:00:00Z | 2026-03-09T07:20:00Z | timed | 0",
            "Daily | 2026-03-10T07:00:00Z | 2026-03-10T07:20:00Z | timed | 0",
            "Daily | 2026-03-11T07:00:00Z | 2026-03-11T07:20:00Z | timed | 0",
            "Floating | 2026-03-12T07:30:00Z | 2026-03-12T08:00:00Z | timed | 0",
            "Holiday | 2026-03-10T23:00:00Z | 2026-03-12T23:00:00Z | all day | 0",
            "Office | 2026-03-13T04:30:00Z | 2026-03-13T05:30:00Z | timed | 0",
            "Weekly (moved) | 2026-03-12T15:00:00Z | 2026-03-12T16:00:00Z | timed | 0",
            "Zoned | 2026-03-10T13:00:00Z | 2026-03-10T14:00:00Z | timed | 0",
        }));
    // A date-only due date shows "- -". A UTC due date keeps UTC as its zone, and a due date in a
    // zone keeps that zone's own name and wall time.
    EXPECT_EQ(describe(await(desktop->incompleteReminders(from, to, { QStringLiteral("eds:") + tasks }, berlin))),
        QStringList({ "Bins | 2026-03-12 - -", "Call back | 2026-03-11 09:00:00 Europe/Berlin",
            "Report | 2026-03-13 17:00:00 UTC" }));
}

// Repeating items as other programs write them read the same through the service as from a
// calendar folder: a rule ending at a UTC moment, extra periods, an all-day series whose moved
// day is named by a midnight in the writer's zone, zones the system knows by an older or a Windows
// name, two revisions naming one moved instance in two forms, and a zone nobody defines, the only
// one the service is asked for. (An override of this and every later instance is not among them:
// the service, taking one in, ends the series before it itself.)
TEST_F(DesktopCalendars, ReadsRepeatingItemsAsTheirWritersMeanThem)
{
    // One text per case of the comment above. Each is received into one calendar and also written
    // to its own file, so both readers see the same bytes.
    const QByteArray texts[] = {
        event("UID:until\r\nSUMMARY:Until\r\nDTSTART;TZID=Europe/Berlin:20260309T040000\r\n"
              "RRULE:FREQ=DAILY;UNTIL=20260311T030000Z\r\n"),
        event("UID:periods\r\nSUMMARY:Periods\r\nDTSTART:20260312T120000Z\r\nDURATION:PT1H\r\n"
              "RDATE;VALUE=PERIOD:20260313T120000Z/20260313T150000Z,20260314T120000Z/PT2H\r\n"),
        calendar("BEGIN:VEVENT\r\nUID:allday\r\nSUMMARY:All day\r\nDTSTART;VALUE=DATE:20260305\r\n"
                 "RRULE:FREQ=WEEKLY;BYDAY=TH;COUNT=3\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nUID:allday\r\n"
                 "SUMMARY:All day (moved)\r\nRECURRENCE-ID;TZID=GMT Standard Time:20260312T000000\r\n"
                 "DTSTART;VALUE=DATE:20260313\r\nDTEND;VALUE=DATE:20260314\r\nEND:VEVENT\r\n"),
        event("UID:unknown\r\nSUMMARY:Unknown zone\r\nDTSTART;TZID=Customized Time Zone:20260310T090000\r\n"
              "DTEND;TZID=Customized Time Zone:20260310T100000\r\n"),
        event("UID:linked\r\nSUMMARY:Older zone name\r\nDTSTART;TZID=Asia/Calcutta:20260310T090000\r\n"),
        event("UID:windows\r\nSUMMARY:Windows zone name\r\nDTSTART;TZID=FLE Standard Time:20260310T090000\r\n"),
        calendar("BEGIN:VEVENT\r\nUID:revised\r\nSUMMARY:Revised\r\nDTSTART;TZID=Europe/Berlin:20260309T100000\r\n"
                 "DURATION:PT1H\r\nRRULE:FREQ=DAILY;COUNT=3\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nUID:revised\r\n"
                 "SUMMARY:Revised (1)\r\nSEQUENCE:1\r\nRECURRENCE-ID;TZID=Europe/Berlin:20260310T100000\r\n"
                 "DTSTART:20260310T130000Z\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nUID:revised\r\nSUMMARY:Revised (2)\r\n"
                 "SEQUENCE:2\r\nRECURRENCE-ID:20260310T090000Z\r\nDTSTART:20260310T150000Z\r\nEND:VEVENT\r\n"),
        // An exclusion and a moved instance named without a zone: in the series' zone.
        event("UID:floating-exclusion\r\nSUMMARY:Excluded without a zone\r\n"
              "DTSTART;TZID=Europe/Berlin:20260309T110000\r\nDURATION:PT1H\r\nRRULE:FREQ=DAILY;COUNT=3\r\n"
              "EXDATE:20260310T110000\r\n"),
        calendar("BEGIN:VEVENT\r\nUID:floating-move\r\nSUMMARY:Moved without a zone\r\n"
                 "DTSTART;TZID=Europe/Berlin:20260309T110000\r\nDURATION:PT1H\r\nRRULE:FREQ=DAILY;COUNT=3\r\n"
                 "END:VEVENT\r\nBEGIN:VEVENT\r\nUID:floating-move\r\nSUMMARY:Moved without a zone (moved)\r\n"
                 "RECURRENCE-ID:20260310T110000\r\nDTSTART;TZID=Europe/Berlin:20260310T150000\r\nEND:VEVENT\r\n"),
    };
    // Read in New York, which is at -04:00 from the 8th. Until at 04:00 Berlin is 03:00Z, and its
    // rule includes the 11th. Calcutta at 09:00 is 03:30Z, and "FLE Standard Time" at 09:00 is
    // 07:00Z. The undefined zone is floating, so 09:00 New York is 13:00Z. The moved all-day date,
    // the 13th, starts at New York midnight, 04:00Z. Items with no end are zero-length.
    const QStringList expected {
        "All day (moved) 2026-03-13T04:00:00Z 2026-03-14T04:00:00Z",
        "Excluded without a zone 2026-03-09T10:00:00Z 2026-03-09T11:00:00Z",
        "Excluded without a zone 2026-03-11T10:00:00Z 2026-03-11T11:00:00Z",
        "Moved without a zone (moved) 2026-03-10T14:00:00Z 2026-03-10T15:00:00Z",
        "Moved without a zone 2026-03-09T10:00:00Z 2026-03-09T11:00:00Z",
        "Moved without a zone 2026-03-11T10:00:00Z 2026-03-11T11:00:00Z",
        "Older zone name 2026-03-10T03:30:00Z 2026-03-10T03:30:00Z",
        "Periods 2026-03-12T12:00:00Z 2026-03-12T13:00:00Z",
        "Periods 2026-03-13T12:00:00Z 2026-03-13T15:00:00Z",
        "Periods 2026-03-14T12:00:00Z 2026-03-14T14:00:00Z",
        "Revised (2) 2026-03-10T15:00:00Z 2026-03-10T16:00:00Z",
        "Revised 2026-03-09T09:00:00Z 2026-03-09T10:00:00Z",
        "Revised 2026-03-11T09:00:00Z 2026-03-11T10:00:00Z",
        "Unknown zone 2026-03-10T13:00:00Z 2026-03-10T14:00:00Z",
        "Until 2026-03-09T03:00:00Z 2026-03-09T03:00:00Z",
        "Until 2026-03-10T03:00:00Z 2026-03-10T03:00:00Z",
        "Until 2026-03-11T03:00:00Z 2026-03-11T03:00:00Z",
        "Windows zone name 2026-03-10T07:00:00Z 2026-03-10T07:00:00Z",
    };
    // The view zone differs from every zone the items name, so floating times and all-day dates
    // show whether each reader places them in the view zone.
    const QTimeZone newYork("America/New_York");

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString uid = addSource("As written");
    ECalClient* c = client(uid);
    // File i is named by its index, so every text gets its own file in the one "written"
    // directory.
    for (qsizetype i = 0; i < qsizetype(std::size(texts)); ++i) {
        receive(c, texts[i]);
        QDir().mkpath(dir.path() + QStringLiteral("/written"));
        QFile f(dir.path() + QStringLiteral("/written/%1.ics").arg(i));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texts[i]);
    }
    CalendarFolderStore folder(dir.path());
    // The folder store is read before log capture starts, so the count below covers the
    // service-backed store alone.
    EXPECT_EQ(summary(folder.events(from, to, { QStringLiteral("events/written") }, newYork)), expected);
    test::LogCapture log;
    auto store = open(from, to);
    EXPECT_EQ(summary(store->events(from, to, { QStringLiteral("eds:") + uid }, newYork)), expected);
    // The undefined zone is the only one that gives this message. More than one line means the
    // store asked about it again or failed on a zone it should know.
    EXPECT_EQ(log.containing(QStringLiteral("could not read a time zone")).size(), 1)
        << log.lines().join(u'\n').toStdString();
}

TEST_F(DesktopCalendars, AnInstanceMovedOutOfTheWindowLeavesAGapInItsSeries)
{
    const QString uid = addSource("Moved away");
    ECalClient* c = client(uid);
    // The 10 March instance moves to April, far outside the week read: only the series' other
    // days remain in the week; the moved one shows where it went.
    receive(c, calendar("BEGIN:VEVENT\r\nUID:standing\r\nSUMMARY:Standing\r\nDTSTART:20260308T080000Z\r\n"
                        "DTEND:20260308T081500Z\r\nRRULE:FREQ=DAILY;COUNT=5\r\nEND:VEVENT\r\n"
                        "BEGIN:VEVENT\r\nUID:standing\r\nSUMMARY:Standing (moved)\r\n"
                        "RECURRENCE-ID:20260310T080000Z\r\nDTSTART:20260420T080000Z\r\n"
                        "DTEND:20260420T081500Z\r\nEND:VEVENT\r\n"));
    // The series runs daily from the 8th for five days. The week from the 9th therefore holds the
    // 9th, 11th and 12th, because the 10th has moved away.
    auto store = open(from, to);
    const QString id = QStringLiteral("eds:") + uid;
    EXPECT_EQ(summary(store->events(from, to, { id }, QTimeZone::utc())),
        QStringList({ "Standing 2026-03-09T08:00:00Z 2026-03-09T08:15:00Z",
            "Standing 2026-03-11T08:00:00Z 2026-03-11T08:15:00Z",
            "Standing 2026-03-12T08:00:00Z 2026-03-12T08:15:00Z" }));
    // The moved instance shows in a window that holds only its new day.
    EXPECT_EQ(summary(store->events(at("2026-04-20T00:00:00Z"), at("2026-04-21T00:00:00Z"), { id },
                  QTimeZone::utc())),
        QStringList({ "Standing (moved) 2026-04-20T08:00:00Z 2026-04-20T08:15:00Z" }));
}

TEST_F(DesktopCalendars, SeesChangesLive)
{
    // meetingAndSeries returns its client and store by value in a struct, and the structured
    // binding takes ownership of the store here.
    auto [uid, ids, c, store] = meetingAndSeries("Live", from, to);
    QSignalSpy changed(store.get(), &CalendarStore::changed);
    auto week = [&] { return summary(store->events(from, to, ids, QTimeZone::utc())); };
    ASSERT_TRUE(week().contains("Moving 2026-03-10T09:00:00Z 2026-03-10T09:30:00Z"));
    // 8 is the seven daily Series instances within the week and the one Moving meeting.
    ASSERT_EQ(week().size(), 8);

    struct Step {
        const char* name;
        std::function<void()> act;
        std::function<bool(const QStringList&)> seen;
    };
    const Step steps[] = {
        { "moved",
            [&] {
                modify(c, "BEGIN:VEVENT\r\nUID:moving\r\nSUMMARY:Moving\r\nDTSTART:20260311T150000Z\r\n"
                          "DTEND:20260311T153000Z\r\nEND:VEVENT\r\n");
            },
            [](const QStringList& w) {
                return w.contains("Moving 2026-03-11T15:00:00Z 2026-03-11T15:30:00Z")
                    && !w.contains("Moving 2026-03-10T09:00:00Z 2026-03-10T09:30:00Z");
            } },
        { "moved back",
            [&] {
                modify(c, "BEGIN:VEVENT\r\nUID:moving\r\nSUMMARY:Moving\r\nDTSTART:20260310T090000Z\r\n"
                          "DTEND:20260310T093000Z\r\nEND:VEVENT\r\n");
            },
            [](const QStringList& w) { return w.contains("Moving 2026-03-10T09:00:00Z 2026-03-10T09:30:00Z"); } },
        { "added",
            [&] { receive(c, event("UID:new\r\nSUMMARY:New\r\nDTSTART:20260312T080000Z\r\nDTEND:20260312T081000Z\r\n")); },
            [](const QStringList& w) { return w.contains("New 2026-03-12T08:00:00Z 2026-03-12T08:10:00Z"); } },
        { "one instance moved on its own",
            [&] {
                // E_CAL_OBJ_MOD_THIS replaces only the instance named by RECURRENCE-ID. The rest
                // of the series stays as it was.
                modify(c,
                    "BEGIN:VEVENT\r\nUID:series\r\nSUMMARY:Series (moved)\r\nRECURRENCE-ID:20260313T120000Z\r\n"
                    "DTSTART:20260313T170000Z\r\nDTEND:20260313T173000Z\r\nEND:VEVENT\r\n",
                    E_CAL_OBJ_MOD_THIS);
            },
            [](const QStringList& w) {
                return w.contains("Series (moved) 2026-03-13T17:00:00Z 2026-03-13T17:30:00Z")
                    && !w.contains("Series 2026-03-13T12:00:00Z 2026-03-13T12:30:00Z");
            } },
        { "removed", [&] { remove(c, "moving"); },
            [](const QStringList& w) { return !w.join(u'\n').contains("Moving"); } },
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // The spy is cleared before each step, so a signal left over from the last step cannot
        // satisfy this one.
        changed.clear();
        QElapsedTimer clock;
        clock.start();
        s.act();
        // Both conditions are needed. The signal alone could arrive before the new data is read,
        // and the content alone could already hold from an earlier step.
        EXPECT_TRUE(test::waitUntil([&] { return changed.count() > 0 && s.seen(week()); }))
            << week().join(u'\n').toStdString();
        // Records how many milliseconds each step took to be seen, as a property of the test's
        // result.
        RecordProperty(s.name, int(clock.elapsed()));
    }
    EXPECT_EQ(week().size(), 8); // the series' 7, and the new one
}

// Asked again with nothing changed, the store answers with the very list it gave, also for a
// window moved within what it read; a window moved past an instance, and every change in the
// service (an item added, modified, removed, the calendar renamed), gives a new, right answer.
TEST_F(DesktopCalendars, AnUnchangedCalendarIsAnsweredWithTheListItGave)
{
    auto [uid, ids, c, store] = meetingAndSeries("Kept", from, to);
    QSignalSpy changed(store.get(), &CalendarStore::changed);
    // %1 is the day and %2 the hour. Every instance in this test lasts half an hour.
    const QString hour = QStringLiteral(" 2026-03-%1T%2:00:00Z 2026-03-%1T%2:30:00Z");
    // This lambda hides the namespace-level at inside the test. at("Moving", 10, 9) gives "Moving
    // 2026-03-10T09:00:00Z 2026-03-10T09:30:00Z", padding both numbers to two digits.
    auto at = [&](const char* title, int day, int time) {
        return QString::fromUtf8(title) + hour.arg(day, 2, 10, QChar(u'0')).arg(time, 2, 10, QChar(u'0'));
    };
    auto series = [&](int first, int last) {
        QStringList days;
        for (int d = first; d <= last; ++d)
            days.append(at("Series", d, 12));
        return days;
    };
    // A check added to the summary comparison. It holds only if every event carries the given
    // calendar title.
    auto titled = [](const QString& title) {
        return [title](const QList<CalendarStoreEvent>& events) {
            return std::all_of(events.cbegin(), events.cend(), [&](const auto& e) { return e->calendarTitle == title; });
        };
    };
    struct Step {
        const char* name;
        std::function<void()> change; // in the service; none: the store is only asked again
        TimePoint start;
        TimePoint end;
        QStringList week;
        bool sameList; // the list given before
        std::function<bool(const QList<CalendarStoreEvent>&)> also = {};
    };
    // The seven Series days from the 9th to the 15th, plus Moving on the 10th.
    const QStringList first = series(9, 15) + QStringList { at("Moving", 10, 9) };
    // Moving the window an hour later keeps the same list: from 01:00 on the 9th to 01:00 on the
    // 16th, no instance starts or ends within the hour moved. Moving it 12.5 hours starts the
    // window at 12:30, exactly when the 9th's instance ends, so that instance drops out and the
    // 16th's comes in.
    const Step steps[] = {
        { "asked again", {}, from, to, first, true },
        { "the window an hour on", {}, from + 3600, to + 3600, first, true },
        // The first instance has ended, the next day's has begun.
        { "the window past an instance", {}, from + 12.5 * 3600, to + 12.5 * 3600,
            series(10, 16) + QStringList { at("Moving", 10, 9) }, false },
        { "the window back", {}, from, to, first, false },
        { "an item added",
            [&] { receive(c, event("UID:new\r\nSUMMARY:New\r\nDTSTART:20260312T080000Z\r\nDTEND:20260312T083000Z\r\n")); },
            from, to, first + QStringList { at("New", 12, 8) }, false },
        { "an item modified",
            [&] {
                modify(c, "BEGIN:VEVENT\r\nUID:moving\r\nSUMMARY:Moving\r\nDTSTART:20260311T150000Z\r\n"
                          "DTEND:20260311T153000Z\r\nEND:VEVENT\r\n");
            },
            from, to, series(9, 15) + QStringList { at("Moving", 11, 15), at("New", 12, 8) }, false },
        { "an item removed", [&] { remove(c, "new"); }, from, to,
            series(9, 15) + QStringList { at("Moving", 11, 15) }, false },
        { "the calendar renamed",
            [&] {
                // source() keeps a reference to the source for TearDown to release. Writing it
                // tells the service about the rename.
                ESource* s = source(uid);
                e_source_set_display_name(s, "Renamed");
                EXPECT_TRUE(e_source_write_sync(s, nullptr, nullptr));
            },
            from, to, series(9, 15) + QStringList { at("Moving", 11, 15) }, false, titled(u"Renamed"_qs) },
    };
    // The first answer is the baseline that the first step's sameList compares with.
    QList<CalendarStoreEvent> before = store->events(from, to, ids, QTimeZone::utc());
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        QStringList expected = step.week;
        expected.sort();
        auto answer = [&] { return store->events(step.start, step.end, ids, QTimeZone::utc()); };
        auto right = [&](const QList<CalendarStoreEvent>& events) {
            return summary(events) == expected && (!step.also || step.also(events));
        };
        // After a change, wait for the signal and the right answer, and then for the store to
        // settle. Otherwise the next read could come while the store is still working, and get
        // another list.
        if (step.change) {
            changed.clear();
            step.change();
            EXPECT_TRUE(test::waitUntil([&] { return changed.count() > 0 && right(answer()); }))
                << summary(answer()).join(u'\n').toStdString();
            EXPECT_TRUE(test::waitUntil([&] { return store->isSettled(); }));
        }
        const QList<CalendarStoreEvent> now = answer();
        EXPECT_TRUE(right(now)) << summary(now).join(u'\n').toStdString();
        // isSharedWith holds only when both lists share one data block. This tells the list the
        // store kept from an equal list it rebuilt.
        EXPECT_EQ(now.isSharedWith(before), step.sameList);
        // Asked again at once: the list just given.
        EXPECT_TRUE(answer().isSharedWith(now));
        // Each step compares with the answer given just before it, so "the window back" is not
        // shared: the list kept then was for the moved window.
        before = now;
    }
}

// What the views match is told once read, without the quiet time that gathers later changes.
TEST_F(DesktopCalendars, TheFirstReadIsToldWithoutTheQuietTime)
{
    const QString uid = addSource("First");
    const QStringList ids { QStringLiteral("eds:") + uid };
    receive(client(uid), event("UID:first\r\nSUMMARY:First\r\nDTSTART:20260310T090000Z\r\nDTEND:20260310T093000Z\r\n"));
    EdsCalendarStore store;
    // A delay far longer than any wait here, so a changed signal can only come from the first
    // read's own notice.
    store.setChangeDelay(600'000);
    // Settling alone is not enough: the source must also be listed, or the window below would be
    // asked of no calendar.
    ASSERT_TRUE(test::waitUntil([&] { return store.isSettled() && !store.calendars(CalendarEntityType::event).isEmpty(); }));
    QSignalSpy changed(&store, &CalendarStore::changed);
    EXPECT_TRUE(store.events(from, to, ids, QTimeZone::utc()).isEmpty()); // asks for the window
    // The window was not read yet when first asked. The store must tell of it by itself once the
    // read is done.
    EXPECT_TRUE(test::waitUntil([&] { return changed.count() > 0; }));
    EXPECT_EQ(summary(store.events(from, to, ids, QTimeZone::utc())),
        QStringList { "First 2026-03-10T09:00:00Z 2026-03-10T09:30:00Z" });
}

TEST_F(DesktopCalendars, SourcesAddedDisabledAndRemovedShowInTheNextRefresh)
{
    // The store is open before the source exists, so the new calendar must arrive through the
    // store's watch of the registry.
    auto store = open(from, to);
    QSignalSpy changed(store.get(), &CalendarStore::changed);
    auto listed = [&](const QString& uid) {
        return find(store->calendars(CalendarEntityType::event), QStringLiteral("eds:") + uid) != nullptr;
    };
    const QString uid = addSource("Arriving");
    ASSERT_TRUE(test::waitUntil([&] { return listed(uid); }));
    // Told once the change delay has passed.
    EXPECT_TRUE(test::waitUntil([&] { return changed.count() > 0; }));
    // Its events are read once it is there.
    receive(client(uid), event("UID:x\r\nSUMMARY:Arrived\r\nDTSTART:20260310T090000Z\r\nDTEND:20260310T091500Z\r\n"));
    // Polled, because the store learns of the new calendar's contents a little after it is listed.
    EXPECT_TRUE(test::waitUntil(
        [&] {
            return store->events(from, to, { QStringLiteral("eds:") + uid }, QTimeZone::utc()).size() == 1;
        }));

    ESource* s = source(uid);
    // Disabling and enabling go through e_source_write_sync. The store must drop the calendar and
    // its events, and then list it again.
    e_source_set_enabled(s, FALSE);
    ASSERT_TRUE(e_source_write_sync(s, nullptr, nullptr));
    EXPECT_TRUE(test::waitUntil([&] { return !listed(uid); }));
    EXPECT_TRUE(store->events(from, to, { QStringLiteral("eds:") + uid }, QTimeZone::utc()).isEmpty());
    e_source_set_enabled(s, TRUE);
    ASSERT_TRUE(e_source_write_sync(s, nullptr, nullptr));
    EXPECT_TRUE(test::waitUntil([&] { return listed(uid); }));

    // A renamed calendar keeps its identifier.
    e_source_set_display_name(s, "Renamed");
    ASSERT_TRUE(e_source_write_sync(s, nullptr, nullptr));
    EXPECT_TRUE(test::waitUntil(
        [&] {
            const auto calendars = store->calendars(CalendarEntityType::event);
            const auto* c = find(calendars, QStringLiteral("eds:") + uid);
            return c && c->title == u"Renamed";
        }));

    // Removing the source from the registry must take it out of the list.
    ASSERT_TRUE(e_source_remove_sync(s, nullptr, nullptr));
    EXPECT_TRUE(test::waitUntil([&] { return !listed(uid); }));
}

TEST_F(DesktopCalendars, CompletesReminders)
{
    const QString uid = addSource("Errands", true);
    const QStringList ids { QStringLiteral("eds:") + uid };
    ECalClient* c = client(uid, true);
    receive(c, todo("UID:milk\r\nSUMMARY:Milk\r\nDUE:20260311T090000Z\r\n"));
    // A daily repeating task due on the 10th, so completing it moves it to the next day's due
    // date.
    receive(c, todo("UID:water\r\nSUMMARY:Water plants\r\nDTSTART:20260310T080000Z\r\nDUE:20260310T090000Z\r\n"
                    "RRULE:FREQ=DAILY\r\n"));
    receive(c, todo("UID:post\r\nSUMMARY:Post\r\nDUE:20260312T090000Z\r\n"));
    auto store = open(from, to);
    auto titles = [&] {
        QStringList out;
        for (const auto& r : await(store->incompleteReminders(from, to, ids, QTimeZone::utc())))
            out.append(r.title + u' ' + r.dueDateComponents->date.toString(Qt::ISODate));
        out.sort();
        return out;
    };
    // Each reminder's due date is the date part in UTC, as the window's zone.
    ASSERT_EQ(titles(), QStringList({ "Milk 2026-03-11", "Post 2026-03-12", "Water plants 2026-03-10" }));

    const QString milk = ids[0] + QStringLiteral("/milk");
    const auto read = store->reminder(milk);
    ASSERT_TRUE(read.has_value());
    EXPECT_FALSE(read->isCompleted);
    EXPECT_TRUE(read->calendarAllowsContentModifications);
    // The completion is saved through the store and checked in the service itself, status and time
    // both, and not only in the store's view.
    ASSERT_TRUE(store->saveCompletedReminder(milk, at("2026-03-10T12:00:00Z")).has_value());
    const QByteArray saved = stored(c, "milk");
    EXPECT_TRUE(saved.contains("STATUS:COMPLETED")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("COMPLETED:20260310T120000Z")) << saved.toStdString();
    // The store's list catches up after the change arrives, so this waits.
    EXPECT_TRUE(test::waitUntil([&] { return !titles().join(u',').contains("Milk"); }));
    EXPECT_TRUE(store->reminder(milk)->isCompleted);

    // A repeating one moves on to its next due date.
    const QString water = ids[0] + QStringLiteral("/water");
    ASSERT_TRUE(store->reminder(water).has_value());
    ASSERT_TRUE(store->saveCompletedReminder(water, at("2026-03-10T12:00:00Z")).has_value());
    EXPECT_TRUE(
        test::waitUntil([&] { return titles().contains("Water plants 2026-03-11"); }))
        << titles().join(u',').toStdString();

    // One changed elsewhere since it was read is left alone.
    const QString post = ids[0] + QStringLiteral("/post");
    ASSERT_TRUE(store->reminder(post).has_value());
    // The task is changed in the service after the store read it. The store's save must detect
    // this and refuse.
    modify(c, "BEGIN:VTODO\r\nUID:post\r\nSUMMARY:Post the parcel\r\nDUE:20260312T090000Z\r\nEND:VTODO\r\n");
    const auto refused = store->saveCompletedReminder(post, at("2026-03-10T12:00:00Z"));
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), QStringLiteral("The reminder changed since it was read."));
    EXPECT_FALSE(stored(c, "post").contains("STATUS:COMPLETED"));

    // An unknown item and a calendar the store does not have both give no value, and neither
    // throws.
    EXPECT_FALSE(store->reminder(ids[0] + QStringLiteral("/nothing")).has_value());
    EXPECT_FALSE(store->saveCompletedReminder(QStringLiteral("eds:elsewhere/post"), 0).has_value());
}

TEST_F(DesktopCalendars, WhoTheUserIs)
{
    const QString uid = addSource("Invitations");
    const QStringList ids { QStringLiteral("eds:") + uid };
    // The attendee's address differs from the one set below only in case.
    receive(client(uid), event("UID:inv\r\nSUMMARY:Invitation\r\nDTSTART:20260310T090000Z\r\nDTEND:20260310T100000Z\r\n"
                               "ORGANIZER:mailto:boss@example.com\r\n"
                               "ATTENDEE;PARTSTAT=DECLINED:mailto:Me@Example.com\r\n"));
    auto store = open(from, to);
    // A local calendar has no address of its own: attendance is unknown, and the event stays.
    auto events = store->events(from, to, ids, QTimeZone::utc());
    ASSERT_EQ(events.size(), 1);
    EXPECT_TRUE(events[0]->currentUserAttendeeStatuses.isEmpty());
    EXPECT_FALSE(events[0]->organizerIsCurrentUser);

    // Matching the lowercase address must find the declined attendee, so matching ignores case.
    store->setUserAddresses({ QStringLiteral("me@example.com") });
    EXPECT_TRUE(test::waitUntil(
        [&] {
            events = store->events(from, to, ids, QTimeZone::utc());
            return events.size() == 1 && events[0]->currentUserAttendeeStatuses == QList<ParticipantStatus> { ParticipantStatus::declined };
        }));

    // The accounts' addresses the service knows are offered to the calendar folder.
    GError* error = nullptr;
    // A mail identity source added to the registry. The store must pick up its address while it
    // runs, lowercased as the check below expects.
    ESource* identity = e_source_new(nullptr, nullptr, &error);
    e_source_set_display_name(identity, "Mail");
    e_source_mail_identity_set_address(
        static_cast<ESourceMailIdentity*>(e_source_get_extension(identity, E_SOURCE_EXTENSION_MAIL_IDENTITY)),
        "Someone@Example.org");
    ASSERT_TRUE(e_source_registry_commit_source_sync(registry, identity, nullptr, &error));
    g_object_unref(identity);
    EXPECT_TRUE(test::waitUntil(
        [&] { return store->accountAddresses().contains(QStringLiteral("someone@example.org")); }));
}

TEST_F(DesktopCalendars, ReadsEveryRepeatingItemOfALargeCalendar)
{
    // Repeating items are read again whole by UID; hundreds arrive at once when a view starts.
    const QString uid = addSource("Many");
    QByteArray all = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
    // Each series has a start time whose minutes are i % 50. For example, i = 7 gives 100700, that
    // is 10:07:00Z. The daily series have no end, so each gives seven instances in the week.
    constexpr int count = 700;
    for (int i = 0; i < count; ++i)
        all += "BEGIN:VEVENT\r\nUID:r" + QByteArray::number(i) + "\r\nSUMMARY:Daily " + QByteArray::number(i)
            + "\r\nDTSTART:20260101T" + QByteArray::number(100000 + i % 50 * 100).mid(0) + "Z\r\n"
            + "DURATION:PT10M\r\nRRULE:FREQ=DAILY\r\nEND:VEVENT\r\n";
    all += "END:VCALENDAR\r\n";
    // All 700 arrive in one receive, so the store meets them all at once.
    receive(client(uid), all);
    auto store = open(from, to);
    // 700 series times 7 days gives 4900 instances. Any series the store fails to read shows as a
    // shortfall.
    EXPECT_EQ(store->events(from, to, { QStringLiteral("eds:") + uid }, QTimeZone::utc()).size(), count * 7);
}

// A store that runs for days answers every window, once it has settled, as a store opened at that
// moment does: asked every few hours for over a week and once with the clock put back a day, over
// single meetings, series, a moved instance and an old event moved into the window.
TEST_F(DesktopCalendars, ARunningStoreListsWhatAFreshStoreLists)
{
    const QString uid = addSource("Running");
    const QStringList ids { QStringLiteral("eds:") + uid };
    ECalClient* c = client(uid);
    // These items cover the listed cases: a meeting before the first window, one late on the 12th,
    // a daily series of 20, a weekly series with an instance moved into March, and a series that
    // ended but whose last instance was moved into the window.
    receive(c, event("UID:one\r\nSUMMARY:One\r\nDTSTART:20260306T090000Z\r\nDTEND:20260306T093000Z\r\n"));
    receive(c, event("UID:far\r\nSUMMARY:Far\r\nDTSTART:20260312T230000Z\r\nDTEND:20260312T233000Z\r\n"));
    receive(c,
        event("UID:daily\r\nSUMMARY:Daily\r\nDTSTART:20260301T080000Z\r\nDTEND:20260301T081500Z\r\n"
              "RRULE:FREQ=DAILY;COUNT=20\r\n"));
    receive(c,
        calendar("BEGIN:VEVENT\r\nUID:weekly\r\nSUMMARY:Weekly\r\nDTSTART:20260105T100000Z\r\nDURATION:PT1H\r\n"
                 "RRULE:FREQ=WEEKLY;UNTIL=20260420T100000Z\r\nEND:VEVENT\r\n"
                 "BEGIN:VEVENT\r\nUID:weekly\r\nSUMMARY:Moved\r\nRECURRENCE-ID:20260223T100000Z\r\n"
                 "DTSTART:20260310T100000Z\r\nDURATION:PT1H\r\nEND:VEVENT\r\n"));
    receive(c,
        calendar("BEGIN:VEVENT\r\nUID:old\r\nSUMMARY:Old\r\nDTSTART:20260105T140000Z\r\nDURATION:PT1H\r\n"
                 "RRULE:FREQ=WEEKLY;UNTIL=20260223T140000Z\r\nEND:VEVENT\r\n"
                 "BEGIN:VEVENT\r\nUID:old\r\nSUMMARY:Old moved\r\nRECURRENCE-ID:20260223T140000Z\r\n"
                 "DTSTART:20260309T140000Z\r\nDURATION:PT1H\r\nEND:VEVENT\r\n"));
    const TimePoint first = at("2026-03-04T06:00:00Z");
    // The running store starts on a window from 10 minutes before the first time to a week after
    // it, as the later windows are built.
    auto running = open(first - 600, first + 7 * 86'400);
    std::vector<TimePoint> times;
    // Every six hours from the first time, for nine days: 37 asks in all.
    for (int hours = 0; hours <= 9 * 24; hours += 6)
        times.push_back(first + hours * 3600.0);
    // The last ask goes back a day from the ask before it, as when the clock is put back.
    times.push_back(times.back() - 86'400); // the clock put back
    for (const TimePoint now : times) {
        SCOPED_TRACE("asked at " + iso(now).toStdString());
        const TimePoint start = now - 600;
        const TimePoint end = now + 7 * 86'400;
        // The answer given at once, before the store has caught up with the new window. It must
        // already match what the store gives once settled.
        const QStringList atOnce = summary(running->events(start, end, ids, QTimeZone::utc()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return running->isSettled(); }, 20000));
        const QStringList kept = summary(running->events(start, end, ids, QTimeZone::utc()));
        // A store opened fresh on the same window is the reference for what the running store
        // should list.
        auto fresh = open(start, end);
        EXPECT_EQ(kept, summary(fresh->events(start, end, ids, QTimeZone::utc())));
        EXPECT_EQ(atOnce, kept);
    }
}

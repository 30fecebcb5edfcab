/*
 * Drives CalendarFolderStore, through the CalendarFolder fixture, over a root folder whose
 * subfolders are calendars of .ics files, and checks what its answers hold. The fixture's write
 * puts bytes under the root, open builds a store over it, and eventsIn and remindersIn ask it for
 * a window; most tests compare sorted titles or described lines. Tests that lengthen the scan
 * lifetimes and shorten the change delay leave the folder watch as the store's only way to learn
 * of a change, so the answer after a changed signal shows what that notice alone made it read
 * again. Others check bad files, links, shared event contents, compact notes, records let go for
 * long-past items, files of many items, items gathered across files by UID, and zone names.
 */
#include "CalendarFolderFixture.h"
#include "calendar/CalendarItemParser.h"
#include "support/LogCapture.h"
#include "support/Patience.h"
#include "support/Unprivileged.h"

#include <QSignalSpy>
#include <QTest>
#include <cstdio>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace vantorel;
using namespace vantorel::testing;

namespace {

// The window most tests ask for: one UTC day, 10 March 2026.
const char* from = "2026-03-10T00:00:00Z";
const char* to = "2026-03-11T00:00:00Z";
// The control item, Good at 09:00 inside that window; tests that break other files expect it still
// read.
const QByteArray plain = event("UID:good\r\nSUMMARY:Good\r\nDTSTART:20260310T090000Z\r\n");

QStringList titles(const QList<CalendarStoreEvent>& events)
{
    QStringList out;
    for (const auto& e : events)
        out.append(e->title.value_or(QStringLiteral("<none>")));
    out.sort();
    return out;
}

} // namespace

// A subfolder holding events, or nothing, becomes an event calendar events/<folder>; one holding
// to-dos becomes a list tasks/<folder>; mixed, holding both, becomes both. The hidden folder and
// the file lying directly in the root give neither, as the expected lists show.
TEST_F(CalendarFolder, CollectionsBecomeCalendarsAndListsWithDistinctIdentifiers)
{
    write(QStringLiteral("work/a.ics"), plain);
    write(QStringLiteral("work/displayname"), "Work \xE2\x80\x94 team\n second line");
    write(QStringLiteral("work/color"), "\x01\x02 not a colour \xFF");
    write(QStringLiteral("chores/t.ics"), todo("UID:t\r\nSUMMARY:Bins\r\nDUE:20260310T180000Z\r\n"));
    // The control byte is dropped and the two invalid bytes each become one replacement character,
    // the two U+FFFD expected below.
    write(QStringLiteral("chores/displayname"), "\x07\xFF\xFE");
    write(QStringLiteral("mixed/e.ics"), plain);
    write(QStringLiteral("mixed/t.ics"), todo("UID:t2\r\nSUMMARY:Call\r\n"));
    // A 5000-byte name is past the limit for display names, so mixed keeps its folder name as
    // title.
    write(QStringLiteral("mixed/displayname"), QByteArray(5000, 'x'));
    // A folder with no files is still an event calendar, though not a reminder list.
    QDir().mkpath(root + QStringLiteral("/empty"));
    QDir().mkpath(root + QStringLiteral("/.hidden"));
    write(QStringLiteral(".hidden/h.ics"), plain);
    write(QStringLiteral("stray.ics"), plain);
    auto store = open();

    QStringList calendars, lists;
    for (const auto& c : store->calendars(CalendarEntityType::event))
        calendars.append(c.identifier + u'=' + c.title);
    for (const auto& c : store->calendars(CalendarEntityType::reminder))
        lists.append(c.identifier + u'=' + c.title);
    // Junk in displayname: control characters dropped, invalid bytes shown as replacement
    // characters, a name beyond its size limit not read; "color" is never read.
    EXPECT_EQ(calendars,
        QStringList({ QStringLiteral("events/empty=empty"), QStringLiteral("events/mixed=mixed"),
            QStringLiteral("events/work=Work — team") }));
    EXPECT_EQ(lists,
        QStringList({ QStringLiteral("tasks/chores=\uFFFD\uFFFD"), QStringLiteral("tasks/mixed=mixed") }));
    // Each names the folder it comes from.
    QStringList sources;
    // sourceTitle is calendars/ plus the folder name, in the same order as the calendar list.
    for (const auto& c : store->calendars(CalendarEntityType::event)) sources.append(c.sourceTitle);
    EXPECT_EQ(sources,
        QStringList({ QStringLiteral("calendars/empty"), QStringLiteral("calendars/mixed"), QStringLiteral("calendars/work") }));
}

TEST_F(CalendarFolder, EventFieldsMapToWhatTheServiceReads)
{
    // One event with every field read below: tentative, transparent, a link, a location, an
    // escaped line break in its notes, an alarm, another organizer, and the user listed twice
    // among attendees.
    write(QStringLiteral("work/a.ics"),
        event("UID:a\r\nSUMMARY:Planning\r\nDTSTART:20260310T090000Z\r\nDTEND:20260310T100000Z\r\n"
              "STATUS:TENTATIVE\r\nTRANSP:TRANSPARENT\r\nURL:https://meet.example.com/abc\r\n"
              "LOCATION:Room 4\r\nDESCRIPTION:Agenda\\nline two\r\n"
              "ORGANIZER:mailto:boss@example.com\r\n"
              "ATTENDEE;PARTSTAT=ACCEPTED:mailto:other@example.com\r\n"
              "ATTENDEE;PARTSTAT=TENTATIVE:MAILTO:Me@Example.com\r\n"
              "ATTENDEE:mailto:me@example.com\r\n"
              "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT10M\r\nEND:VALARM\r\n"));
    // No SUMMARY, TRANSP or URL; the user organizes it and attends with a participation status the
    // store does not know.
    write(QStringLiteral("work/b.ics"),
        event("UID:b\r\nDTSTART:20260310T120000Z\r\nSTATUS:CANCELLED\r\nORGANIZER:mailto:me@example.com\r\n"
              "ATTENDEE;PARTSTAT=X-UNKNOWN:mailto:me@example.com\r\n"));
    // The first address has a leading space, and a.ics writes the user's address with an
    // upper-case scheme and mixed case; both attendee lines still match, so the match trims and
    // ignores case. The second address is in no file.
    auto store = open({ QStringLiteral(" me@example.com"), QStringLiteral("second@example.com") });
    auto events = eventsIn(*store, at(from), at(to));
    ASSERT_EQ(events.size(), 2);
    // By start: a at 09:00 first, b at 12:00 second.
    std::sort(events.begin(), events.end(),
        [](const auto& a, const auto& b) { return *a->startDate < *b->startDate; });

    const CalendarStoreEvent& a = events[0];
    EXPECT_EQ(a->title, QStringLiteral("Planning"));
    // Both identifiers are the file's path below the root.
    EXPECT_EQ(a->eventIdentifier, QStringLiteral("work/a.ics"));
    EXPECT_EQ(a->calendarItemIdentifier, QStringLiteral("work/a.ics"));
    EXPECT_EQ(a->calendarIdentifier, QStringLiteral("events/work"));
    EXPECT_EQ(a->calendarTitle, QStringLiteral("work"));
    EXPECT_EQ(a->status, EventStatus::tentative);
    // TRANSP:TRANSPARENT maps to free; b, without TRANSP, is busy.
    EXPECT_EQ(a->availability, EventAvailability::free);
    ASSERT_TRUE(a->url.has_value());
    EXPECT_EQ(a->url->text(), QStringLiteral("https://meet.example.com/abc"));
    EXPECT_EQ(a->location, QStringLiteral("Room 4"));
    // The escape \n in DESCRIPTION comes back as a real line break.
    EXPECT_EQ(a->notes, CompactText::from(QStringLiteral("Agenda\nline two")));
    EXPECT_TRUE(a->hasAlarms);
    EXPECT_FALSE(a->organizerIsCurrentUser);
    // One status per attendee line naming the user, in file order: TENTATIVE, then pending for the
    // line without PARTSTAT.
    EXPECT_EQ(a->currentUserAttendeeStatuses,
        QList<ParticipantStatus>({ ParticipantStatus::tentative, ParticipantStatus::pending }));
    EXPECT_FALSE(a->isAllDay);

    const CalendarStoreEvent& b = events[1];
    EXPECT_EQ(b->title, std::nullopt);
    EXPECT_EQ(b->status, EventStatus::cancelled);
    EXPECT_EQ(b->availability, EventAvailability::busy);
    EXPECT_TRUE(b->organizerIsCurrentUser);
    // An unknown PARTSTAT value maps to unknown rather than pending.
    EXPECT_EQ(b->currentUserAttendeeStatuses, QList<ParticipantStatus>({ ParticipantStatus::unknown }));
    EXPECT_FALSE(b->hasAlarms);
    EXPECT_EQ(b->url, std::nullopt);

    // Without the user's addresses nobody is the user.
    auto anonymous = open();
    // Opened without addresses, neither file's organizer nor its attendees match the user.
    for (const auto& e : eventsIn(*anonymous, at(from), at(to))) {
        EXPECT_FALSE(e->organizerIsCurrentUser);
        EXPECT_TRUE(e->currentUserAttendeeStatuses.isEmpty());
    }
}

// Only the named calendar identifiers are read: an empty set gives no events rather than all, and
// a list identifier selects no events even for a folder that holds them.
TEST_F(CalendarFolder, OnlyTheAskedCalendarsAreRead)
{
    write(QStringLiteral("one/a.ics"), plain);
    write(QStringLiteral("two/b.ics"), event("UID:b\r\nSUMMARY:Other\r\nDTSTART:20260310T090000Z\r\n"));
    auto store = open();
    EXPECT_EQ(titles(store->events(at(from), at(to), { QStringLiteral("events/two") }, QTimeZone::utc())),
        QStringList({ QStringLiteral("Other") }));
    EXPECT_TRUE(store->events(at(from), at(to), {}, QTimeZone::utc()).isEmpty());
    EXPECT_TRUE(store->events(at(from), at(to), { QStringLiteral("tasks/two") }, QTimeZone::utc()).isEmpty());
}

// Every kind of bad input sits next to a good file; the good file is always read.
struct BadInput {
    const char* name;
    // Writes the bad files; it receives the fixture as a CalendarFolder and casts it to BadFolders
    // to reach the helpers below.
    std::function<void(CalendarFolder&)> make;
    QStringList expectedTitles; // besides "Good"
};

// Each case runs on a fresh fixture with one BadInput; the casts in the table's lambdas hold
// because ReadsTheRest passes this fixture itself to make.
class BadFolders : public CalendarFolder, public ::testing::WithParamInterface<BadInput> {
public:
    // Lets the table's functions reach the fixture's helpers.
    void put(const QString& relative, const QByteArray& bytes) { write(relative, bytes); }
    QString rootPath() const { return root; }
    // The fixture's temporary folder, which the link cases use as a place outside the root.
    QString outside() const { return dir.path(); }
};

// Makes gtest print a case by its name rather than its bytes.
void PrintTo(const BadInput& c, std::ostream* os)
{
    *os << c.name;
}

const BadInput badInputs[] = {
    { "unparsable",
        [](CalendarFolder& f) { static_cast<BadFolders&>(f).put("work/x.ics", "\x00\x01garbage{}\n\n"); },
        {} },
    { "end before begin",
        [](CalendarFolder& f) {
            // A stray END before a valid calendar spoils the whole file: E is not read.
            static_cast<BadFolders&>(f).put(
                "work/x.ics", "END:VEVENT\r\n" + event("UID:e\r\nSUMMARY:E\r\nDTSTART:20260310T100000Z\r\n"));
        },
        {} },
    { "not a calendar",
        [](CalendarFolder& f) {
            // A vCard is no calendar, so the file gives nothing.
            static_cast<BadFolders&>(f).put("work/x.ics", "BEGIN:VCARD\r\nFN:x\r\nEND:VCARD\r\n");
        },
        {} },
    { "several calendars in one file are all read, each item in them",
        [](CalendarFolder& f) {
            // Two whole calendars back to back in one file: both events are read.
            static_cast<BadFolders&>(f).put("work/x.ics",
                event("UID:x\r\nSUMMARY:First\r\nDTSTART:20260310T090000Z\r\n")
                    + event("UID:y\r\nSUMMARY:Second\r\nDTSTART:20260310T090000Z\r\n"));
        },
        { "First", "Second" } },
    { "a calendar and something else in one file",
        [](CalendarFolder& f) {
            // A vCard after a valid calendar makes the whole file unreadable, First included.
            static_cast<BadFolders&>(f).put("work/x.ics",
                event("UID:x\r\nSUMMARY:First\r\nDTSTART:20260310T090000Z\r\n")
                    + "BEGIN:VCARD\r\nFN:x\r\nEND:VCARD\r\n");
        },
        {} },
    { "missing UID is still read",
        [](CalendarFolder& f) {
            // Without a UID the event is still read.
            static_cast<BadFolders&>(f).put(
                "work/x.ics", event("SUMMARY:No uid\r\nDTSTART:20260310T100000Z\r\n"));
        },
        { "No uid" } },
    { "duplicate UID in a collection keeps the first file",
        [](CalendarFolder& f) {
            // Two files of one collection with one UID: x.ics sorts before y.ics, so Kept stands
            // and Copy is dropped.
            static_cast<BadFolders&>(f).put(
                "work/x.ics", event("UID:same\r\nSUMMARY:Kept\r\nDTSTART:20260310T100000Z\r\n"));
            static_cast<BadFolders&>(f).put(
                "work/y.ics", event("UID:same\r\nSUMMARY:Copy\r\nDTSTART:20260310T100000Z\r\n"));
        },
        { "Kept" } },
    { "two main entries in a file keep the first",
        [](CalendarFolder& f) {
            // The body closes the first VEVENT and opens a second one with the same UID and no
            // RECURRENCE-ID inside one calendar: two main entries, of which only Main is read.
            static_cast<BadFolders&>(f).put("work/x.ics",
                event("UID:z\r\nSUMMARY:Main\r\nDTSTART:20260310T100000Z\r\nEND:VEVENT\r\nBEGIN:"
                      "VEVENT\r\nUID:z\r\n"
                      "SUMMARY:Again\r\nDTSTART:20260310T110000Z\r\n"));
        },
        { "Main" } },
    { "invalid UTF-8 shown with replacement characters",
        [](CalendarFolder& f) {
            // \xE9 alone and \xFF are not valid UTF-8; each becomes one replacement character.
            static_cast<BadFolders&>(f).put(
                "work/x.ics", event("UID:u\r\nSUMMARY:Caf\xE9 \xFF\r\nDTSTART:20260310T100000Z\r\n"));
        },
        { "Caf\uFFFD \uFFFD" } },
    { "event without a start",
        [](CalendarFolder& f) {
            // An event without DTSTART is dropped.
            static_cast<BadFolders&>(f).put("work/x.ics", event("UID:s\r\nSUMMARY:Nothing\r\n"));
        },
        {} },
    { "impossible date",
        [](CalendarFolder& f) {
            // Month 13, day 45 and hour 99 make no date, so the event is dropped.
            static_cast<BadFolders&>(f).put(
                "work/x.ics", event("UID:d\r\nSUMMARY:Bad\r\nDTSTART:20261345T990000Z\r\n"));
        },
        {} },
    { "file over the bound",
        [](CalendarFolder& f) {
            // The notes alone are maximumFileBytes long, so the file is over the bound and nothing
            // in it is read.
            QByteArray notes = "DESCRIPTION:" + QByteArray(CalendarItemParser::maximumFileBytes, 'a') + "\r\n";
            static_cast<BadFolders&>(f).put(
                "work/x.ics", event("UID:big\r\nSUMMARY:Big\r\nDTSTART:20260310T100000Z\r\n" + notes));
        },
        {} },
    { "link leaving the root",
        [](CalendarFolder& f) {
            auto& b = static_cast<BadFolders&>(f);
            QFile out(b.outside() + "/elsewhere.ics");
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(event("UID:o\r\nSUMMARY:Outside\r\nDTSTART:20260310T100000Z\r\n"));
            out.close();
            // A file link pointing out of the root is not read.
            ASSERT_TRUE(QFile::link(b.outside() + "/elsewhere.ics", b.rootPath() + "/work/x.ics"));
            QDir().mkpath(b.outside() + "/othercal");
            QFile::copy(b.outside() + "/elsewhere.ics", b.outside() + "/othercal/y.ics");
            // A folder link pointing out of the root gives no calendar, so y.ics inside it is not
            // read either.
            ASSERT_TRUE(QFile::link(b.outside() + "/othercal", b.rootPath() + "/linked"));
        },
        {} },
    { "link inside the root is read",
        [](CalendarFolder& f) {
            auto& b = static_cast<BadFolders&>(f);
            b.put("store/real.ics", event("UID:i\r\nSUMMARY:Inside\r\nDTSTART:20260310T100000Z\r\n"));
            // The real file and the link to it both lie inside the root and both are read, so
            // Inside appears twice.
            ASSERT_TRUE(QFile::link(b.rootPath() + "/store/real.ics", b.rootPath() + "/work/x.ics"));
        },
        { "Inside", "Inside" } },
    { "pipe and folder named like items",
        [](CalendarFolder& f) {
            auto& b = static_cast<BadFolders&>(f);
            // A named pipe called like an item; opening a pipe for reading waits for a writer, so
            // the read must pass it by.
            ASSERT_EQ(::mkfifo(QFile::encodeName(b.rootPath() + "/work/pipe.ics").constData(), 0600), 0);
            // A folder called like an item is not read as a file.
            QDir().mkpath(b.rootPath() + "/work/folder.ics");
        },
        {} },
    { "daily rule from 1970 with an unknown zone",
        [](CalendarFolder& f) {
            // A zone no database holds and a daily rule from 1970: the series still reaches the
            // window with one Daily instance.
            static_cast<BadFolders&>(f).put("work/x.ics",
                event("UID:r\r\nSUMMARY:Daily\r\nDTSTART;TZID=Mars/"
                      "Olympus:19700101T100000\r\nRRULE:FREQ=DAILY\r\n"));
        },
        { "Daily" } },
    { "override without its series",
        [](CalendarFolder& f) {
            // A moved instance whose series is absent still shows, as an item of its own.
            static_cast<BadFolders&>(f).put(
                "work/x.ics", event("UID:r\r\nSUMMARY:Lone\r\nRECURRENCE-ID:20260310T100000Z\r\n"));
        },
        { "Lone" } },
};

// Good is written before each case's files, so a case that spoiled the whole collection would lose
// it too.
TEST_P(BadFolders, ReadsTheRest)
{
    write(QStringLiteral("work/good.ics"), plain);
    GetParam().make(*this);
    auto store = open();
    QStringList expected = GetParam().expectedTitles;
    expected.append(QStringLiteral("Good"));
    expected.sort();
    EXPECT_EQ(titles(eventsIn(*store, at(from), at(to))), expected);
}

// caseName turns each row's name into the case's test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadFolders, ::testing::ValuesIn(badInputs), [](const auto& info) { return caseName(info.param.name); });

TEST_F(CalendarFolder, UnreadableFileIsSkipped)
{
    if (test::Unprivileged::ranInChild()) return;
    write(QStringLiteral("work/good.ics"), plain);
    write(
        QStringLiteral("work/locked.ics"), event("UID:l\r\nSUMMARY:Locked\r\nDTSTART:20260310T100000Z\r\n"));
    // Every permission bit cleared: a user without privileges can no longer open the file, and
    // only Good is read.
    QFile::setPermissions(root + QStringLiteral("/work/locked.ics"), QFileDevice::Permissions {});
    auto store = open();
    EXPECT_EQ(titles(eventsIn(*store, at(from), at(to))), QStringList({ QStringLiteral("Good") }));
}

// Asked again right after the changes, without waiting for a notice, the store gives the new title
// and forgets the removed file.
TEST_F(CalendarFolder, ChangedFilesAreReadAgainAndRemovedOnesForgotten)
{
    write(QStringLiteral("work/a.ics"), plain);
    write(QStringLiteral("work/b.ics"), event("UID:b\r\nSUMMARY:Before\r\nDTSTART:20260310T100000Z\r\n"));
    auto store = open();
    EXPECT_EQ(titles(eventsIn(*store, at(from), at(to))), QStringList({ "Before", "Good" }));
    write(QStringLiteral("work/b.ics"),
        event("UID:b\r\nSUMMARY:After, longer\r\nDTSTART:20260310T100000Z\r\n"));
    QFile::remove(root + QStringLiteral("/work/a.ics"));
    EXPECT_EQ(titles(eventsIn(*store, at(from), at(to))), QStringList({ "After, longer" }));
}

// After one file changed, the answer shares the other events with the answer before it, and the
// answer before keeps what it said: events handed out are never changed in place.
TEST_F(CalendarFolder, AnAnswerAfterOneFileChangedSharesTheOthers)
{
    write(QStringLiteral("work/a.ics"), plain);
    write(QStringLiteral("work/b.ics"), event("UID:b\r\nSUMMARY:Before\r\nDTSTART:20260310T100000Z\r\n"));
    write(QStringLiteral("home/c.ics"),
        event("UID:c\r\nSUMMARY:Hourly\r\nDTSTART:20260310T070000Z\r\nRRULE:FREQ=HOURLY;COUNT=6\r\n"));
    auto store = open();
    const QList<CalendarStoreEvent> before = eventsIn(*store, at(from), at(to));
    ASSERT_EQ(before.size(), 8);
    write(QStringLiteral("work/b.ics"),
        event("UID:b\r\nSUMMARY:After, longer\r\nDTSTART:20260310T100000Z\r\n"));
    const QList<CalendarStoreEvent> after = eventsIn(*store, at(from), at(to));
    ASSERT_EQ(after.size(), before.size());
    // The two lists are separate lists, though most events in them share content.
    EXPECT_FALSE(after.isSharedWith(before));

    // Found by item identifier and start, since the six hourly instances share one identifier.
    auto find = [](const QList<CalendarStoreEvent>& events, const CalendarStoreEvent& like) {
        for (const CalendarStoreEvent& e : events)
            if (e->calendarItemIdentifier == like->calendarItemIdentifier && e->startDate == like->startDate)
                return e;
        return CalendarStoreEvent();
    };
    for (const CalendarStoreEvent& was : before) {
        const CalendarStoreEvent now = find(after, was);
        SCOPED_TRACE(was->calendarItemIdentifier.toStdString());
        // The changed file's event is new content with a new revision, while the one handed out
        // before still says Before.
        if (was->calendarItemIdentifier == QStringLiteral("work/b.ics")) {
            EXPECT_EQ(was->title, QStringLiteral("Before"));
            EXPECT_EQ(now->title, QStringLiteral("After, longer"));
            EXPECT_FALSE(now.sharesContentWith(was));
            EXPECT_NE(now->revision, was->revision);
        } else {
            // Every other event is the very content handed out before, and so equal to it.
            EXPECT_TRUE(now.sharesContentWith(was));
            EXPECT_EQ(now, was);
        }
    }
}

// A copy of an event changed by its holder leaves the event it was copied from as it was.
TEST(CalendarStoreEvents, ACopyChangedLeavesTheOriginal)
{
    CalendarStoreEvent::Content content;
    content.title = QStringLiteral("Planning");
    content.startDate = 1000;
    const CalendarStoreEvent original(content);
    CalendarStoreEvent copy = original;
    ASSERT_TRUE(copy.sharesContentWith(original));
    // edit gives this copy content of its own, so the original keeps its title.
    copy.edit().title = QStringLiteral("Review");
    EXPECT_EQ(original->title, QStringLiteral("Planning"));
    EXPECT_EQ(copy->title, QStringLiteral("Review"));
    EXPECT_EQ(copy->startDate, original->startDate);
    EXPECT_FALSE(copy.sharesContentWith(original));
    EXPECT_NE(copy, original);
    // Equal contents are equal events, shared or not.
    EXPECT_EQ(CalendarStoreEvent(content), original);
    // A default event equals one built from default content.
    EXPECT_EQ(CalendarStoreEvent(), CalendarStoreEvent(CalendarStoreEvent::Content()));
}

// Access follows the root path: missing is notDetermined for events and reminders alike, a folder
// is fullAccess, and a plain file there is denied.
TEST_F(CalendarFolder, AccessFollowsTheFolder)
{
    root = dir.path() + QStringLiteral("/not/yet");
    CalendarFolderStore store(root);
    EXPECT_EQ(
        store.authorizationStatus(CalendarEntityType::event), CalendarAuthorizationStatus::notDetermined);
    EXPECT_EQ(
        store.authorizationStatus(CalendarEntityType::reminder), CalendarAuthorizationStatus::notDetermined);
    EXPECT_TRUE(store.calendars(CalendarEntityType::event).isEmpty());

    // Asking for reminders makes the folder, and the event status follows, both resting on the one
    // folder.
    const CalendarAccessResult result = await(store.requestFullAccess(CalendarEntityType::reminder));
    EXPECT_TRUE(result.granted);
    EXPECT_EQ(result.error, std::nullopt);
    // The mask keeps Qt's owner, user, group and other bits; only read, write and execute for the
    // owner may be set, so the folder is made for its owner alone.
    EXPECT_EQ(QFileInfo(root).permissions() & 0x7777,
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser
            | QFileDevice::WriteUser | QFileDevice::ExeUser);
    EXPECT_EQ(store.authorizationStatus(CalendarEntityType::event), CalendarAuthorizationStatus::fullAccess);

    // A plain file where the folder should be cannot be read and is not replaced.
    const QString file = dir.path() + QStringLiteral("/file");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // A plain file at the root path is denied; a request neither grants access nor replaces the
    // file.
    CalendarFolderStore blocked(file);
    EXPECT_EQ(blocked.authorizationStatus(CalendarEntityType::event), CalendarAuthorizationStatus::denied);
    EXPECT_FALSE(await(blocked.requestFullAccess(CalendarEntityType::event)).granted);
    EXPECT_TRUE(QFileInfo(file).isFile());

    // A folder that cannot be made: the request fails with a reason.
    CalendarFolderStore impossible(QStringLiteral("/proc/vantorel-test/calendars"));
    EXPECT_EQ(impossible.authorizationStatus(CalendarEntityType::event),
        CalendarAuthorizationStatus::notDetermined);
    const auto failed = await(impossible.requestFullAccess(CalendarEntityType::event));
    EXPECT_FALSE(failed.granted);
    EXPECT_TRUE(failed.error.has_value());
}

// The answer is kept between notices of the folder's watch, and follows them at once: well
// within the time after which a kept answer is read again anyway, and long before the watch is
// set up again.
TEST_F(CalendarFolder, AccessFollowsTheWatchedFolderAtOnce)
{
    write(QStringLiteral("work/a.ics"), plain);
    CalendarFolderStore store(root);
    // A change delay of a minute: the status must follow the folder sooner than a delayed notice
    // would come.
    store.setChangeDelay(60'000);
    // Polls until the status for events is the one given.
    const auto becomes = [&store](CalendarAuthorizationStatus status) {
        return test::waitUntil(
            [&] { return store.authorizationStatus(CalendarEntityType::event) == status; });
    };
    ASSERT_EQ(store.authorizationStatus(CalendarEntityType::event), CalendarAuthorizationStatus::fullAccess);

    const QString away = root + QStringLiteral(".away");
    // Renamed away and back, so only the root's own presence changes.
    ASSERT_EQ(std::rename(QFile::encodeName(root).constData(), QFile::encodeName(away).constData()), 0);
    EXPECT_TRUE(becomes(CalendarAuthorizationStatus::notDetermined));
    ASSERT_EQ(std::rename(QFile::encodeName(away).constData(), QFile::encodeName(root).constData()), 0);
    EXPECT_TRUE(becomes(CalendarAuthorizationStatus::fullAccess));

    // Removed, then a plain file where the folder was.
    ASSERT_TRUE(QDir(root).removeRecursively());
    EXPECT_TRUE(becomes(CalendarAuthorizationStatus::notDetermined));
    QFile f(root);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(becomes(CalendarAuthorizationStatus::denied));
}

TEST_F(CalendarFolder, ChangesOnDiskArriveAsOneNotice)
{
    write(QStringLiteral("work/a.ics"), plain);
    auto store = open();
    // Writes within 150 ms of each other are gathered into one changed signal.
    store->setChangeDelay(150);
    QSignalSpy spy(store.get(), &CalendarStore::changed);
    // Atomic writes as sync tools make them, several in a row, plus a new collection.
    for (int i = 0; i < 5; ++i) {
        write(QStringLiteral("work/.tmp%1").arg(i), plain);
        QFile::rename(
            root + QStringLiteral("/work/.tmp%1").arg(i), root + QStringLiteral("/work/n%1.ics").arg(i));
    }
    write(QStringLiteral("home/h.ics"), plain);
    ASSERT_TRUE(test::signalled(spy));
    // Waits past the delay again so that a second signal would be counted.
    QTest::qWait(400);
    EXPECT_EQ(spy.count(), 1);

    // Changes in the new collection are seen too.
    write(QStringLiteral("home/.t"), plain);
    QFile::rename(root + QStringLiteral("/home/.t"), root + QStringLiteral("/home/i.ics"));
    EXPECT_TRUE(test::signalled(spy));
}

TEST_F(CalendarFolder, EveryWriteIsSeenWithinASecondWhileTheWatchHasSaidNothing)
{
    write(QStringLiteral("work/a.ics"), plain);
    auto store = open();
    // Without a notice the last look serves for an hour.
    store->setWatchedScanLifetime(3'600'000);
    store->setScanLifetime(3'600'000);
    store->setChangeDelay(50);
    EXPECT_EQ(titles(eventsIn(*store, at(from), at(to))), QStringList({ "Good" }));
    QSignalSpy spy(store.get(), &CalendarStore::changed);

    // Rewritten in place, as an editor saves: no rename, nothing new in the folder.
    {
        // Opened ReadWrite without truncation and rewritten with a title of the same length, so
        // the file keeps its size and stays the same file.
        QFile f(root + QStringLiteral("/work/a.ics"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.write(event("UID:good\r\nSUMMARY:Gold\r\nDTSTART:20260310T090000Z\r\n"));
    }
    ASSERT_TRUE(test::signalled(spy));
    EXPECT_EQ(titles(eventsIn(*store, at(from), at(to))), QStringList({ "Gold" }));

    // Replaced as sync tools do, through a hidden temporary file and a rename.
    spy.clear();
    write(QStringLiteral("work/.new"), event("UID:good\r\nSUMMARY:Replaced\r\nDTSTART:20260310T090000Z\r\n"));
    // Renamed over a.ics: another file now stands at the same name.
    ASSERT_EQ(::rename(QFile::encodeName(root + QStringLiteral("/work/.new")).constData(),
                  QFile::encodeName(root + QStringLiteral("/work/a.ics")).constData()),
        0);
    ASSERT_TRUE(test::signalled(spy));
    EXPECT_EQ(titles(eventsIn(*store, at(from), at(to))), QStringList({ "Replaced" }));

    // Removed.
    spy.clear();
    // After removal the window holds no event.
    ASSERT_TRUE(QFile::remove(root + QStringLiteral("/work/a.ics")));
    ASSERT_TRUE(test::signalled(spy));
    EXPECT_TRUE(eventsIn(*store, at(from), at(to)).isEmpty());
}

// After a notice the store looks again only at the files it named: what it answers must be what
// a look at every file would give, whichever way a file changed, also where two files share a UID
// (the first by name stands for it). Also among hundreds of other files, where the named ones lie
// apart in a long listing.
TEST_F(CalendarFolder, ANoticeGivesWhatALookAtEveryFileGives)
{
    // An item at 09:00 on the window's day, with the given UID and title.
    auto item = [](const char* uid, const char* title) {
        return event(QByteArray("UID:") + uid + "\r\nSUMMARY:" + title + "\r\nDTSTART:20260310T090000Z\r\n");
    };
    auto rename = [&](const QString& from, const QString& to) {
        ASSERT_EQ(::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()), 0);
    };
    // Each row changes the folder one way after the first look and gives the titles a look at
    // every file would then give. c.ics holds UID a too, and a.ics stands for it while a.ics sorts
    // first: removing a.ics, or renaming it to e.ics, lets Copy of A stand, and a new 0.ics with
    // UID b sorts before b.ics and replaces B.
    const struct {
        const char* name;
        std::function<void()> change;
        QStringList expected;
    } rows[] = {
        { "written in place", [&] { write(QStringLiteral("work/a.ics"), item("a", "A2")); }, { "A2", "B" } },
        { "replaced through a rename",
            [&] {
                write(QStringLiteral("work/.b"), item("b", "B2"));
                rename(root + QStringLiteral("/work/.b"), root + QStringLiteral("/work/b.ics"));
            },
            { "A", "B2" } },
        { "removed: the other file of its UID stands", [&] { QFile::remove(root + QStringLiteral("/work/a.ics")); },
            { "B", "Copy of A" } },
        { "renamed after the other file of its UID",
            [&] { rename(root + QStringLiteral("/work/a.ics"), root + QStringLiteral("/work/e.ics")); },
            { "B", "Copy of A" } },
        { "moved in from outside",
            [&] {
                QFile f(dir.path() + QStringLiteral("/d.ics"));
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(item("d", "D"));
                f.close();
                rename(dir.path() + QStringLiteral("/d.ics"), root + QStringLiteral("/work/d.ics"));
            },
            { "A", "B", "D" } },
        { "a copy leaves the UID", [&] { write(QStringLiteral("work/c.ics"), item("c", "C")); }, { "A", "B", "C" } },
        { "a new first file of a UID", [&] { write(QStringLiteral("work/0.ics"), item("b", "B first")); },
            { "A", "B first" } },
        { "a new calendar", [&] { write(QStringLiteral("home/h.ics"), item("h", "H")); }, { "A", "B", "H" } },
    };
    // Between a.ics and b.ics: events long past, and one in fifty in the window. The window is
    // asked for before the first look or only after it.
    for (const auto& [others, prepared] :
        { std::pair(0, false), { 0, true }, { 300, false }, { 300, true } }) {
        // Every fiftieth other file, numbers 0, 50 up to 250, lies in the window: 6 Other titles
        // when there are 300 files.
        QStringList inWindow;
        for (int n = 0; n < others; n += 50)
            inWindow.append(QStringLiteral("Other"));
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.name) + ", other files: " + std::to_string(others)
                + (prepared ? ", window asked first" : ""));
            // The root is cleared for each row, so no row sees another's change.
            QDir(root).removeRecursively();
            write(QStringLiteral("work/a.ics"), item("a", "A"));
            write(QStringLiteral("work/b.ics"), item("b", "B"));
            write(QStringLiteral("work/c.ics"), item("a", "Copy of A"));
            for (int n = 0; n < others; ++n) {
                const QByteArray uid = "other" + QByteArray::number(n);
                // Numbers padded to three digits: a.ics sorts before a000.ics, a dot coming before
                // a digit, and a299.ics before b.ics, so the other files lie between the two named
                // ones.
                write(QStringLiteral("work/a%1.ics").arg(n, 3, 10, QLatin1Char('0')),
                    n % 50 ? event("UID:" + uid + "\r\nSUMMARY:Past\r\nDTSTART:20250310T090000Z\r\n")
                           : item(uid.constData(), "Other"));
            }
            auto store = open();
            // Without a notice the last look serves for an hour.
            store->setWatchedScanLifetime(3'600'000);
            store->setScanLifetime(3'600'000);
            store->setChangeDelay(20);
            if (prepared) await(store->prepareEvents(at(from), at(to), QTimeZone::utc()));
            // The first look, before any change.
            ASSERT_EQ(titles(eventsIn(*store, at(from), at(to))), QStringList({ "A", "B" }) + inWindow);
            QSignalSpy spy(store.get(), &CalendarStore::changed);
            row.change();
            // The answer after the signal must match what a look at every file would give.
            ASSERT_TRUE(test::signalled(spy));
            QStringList expected = row.expected + inWindow;
            expected.sort();
            EXPECT_EQ(titles(eventsIn(*store, at(from), at(to))), expected);
        }
    }
}

// The watch does not see through a link: a link inside the root is looked at again with every
// notice, and a change to what it points to is seen through it, however many looks came between.
TEST_F(CalendarFolder, ALinkInsideTheRootIsFollowedFromLookToLook)
{
    auto item = [](const char* uid, const char* title) {
        return event(QByteArray("UID:") + uid + "\r\nSUMMARY:" + title + "\r\nDTSTART:20260310T090000Z\r\n");
    };
    write(QStringLiteral("store/real.ics"), item("l", "Linked"));
    write(QStringLiteral("work/a.ics"), item("a", "A"));
    // A link inside the root to store/real.ics, so Linked is read twice: from the file and through
    // the link.
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/store/real.ics"), root + QStringLiteral("/work/l.ics")));
    auto store = open();
    store->setWatchedScanLifetime(3'600'000);
    store->setScanLifetime(3'600'000);
    store->setChangeDelay(20);
    ASSERT_EQ(titles(eventsIn(*store, at(from), at(to))), (QStringList { "A", "Linked", "Linked" }));
    QSignalSpy spy(store.get(), &CalendarStore::changed);
    const struct {
        const char* name;
        const char* file;
        QByteArray text;
        QStringList expected;
    } steps[] = {
        { "a file beside the link written", "work/a.ics", item("a", "A2"), { "A2", "Linked", "Linked" } },
        { "the link's target written", "store/real.ics", item("l", "Linked 2"), { "A2", "Linked 2", "Linked 2" } },
        { "and again", "store/real.ics", item("l", "Linked 3"), { "A2", "Linked 3", "Linked 3" } },
    };
    // Each step writes one file and waits for a notice; writing the target changes the titles read
    // through the link, though the watch saw only store/real.ics change.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        spy.clear();
        write(QString::fromLatin1(step.file), step.text);
        ASSERT_TRUE(test::signalled(spy));
        EXPECT_EQ(titles(eventsIn(*store, at(from), at(to))), step.expected);
    }
}

// Notes are kept compact while nobody reads them: whatever their length and content they come
// back exactly, the instances of a repeating item share one text, and a later answer that hands
// out the same items makes none of them again.
TEST_F(CalendarFolder, NotesComeBackExactlyAndRepeatingInstancesShareThem)
{
    // A fixed seed and a linear congruential step give the same 3000 letters on every run, text
    // with little repetition.
    QString noise;
    quint32 seed = 7;
    for (int i = 0; i < 3000; ++i) {
        seed = seed * 1103515245u + 12345u;
        noise.append(QChar(u'a' + (seed >> 16) % 26));
    }
    const struct {
        const char* name;
        QString notes;
    } rows[] = {
        { "short", QStringLiteral("Agenda") },
        { "just under the deflating size", QString(255, u'x') },
        { "long and repetitive", QStringLiteral("Dial in and review the roadmap. ").repeated(120) + QStringLiteral("Thanks") },
        { "long and varied", noise },
        { "marks and emoji", QString::fromUtf8("Caf\xC3\xA9 \xF0\x9F\x8E\x89 e\xCC\x81 ").repeated(40) + u'\n' + QStringLiteral("end") },
    };
    int n = 0;
    for (const auto& row : rows) {
        QString escaped = row.notes;
        // Line breaks are written escaped, as DESCRIPTION needs, and must come back as real ones.
        escaped.replace(u'\n', QStringLiteral("\\n"));
        // Each row is a daily 15-minute series from 9 March at 09:10 plus the row's number in
        // minutes.
        write(QStringLiteral("work/%1.ics").arg(n),
            event("UID:n" + QByteArray::number(n) + "\r\nSUMMARY:" + row.name
                + "\r\nDTSTART:20260309T09" + QByteArray::number(10 + n) + "00Z\r\nDURATION:PT15M\r\n"
                + "RRULE:FREQ=DAILY\r\nDESCRIPTION:" + escaped.toUtf8() + "\r\n"));
        ++n;
    }
    auto store = open();
    // The first answer covers 10 to 12 March and the later one 11 to 13 March: three instances
    // each, six in all per row.
    const auto first = eventsIn(*store, at(from), at(to) + 2 * 86'400);
    const auto later = eventsIn(*store, at(from) + 86'400, at(to) + 3 * 86'400);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::optional<CompactText> shared;
        int instances = 0;
        for (const auto* answer : { &first, &later })
            for (const CalendarStoreEvent& e : *answer) {
                if (e->title != QLatin1String(row.name)) continue;
                ASSERT_TRUE(e->notes.has_value());
                EXPECT_EQ(e->notes->text(), row.notes);
                // The first notes seen become the reference every later instance, from either
                // answer, must share.
                if (!shared) shared = e->notes;
                EXPECT_TRUE(e->notes->isSharedWith(*shared));
                ++instances;
            }
        EXPECT_EQ(instances, 6);
    }
}

TEST_F(CalendarFolder, EventsThatEndedLongAgoAreLetGoAndReadAgainWhenTheWindowReachesBack)
{
    // Known to have ended from its lines alone, and one whose length is parsed.
    write(QStringLiteral("work/a-old.ics"),
        event("UID:old-€\r\nSUMMARY:old\r\nDTSTART:20250110T090000Z\r\nDTEND:20250110T100000Z\r\n"));
    write(QStringLiteral("work/a-old-length.ics"),
        event("UID:old-length\r\nSUMMARY:old length\r\nDTSTART:20250110T093000Z\r\nDURATION:PT1H\r\n"));
    // Weekly with UNTIL before the refresh window: known from its lines to have ended.
    write(QStringLiteral("work/b-ended-series.ics"),
        event("UID:ended\r\nSUMMARY:ended series\r\nDTSTART:20250106T100000Z\r\nDURATION:PT1H\r\n"
              "RRULE:FREQ=WEEKLY;UNTIL=20250301T000000Z\r\n"));
    write(QStringLiteral("work/c-open-series.ics"),
        event("UID:open\r\nSUMMARY:open series\r\nDTSTART:20250106T110000Z\r\nDURATION:PT1H\r\n"
              "RRULE:FREQ=WEEKLY\r\n"));
    // COUNT=3 from 6 January 2025 ended by 20 January, yet the held count below includes it.
    write(QStringLiteral("work/d-counted-series.ics"),
        event("UID:counted\r\nSUMMARY:counted series\r\nDTSTART:20250106T120000Z\r\nDURATION:PT1H\r\n"
              "RRULE:FREQ=WEEKLY;COUNT=3\r\n"));
    // A series that ended, but with one instance moved into the coming week.
    write(QStringLiteral("work/e-moved.ics"),
        calendar("BEGIN:VEVENT\r\nUID:moved\r\nSUMMARY:moved\r\nDTSTART:20250107T080000Z\r\nDURATION:PT1H\r\n"
                 "RRULE:FREQ=WEEKLY;UNTIL=20250301T000000Z\r\nEND:VEVENT\r\n"
                 "BEGIN:VEVENT\r\nUID:moved\r\nSUMMARY:moved\r\nRECURRENCE-ID:20250114T080000Z\r\n"
                 "DTSTART:20260310T080000Z\r\nDURATION:PT1H\r\nEND:VEVENT\r\n"));
    write(QStringLiteral("work/f-now.ics"),
        event("UID:now\r\nSUMMARY:now\r\nDTSTART:20260310T090000Z\r\nDURATION:PT1H\r\n"));
    // A second file with the UID of an old item: the item is gathered from both, the first file's
    // revision standing; one whose UID differs from it in one character outside Latin-1 is another.
    write(QStringLiteral("work/g-copy-of-old.ics"),
        event("UID:old-€\r\nSUMMARY:copy\r\nDTSTART:20260311T090000Z\r\nDURATION:PT1H\r\n"));
    // Its UID differs from old-€ in the last character, so it is a separate item in the coming
    // week.
    write(QStringLiteral("work/h-other.ics"),
        event("UID:old-₤\r\nSUMMARY:other\r\nDTSTART:20260312T090000Z\r\nDURATION:PT1H\r\n"));

    auto titles = [](const QList<CalendarStoreEvent>& events) {
        QStringList out;
        for (const auto& e : events)
            out.append(e->title.value_or(QString()));
        out.sort();
        return out;
    };
    // The second run also prepares the past window on workers before asking it.
    for (const bool prepared : { false, true }) {
        SCOPED_TRACE(prepared ? "prepared on the workers" : "asked at once");
        auto store = open();
        // Looks kept for a while, as in the application: only the window makes the store look.
        store->setScanLifetime(60'000);
        store->setWatchedScanLifetime(60'000);
        // Asks a window, preparing it on workers first when prepare is set. In the refresh below
        // copy is absent though it starts 11 March: a-old.ics holds the same UID, and its
        // revision, read first, stands.
        auto ask = [&](const char* from, const char* to, bool prepare) {
            if (prepare) await(store->prepareEvents(at(from), at(to), QTimeZone::utc()));
            return titles(eventsIn(*store, at(from), at(to)));
        };
        // A refresh, as the application makes it: the look expands the coming week.
        EXPECT_EQ(ask("2026-03-09T00:00:00Z", "2026-03-16T00:00:00Z", true),
            (QStringList { "moved", "now", "open series", "other" }));
        EXPECT_EQ(store->heldRecords(), 7) << "the open series, the counted one, the moved one, the coming event, "
                                              "the copy and the old file of its UID (an item of two files is kept "
                                              "whole), the other";
        // The clock went back.
        EXPECT_EQ(ask("2025-01-06T00:00:00Z", "2025-01-13T00:00:00Z", prepared),
            (QStringList { "counted series", "ended series", "moved", "old", "old length", "open series" }));
        // The ended series and old length, let go before, are read again for the earlier window: 7
        // plus 2. moved shows there as its series' 7 January instance.
        EXPECT_EQ(store->heldRecords(), 9);
    }
}

namespace {

// An export: several events (one repeating, with its moved instance in another calendar of the
// file), a to-do, an event without a UID and one long past.
const QByteArray exported = calendar(
    "BEGIN:VEVENT\r\nUID:a\r\nSUMMARY:A\r\nDTSTART:20260310T090000Z\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:b\r\nSUMMARY:B\r\nDTSTART:20260309T100000Z\r\nRRULE:FREQ=DAILY;COUNT=3\r\nEND:VEVENT\r\n"
    "BEGIN:VTODO\r\nUID:t\r\nSUMMARY:Todo\r\nDUE:20260310T180000Z\r\nEND:VTODO\r\n"
    "BEGIN:VEVENT\r\nSUMMARY:Lone\r\nDTSTART:20260310T110000Z\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:past\r\nSUMMARY:Past\r\nDTSTART:20250310T110000Z\r\nEND:VEVENT\r\n")
    + calendar("BEGIN:VEVENT\r\nUID:b\r\nSUMMARY:B moved\r\nRECURRENCE-ID:20260310T100000Z\r\n"
               "DTSTART:20260310T120000Z\r\nEND:VEVENT\r\n");

// One line per event: item identifier, title and start in ISO form, sorted.
QStringList described(const QList<CalendarStoreEvent>& events)
{
    QStringList out;
    for (const auto& e : events)
        out.append(e->calendarItemIdentifier + u' ' + e->title.value_or(QString()) + u' ' + iso(*e->startDate));
    out.sort();
    return out;
}

} // namespace

// Every event and to-do of a file is read, each an item of its own: the file's first keeps the
// file's name, the others add their UID (or their place in the file, without one).
TEST_F(CalendarFolder, AFileOfManyItemsGivesEveryOne)
{
    write(QStringLiteral("work/export.ics"), exported);
    write(QStringLiteral("work/single.ics"), plain);
    // A, the file's first item, keeps its name; Lone, without a UID, is named #3 after A, B and
    // the to-do; B's 10 March instance, moved to 12:00 by the second calendar, is #b; Past lies
    // outside the window.
    const QStringList expected { "work/export.ics A 2026-03-10T09:00:00Z", "work/export.ics#3 Lone 2026-03-10T11:00:00Z",
        "work/export.ics#b B moved 2026-03-10T12:00:00Z", "work/single.ics Good 2026-03-10T09:00:00Z" };
    for (const bool prepared : { false, true }) {
        SCOPED_TRACE(prepared ? "prepared on the workers" : "asked at once");
        auto store = open();
        if (prepared) await(store->prepareEvents(at(from), at(to), QTimeZone::utc()));
        EXPECT_EQ(described(eventsIn(*store, at(from), at(to))), expected);
        const auto reminders = remindersIn(*store, at(from), at(to));
        ASSERT_EQ(reminders.size(), 1);
        EXPECT_EQ(reminders[0].calendarItemIdentifier, QStringLiteral("work/export.ics#t"));
        EXPECT_EQ(reminders[0].title, QStringLiteral("Todo"));
        // Looked up by its identifier the to-do is found; #b names an event and #nothing no item,
        // so neither gives a reminder.
        const auto found = store->reminder(QStringLiteral("work/export.ics#t"));
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->title, QStringLiteral("Todo"));
        EXPECT_FALSE(store->reminder(QStringLiteral("work/export.ics#b")).has_value());
        EXPECT_FALSE(store->reminder(QStringLiteral("work/export.ics#nothing")).has_value());
    }
    // Completing the to-do completes that one and keeps every other item of the file.
    auto store = open();
    ASSERT_TRUE(store->reminder(QStringLiteral("work/export.ics#t")).has_value());
    // Completing writes STATUS:COMPLETED into export.ics; then no open to-do is in the window, and
    // every event of the file is still read.
    ASSERT_TRUE(store->saveCompletedReminder(QStringLiteral("work/export.ics#t"), at("2026-03-10T12:00:00Z")).has_value());
    EXPECT_TRUE(remindersIn(*store, at(from), at(to)).isEmpty());
    EXPECT_EQ(described(eventsIn(*store, at(from), at(to))), expected);
    EXPECT_TRUE(read(QStringLiteral("work/export.ics")).contains("STATUS:COMPLETED"));
}

// A file changed is read again whole, after a notice as after a look at every file: the items it
// no longer holds go, those it now holds come.
TEST_F(CalendarFolder, AFileOfManyItemsIsReadAgainWholeWhenItChanges)
{
    QByteArray others;
    // 300 events of 10 March 2025, far before the window, in one file.
    for (int n = 0; n < 300; ++n)
        others += "BEGIN:VEVENT\r\nUID:old" + QByteArray::number(n) + "\r\nSUMMARY:Old\r\nDTSTART:20250310T090000Z\r\nEND:VEVENT\r\n";
    // The second run lengthens the lifetimes, so that only the notice brings the change to the
    // store.
    for (const bool notice : { false, true }) {
        SCOPED_TRACE(notice ? "after a notice" : "a look at every file");
        QDir(root).removeRecursively();
        write(QStringLiteral("work/0.ics"), plain);
        write(QStringLiteral("work/export.ics"), exported);
        write(QStringLiteral("work/many.ics"), calendar(others));
        write(QStringLiteral("work/z.ics"), event("UID:z\r\nSUMMARY:Z\r\nDTSTART:20260310T150000Z\r\n"));
        auto store = open();
        if (notice) {
            store->setWatchedScanLifetime(3'600'000);
            store->setScanLifetime(3'600'000);
            store->setChangeDelay(20);
        }
        await(store->prepareEvents(at(from), at(to), QTimeZone::utc()));
        // Good, A, Lone, B moved and Z: five events in the window.
        ASSERT_EQ(eventsIn(*store, at(from), at(to)).size(), 5);
        QSignalSpy spy(store.get(), &CalendarStore::changed);
        // B again is now the first item and keeps the file's name, C is #c, and A, Lone, B moved
        // and the to-do are gone.
        write(QStringLiteral("work/export.ics"),
            calendar("BEGIN:VEVENT\r\nUID:b\r\nSUMMARY:B again\r\nDTSTART:20260310T100000Z\r\nEND:VEVENT\r\n"
                     "BEGIN:VEVENT\r\nUID:c\r\nSUMMARY:C\r\nDTSTART:20260310T130000Z\r\nEND:VEVENT\r\n"));
        if (notice) {
            ASSERT_TRUE(spy.wait(5000));
        }
        await(store->prepareEvents(at(from), at(to), QTimeZone::utc()));
        EXPECT_EQ(described(eventsIn(*store, at(from), at(to))),
            QStringList({ "work/0.ics Good 2026-03-10T09:00:00Z", "work/export.ics B again 2026-03-10T10:00:00Z",
                "work/export.ics#c C 2026-03-10T13:00:00Z", "work/z.ics Z 2026-03-10T15:00:00Z" }));
        EXPECT_TRUE(remindersIn(*store, at(from), at(to)).isEmpty());
        // The past events of the other file are let go, and come back when the window reaches back.
        EXPECT_EQ(store->heldRecords(), 4);
        EXPECT_EQ(eventsIn(*store, at("2025-03-10T00:00:00Z"), at("2025-03-11T00:00:00Z")).size(), 300);
    }
}

// An item is gathered from every file of its calendar that holds its UID: moved instances from
// one file apply to the series in another, and of two revisions of an entry the current one
// stands (the higher sequence, then the later change, then the first read), even a revision
// whose instances all ended. The same when the second file comes after the first was read (a
// notice), and when it goes again.
TEST_F(CalendarFolder, AnItemIsGatheredFromEveryFileOfItsCalendarThatHoldsIt)
{
    // first and second become work/a.ics and work/b.ics; withBoth is the expected event while both
    // stand, firstAlone while only a.ics does. The item keeps a.ics's name, a.ics being its first
    // file. In the zone rows Berlin is one hour ahead of UTC on 10 March 2026, so 10:00 there and
    // 09:00Z name one instance.
    const struct {
        const char* name;
        QByteArray first; // work/a.ics
        QByteArray second; // work/b.ics
        QStringList withBoth;
        QStringList firstAlone;
    } rows[] = {
        { "series in one file, its moved instance in another",
            event("UID:r\r\nSUMMARY:Series\r\nDTSTART:20260309T090000Z\r\nRRULE:FREQ=DAILY;COUNT=3\r\n"),
            event("UID:r\r\nSUMMARY:Moved\r\nRECURRENCE-ID:20260310T090000Z\r\nDTSTART:20260310T150000Z\r\n"),
            { "work/a.ics Moved 2026-03-10T15:00:00Z" }, { "work/a.ics Series 2026-03-10T09:00:00Z" } },
        { "a later revision in a later file",
            event("UID:s\r\nSEQUENCE:1\r\nSUMMARY:First\r\nDTSTART:20260310T090000Z\r\n"),
            event("UID:s\r\nSEQUENCE:2\r\nSUMMARY:Second\r\nDTSTART:20260310T110000Z\r\n"),
            { "work/a.ics Second 2026-03-10T11:00:00Z" }, { "work/a.ics First 2026-03-10T09:00:00Z" } },
        { "an earlier revision in a later file",
            event("UID:s\r\nSEQUENCE:2\r\nSUMMARY:Second\r\nDTSTART:20260310T110000Z\r\n"),
            event("UID:s\r\nSEQUENCE:1\r\nSUMMARY:First\r\nDTSTART:20260310T090000Z\r\n"),
            { "work/a.ics Second 2026-03-10T11:00:00Z" }, { "work/a.ics Second 2026-03-10T11:00:00Z" } },
        { "the later change at one sequence",
            event("UID:s\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:First\r\nDTSTART:20260310T090000Z\r\n"),
            event("UID:s\r\nDTSTAMP:20260201T000000Z\r\nSUMMARY:Second\r\nDTSTART:20260310T110000Z\r\n"),
            { "work/a.ics Second 2026-03-10T11:00:00Z" }, { "work/a.ics First 2026-03-10T09:00:00Z" } },
        { "a later revision moved into the past",
            event("UID:p\r\nSEQUENCE:1\r\nSUMMARY:Now\r\nDTSTART:20260310T090000Z\r\n"),
            event("UID:p\r\nSEQUENCE:2\r\nSUMMARY:Moved back\r\nDTSTART:20250310T090000Z\r\n"), {},
            { "work/a.ics Now 2026-03-10T09:00:00Z" } },
        // The two files name the moved instance in two forms: it is one instance all the same.
        { "a later revision of a moved instance, named in UTC",
            event("UID:v\r\nSUMMARY:Series\r\nDTSTART;TZID=Europe/Berlin:20260309T100000\r\nRRULE:FREQ=DAILY;COUNT=3\r\n"
                  "END:VEVENT\r\nBEGIN:VEVENT\r\nUID:v\r\nSUMMARY:One\r\nSEQUENCE:1\r\n"
                  "RECURRENCE-ID;TZID=Europe/Berlin:20260310T100000\r\nDTSTART:20260310T130000Z\r\n"),
            event("UID:v\r\nSUMMARY:Two\r\nSEQUENCE:2\r\nRECURRENCE-ID:20260310T090000Z\r\nDTSTART:20260310T150000Z\r\n"),
            { "work/a.ics Two 2026-03-10T15:00:00Z" }, { "work/a.ics One 2026-03-10T13:00:00Z" } },
        { "an earlier revision of a moved instance, named in its zone",
            event("UID:v\r\nSUMMARY:Series\r\nDTSTART;TZID=Europe/Berlin:20260309T100000\r\nRRULE:FREQ=DAILY;COUNT=3\r\n"
                  "END:VEVENT\r\nBEGIN:VEVENT\r\nUID:v\r\nSUMMARY:Two\r\nSEQUENCE:2\r\n"
                  "RECURRENCE-ID:20260310T090000Z\r\nDTSTART:20260310T150000Z\r\n"),
            event("UID:v\r\nSUMMARY:One\r\nSEQUENCE:1\r\nRECURRENCE-ID;TZID=Europe/Berlin:20260310T100000\r\n"
                  "DTSTART:20260310T130000Z\r\n"),
            { "work/a.ics Two 2026-03-10T15:00:00Z" }, { "work/a.ics Two 2026-03-10T15:00:00Z" } },
        // Written without a zone, a RECURRENCE-ID names the instance in the series' zone, even read
        // before the series.
        { "revisions of a moved instance named floating, in UTC and in its zone",
            calendar(
                "BEGIN:VEVENT\r\nUID:f\r\nSUMMARY:One\r\nSEQUENCE:1\r\nRECURRENCE-ID:20260310T100000\r\n"
                "DTSTART:20260310T130000Z\r\nEND:VEVENT\r\n"
                "BEGIN:VEVENT\r\nUID:f\r\nSUMMARY:Two\r\nSEQUENCE:2\r\nRECURRENCE-ID:20260310T090000Z\r\n"
                "DTSTART:20260310T150000Z\r\nEND:VEVENT\r\n"
                "BEGIN:VEVENT\r\nUID:f\r\nSUMMARY:Series\r\nDTSTART;TZID=Europe/Berlin:20260309T100000\r\n"
                "RRULE:FREQ=DAILY;COUNT=3\r\nEND:VEVENT\r\n"),
            event(
                "UID:f\r\nSUMMARY:Three\r\nSEQUENCE:3\r\nRECURRENCE-ID;TZID=Europe/Berlin:20260310T100000\r\n"
                "DTSTART:20260310T160000Z\r\n"),
            { "work/a.ics Three 2026-03-10T16:00:00Z" }, { "work/a.ics Two 2026-03-10T15:00:00Z" } },
        { "a later revision of a moved instance named floating",
            event("UID:g\r\nSUMMARY:Series\r\nDTSTART;TZID=Europe/"
                  "Berlin:20260309T100000\r\nRRULE:FREQ=DAILY;COUNT=3\r\n"
                  "END:VEVENT\r\nBEGIN:VEVENT\r\nUID:g\r\nSUMMARY:One\r\nSEQUENCE:1\r\n"
                  "RECURRENCE-ID:20260310T090000Z\r\nDTSTART:20260310T130000Z\r\n"),
            event("UID:g\r\nSUMMARY:Two\r\nSEQUENCE:2\r\nRECURRENCE-ID:20260310T100000\r\nDTSTART:"
                  "20260310T150000Z\r\n"),
            { "work/a.ics Two 2026-03-10T15:00:00Z" }, { "work/a.ics One 2026-03-10T13:00:00Z" } },
    };
    // Each row runs with both files in place before the first look, and with b.ics written only
    // after it and read through a notice.
    for (const auto& row : rows) {
        for (const bool notice : { false, true }) {
            SCOPED_TRACE(std::string(row.name) + (notice ? ", the second file after a notice" : ", a look at every file"));
            QDir(root).removeRecursively();
            write(QStringLiteral("work/0.ics"), plain);
            write(QStringLiteral("work/a.ics"), row.first);
            if (!notice) write(QStringLiteral("work/b.ics"), row.second);
            auto store = open();
            // Lifetimes of zero make every ask look at every file; an hour leaves the notice as
            // the only way b.ics is seen to come and go.
            store->setWatchedScanLifetime(notice ? 3'600'000 : 0);
            store->setScanLifetime(notice ? 3'600'000 : 0);
            store->setChangeDelay(20);
            await(store->prepareEvents(at(from), at(to), QTimeZone::utc()));
            const QStringList good { "work/0.ics Good 2026-03-10T09:00:00Z" };
            QSignalSpy spy(store.get(), &CalendarStore::changed);
            if (notice) {
                // Before b.ics exists the item is what a.ics alone gives.
                EXPECT_EQ(described(eventsIn(*store, at(from), at(to))), good + row.firstAlone);
                write(QStringLiteral("work/b.ics"), row.second);
                ASSERT_TRUE(spy.wait(5000));
                await(store->prepareEvents(at(from), at(to), QTimeZone::utc()));
            }
            // With both files the current revision stands even when it leaves the window, as in
            // the row moved into the past, whose withBoth is empty.
            EXPECT_EQ(described(eventsIn(*store, at(from), at(to))), good + row.withBoth);
            spy.clear();
            // Once b.ics is removed the item falls back to a.ics alone.
            QFile::remove(root + QStringLiteral("/work/b.ics"));
            if (notice) {
                ASSERT_TRUE(spy.wait(5000));
            }
            await(store->prepareEvents(at(from), at(to), QTimeZone::utc()));
            EXPECT_EQ(described(eventsIn(*store, at(from), at(to))), good + row.firstAlone);
        }
    }
}

// A TZID the system's zone database holds is read in that zone, an older name it keeps as a link
// too, and so is a Windows name whose usual zone is such a name. Any other name floats: read in
// the user's zone (here east of UTC) and named in the log. Text that the system would read as a
// rule of offsets, a path, or the machine's own zone is no name of the database.
TEST_F(CalendarFolder, ZoneNamesTheSystemHoldsAreReadInTheirZone)
{
    const struct {
        QByteArray tzid;
        const char* start; // of 12:00 on 10 July 2024 in that zone (a floating time is read in Berlin)
        bool floats;
    } rows[] = {
        { "Europe/Kyiv", "2024-07-10T09:00:00Z", false },
        { "Europe/Kiev", "2024-07-10T09:00:00Z", false },
        { "FLE Standard Time", "2024-07-10T09:00:00Z", false },
        { "US/Eastern", "2024-07-10T16:00:00Z", false },
        { "EST5EDT", "2024-07-10T16:00:00Z", false },
        { "Etc/UTC", "2024-07-10T12:00:00Z", false },
        { "GMT", "2024-07-10T12:00:00Z", false },
        { "Asia/Calcutta", "2024-07-10T06:30:00Z", false },
        { "India Standard Time", "2024-07-10T06:30:00Z", false },
        { "/example.org/2005_1/US/Eastern", "2024-07-10T16:00:00Z", false },
        { "Customized Time Zone", "2024-07-10T10:00:00Z", true },
        { "EST5EDT,M3.2.0,M11.1.0", "2024-07-10T10:00:00Z", true },
        { "ABC3", "2024-07-10T10:00:00Z", true },
        { "Europe/../Etc/UTC", "2024-07-10T10:00:00Z", true },
        { "localtime", "2024-07-10T10:00:00Z", true },
    };
    // Captures the log, so each floating name can be counted in it.
    test::LogCapture log;
    int n = 0;
    for (const auto& row : rows) {
        ++n;
        // The TZID is quoted, so names with commas or spaces reach the store whole; the title
        // repeats the name so the event can be found by it.
        write(QStringLiteral("work/%1.ics").arg(n),
            event("UID:" + QByteArray::number(n) + "\r\nSUMMARY:" + row.tzid + "\r\nDTSTART;TZID=\"" + row.tzid
                + "\":20240710T120000\r\n"));
    }
    auto store = open();
    QHash<QString, QString> starts;
    // Berlin is UTC+2 in July, so a floating 12:00 is 10:00Z, the start every floating row
    // expects; Kyiv at UTC+3 gives 09:00Z, Eastern at UTC−4 gives 16:00Z, India at UTC+5:30 gives
    // 06:30Z.
    const QTimeZone berlin("Europe/Berlin");
    for (const auto& e : eventsIn(*store, at("2024-07-10T00:00:00Z"), at("2024-07-11T00:00:00Z"), berlin))
        starts.insert(e->title.value_or(QString()), iso(*e->startDate));
    for (const auto& row : rows) {
        const QString name = QString::fromLatin1(row.tzid);
        SCOPED_TRACE(row.tzid.toStdString());
        EXPECT_EQ(starts.value(name), QString::fromLatin1(row.start));
        // A floating name appears in the log once, quoted; a name read in its zone never does.
        EXPECT_EQ(log.containing(u'"' + name + u'"').size(), row.floats ? 1 : 0);
    }
}

// A zone nobody defines is named in the log once per calendar, however many files and looks
// name it.
TEST_F(CalendarFolder, AZoneNobodyDefinesIsLoggedOncePerCalendar)
{
    test::LogCapture log;
    // Three files naming the same undefined zone in each of work and home.
    for (const char* calendar : { "work", "home" })
        for (int n = 0; n < 3; ++n)
            write(QStringLiteral("%1/%2.ics").arg(QLatin1String(calendar)).arg(n),
                event("UID:" + QByteArray::number(n) + "\r\nDTSTART;TZID=Customized Time Zone:20260310T090000\r\n"));
    // A zone the database holds, which must never be logged.
    write(QStringLiteral("work/known.ics"), event("UID:k\r\nDTSTART;TZID=Europe/Berlin:20260310T090000\r\n"));
    auto store = open();
    eventsIn(*store, at(from), at(to));
    // A fourth file and a second look in work bring no new line.
    write(QStringLiteral("work/3.ics"), event("UID:3\r\nDTSTART;TZID=Customized Time Zone:20260310T100000\r\n"));
    eventsIn(*store, at(from), at(to));
    const QStringList lines = log.containing(QStringLiteral("Customized Time Zone"));
    // Two lines, one per calendar.
    ASSERT_EQ(lines.size(), 2) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("home")) || lines[1].contains(QStringLiteral("home")));
    EXPECT_TRUE(lines[0].contains(QStringLiteral("work")) || lines[1].contains(QStringLiteral("work")));
    EXPECT_TRUE(log.containing(QStringLiteral("Europe/Berlin")).isEmpty());
}

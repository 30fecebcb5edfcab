/*
 * Tests how the calendar service turns store answers into published calendars and occurrences.
 * They cover which kinds are read under each permission, the fetch windows, excluded calendars,
 * and meeting-link search and its reuse. They also cover attendance, all-day and reminder hours,
 * and what a refresh keeps from the one before. Most tests stage answers in the store, await
 * refresh, then check the occurrences and the queries the store recorded. Reuse is checked through
 * the data pointer of the occurrence list and through formerIndexes, which maps each new
 * occurrence to its index in the previous list.
 */
#include "CalendarServiceFixture.h"
#include "support/InvitationNotes.h"

#include <QSignalSpy>
#include <QTimer>
#include <numeric>

using namespace vantorel;
using namespace vantorel::testing;

namespace {

// Occurrence ids in list order, so comparisons also check the order the service publishes.
QStringList ids(const QList<AlertOccurrence>& list)
{
    QStringList out;
    for (const auto& o : list)
        out.append(o.id);
    return out;
}

QStringList choiceIds(const QList<CalendarChoice>& list)
{
    QStringList out;
    for (const auto& c : list)
        out.append(c.id);
    return out;
}

} // namespace

TEST(CalendarPermissionTest, FromStoreStatusAndDescriptions)
{
    using Status = CalendarAuthorizationStatus;
    // notDetermined maps to notRequested, denied to denied, and fullAccess to allowed.
    const std::pair<Status, CalendarPermission> table[] = { { Status::notDetermined, CalendarPermission::notRequested },
        { Status::denied, CalendarPermission::denied }, { Status::fullAccess, CalendarPermission::allowed } };
    for (auto [status, permission] : table)
        EXPECT_EQ(calendarPermission(status), permission) << int(status);
    EXPECT_EQ(
        description(CalendarPermission::denied), QStringLiteral("Turned off. Check that the calendar folder can be read."));
    // Only denied has a description.
    EXPECT_EQ(description(CalendarPermission::notRequested), std::nullopt);
    EXPECT_EQ(description(CalendarPermission::allowed), std::nullopt);
}

TEST_F(ServiceTest, CreationReadsPermissionsWithoutAsking)
{
    auto s = std::make_unique<FakeCalendarStore>();
    s->eventStatus = CalendarAuthorizationStatus::fullAccess;
    s->reminderStatus = CalendarAuthorizationStatus::denied;
    FakeCalendarStore* raw = s.get();
    CalendarService fresh(std::move(s), std::make_unique<FakeSystemHandoff>(), defaults, clock, DesktopNames(DesktopNames::Desktop::gnome));
    EXPECT_EQ(fresh.calendarPermission(), CalendarPermission::allowed);
    EXPECT_EQ(fresh.remindersPermission(), CalendarPermission::denied);
    EXPECT_FALSE(fresh.hasRefreshed());
    // No access request was made; building the service only reads the two statuses.
    EXPECT_TRUE(raw->accessRequests.isEmpty());
    QSignalSpy spy(&fresh, &CalendarService::storeChanged);
    // One change notice from the store comes out as exactly one storeChanged.
    raw->notifyChanged();
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(ServiceTest, AccessDecidesWhatIsReadAndPublished)
{
    // An event an hour after the clock and a reminder due 15:00 on the fixture's day.
    store->storedEvents = { storeEvent("e", "work", clock.now() + 3600) };
    store->storedReminders
        = { storeReminder("r", "errands", { QDate(2026, 3, 10), QTime(15, 0), std::nullopt }) };
    using Status = CalendarAuthorizationStatus;
    struct Case {
        Status events;
        Status reminders;
        QStringList calendars;
        QStringList occurrences;
    };
    // Each kind is queried and published only with fullAccess. notDetermined behaves like denied,
    // and that kind's lists are also left out of calendars.
    const Case cases[] = {
        { Status::fullAccess, Status::fullAccess, { "errands", "work" }, { "apple:e", "reminder:r" } },
        { Status::fullAccess, Status::denied, { "work" }, { "apple:e" } },
        { Status::denied, Status::fullAccess, { "errands" }, { "reminder:r" } },
        { Status::denied, Status::notDetermined, {}, {} },
    };
    for (const Case& c : cases) {
        store->eventStatus = c.events;
        store->reminderStatus = c.reminders;
        // Query records are cleared per case, so the counts below belong to this refresh only.
        store->eventQueries.clear();
        store->reminderQueries.clear();
        await(service->refresh());
        EXPECT_TRUE(service->hasRefreshed());
        EXPECT_EQ(choiceIds(service->calendars()), c.calendars) << int(c.events) << int(c.reminders);
        EXPECT_EQ(ids(service->occurrences()), c.occurrences) << int(c.events) << int(c.reminders);
        EXPECT_EQ(store->eventQueries.size(), c.events == Status::fullAccess ? 1 : 0);
        EXPECT_EQ(store->reminderQueries.size(), c.reminders == Status::fullAccess ? 1 : 0);
        EXPECT_EQ(service->calendarPermission(), calendarPermission(c.events));
        EXPECT_EQ(service->remindersPermission(), calendarPermission(c.reminders));
    }
}

TEST_F(ServiceTest, WindowsOfTheFetches)
{
    // 29 March 2026 is the day Berlin moves its clocks forward; the day starts at 23:00 UTC the day before.
    clock.set(at("2026-03-29T10:00:00Z"));
    await(service->refresh());
    ASSERT_EQ(store->eventQueries.size(), 1);
    // Events are fetched from ten minutes before now to one week, 604800 seconds, after it.
    EXPECT_EQ(store->eventQueries[0].start, clock.now() - 600);
    EXPECT_EQ(store->eventQueries[0].end, clock.now() + 604'800);
    EXPECT_EQ(store->eventQueries[0].calendars, QStringList({ "work" }));
    ASSERT_EQ(store->reminderQueries.size(), 1);
    // Reminders start a full day before local midnight of today. 29 March begins at 23:00 UTC on
    // the 28th while Berlin is still UTC+1, so the query starts at 23:00 UTC on 27 March.
    EXPECT_EQ(store->reminderQueries[0].start, at("2026-03-28T23:00:00Z") - 86'400);
    EXPECT_EQ(store->reminderQueries[0].end, clock.now() + 604'800);
}

TEST_F(ServiceTest, SwitchedOffCalendarsAreListedButNotRead)
{
    store->eventCalendars.append({ "home", "Home", "Office", false, true });
    store->storedEvents = { storeEvent("e", "work", clock.now()), storeEvent("h", "home", clock.now()) };
    defaults.setList("excludedCalendars", { "home" });
    await(service->refresh());
    // An excluded calendar is left out of the event query but stays in calendars.
    EXPECT_EQ(store->eventQueries.last().calendars, QStringList({ "work" }));
    EXPECT_EQ(ids(service->occurrences()), QStringList({ "apple:e" }));

    defaults.setList("excludedCalendars", { "home", "work", "errands" });
    store->eventQueries.clear();
    store->reminderQueries.clear();
    await(service->refresh());
    // With every calendar and list excluded, neither kind is queried.
    EXPECT_TRUE(store->eventQueries.isEmpty());
    EXPECT_TRUE(store->reminderQueries.isEmpty());
    // All three choices are still listed.
    EXPECT_EQ(choiceIds(service->calendars()), QStringList({ "errands", "home", "work" }));
    EXPECT_TRUE(service->occurrences().isEmpty());

    // A list holding anything but text counts as missing.
    defaults.setList("excludedCalendars", { "home", 4 });
    await(service->refresh());
    // The malformed list excludes nothing, so both events are back.
    EXPECT_EQ(ids(service->occurrences()), QStringList({ "apple:e", "apple:h" }));
}

TEST_F(ServiceTest, EventsBecomeOccurrences)
{
    CalendarStoreEvent::Content full = storeEvent("full", "work", clock.now() + 3600);
    full.location = QStringLiteral("https://zoom.us/j/123456789");
    full.notes = CompactText::from(QStringLiteral("Backup: https://meet.google.com/abc-defg-hij and https://example.com/page"));
    full.url = Url::parse(QStringLiteral("https://example.com/not-a-meeting"));
    full.isAllDay = false;
    full.hasAlarms = true;
    full.availability = EventAvailability::free;
    CalendarStoreEvent::Content bare = storeEvent("bare", "work", clock.now() + 7200);
    bare.eventIdentifier.reset();
    bare.title.reset();
    bare.endDate.reset();
    store->storedEvents = { full, bare };
    await(service->refresh());
    ASSERT_EQ(service->occurrences().size(), 2);

    // The location's link comes first and becomes joinURL, and the notes add the Meet link. The
    // example.com links in notes and url are not taken as meeting links.
    const AlertOccurrence& a = service->occurrences()[0];
    EXPECT_EQ(a.id, QStringLiteral("apple:full"));
    EXPECT_EQ(a.title, QStringLiteral("Event full"));
    EXPECT_EQ(a.date, clock.now() + 3600);
    EXPECT_EQ(a.endDate, clock.now() + 5400);
    ASSERT_TRUE(a.joinURL.has_value());
    EXPECT_EQ(a.joinURL->text(), QStringLiteral("https://zoom.us/j/123456789"));
    ASSERT_TRUE(a.joinURLs.has_value());
    ASSERT_EQ(a.joinURLs->size(), 2);
    EXPECT_EQ((*a.joinURLs)[1].text(), QStringLiteral("https://meet.google.com/abc-defg-hij"));
    EXPECT_EQ(a.source, QStringLiteral("Title of work"));
    EXPECT_EQ(a.calendarID, QStringLiteral("work"));
    EXPECT_EQ(a.isAllDay, false);
    EXPECT_EQ(a.availability, QStringLiteral("free"));
    EXPECT_EQ(a.location, full.location);
    EXPECT_EQ(a.notes, full.notes);
    EXPECT_EQ(a.hasAlarms, true);
    EXPECT_EQ(a.scheduledDate, std::nullopt);
    EXPECT_EQ(a.accountID, std::nullopt);
    EXPECT_EQ(a.priority, std::nullopt);

    const AlertOccurrence& b = service->occurrences()[1];
    // Without an event identifier the id falls back to the calendar item identifier, and a missing
    // title becomes Calendar event.
    EXPECT_EQ(b.id, QStringLiteral("apple:item-bare"));
    EXPECT_EQ(b.title, QStringLiteral("Calendar event"));
    EXPECT_EQ(b.endDate, std::nullopt);
    EXPECT_EQ(b.joinURL, std::nullopt);
    // An event with no link gets an empty list, not none; a reminder gets none.
    EXPECT_EQ(b.joinURLs, QList<Url>());
    EXPECT_EQ(b.availability, QStringLiteral("busy")); // the store gives busy unless told otherwise
    EXPECT_EQ(b.location, std::nullopt);
}

TEST_F(ServiceTest, CustomMeetingDomainsAreReadForEachRefresh)
{
    CalendarStoreEvent::Content e = storeEvent("e", "work", clock.now() + 3600);
    e.notes = CompactText::from(QStringLiteral("Join at https://video.example.org/room/42"));
    store->storedEvents = { e };
    await(service->refresh());
    // Before its domain is allowed, the example.org link is not a meeting link.
    EXPECT_EQ(service->occurrences()[0].joinURL, std::nullopt);
    defaults.setString("customMeetingDomains", "example.org");
    await(service->refresh());
    ASSERT_TRUE(service->occurrences()[0].joinURL.has_value());
    EXPECT_EQ(service->occurrences()[0].joinURL->text(), QStringLiteral("https://video.example.org/room/42"));
}

// The answers of the last read are reused for unchanged texts; each change of a text, of the
// event's own link or of a setting is searched again, and a read that finds nothing new keeps
// the list it published, announced again.
TEST_F(ServiceTest, MeetingLinksFollowEveryChangeAndAnUnchangedReadKeepsItsList)
{
    struct Step {
        const char* name;
        std::optional<QString> location;
        std::optional<QString> notes;
        std::optional<QString> direct;
        const char* domains;
        QStringList links;
        bool sameList;
    };
    const QString zoom = QStringLiteral("https://zoom.us/j/1");
    const QString meet = QStringLiteral("https://meet.google.com/abc-defg-hij");
    const QString room = QStringLiteral("https://video.example.org/room/42");
    const QString own = QStringLiteral("https://zoom.us/j/2");
    // Order traced from the steps: the event's own link comes first when recognised, then the
    // location's link, then the notes'. An unknown own link counts only once its domain is
    // allowed.
    const Step steps[] = {
        { "first read", std::nullopt, "Join " + zoom, std::nullopt, "", { zoom }, false },
        { "same again", std::nullopt, "Join " + zoom, std::nullopt, "", { zoom }, true },
        { "location added", meet, "Join " + zoom, std::nullopt, "", { meet, zoom }, false },
        { "same again", meet, "Join " + zoom, std::nullopt, "", { meet, zoom }, true },
        { "the texts swapped", "Join " + zoom, meet, std::nullopt, "", { zoom, meet }, false },
        { "own link", "Join " + zoom, meet, own, "", { own, zoom, meet }, false },
        { "unknown own link", "Join " + zoom, meet, room, "", { zoom, meet }, false },
        { "its domain allowed", "Join " + zoom, meet, room, "example.org", { room, zoom, meet }, false },
        { "notes gone", "Join " + zoom, std::nullopt, std::nullopt, "example.org", { zoom }, false },
        { "same again", "Join " + zoom, std::nullopt, std::nullopt, "example.org", { zoom }, true },
    };
    QSignalSpy announced(service.get(), &CalendarService::occurrencesChanged);
    const AlertOccurrence* before = nullptr;
    for (const Step& step : steps) {
        CalendarStoreEvent::Content e = storeEvent("e", "work", clock.now() + 3600);
        e.location = step.location;
        e.notes = step.notes.transform(&CompactText::from);
        if (step.direct) e.url = Url::parse(*step.direct);
        // Both identical instances must get the same links.
        store->storedEvents = { e, e }; // two instances of one repeating event
        defaults.setString("customMeetingDomains", step.domains);
        const qsizetype announcements = announced.count();
        await(service->refresh());
        // Every refresh announces occurrencesChanged, even one that keeps its list.
        EXPECT_EQ(announced.count(), announcements + 1) << step.name;
        ASSERT_EQ(service->occurrences().size(), 2) << step.name;
        for (const AlertOccurrence& o : service->occurrences()) {
            QStringList links;
            for (const Url& url : o.joinURLs.value_or(QList<Url>()))
                links.append(url.text());
            EXPECT_EQ(links, step.links) << step.name;
            EXPECT_EQ(o.joinURL ? o.joinURL->text() : QString(), step.links.value(0)) << step.name;
        }
        // A step repeating the previous answers must reuse the list data, and any change must
        // remake it.
        EXPECT_EQ(service->occurrences().constData() == before, step.sameList) << step.name;
        before = service->occurrences().constData();
    }
}

TEST_F(ServiceTest, MeetingLinksAreKeptByTheItemsRevisionNotItsText)
{
    // A store that names revisions promises the same texts for the same item and revision: the
    // links are not looked for again, however long the notes.
    auto joinOf = [&] {
        EXPECT_EQ(service->occurrences().size(), 1);
        return service->occurrences().isEmpty() || !service->occurrences()[0].joinURL
            ? QString()
            : service->occurrences()[0].joinURL->text();
    };
    CalendarStoreEvent::Content e = storeEvent("e", "work", clock.now() + 3600);
    e.revision = 7;
    // A hundred thousand characters come before the link. While revision 7 is unchanged the later
    // notes are not searched, so the first link stays.
    e.notes = CompactText::from(QString(100'000, u'x') + QStringLiteral(" https://zoom.us/j/1"));
    store->storedEvents = { e };
    await(service->refresh());
    EXPECT_EQ(joinOf(), QStringLiteral("https://zoom.us/j/1"));

    e.notes = CompactText::from(QStringLiteral("https://zoom.us/j/2"));
    store->storedEvents = { e };
    await(service->refresh());
    EXPECT_EQ(joinOf(), QStringLiteral("https://zoom.us/j/1"));

    // A new revision makes the same notes be searched again.
    e.revision = 8;
    store->storedEvents = { e };
    await(service->refresh());
    EXPECT_EQ(joinOf(), QStringLiteral("https://zoom.us/j/2"));

    // Another item with the same revision is another content.
    e.calendarItemIdentifier = QStringLiteral("item-other");
    e.notes = CompactText::from(QStringLiteral("https://zoom.us/j/3"));
    store->storedEvents = { e };
    await(service->refresh());
    EXPECT_EQ(joinOf(), QStringLiteral("https://zoom.us/j/3"));
}

// Items of a store that names no revisions, their notes made from one invitation template (all
// of one length): each finds the link of its own notes, an item whose notes change finds the
// new one, and items with the same notes, read together, share one answer.
TEST_F(ServiceTest, LookAlikeNotesEachGiveTheirOwnLinks)
{
    // 300 items with notes 0 to 299, plus item 300 holding notes 0 again, 301 items in all.
    constexpr int items = 300;
    // The expected link is the fifth line of an invitation's notes.
    auto linkOf = [](int notes) { return test::invitationNotes(notes).section(u'\n', 4, 4); };
    // The notes each item has, by the number of the invitation they come from.
    QList<int> notesOf(items);
    std::iota(notesOf.begin(), notesOf.end(), 0);
    notesOf.append(0); // a second item with the first one's notes
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    const Step steps[] = {
        { "first read", [] {} },
        { "one item's notes changed", [&] { notesOf[5] = items + 1; } },
        { "another item takes the notes given up", [&] { notesOf[items] = 5; } },
        { "both back to the first notes", [&] { notesOf[5] = notesOf[items] = 0; } },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        QList<CalendarStoreEvent> events;
        for (qsizetype i = 0; i < notesOf.size(); ++i) {
            // Each item starts a minute after the one before, beginning ten minutes after now.
            CalendarStoreEvent e = storeEvent(QString::number(i), "work", clock.now() + 600 + double(i) * 60);
            e.edit().notes = CompactText::from(test::invitationNotes(notesOf[i]));
            events.append(e);
        }
        store->storedEvents = events;
        await(service->refresh());
        const QList<AlertOccurrence>& made = service->occurrences();
        ASSERT_EQ(made.size(), notesOf.size());
        for (qsizetype i = 0; i < made.size(); ++i) {
            ASSERT_TRUE(made[i].joinURL && made[i].joinURLs) << i;
            // Checked for every item after each change, so a stale answer from a look-alike item
            // would show here.
            EXPECT_EQ(made[i].joinURL->text(), linkOf(notesOf[i])) << i;
        }
        // Read together, the two items of the same notes were searched once.
        if (&step == steps) {
            // On the first read, items 0 and 300 share one list of links; isSharedWith compares
            // the list data, not its contents.
            EXPECT_TRUE(made[0].joinURLs->isSharedWith(*made[items].joinURLs));
        }
    }
}

TEST_F(ServiceTest, ARefreshSaysWhichOccurrencesItKeptAndMakesTheSameAsAFreshRead)
{
    // Each step's events; the reminder stays. What a refresh took from the one before must be
    // what a service reading the same answers for the first time makes.
    struct Step {
        const char* name;
        QStringList events; // "id" or "id*" for an edited title or "id-" for a cancelled one
        QList<qsizetype> former;
    };
    // formerIndexes gives each new occurrence's index in the previous list, or -1 when it is new.
    // After a, b, c and the reminder, editing b gives {0,-1,2,3}. The cancelled c is dropped,
    // leaving three entries. Swapping the store's order gives {1,0,2}, so the events follow the
    // store's order with the reminder after them.
    const Step steps[] = {
        { "first read", { "a", "b", "c" }, { -1, -1, -1, -1 } },
        { "one edited", { "a", "b*", "c" }, { 0, -1, 2, 3 } },
        { "one gone, one new", { "b*", "c", "d" }, { 1, 2, -1, 3 } },
        { "one cancelled", { "b*", "c-", "d" }, { 0, 2, 3 } },
        { "moved to another place", { "d", "b*" }, { 1, 0, 2 } },
    };
    store->storedReminders
        = { storeReminder("r", "errands", { QDate(2026, 3, 10), QTime(15, 0), std::nullopt }) };
    const AlertOccurrence* before = nullptr;
    for (const Step& step : steps) {
        QList<CalendarStoreEvent> events;
        for (const QString& name : step.events) {
            // Each event starts whole hours after now by its letter: a after one hour, b after
            // two, and so on.
            CalendarStoreEvent::Content e = storeEvent(name.left(1), "work", clock.now() + 3600 * (name[0].unicode() - 'a' + 1));
            if (name.endsWith(u'*')) e.title = QStringLiteral("Edited");
            if (name.endsWith(u'-')) e.status = EventStatus::cancelled;
            events.append(e);
        }
        store->storedEvents = events;
        await(service->refresh());
        EXPECT_EQ(service->formerIndexes(), step.former) << step.name;
        // formerList must point at the data of the list published by the previous refresh.
        EXPECT_EQ(service->formerList(), before) << step.name;
        before = service->occurrences().constData();

        auto freshStore = std::make_unique<FakeCalendarStore>();
        freshStore->eventCalendars = store->eventCalendars;
        freshStore->reminderLists = store->reminderLists;
        freshStore->storedEvents = store->storedEvents;
        freshStore->storedReminders = store->storedReminders;
        // A second service over copies of the same answers and zone; its occurrences must equal
        // the refreshed ones.
        CalendarService fresh(std::move(freshStore), std::make_unique<FakeSystemHandoff>(), defaults, clock, DesktopNames(DesktopNames::Desktop::gnome));
        fresh.setTimeZone(service->timeZone());
        await(fresh.refresh());
        EXPECT_EQ(service->occurrences(), fresh.occurrences()) << step.name;
    }
    // The same answers again: the same list, of which the last refresh said what it says.
    const QList<qsizetype> said = service->formerIndexes();
    // With nothing changed, the list is kept and formerIndexes stays what the last changing
    // refresh set.
    await(service->refresh());
    EXPECT_EQ(service->occurrences().constData(), before);
    EXPECT_EQ(service->formerIndexes(), said);
}

TEST_F(ServiceTest, AttendanceAvailabilityAndDroppedEvents)
{
    struct Case {
        const char* name;
        bool organizer;
        QList<ParticipantStatus> statuses;
        EventStatus status;
        std::optional<QString> attendance; // none with dropped = true means dropped
        bool dropped;
    };
    // Traced from the cases: a declined entry anywhere among the statuses drops the event, even
    // for its organizer, and so does a cancelled status. Tentative with accepted reads tentative.
    // Unknown, completed or no status give no attendance.
    const Case cases[] = {
        { "organizer", true, {}, EventStatus::none, "organizer", false },
        { "pending", false, { ParticipantStatus::pending }, EventStatus::none, "pending", false },
        { "accepted", false, { ParticipantStatus::accepted }, EventStatus::confirmed, "accepted", false },
        { "tentative", false, { ParticipantStatus::tentative, ParticipantStatus::accepted }, EventStatus::tentative, "tentative", false },
        { "delegated", false, { ParticipantStatus::delegated }, EventStatus::none, "delegated", false },
        { "unknown status", false, { ParticipantStatus::unknown }, EventStatus::none, std::nullopt, false },
        { "completed status", false, { ParticipantStatus::completed }, EventStatus::none, std::nullopt, false },
        { "not invited", false, {}, EventStatus::none, std::nullopt, false },
        { "declined", false, { ParticipantStatus::declined }, EventStatus::none, std::nullopt, true },
        { "declined in a later entry", false, { ParticipantStatus::accepted, ParticipantStatus::declined }, EventStatus::none, std::nullopt, true },
        { "organizer who declined", true, { ParticipantStatus::declined }, EventStatus::none, std::nullopt, true },
        { "cancelled", false, { ParticipantStatus::accepted }, EventStatus::cancelled, std::nullopt, true },
    };
    for (const Case& c : cases) {
        CalendarStoreEvent::Content e = storeEvent("e", "work", clock.now());
        e.organizerIsCurrentUser = c.organizer;
        e.currentUserAttendeeStatuses = c.statuses;
        e.status = c.status;
        store->storedEvents = { e };
        await(service->refresh());
        if (c.dropped) {
            EXPECT_TRUE(service->occurrences().isEmpty()) << c.name;
            continue;
        }
        ASSERT_EQ(service->occurrences().size(), 1) << c.name;
        EXPECT_EQ(service->occurrences()[0].attendance, c.attendance) << c.name;
    }
    // Busy and free availability come out as the texts busy and free.
    const std::pair<EventAvailability, std::optional<QString>> availability[]
        = { { EventAvailability::busy, "busy" }, { EventAvailability::free, "free" } };
    for (auto [value, text] : availability) {
        CalendarStoreEvent::Content e = storeEvent("e", "work", clock.now());
        e.availability = value;
        store->storedEvents = { e };
        await(service->refresh());
        EXPECT_EQ(service->occurrences()[0].availability, text) << int(value);
    }
}

TEST_F(ServiceTest, AllDayEventsAtTheAllDayHour)
{
    // The day after Berlin moved its clocks forward: midnight local is 22:00 UTC the day before.
    CalendarStoreEvent::Content e = storeEvent("e", "work", at("2026-03-29T22:00:00Z"));
    e.isAllDay = true;
    // The event runs from midnight to midnight Berlin time on 30 March.
    e.endDate = at("2026-03-30T22:00:00Z");
    store->storedEvents = { e };
    struct Case {
        std::optional<QVariant> setting;
        const char* expected;
    };
    // Traced: with no setting the event sits at 09:00 local, 07:00 UTC. 30 is held to 23:00 local
    // (21:00 UTC) and -2 to midnight (22:00 UTC the day before). Text and fractional values count
    // as missing and give 09:00. 14 gives 12:00 UTC.
    const Case cases[] = {
        { std::nullopt, "2026-03-30T07:00:00Z" },
        { QVariant(qlonglong(30)), "2026-03-30T21:00:00Z" },
        { QVariant(qlonglong(-2)), "2026-03-29T22:00:00Z" },
        { QVariant(QStringLiteral("7")), "2026-03-30T07:00:00Z" },
        { QVariant(7.5), "2026-03-30T07:00:00Z" },
        { QVariant(qlonglong(14)), "2026-03-30T12:00:00Z" },
    };
    for (const Case& c : cases) {
        if (c.setting)
            defaults.set("allDayEventHour", *c.setting);
        else
            defaults.remove("allDayEventHour");
        await(service->refresh());
        ASSERT_EQ(service->occurrences().size(), 1);
        EXPECT_EQ(service->occurrences()[0].date, at(c.expected)) << c.expected;
        EXPECT_EQ(service->occurrences()[0].isAllDay, true);
        // Only the start moves to the hour; the end keeps the store's value.
        EXPECT_EQ(service->occurrences()[0].endDate, e.endDate);
    }
}

TEST_F(ServiceTest, RemindersBecomeOccurrences)
{
    store->storedReminders = {
        // Date only, on the day Berlin moves its clocks forward: 09:00 there is 07:00 UTC.
        storeReminder("date", "errands", { QDate(2026, 3, 29), std::nullopt, std::nullopt }),
        storeReminder(
            "zoned", "errands", { QDate(2026, 3, 11), QTime(8, 30), QTimeZone("America/New_York") }),
        storeReminder("floating", "errands", { QDate(2026, 3, 11), QTime(8, 30), std::nullopt }),
        storeReminder("badday", "errands", { QDate(), QTime(8, 30), std::nullopt }),
    };
    // A reminder with no due date, like the one with an invalid day, is not published.
    CalendarStoreReminder undated = storeReminder("undated", "errands", {});
    undated.dueDateComponents.reset();
    store->storedReminders.append(undated);
    store->storedReminders[0].location = QStringLiteral("Shop");
    store->storedReminders[0].notes = CompactText::from(QStringLiteral("Milk"));
    await(service->refresh());
    ASSERT_EQ(
        ids(service->occurrences()), QStringList({ "reminder:date", "reminder:zoned", "reminder:floating" }));
    const AlertOccurrence& d = service->occurrences()[0];
    EXPECT_EQ(d.date, at("2026-03-29T07:00:00Z"));
    EXPECT_EQ(d.isAllDay, true);
    // The source joins the list title with a Reminders suffix.
    EXPECT_EQ(d.source, QStringLiteral("Errands · Reminders"));
    EXPECT_EQ(d.calendarID, QStringLiteral("errands"));
    EXPECT_EQ(d.title, QStringLiteral("Reminder date"));
    EXPECT_EQ(d.location, QStringLiteral("Shop"));
    EXPECT_EQ(d.notes, CompactText::from(QStringLiteral("Milk")));
    EXPECT_EQ(d.joinURLs, std::nullopt);
    EXPECT_EQ(d.endDate, std::nullopt);
    // Reminders carry no end, no link list and no alarm flag.
    EXPECT_EQ(d.hasAlarms, std::nullopt);
    // New York is on daylight time from 8 March 2026, so 08:30 there is 12:30 UTC. The floating
    // 08:30 is read in Berlin, UTC+1, giving 07:30 UTC.
    EXPECT_EQ(service->occurrences()[1].date, at("2026-03-11T12:30:00Z"));
    EXPECT_EQ(service->occurrences()[1].isAllDay, false);
    EXPECT_EQ(service->occurrences()[2].date, at("2026-03-11T07:30:00Z"));

    // Hour 40 is held to 23:00 Berlin, which is 21:00 UTC on 29 March.
    defaults.setInteger("allDayReminderHour", 40);
    await(service->refresh());
    EXPECT_EQ(service->occurrences()[0].date, at("2026-03-29T21:00:00Z"));
}

TEST_F(ServiceTest, ReminderDueDateSkipsTheGapAndTakesTheEarlierRepeat)
{
    const QTimeZone berlin("Europe/Berlin");
    // 02:00 does not exist on 29 March: the first moment after the gap.
    EXPECT_EQ(CalendarService::reminderDueDate({ QDate(2026, 3, 29), std::nullopt, std::nullopt }, 2, berlin),
        at("2026-03-29T01:00:00Z"));
    // 02:00 happens twice on 25 October: the first one.
    EXPECT_EQ(
        CalendarService::reminderDueDate({ QDate(2026, 10, 25), std::nullopt, std::nullopt }, 2, berlin),
        at("2026-10-25T00:00:00Z"));
    // A due time with its own zone ignores both the hour argument and the given zone.
    EXPECT_EQ(
        CalendarService::reminderDueDate({ QDate(2026, 3, 10), QTime(8, 0), QTimeZone::utc() }, 2, berlin),
        at("2026-03-10T08:00:00Z"));
}

TEST_F(ServiceTest, StaleRefreshNeverPublishes)
{
    store->storedReminders
        = { storeReminder("old", "errands", { QDate(2026, 3, 10), QTime(15, 0), std::nullopt }) };
    // The first refresh stops inside its reminder fetch until release.
    store->holdReminderFetches = true;
    auto first = service->refresh();
    ASSERT_EQ(store->reminderQueries.size(), 1);

    // The second refresh sees other data and finishes first.
    store->holdReminderFetches = false;
    store->storedReminders
        = { storeReminder("new", "errands", { QDate(2026, 3, 10), QTime(16, 0), std::nullopt }) };
    store->storedEvents = { storeEvent("e", "work", clock.now()) };
    await(service->refresh());
    EXPECT_EQ(ids(service->occurrences()), QStringList({ "apple:e", "reminder:new" }));

    QSignalSpy published(service.get(), &CalendarService::occurrencesChanged);
    QSignalSpy permissions(service.get(), &CalendarService::calendarPermissionChanged);
    // Releasing lets the older refresh finish after the newer one; it must publish nothing and
    // signal nothing.
    store->release();
    await(std::move(first));
    EXPECT_EQ(published.count(), 0);
    EXPECT_EQ(permissions.count(), 0);
    EXPECT_EQ(ids(service->occurrences()), QStringList({ "apple:e", "reminder:new" }));
}

// The model lets go of a waiting alert whose event a refreshed service no longer lists: until a
// refresh has published what it read, the service must not count as refreshed. Every step of a
// first refresh is watched, the occurrences made on a worker among them.
TEST_F(ServiceTest, RefreshedOnlyOnceWhatItReadIsPublished)
{
    store->storedEvents = { storeEvent("e", "work", clock.now()) };
    QStringList seen;
    // Records the published ids whenever the service already says it has refreshed.
    const auto look = [&] {
        if (service->hasRefreshed()) seen.append(ids(service->occurrences()).join(u','));
    };
    QObject::connect(service.get(), &CalendarService::calendarsChanged, look);
    QObject::connect(service.get(), &CalendarService::calendarPermissionChanged, look);
    QTimer turns;
    QObject::connect(&turns, &QTimer::timeout, look);
    // A zero-interval timer fires on each turn of the event loop that await runs, so states
    // between refresh steps are sampled too.
    turns.start(0);
    await(service->refresh());
    look();
    ASSERT_FALSE(seen.isEmpty());
    // Every sample taken after hasRefreshed turned true must already list the event.
    for (const QString& listed : std::as_const(seen))
        EXPECT_EQ(listed.toStdString(), "apple:e");
}

TEST_F(ServiceTest, AccessWithdrawnDuringARefreshEmptiesThatKind)
{
    store->storedReminders
        = { storeReminder("r", "errands", { QDate(2026, 3, 10), QTime(15, 0), std::nullopt }) };
    store->storedEvents = { storeEvent("e", "work", clock.now()) };
    // Access to reminders is withdrawn while their fetch runs.
    store->duringReminderFetch = [this] { store->reminderStatus = CalendarAuthorizationStatus::denied; };
    await(service->refresh());
    // The reminder list and the reminder vanish and the new status is reported, while the event
    // stays.
    EXPECT_EQ(choiceIds(service->calendars()), QStringList({ "work" }));
    EXPECT_EQ(ids(service->occurrences()), QStringList({ "apple:e" }));
    EXPECT_EQ(service->remindersPermission(), CalendarPermission::denied);
}

TEST_F(ServiceTest, CalendarListSorting)
{
    store->eventCalendars = {
        { "o-team", "Team", "Office", false, true },
        { "h-team", "Team", "Home", true, false },
        { "w10", "Week 10", "Z", false, true },
        { "w2", "Week 2", "Z", false, true },
        { "ab-c", "c", "ab", false, true },
    };
    store->reminderLists = { { "a-bc", "bc", "a", false, true }, { "lower", "team", "home", false, true } };
    await(service->refresh());
    // Event calendars and reminder lists are sorted into one list. Week 2 before Week 10 shows
    // that numbers in titles compare by value.
    EXPECT_EQ(choiceIds(service->calendars()),
        QStringList({ "ab-c", "a-bc", "h-team", "lower", "o-team", "w2", "w10" }));
    const CalendarChoice& home = service->calendars()[2];
    EXPECT_EQ(home, (CalendarChoice { "h-team", "Team", false, "Home", true }));
    // a-bc, from the reminder lists, sits between event calendars.
    EXPECT_TRUE(service->calendars()[1].isReminder);
}

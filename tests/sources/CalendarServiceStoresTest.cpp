// The calendar service over two stores at once: the calendar folder and the desktop's calendar
// service, each a fake here.
#include "CalendarServiceFixture.h"
#include "calendar/EdsCalendarStore.h"
#include "calendar/CalendarFolderStore.h"
#include "support/ChildTest.h"
#include "support/Patience.h"

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace vantorel;
using namespace vantorel::testing;

namespace {

// Gives a CalendarService two fake stores, the folder first and the desktop second. The desktop
// also holds a calendar whose identifier "events/work" repeats one of the folder's, so tests can
// see which store keeps a shared identifier.
class TwoStores : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Noon UTC on 10 March, so the events the tests place at 15:00 to 17:00 UTC that day lie
        // ahead of the clock.
        clock.set(at("2026-03-10T12:00:00Z"));
        auto f = std::make_unique<FakeCalendarStore>();
        auto d = std::make_unique<FakeCalendarStore>();
        // Plain pointers are taken before the unique_ptrs move into the service, so tests can
        // still fill the fakes and read their recorded calls; the objects themselves now belong to
        // the service.
        folder = f.get();
        desktop = d.get();
        folder->eventCalendars = { { "events/work", "Work", "calendars", false, true } };
        folder->reminderLists = { { "tasks/home", "Home", "calendars", false, true } };
        desktop->eventCalendars = { { "eds:personal", "Personal", "On This Computer", false, true },
            { "events/work", "Work (copy)", "On This Computer", false, true } };
        desktop->reminderLists = { { "eds:tasks", "Tasks", "On This Computer", false, true } };
        // The push order is the order the service is handed its stores; the listing test shows the
        // first store keeps an identifier the second repeats.
        std::vector<CalendarServiceStore> stores;
        stores.push_back({ std::move(f), QStringLiteral("the calendar folder") });
        stores.push_back({ std::move(d), QStringLiteral("the desktop calendar service") });
        // The text paired with each store is the name that reappears in notices, access rows and
        // error sentences.
        service = std::make_unique<CalendarService>(
            std::move(stores), std::make_unique<FakeSystemHandoff>(), defaults, clock, DesktopNames(DesktopNames::Desktop::other));
        service->setTimeZone(QTimeZone("Europe/Berlin"));
    }
    void TearDown() override
    {
        // Releases the service, and with it both fake stores, so folder and desktop must not be
        // touched after this.
        service.reset();
    }

    // Sorted so comparisons do not depend on the order in which the two stores were read.
    QStringList ids() const
    {
        QStringList out;
        for (const AlertOccurrence& o : service->occurrences())
            out.append(o.id);
        out.sort();
        return out;
    }

    // Tests change settings through this object between refreshes, as the excluded-calendar check
    // does.
    UserDefaults defaults { QString() };
    test::FakeClock clock;
    FakeCalendarStore* folder = nullptr;
    FakeCalendarStore* desktop = nullptr;
    std::unique_ptr<CalendarService> service;
};

// A reminder due at 9:00 on the day after the fixed clock, with the third component left empty.
const DueDateComponents tomorrow { QDate(2026, 3, 11), QTime(9, 0), std::nullopt };

} // namespace

TEST_F(TwoStores, ListsTheCalendarsOfBothWithUniqueIdentifiers)
{
    // Event "a" is in the folder's work calendar; "b" and "c" are in the desktop's personal
    // calendar and its copy of work.
    folder->storedEvents = { storeEvent("a", "events/work", at("2026-03-10T15:00:00Z")) };
    desktop->storedEvents = { storeEvent("b", "eds:personal", at("2026-03-10T16:00:00Z")),
        storeEvent("c", "events/work", at("2026-03-10T17:00:00Z")) };
    await(service->refresh());
    QStringList listed;
    for (const CalendarChoice& c : service->calendars())
        listed.append(c.id + u'|' + c.title);
    listed.sort();
    // The desktop's "events/work" would repeat the folder's identifier: the folder keeps it.
    EXPECT_EQ(listed,
        QStringList({ "eds:personal|Personal", "eds:tasks|Tasks", "events/work|Work", "tasks/home|Home" }));
    // "c" never becomes an occurrence: its calendar's identifier was kept by the folder, so the
    // desktop is not asked for it.
    EXPECT_EQ(ids(), QStringList({ "apple:a", "apple:b" }));
    // The desktop is read once, and only for the calendar it alone owns.
    ASSERT_EQ(desktop->eventQueries.size(), 1);
    EXPECT_EQ(desktop->eventQueries[0].calendars, QStringList({ "eds:personal" }));

    // An excluded calendar is left out of its own store's read only.
    defaults.set(QStringLiteral("excludedCalendars"), QVariantList { QStringLiteral("eds:personal") });
    await(service->refresh());
    EXPECT_EQ(ids(), QStringList({ "apple:a" }));
    // All four choices stay listed, the excluded one included.
    EXPECT_EQ(service->calendars().size(), 4);
}

TEST_F(TwoStores, CompletingAReminderGoesToTheStoreThatOwnsIt)
{
    // The same reminder identifier in both stores; only the title tells the desktop's apart.
    folder->storedReminders = { storeReminder("same-id", "tasks/home", tomorrow) };
    desktop->storedReminders = { storeReminder("same-id", "eds:tasks", tomorrow) };
    desktop->storedReminders[0].title = QStringLiteral("Desktop reminder");
    await(service->refresh());
    ASSERT_EQ(service->occurrences().size(), 2);
    for (const AlertOccurrence& o : service->occurrences()) {
        if (o.title != u"Desktop reminder") continue;
        // Completes just the desktop's reminder, looked up by title.
        EXPECT_TRUE(await(service->completeReminder(o)));
    }
    // The save reaches the desktop only, and the folder is not even asked to look the identifier
    // up.
    ASSERT_EQ(desktop->saved.size(), 1);
    EXPECT_EQ(desktop->saved[0].first, QStringLiteral("same-id"));
    EXPECT_TRUE(folder->saved.isEmpty());
    EXPECT_TRUE(folder->reminderLookups.isEmpty());
    // The completed reminder drops out without another refresh, leaving the folder's one.
    ASSERT_EQ(service->occurrences().size(), 1);
    EXPECT_EQ(service->occurrences()[0].calendarID, QStringLiteral("tasks/home"));
}

TEST_F(TwoStores, AccessWhileOneStoreCanBeReadAndSentencesNameTheMissingStore)
{
    // Each row sets both stores' access and the desktop's optional reason, then gives the expected
    // permission, notice, occurrence identifiers and access rows.
    struct Case {
        const char* name;
        CalendarAuthorizationStatus folder;
        CalendarAuthorizationStatus desktop;
        std::optional<QString> desktopReason;
        CalendarPermission permission;
        std::optional<QString> notice;
        QStringList occurrences;
        QStringList reach; // what the access rows say of each store's calendars
        std::optional<QStringList> listReach; // of its task lists, where it differs
    };
    const QString folderName = QStringLiteral("the calendar folder");
    const QString desktopName = QStringLiteral("the desktop calendar service");
    constexpr auto full = CalendarAuthorizationStatus::fullAccess;
    constexpr auto denied = CalendarAuthorizationStatus::denied;
    constexpr auto unknown = CalendarAuthorizationStatus::notDetermined;
    // Full access in one store is enough for allowed. An undetermined folder counts as absent and
    // raises no notice. When the folder cannot be read, the desktop's copy of "events/work"
    // becomes its second calendar. Undetermined plus denied gives notRequested, and denied twice
    // gives denied.
    const Case cases[] = {
        { "both", full, full, std::nullopt, CalendarPermission::allowed, std::nullopt, { "apple:a", "apple:b" },
            { "the calendar folder: present, 1", "the desktop calendar service: present, 1" } },
        { "service down", full, denied, QStringLiteral("The name is not activatable"), CalendarPermission::allowed,
            QStringLiteral("The desktop calendar service could not be read: The name is not activatable."),
            { "apple:a" }, { "the calendar folder: present, 1", "the desktop calendar service: unreadable" } },
        { "folder unreadable", denied, full, std::nullopt, CalendarPermission::allowed,
            QStringLiteral("The calendar folder could not be read."), { "apple:b" },
            // The desktop's copy of the folder's calendar is listed now.
            { "the calendar folder: unreadable", "the desktop calendar service: present, 2" },
            QStringList { "the calendar folder: unreadable", "the desktop calendar service: present, 1" } },
        // A folder nobody made is no fault.
        { "no folder", unknown, full, std::nullopt, CalendarPermission::allowed, std::nullopt, { "apple:b" },
            { "the calendar folder: absent", "the desktop calendar service: present, 2" },
            QStringList { "the calendar folder: absent", "the desktop calendar service: present, 1" } },
        { "neither", denied, denied, std::nullopt, CalendarPermission::denied, std::nullopt, {},
            { "the calendar folder: unreadable", "the desktop calendar service: unreadable" } },
        { "none yet", unknown, denied, std::nullopt, CalendarPermission::notRequested, std::nullopt, {},
            { "the calendar folder: absent", "the desktop calendar service: unreadable" } },
    };
    // Renders each access row as "name: present, N", "absent" or "unreadable", in the order the
    // service returns them.
    const auto reach = [&](bool reminders) {
        QStringList said;
        for (const CalendarService::StoreReach& r : service->reach(reminders)) {
            using State = CalendarService::StoreReach::State;
            said.append(r.name + QStringLiteral(": ")
                + (r.state == State::present ? QStringLiteral("present, %1").arg(r.calendars)
                        : r.state == State::absent ? QStringLiteral("absent")
                                                   : QStringLiteral("unreadable")));
        }
        return said;
    };
    folder->storedEvents = { storeEvent("a", "events/work", at("2026-03-10T15:00:00Z")) };
    desktop->storedEvents = { storeEvent("b", "eds:personal", at("2026-03-10T16:00:00Z")) };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Event and reminder access are set together, so calendar and task-list rows follow the
        // same row of the table.
        folder->eventStatus = folder->reminderStatus = c.folder;
        desktop->eventStatus = desktop->reminderStatus = c.desktop;
        desktop->reason = c.desktopReason;
        // The rows share one service, so each refresh must reflect only the current statuses, with
        // nothing left from the row before.
        await(service->refresh());
        EXPECT_EQ(service->calendarPermission(), c.permission);
        // The plain access flag has to agree with the permission being allowed.
        EXPECT_EQ(service->calendarAccess(), c.permission == CalendarPermission::allowed);
        EXPECT_EQ(service->storeNotice(), c.notice);
        EXPECT_EQ(ids(), c.occurrences);
        EXPECT_EQ(reach(false), c.reach);
        // Task-list rows are expected to match calendar rows unless the case gives its own.
        EXPECT_EQ(reach(true), c.listReach.value_or(c.reach));
    }

    // A service that refuses nothing but does not run is not there, whatever its access says.
    folder->eventStatus = folder->reminderStatus = unknown;
    desktop->eventStatus = desktop->reminderStatus = full;
    // Full access but not running, with nothing to list.
    desktop->present = false;
    desktop->eventCalendars.clear();
    desktop->reminderLists.clear();
    await(service->refresh());
    EXPECT_TRUE(service->calendarAccess());
    // A non-running store counts as absent, so both rows say absent while access is still reported
    // as on.
    EXPECT_EQ(reach(false), (QStringList { "the calendar folder: absent", "the desktop calendar service: absent" }));
    // Nothing is read, although access is on.
    EXPECT_FALSE(service->readsAny(false));
}

TEST_F(TwoStores, RefusedAccessNamesTheStoresThatCannotBeRead)
{
    // Both stores answer the request with a refusal and report denied afterwards.
    folder->accessAnswer = { false, std::nullopt };
    desktop->accessAnswer = { false, std::nullopt };
    folder->eventStatus = folder->reminderStatus = CalendarAuthorizationStatus::denied;
    desktop->eventStatus = desktop->reminderStatus = CalendarAuthorizationStatus::denied;
    await(service->requestCalendars());
    // Both unreadable stores are named, joined by "or".
    EXPECT_EQ(service->error(),
        QStringLiteral("Calendar access was not allowed. Check that the calendar folder or the desktop calendar "
                       "service can be read."));
    // Each store is asked exactly once.
    EXPECT_EQ(folder->accessRequests.size(), 1);
    EXPECT_EQ(desktop->accessRequests.size(), 1);

    // One store granting access is enough: no error.
    desktop->accessAnswer = { true, std::nullopt };
    desktop->statusAfterAnswer = CalendarAuthorizationStatus::fullAccess;
    await(service->requestReminders());
    EXPECT_EQ(service->error(), std::nullopt);
    // With one store granting, reminders are allowed and the earlier error is cleared.
    EXPECT_EQ(service->remindersPermission(), CalendarPermission::allowed);
}

// Where the desktop has no privacy settings, the sentence names the stores that refuse access,
// and only those: the row above it already says that access is off.
TEST_F(TwoStores, PrivacySettingsThatCannotOpenNameTheStoresThatRefuse)
{
    constexpr auto full = CalendarAuthorizationStatus::fullAccess;
    constexpr auto denied = CalendarAuthorizationStatus::denied;
    const QString lead = QStringLiteral("There are no privacy settings to open here.");
    folder->eventStatus = folder->reminderStatus = denied;
    desktop->eventStatus = desktop->reminderStatus = denied;
    // Both refuse, so both are named.
    EXPECT_EQ(service->openPrivacy(false),
        lead + QStringLiteral(" Check that the calendar folder or the desktop calendar service can be read."));
    desktop->reminderStatus = full;
    // Only the folder still refuses task lists. Because reminders were asked about, the sentence
    // speaks of the task lists in the calendar folder.
    EXPECT_EQ(service->openPrivacy(true), lead + QStringLiteral(" Check that the task lists in the calendar folder can be read."));
    folder->reminderStatus = full;
    // No store refuses, so only the lead sentence remains.
    EXPECT_EQ(service->openPrivacy(true), lead);
}

TEST_F(TwoStores, EitherStoreChangingAsksForARefresh)
{
    QSignalSpy changed(service.get(), &CalendarService::storeChanged);
    folder->notifyChanged();
    desktop->notifyChanged();
    // Counted at once, without spinning the event loop: each store's change signal gives exactly
    // one storeChanged.
    EXPECT_EQ(changed.count(), 2);
}

// The real stores, with no desktop calendar service to reach. The service's library keeps one
// session bus per process, so the check runs in a child of this program pointed at a bus that
// does not exist.
TEST(DesktopServiceMissing, TheFolderKeepsWorkingAndTheReasonIsGiven)
{
    // The parent run starts this same binary filtered to this one test. The child gets an
    // environment variable naming a temporary directory and a session bus address pointing at a
    // socket that was never created. The child's result decides the parent's, and the parent
    // returns.
    if (!qEnvironmentVariableIsSet("VANTOREL_TEST_NO_BUS")) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VANTOREL_TEST_NO_BUS"), dir.path());
        environment.insert(
            QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + dir.path() + QStringLiteral("/none"));
        EXPECT_TRUE(test::childPasses(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--gtest_filter=DesktopServiceMissing.TheFolderKeepsWorkingAndTheReasonIsGiven") },
            environment));
        return;
    }
    // Child path: the temporary directory from the parent holds the calendar folder.
    UserDefaults defaults { QString() };
    const QString root = qEnvironmentVariable("VANTOREL_TEST_NO_BUS") + QStringLiteral("/calendars");
    QDir().mkpath(root + QStringLiteral("/work"));
    QFile file(root + QStringLiteral("/work/standup.ics"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One event, 15:00 to 15:15 UTC, three hours after the clock set below.
    file.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:standup\r\nSUMMARY:Standup\r\n"
               "DTSTART:20260310T150000Z\r\nDTEND:20260310T151500Z\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    file.close();

    auto desktop = std::make_unique<EdsCalendarStore>();
    EdsCalendarStore* eds = desktop.get();
    // The desktop store is polled until it settles; after that it must report denied with a
    // non-empty reason.
    ASSERT_TRUE(test::waitUntil([&] { return eds->isSettled(); }));
    EXPECT_EQ(eds->authorizationStatus(CalendarEntityType::event), CalendarAuthorizationStatus::denied);
    ASSERT_TRUE(eds->unavailableReason().has_value());
    EXPECT_FALSE(eds->unavailableReason()->isEmpty());

    test::FakeClock clock;
    clock.set(at("2026-03-10T12:00:00Z"));
    std::vector<CalendarServiceStore> stores;
    // A real folder store over the directory just written, placed first as in the fixture.
    stores.push_back({ std::make_unique<CalendarFolderStore>(root), QStringLiteral("the calendar folder") });
    stores.push_back({ std::move(desktop), QStringLiteral("the desktop calendar service") });
    {
        CalendarService service(std::move(stores), std::make_unique<FakeSystemHandoff>(), defaults, clock, DesktopNames(DesktopNames::Desktop::other));
        await(service.refresh());
        // Allowed through the folder alone, even though the desktop store is denied.
        EXPECT_EQ(service.calendarPermission(), CalendarPermission::allowed);
        ASSERT_EQ(service.occurrences().size(), 1);
        EXPECT_EQ(service.occurrences()[0].title, QStringLiteral("Standup"));
        ASSERT_TRUE(service.storeNotice().has_value());
        // The notice starts with the desktop store's name and then gives its reason; the full text
        // is printed if it fails.
        EXPECT_TRUE(service.storeNotice()->startsWith(QStringLiteral("The desktop calendar service could not be read: ")))
            << service.storeNotice()->toStdString();
        // Asking again grants access through the folder alone.
        await(service.requestCalendars());
        // The request succeeds through the folder, so no error is left.
        EXPECT_EQ(service.error(), std::nullopt);
    }
}

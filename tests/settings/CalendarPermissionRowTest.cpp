/*
 * Checks that the calendar and reminders permission rows follow the access the calendar service
 * reports. For each row this covers the subtitle, the title, tooltips and the one trailing
 * control: Allow, Open Settings, progress, checkmark or nothing-to-read mark. The fixture builds a
 * CalendarService over a fake store and a fake system handoff. setStates changes the store's
 * statuses and blocks on the service's refresh, so the rows already show the new state when the
 * assertions run. Held access requests stay pending until release(), which lets them answer and
 * waits for the service to finish. Other tests use TwoFakeStores to set a folder store beside a
 * desktop service store. Those tests also check that a request blocks the other row and refreshes
 * afterwards, that a failed "Open Settings" shows only on the row pressed, and that the state
 * symbols keep their contrast in every palette.
 */
#include "SettingsFixture.h"
#include "dashboard/CalendarPermissionRows.h"
#include "dashboard/HandoffFailureLine.h"
#include "dashboard/PermissionRowParts.h"
#include "platform/DesktopNames.h"
#include "settings/CalendarPermissionPreferences.h"
#include "sources/CalendarService.h"
#include "support/FakeCalendarStore.h"
#include "support/FakeClock.h"
#include "support/FakeSystemHandoff.h"
#include "support/KitPalette.h"
#include "support/PixelContrast.h"
#include "support/TwoFakeStores.h"
#include "support/Patience.h"
#include "ui/InsetGroup.h"

#include <QCoroTask>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using namespace vantorel;
using namespace vantorel::test;
using vantorel::testing::FakeCalendarStore;
using vantorel::testing::FakeSystemHandoff;

namespace {

using Status = CalendarAuthorizationStatus;

// The calendar service over a fake store, its access states set by the store's answers.
class CalendarPermissionRowTest : public ::testing::Test {
protected:
    // Texts name GNOME's places, whatever desktop runs the tests.
    void SetUp() override { service = serviceOn(DesktopNames::Desktop::gnome, &store, &handoff); }
    // Destroying the service also destroys the fake store and handoff that were moved into it, so
    // the store and handoff pointers dangle from here on.
    void TearDown() override { service.reset(); }

    // A service over a store not asked for access yet, on the given desktop.
    std::unique_ptr<CalendarService> serviceOn(
        DesktopNames::Desktop desktop, FakeCalendarStore** fakeStore = nullptr, FakeSystemHandoff** fakeHandoff = nullptr)
    {
        // The fakes are created here and moved into the service, which then owns them. Only raw
        // pointers come back through the out-parameters, and they are valid only while the
        // returned service lives.
        auto s = std::make_unique<FakeCalendarStore>();
        auto h = std::make_unique<FakeSystemHandoff>();
        if (fakeStore) *fakeStore = s.get();
        if (fakeHandoff) *fakeHandoff = h.get();
        // Both kinds start notDetermined, so a new service shows the Allow state until a test
        // calls setStates.
        s->eventStatus = Status::notDetermined;
        s->reminderStatus = Status::notDetermined;
        // One event calendar and two reminder lists give the "1 calendar" and "2 task lists"
        // counts that the full-access sentences expect.
        s->eventCalendars = { { "events/work", "Work", "calendars", false, true } };
        s->reminderLists = { { "tasks/home", "Home", "calendars", false, true },
            { "tasks/shop", "Shop", "calendars", false, true } };
        // The fixture's defaults and clock are shared by every service built here, including the
        // ones tests keep in locals; only the fakes are owned per service.
        return std::make_unique<CalendarService>(std::move(s), std::move(h), defaults, clock, DesktopNames(desktop));
    }

    // Acts on the fixture's store and service. A test that replaces the service must also re-point
    // store, as serviceOn does when given &store. Blocking on refresh() is what makes the rows
    // show the new statuses before the next line.
    void setStates(Status events, Status reminders)
    {
        store->eventStatus = events;
        store->reminderStatus = reminders;
        QCoro::waitFor(service->refresh());
    }

    // Lets held requests answer and waits until the service has refreshed after them.
    void release()
    {
        // Lets every held access request answer. The wait polls until neither kind is requesting
        // and fails the test if that never happens in time. processEvents then delivers the queued
        // updates so the rows reflect the answer.
        store->release();
        EXPECT_TRUE(test::waitUntil(
            [this] { return !service->requestingCalendars() && !service->requestingReminders(); }));
        QCoreApplication::processEvents();
    }

    // Hands the rows a refresh coroutine that only counts its calls, so a test can tell whether,
    // and how often, a request's follow-up refresh ran. It captures this, so it must not run after
    // the fixture is gone.
    CalendarPermissionRow::Refresh countingRefresh()
    {
        return [this]() -> QCoro::Task<> {
            ++refreshes;
            co_return;
        };
    }

    // The one trailing control that shows, by name.
    static QString control(const CalendarPermissionRow& row)
    {
        // Every visible control is collected, not just the first, and the names are joined with
        // '+'. A row that wrongly shows two controls yields something like "Allow+progress" and
        // fails the equality checks.
        QStringList shown;
        if (!requestButton(&row)->isHidden()) shown << requestButton(&row)->text();
        if (!settingsButton(&row)->isHidden()) shown << settingsButton(&row)->text();
        if (!progress(&row)->isHidden()) shown << QStringLiteral("progress");
        if (!checkmark(&row)->isHidden()) shown << QStringLiteral("checkmark");
        if (!nothingToRead(&row)->isHidden()) shown << QStringLiteral("nothing");
        return shown.join(u'+');
    }

    UserDefaults defaults { QString() };
    FakeClock clock;
    // Point into fakes owned by service. SetUp fills them through serviceOn's out-parameters.
    FakeCalendarStore* store = nullptr;
    FakeSystemHandoff* handoff = nullptr;
    std::unique_ptr<CalendarService> service;
    // Incremented by every callback made by countingRefresh, across all rows built in a test.
    int refreshes = 0;
};

TEST_F(CalendarPermissionRowTest, EachStateShowsItsSentenceAndControl)
{
    struct Case {
        Status status;
        const char* calendarSentence;
        const char* remindersSentence;
        const char* control;
        const char* help; // of "Open Settings", calendar row
    };
    // Order matters: the last case leaves both kinds denied, and the tooltip check after the loop
    // relies on that.
    const Case cases[] = {
        { Status::notDetermined, "Google, Microsoft and CalDAV calendars added in Online Accounts.",
            "Alerts for due items in your lists.", "Allow", nullptr },
        { Status::fullAccess, "The calendar folder has 1 calendar. Your meetings will alert you.",
            "The calendar folder has 2 task lists. Due reminders will alert you.", "checkmark", nullptr },
        { Status::denied, "Turned off. Check that the calendar folder can be read.",
            "Turned off. Check that the calendar folder can be read.", "Open Settings",
            "Check that the calendar folder can be read." },
    };
    // The rows are built once and reused for every case, so the test also proves that they update
    // in place after each refresh, not only at construction.
    CalendarPermissionRows rows(service.get(), countingRefresh());
    for (const Case& c : cases) {
        // Failures are labelled with the status as a number.
        SCOPED_TRACE(int(c.status));
        setStates(c.status, c.status);
        // Both rows get the same status. reminders() picks which of the case's two sentences
        // applies to each row.
        for (const CalendarPermissionRow* row : { rows.calendarRow(), rows.remindersRow() }) {
            const bool reminders = row->reminders();
            EXPECT_EQ(
                row->subtitle(), QString::fromUtf8(reminders ? c.remindersSentence : c.calendarSentence));
            EXPECT_EQ(control(*row), QString::fromUtf8(c.control)) << reminders;
            // Only the calendar row's Open Settings tooltip is given per case. The reminders row's
            // differs, and it is checked once below.
            if (c.help && !reminders) {
                EXPECT_EQ(settingsButton(row)->toolTip(), QString::fromUtf8(c.help));
            }
        }
    }
    // Still denied from the last case. The reminders row's tooltip names the task lists, where the
    // calendar row's names the calendars.
    EXPECT_EQ(settingsButton(rows.remindersRow())->toolTip(),
        QStringLiteral("Check that the task lists in the calendar folder can be read."));
}

// The folder and the desktop's calendar service side by side: a row with access says what each
// holds, and shows its checkmark only when something can be read; else it says what to do.
TEST(CalendarPermissionRowReach, SaysWhatEachStoreHolds)
{
    UserDefaults defaults { QString() };
    FakeClock clock;
    // The service reads two fakes: folder, at the given path, and desktop, standing for the
    // desktop calendar service. The subtitle describes both in one sentence.
    TwoFakeStores stores(QStringLiteral("/home/user/.local/share/vantorel/calendars"), defaults, clock);
    FakeCalendarStore* folder = stores.folder;
    FakeCalendarStore* desktop = stores.desktop;
    CalendarService& service = *stores.service;
    // A refresh that does nothing: this test drives the service directly and never presses a
    // button.
    CalendarPermissionRows rows(&service, [] () -> QCoro::Task<> { co_return; });
    const QList<CalendarStoreCalendar> two { { "events/work", "Work", "calendars", false, true },
        { "events/home", "Home", "calendars", false, true } };
    const QList<CalendarStoreCalendar> three { { "eds:a", "A", "Online", false, true }, { "eds:b", "B", "Online", false, true },
        { "eds:c", "C", "Online", false, true } };
    // A calendar with an unreadableReason is counted apart from the readable ones. Beside two
    // readable calendars it gives "2 calendars and 1 other that cannot be read".
    CalendarStoreCalendar locked { "events/locked", "Locked", "calendars", false, true };
    locked.unreadableReason = QStringLiteral("Locked is not read: its folder could not be opened (Permission denied).");
    const QList<CalendarStoreCalendar> withLocked = two + QList { locked };
    const struct {
        const char* name;
        Status folder;
        QList<CalendarStoreCalendar> folderCalendars;
        bool serviceRuns;
        Status service;
        QList<CalendarStoreCalendar> serviceCalendars;
        const char* sentence;
        bool checkmark;
        // Defaults to empty, so cases that leave it out also clear the loose files of the case
        // before.
        QStringList loose = {}; // files at the folder's top
    } cases[] = {
        { "neither there", Status::notDetermined, {}, false, Status::fullAccess, {},
            "The calendar folder does not exist yet and the desktop calendar service is not running. Add a calendar "
            "in Calendar, or put its .ics files in a folder of their own inside the calendar folder.",
            false },
        { "an empty folder", Status::fullAccess, {}, false, Status::fullAccess, {},
            "The calendar folder has no calendars and the desktop calendar service is not running. Add a calendar in "
            "Calendar, or put its .ics files in a folder of their own inside the calendar folder.",
            false },
        { "the folder's calendars", Status::fullAccess, two, false, Status::fullAccess, {},
            "The calendar folder has 2 calendars and the desktop calendar service is not running. Your meetings "
            "will alert you.",
            true },
        { "the service's calendars", Status::notDetermined, {}, true, Status::fullAccess, three,
            "The calendar folder does not exist yet and the desktop calendar service has 3 calendars. Your "
            "meetings will alert you.",
            true },
        { "both", Status::fullAccess, two, true, Status::fullAccess, three,
            "The calendar folder has 2 calendars and the desktop calendar service has 3 calendars. Your meetings "
            "will alert you.",
            true },
        { "only a folder that cannot be read", Status::fullAccess, { locked }, false, Status::fullAccess, {},
            "The calendar folder has 1 calendar that cannot be read and the desktop calendar service is not "
            "running. Nothing can alert you until they can be read.",
            false },
        { "one that cannot be read beside two", Status::fullAccess, withLocked, false, Status::fullAccess, {},
            "The calendar folder has 2 calendars and 1 other that cannot be read and the desktop calendar service "
            "is not running. Your meetings will alert you.",
            true },
        // Files at the folder's top belong to no calendar: named, with what to do, however much is read.
        { "a file at the top of an empty folder", Status::fullAccess, {}, false, Status::fullAccess, {},
            "The calendar folder has no calendars and the desktop calendar service is not running. Add a calendar in "
            "Calendar, or put its .ics files in a folder of their own inside the calendar folder. meeting.ics is at "
            "the top of the calendar folder, where nothing is read: move it into a folder of its own there.",
            false, { "meeting.ics" } },
        { "files at the top beside calendars", Status::fullAccess, two, false, Status::fullAccess, {},
            "The calendar folder has 2 calendars and the desktop calendar service is not running. Your meetings "
            "will alert you. a.ics, b.ics, c.ics and 2 more are at the top of the calendar folder, where nothing is "
            "read: move them into a folder of their own there.",
            true, { "a.ics", "b.ics", "c.ics", "d.ics", "e.ics" } },
        { "two at the top of a folder that cannot be read", Status::fullAccess, { locked }, false,
            Status::fullAccess, {},
            "The calendar folder has 1 calendar that cannot be read and the desktop calendar service is not "
            "running. Nothing can alert you until they can be read. a.ics and b\u00e9.ics are at the top of the "
            "calendar folder, where nothing is read: move them into a folder of their own there.",
            false, { "a.ics", "b\u00e9.ics" } },
        { "the service refuses", Status::fullAccess, {}, true, Status::denied, three,
            "The calendar folder has no calendars and the desktop calendar service cannot be read. Add a calendar "
            "in Calendar, or put its .ics files in a folder of their own inside the calendar folder.",
            false },
    };
    // All the cases share one service and one set of rows. Each case therefore overwrites every
    // store field the sentences depend on, loose files included, so nothing carries over from the
    // case before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder->loose = c.loose;
        folder->eventStatus = c.folder;
        folder->eventCalendars = c.folderCalendars;
        desktop->eventStatus = c.service;
        // present false stands for a service that is not running. The sentence then says "not
        // running" even though the case's status is fullAccess.
        desktop->present = c.serviceRuns;
        desktop->eventCalendars = c.serviceCalendars;
        QCoro::waitFor(service.refresh());
        EXPECT_EQ(rows.calendarRow()->subtitle(), QString::fromUtf8(c.sentence));
        // The checkmark and the nothing-to-read mark exclude each other. The checkmark shows only
        // when either store has a calendar that can be read. Three calendars behind a refusing
        // service, or one locked calendar, still show the mark.
        EXPECT_EQ(!checkmark(rows.calendarRow())->isHidden(), c.checkmark);
        EXPECT_EQ(!nothingToRead(rows.calendarRow())->isHidden(), !c.checkmark);
    }
    // Task lists are counted as such. Files at the folder's top are named once, on the calendars'
    // row, which stands beside this one.
    folder->reminderStatus = Status::fullAccess;
    // The event fields still hold the last case: the folder is readable but empty, and the desktop
    // service is present but refusing. The desktop being present is why the reminders row says it
    // has no task lists rather than that it is not running.
    folder->reminderLists = { { "tasks/home", "Home", "calendars", false, true } };
    // Set again so the check below can show the loose file appears in the calendar row's sentence
    // and not in the reminders row's, which the exact comparison above excludes.
    folder->loose = { "meeting.ics" };
    QCoro::waitFor(service.refresh());
    EXPECT_EQ(rows.remindersRow()->subtitle(),
        QStringLiteral("The calendar folder has 1 task list and the desktop calendar service has no task lists. "
                       "Due reminders will alert you."));
    // Only the tail is compared, because the start of the calendar sentence depends on the event
    // state left from the cases. value_or turns a missing subtitle into an empty string, so the
    // check fails instead of throwing.
    EXPECT_TRUE(rows.calendarRow()->subtitle().value_or(QString()).endsWith(
        QStringLiteral(" meeting.ics is at the top of the calendar folder, where nothing is read: move it into a "
                       "folder of its own there.")));
    // Cleared so the next sentence has no loose-file tail.
    folder->loose = {};
    // A store that cannot be read says why, in its own words.
    folder->eventStatus = Status::denied;
    folder->eventCalendars = {};
    // The store's reason is quoted as given, after "cannot be read:", in place of a count.
    folder->reason = QStringLiteral("it could not be opened (Permission denied)");
    desktop->eventStatus = Status::fullAccess;
    desktop->present = true;
    desktop->eventCalendars = three;
    QCoro::waitFor(service.refresh());
    EXPECT_EQ(rows.calendarRow()->subtitle(),
        QStringLiteral(
            "The calendar folder cannot be read: it could not be opened (Permission denied) and the "
            "desktop calendar service has 3 calendars. Your meetings will alert you."));
}

// A folder whose changes the system has no room to watch is looked at instead: said once, with the
// calendars, while it lasts.
TEST(CalendarPermissionRowReach, SaysOnceThatTheFolderIsLookedAtInsteadOfWatched)
{
    UserDefaults defaults { QString() };
    FakeClock clock;
    TwoFakeStores stores(QStringLiteral("/home/user/.local/share/vantorel/calendars"), defaults, clock);
    FakeCalendarStore* folder = stores.folder;
    CalendarPermissionRows rows(stores.service.get(), [] () -> QCoro::Task<> { co_return; });
    // Both kinds are readable with one item each, so only the watching note tells the two
    // sentences apart from the ordinary ones.
    folder->eventStatus = folder->reminderStatus = Status::fullAccess;
    folder->eventCalendars = { { "events/work", "Work", "calendars", false, true } };
    folder->reminderLists = { { "tasks/home", "Home", "calendars", false, true } };
    // The reason is carried into the calendar row's sentence as given, after "as it cannot be
    // watched:".
    folder->unwatched = QStringLiteral(
        "every inotify instance the system allows a user is in use (fs.inotify.max_user_instances)");
    QCoro::waitFor(stores.service->refresh());
    // As shown, but for the places where a long run of it may break.
    EXPECT_EQ(rows.calendarRow()->subtitle().value_or(QString()).remove(QChar(0x200B)),
        QStringLiteral("The calendar folder has 1 calendar and the desktop calendar service is not running. The "
                       "calendar folder is looked at every second for changes, as it cannot be watched: every "
                       "inotify instance the system allows a user is in use (fs.inotify.max_user_instances). Your "
                       "meetings will alert you."));
    // Compared exactly, so the reminders row is shown to carry no watching note at all.
    EXPECT_EQ(rows.remindersRow()->subtitle(),
        QStringLiteral("The calendar folder has 1 task list and the desktop calendar service is not running. Due "
                       "reminders will alert you."));
    // Watched again.
    folder->unwatched.reset();
    QCoro::waitFor(stores.service->refresh());
    // Compared without stripping zero-width spaces: once the note is gone, the exact match shows
    // the subtitle carries none.
    EXPECT_EQ(rows.calendarRow()->subtitle(),
        QStringLiteral("The calendar folder has 1 calendar and the desktop calendar service is not running. Your "
                       "meetings will alert you."));
}

TEST_F(CalendarPermissionRowTest, RowsNameTheirKindAndSitInsetOrInAForm)
{
    CalendarPermissionRows rows(service.get(), countingRefresh());
    // Each row has its own object name, and so does each row's request button, so findChild on a
    // row finds only that row's button.
    EXPECT_EQ(rows.calendarRow()->objectName(), QStringLiteral("calendar-permission"));
    EXPECT_EQ(rows.remindersRow()->objectName(), QStringLiteral("reminders-permission"));
    EXPECT_NE(rows.calendarRow()->findChild<QPushButton*>(QStringLiteral("allow-calendar-access")), nullptr);
    EXPECT_NE(rows.remindersRow()->findChild<QPushButton*>(QStringLiteral("allow-reminders-access")), nullptr);
    // The fixture's service runs on GNOME, so the titles name that desktop's applications.
    EXPECT_EQ(rows.calendarRow()->title(), QStringLiteral("Calendar"));
    EXPECT_EQ(rows.remindersRow()->title(), QStringLiteral("The tasks app"));
    EXPECT_EQ(requestButton(rows.calendarRow())->accessibleName(),
        QStringLiteral("Allow full access to Calendar"));
    EXPECT_EQ(
        progress(rows.remindersRow())->accessibleName(), QStringLiteral("Requesting the tasks app access"));
    // Rows built by CalendarPermissionRows sit inset. The same rows built by
    // CalendarPermissionPreferences do not, and sit in that section's form instead.
    EXPECT_TRUE(rows.calendarRow()->inset());
    EXPECT_TRUE(rows.remindersRow()->inset());

    CalendarPermissionPreferences section(service.get(), countingRefresh());
    EXPECT_FALSE(section.calendarRow()->inset());
    EXPECT_FALSE(section.remindersRow()->inset());
    EXPECT_EQ(section.title(), QStringLiteral("Access on this computer"));

    // No out-parameters are passed, so this service's fakes keep their initial notDetermined
    // state. It is declared before other, so it outlives those rows.
    const auto elsewhere = serviceOn(DesktopNames::Desktop::other);
    CalendarPermissionRows other(elsewhere.get(), countingRefresh());
    EXPECT_EQ(other.calendarRow()->title(), QStringLiteral("Your calendar app"));
    // On an unknown desktop the notDetermined sentence names the two places read, rather than an
    // application.
    EXPECT_EQ(other.calendarRow()->subtitle(),
        QString::fromUtf8(
            "Calendars added to your desktop’s calendar service or synced into the calendar folder."));
}

// A desktop without a calendar or tasks application: the rows name what they read, never an
// application that is not there, and with access they say what is connected.
TEST_F(CalendarPermissionRowTest, WithoutTheDesktopsApplicationsTheRowsNameWhatTheyRead)
{
    // Passing &store and &handoff re-points the fixture's pointers at the new fakes. The old
    // service, and its fakes with it, are destroyed by the assignment.
    service = serviceOn(DesktopNames::Desktop::other, &store, &handoff);
    // The handoff reports both applications as missing. The titles and accessible names then fall
    // back to what is read: "Calendars" and "Task lists".
    handoff->absent = { SystemHandoff::Application::calendar, SystemHandoff::Application::tasks };
    setStates(Status::notDetermined, Status::notDetermined);
    CalendarPermissionRows rows(service.get(), countingRefresh());
    EXPECT_EQ(rows.calendarRow()->title(), QStringLiteral("Calendars"));
    EXPECT_EQ(rows.remindersRow()->title(), QStringLiteral("Task lists"));
    EXPECT_EQ(requestButton(rows.calendarRow())->accessibleName(), QStringLiteral("Allow full access to calendars"));
    setStates(Status::fullAccess, Status::fullAccess);
    EXPECT_EQ(rows.calendarRow()->subtitle(), QStringLiteral("The calendar folder has 1 calendar. Your meetings will alert you."));
    EXPECT_EQ(rows.remindersRow()->subtitle(), QStringLiteral("The calendar folder has 2 task lists. Due reminders will alert you."));
    // The checkmark's accessible name follows the same fallback wording as the title.
    EXPECT_EQ(checkmark(rows.remindersRow())->accessibleName(), QStringLiteral("task lists connected"));
    InsetGroup group;
    group.addRow(new CalendarPermissionRows(service.get(), countingRefresh()));
    // The group is shot at 560 wide and its preferred height, so the image has the height the two
    // rows ask for.
    SettingsFixture::shoot(&group, QStringLiteral("permission-rows-no-applications"), QSize(560, group.sizeHint().height()));
}

TEST_F(CalendarPermissionRowTest, ARequestShowsProgressBlocksTheOtherRowThenRefreshes)
{
    setStates(Status::notDetermined, Status::notDetermined);
    // Requests stay pending until release(), so the state while one runs can be checked.
    store->holdAccessRequests = true;
    // The status the store reports for the requested kind once the request answers.
    store->statusAfterAnswer = Status::fullAccess;
    CalendarPermissionRows rows(service.get(), countingRefresh());

    QTest::mouseClick(requestButton(rows.calendarRow()), Qt::LeftButton);
    EXPECT_EQ(control(*rows.calendarRow()), QStringLiteral("progress"));
    EXPECT_EQ(control(*rows.remindersRow()), QStringLiteral("Allow")) << "the other row keeps its button";
    // Only one request runs at a time: the other row keeps its Allow button but disables it.
    EXPECT_FALSE(requestButton(rows.remindersRow())->isEnabled());
    // Only the calendar kind was asked for.
    EXPECT_EQ(store->accessRequests, QList<CalendarEntityType> { CalendarEntityType::event });
    EXPECT_EQ(refreshes, 0) << "the refresh waits for the request";

    // Pressing the other row meanwhile asks nothing.
    requestButton(rows.remindersRow())->click();
    EXPECT_EQ(store->accessRequests.size(), 1);

    // The request answers full access and the service refreshes, so the calendar row turns to its
    // checkmark and the reminders button is enabled again.
    release();
    EXPECT_EQ(control(*rows.calendarRow()), QStringLiteral("checkmark"));
    EXPECT_EQ(rows.calendarRow()->subtitle(), QStringLiteral("The calendar folder has 1 calendar. Your meetings will alert you."));
    EXPECT_TRUE(requestButton(rows.remindersRow())->isEnabled());
    // The row's refresh callback runs once, after the request has answered.
    EXPECT_EQ(refreshes, 1);
}

TEST_F(CalendarPermissionRowTest, AnOpenSettingsOrCheckmarkRowIsUnaffectedByTheOthersRequest)
{
    setStates(Status::denied, Status::notDetermined);
    store->holdAccessRequests = true;
    CalendarPermissionRows rows(service.get(), countingRefresh());
    // Reminders is requested while the calendar row is denied.
    QTest::mouseClick(requestButton(rows.remindersRow()), Qt::LeftButton);
    EXPECT_EQ(control(*rows.remindersRow()), QStringLiteral("progress"));
    EXPECT_EQ(control(*rows.calendarRow()), QStringLiteral("Open Settings"));
    // Only Allow buttons are blocked by a running request; Open Settings stays usable.
    EXPECT_TRUE(settingsButton(rows.calendarRow())->isEnabled());
    // Nothing may be left pending when the fixture tears the service down.
    release();
}

TEST_F(CalendarPermissionRowTest, TheRowMayGoWhileItsRequestRuns)
{
    setStates(Status::notDetermined, Status::notDetermined);
    store->holdAccessRequests = true;
    // Held in a unique_ptr so the rows can be destroyed in the middle of the test.
    auto rows = std::make_unique<CalendarPermissionRows>(service.get(), countingRefresh());
    EXPECT_EQ(requestButton(rows->calendarRow())->text(), QStringLiteral("Allow"));
    QTest::mouseClick(requestButton(rows->calendarRow()), Qt::LeftButton);
    // The rows go while their request is still held.
    rows.reset();
    // Releasing then lets the request finish with no row left to update.
    release();
    EXPECT_EQ(refreshes, 1) << "the request's own copy of the refresh still runs";
    // The requesting flag still clears after the rows are gone.
    EXPECT_FALSE(service->requestingCalendars());
}

// "Open Settings" that has nowhere to go says what to check on its own row, and nowhere else: not
// in the section's line, not on the other row, not where another window shows the same service.
TEST_F(CalendarPermissionRowTest, OpenSettingsThatOpensNothingSaysSoOnItsRowAlone)
{
    // Both rows are denied, so both show Open Settings.
    setStates(Status::denied, Status::denied);
    CalendarPermissionPreferences section(service.get(), countingRefresh());
    // A second view of the same service. The failure must not reach it.
    CalendarPermissionRows elsewhere(service.get(), countingRefresh());
    section.show();
    elsewhere.show();
    // The text counts only while the label is visible relative to its row, so a hidden label with
    // stale text counts as nothing shown.
    const auto failureShown = [](CalendarPermissionRow* row) {
        return settingsFailure(row)->isVisibleTo(row) ? std::optional(settingsFailure(row)->text()) : std::nullopt;
    };

    // The handoff starts with nothing it can open, so the press records the calendarPrivacy
    // attempt and fails.
    QTest::mouseClick(settingsButton(section.calendarRow()), Qt::LeftButton);
    EXPECT_EQ(handoff->openedSettings, QList { SystemHandoff::Settings::calendarPrivacy });
    EXPECT_EQ(failureShown(section.calendarRow()),
        QStringLiteral("There are no privacy settings to open here. Check that the calendar folder can be read."));
    // The failure sentence is shown as plain text, not as rich text.
    EXPECT_EQ(settingsFailure(section.calendarRow())->textFormat(), Qt::PlainText);
    EXPECT_EQ(failureShown(section.remindersRow()), std::nullopt);
    EXPECT_EQ(failureShown(elsewhere.calendarRow()), std::nullopt);
    // The failure stays off the section's error line and out of the service's own error.
    EXPECT_TRUE(section.errorLine()->isHidden());
    EXPECT_EQ(service->error(), std::nullopt);

    // The next press that opens the settings clears it.
    handoff->openableSettings = { SystemHandoff::Settings::calendarPrivacy };
    QTest::mouseClick(settingsButton(section.calendarRow()), Qt::LeftButton);
    EXPECT_EQ(failureShown(section.calendarRow()), std::nullopt);

    // So does leaving: the section is hidden (another pane, a closed window) and shown again.
    QTest::mouseClick(settingsButton(section.remindersRow()), Qt::LeftButton);
    // The reminders row's own wording names the task lists.
    EXPECT_EQ(failureShown(section.remindersRow()),
        QStringLiteral("There are no privacy settings to open here. Check that the task lists in the calendar "
                       "folder can be read."));
    // Hiding and showing the section clears the sentence, so it does not reappear on a later
    // visit.
    section.hide();
    section.show();
    EXPECT_EQ(failureShown(section.remindersRow()), std::nullopt);

    // And access that arrives takes the button away with its sentence.
    QTest::mouseClick(settingsButton(section.remindersRow()), Qt::LeftButton);
    ASSERT_TRUE(failureShown(section.remindersRow()));
    // Refreshing with reminders at fullAccess removes the button, and the sentence goes with it.
    setStates(Status::denied, Status::fullAccess);
    EXPECT_EQ(failureShown(section.remindersRow()), std::nullopt);
}

TEST_F(CalendarPermissionRowTest, TheSectionShowsTheServicesSentenceWhileThereIsOne)
{
    // Neither kind has failed yet.
    setStates(Status::denied, Status::notDetermined);
    CalendarPermissionPreferences section(service.get(), countingRefresh());
    // With no service error, the error line is hidden and the section's note shows.
    EXPECT_TRUE(section.errorLine()->isHidden());
    EXPECT_FALSE(section.note()->isHidden());

    // A refused request says why; it is cleared when the next request starts.
    store->accessAnswer = { false, std::nullopt };
    store->holdAccessRequests = true;
    QTest::mouseClick(requestButton(section.remindersRow()), Qt::LeftButton);
    // The error line stays hidden while the request is pending.
    EXPECT_TRUE(section.errorLine()->isHidden());
    release();
    EXPECT_FALSE(section.errorLine()->isHidden());
    // Only the start of the message is fixed. The line is plain text, so the message is never read
    // as markup.
    EXPECT_TRUE(section.errorLine()->text().startsWith(QStringLiteral("Reminders access was not allowed.")));
    EXPECT_EQ(section.errorLine()->textFormat(), Qt::PlainText);
    // Back to notDetermined and refreshed, so the Allow button is there to press a second time.
    store->reminderStatus = Status::notDetermined;
    QCoro::waitFor(service->refresh());
    QTest::mouseClick(requestButton(section.remindersRow()), Qt::LeftButton);
    // Starting the second request clears the refused one's message before it answers.
    EXPECT_TRUE(section.errorLine()->isHidden());
    release();
    // Each of the two requests ran the refresh callback once.
    EXPECT_EQ(refreshes, 2);
}

// The green check and the orange mark carry the row's state: each shows on the group it sits in,
// light and dark, and after the desktop turns from one to the other. Measured on the symbol's
// strongest pixel, as drawn: its colour at the tenth above 3:1 that keeps its thin smoothed strokes
// at 3:1.
TEST_F(CalendarPermissionRowTest, TheStateSymbolsShowOnTheirGroupLightAndDark)
{
    struct Scheme {
        const char* name;
        QPalette from;
        QPalette to;
    };
    QList<Scheme> schemes;
    // Steady schemes use one palette before and after showing. Switches change the palette after
    // the group is shown, to prove the symbols repaint in the new colours.
    for (const auto& s : KitPalette::schemes()) schemes.append({ s.name, s.palette, s.palette });
    for (const auto& s : KitPalette::switches()) schemes.append({ s.name, s.from, s.to });
    const struct {
        const char* name;
        QList<CalendarStoreCalendar> calendars;
        QLabel* (*symbol)(const CalendarPermissionRow*);
    } states[] = {
        { "reads calendars", { { "events/work", "Work", "calendars", false, true } }, &checkmark },
        { "nothing to read", {}, &nothingToRead },
    };
    for (const auto& state : states) {
        store->eventCalendars = state.calendars;
        // Only the calendar row's symbol is measured. Reminders stay notDetermined, and the event
        // calendars decide between the checkmark and the nothing-to-read mark.
        setStates(Status::fullAccess, Status::notDetermined);
        for (const Scheme& scheme : schemes) {
            SCOPED_TRACE(std::string(state.name) + ", " + scheme.name);
            InsetGroup group;
            group.setPalette(scheme.from);
            // A fresh group and fresh rows for each scheme, so the first palette is the one the
            // rows are built under.
            auto* rows = new CalendarPermissionRows(service.get(), countingRefresh());
            group.addRow(rows);
            group.resize(560, group.sizeHint().height());
            group.show();
            // Lets layout and polish finish under the first palette before it is switched.
            QCoreApplication::processEvents();
            group.setPalette(scheme.to);
            const QImage picture = test::picture(&group);

            const QLabel* symbol = state.symbol(rows->calendarRow());
            ASSERT_TRUE(symbol->isVisible());
            // The symbol's area is mapped into the group's picture. Its strongest ink must reach
            // test::markContrast against what surrounds it.
            const test::Mark seen = test::mark(picture, test::areaIn(&group, symbol));
            EXPECT_GE(seen.ink.contrast, test::markContrast) << seen.said();
        }
    }
}

} // namespace

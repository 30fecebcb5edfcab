#include "CalendarServiceFixture.h"
#include "engine/Text.h"

#include <QSignalSpy>

using namespace vantorel;
using namespace vantorel::testing;

namespace {

const QString refusedCalendars
    = QStringLiteral("Calendar access was not allowed. Check that the calendar folder can be read.");
const QString refusedReminders
    = QStringLiteral("Reminders access was not allowed. Check that the calendar folder can be read.");
const QString gone
    = QStringLiteral("This reminder is no longer available. Refresh your calendars and try again.");
const QString changed = QStringLiteral("This reminder changed since you opened it. Refresh and select its "
                                       "current occurrence before completing it.");

// Leaves a failure of the service's own behind: completing an item that is no reminder.
void leaveAnError(CalendarService& service)
{
    await(service.completeReminder(AlertOccurrence()));
    ASSERT_TRUE(service.error().has_value());
}

} // namespace

TEST_F(ServiceTest, AccessRequestOutcomes)
{
    struct Case {
        bool reminders;
        CalendarAccessResult answer;
        std::optional<QString> error;
    };
    const Case cases[] = {
        { false, { true, std::nullopt }, std::nullopt },
        { false, { false, std::nullopt }, refusedCalendars },
        { true, { false, std::nullopt }, refusedReminders },
        { true, { false, QStringLiteral("The folder could not be created.") },
            QStringLiteral("The folder could not be created.") },
    };
    for (const Case& c : cases) {
        store->accessAnswer = c.answer;
        leaveAnError(*service); // which the request must clear
        // Record the order in which the lists and the flag are announced.
        QStringList order;
        auto a = QObject::connect(
            service.get(), &CalendarService::calendarsChanged, [&] { order.append("calendars"); });
        auto b = QObject::connect(service.get(),
            c.reminders ? &CalendarService::requestingRemindersChanged
                        : &CalendarService::requestingCalendarsChanged,
            [&] {
                order.append(c.reminders ? (service->requestingReminders() ? "on" : "off")
                                         : (service->requestingCalendars() ? "on" : "off"));
            });
        await(c.reminders ? service->requestReminders() : service->requestCalendars());
        QObject::disconnect(a);
        QObject::disconnect(b);
        EXPECT_EQ(service->error(), c.error);
        EXPECT_EQ(order, QStringList({ "on", "calendars", "off" }));
        EXPECT_EQ(store->accessRequests.last(),
            c.reminders ? CalendarEntityType::reminder : CalendarEntityType::event);
    }
}

TEST_F(ServiceTest, OneAccessRequestAtATime)
{
    store->holdAccessRequests = true;
    store->statusAfterAnswer = CalendarAuthorizationStatus::fullAccess;
    store->eventStatus = CalendarAuthorizationStatus::notDetermined;
    auto first = service->requestCalendars();
    EXPECT_TRUE(service->requestingCalendars());
    QSignalSpy flags(service.get(), &CalendarService::requestingRemindersChanged);
    QSignalSpy errors(service.get(), &CalendarService::errorChanged);
    await(service->requestReminders());
    EXPECT_EQ(store->accessRequests.size(), 1);
    EXPECT_FALSE(service->requestingReminders());
    EXPECT_EQ(flags.count(), 0);
    EXPECT_EQ(errors.count(), 0);

    store->release();
    await(std::move(first));
    EXPECT_FALSE(service->requestingCalendars());
    EXPECT_EQ(service->calendarPermission(), CalendarPermission::allowed);
    EXPECT_TRUE(service->hasRefreshed());
}

TEST_F(ServiceTest, PrivacyPanes)
{
    // The failure goes to the row that offered the button; the service's own error, which every
    // view shows, stays as it was.
    leaveAnError(*service);
    const auto standing = service->error();
    store->eventStatus = store->reminderStatus = CalendarAuthorizationStatus::denied;
    EXPECT_EQ(service->openPrivacy(true),
        QStringLiteral("There are no privacy settings to open here. Check that the task lists in the calendar "
                       "folder can be read."));
    EXPECT_EQ(handoff->openedSettings.last(), SystemHandoff::Settings::remindersPrivacy);
    EXPECT_EQ(service->openPrivacy(false),
        QStringLiteral("There are no privacy settings to open here. Check that the calendar folder can be read."));
    EXPECT_EQ(handoff->openedSettings.last(), SystemHandoff::Settings::calendarPrivacy);
    EXPECT_EQ(service->error(), standing);

    handoff->openableSettings = { SystemHandoff::Settings::calendarPrivacy };
    EXPECT_EQ(service->openPrivacy(false), std::nullopt);
    EXPECT_EQ(service->error(), standing);
}

namespace {

// A date-only reminder due today and its occurrence as the last refresh made it.
struct Completion : ServiceTest {
    void SetUp() override
    {
        ServiceTest::SetUp();
        store->storedReminders
            = { storeReminder("r1", "errands", { QDate(2026, 3, 10), std::nullopt, std::nullopt }) };
        await(service->refresh());
        ASSERT_EQ(service->occurrences().size(), 1);
        occurrence = service->occurrences()[0];
        ASSERT_EQ(occurrence.date, at("2026-03-10T08:00:00Z"));
        store->reminderQueries.clear();
    }
    AlertOccurrence occurrence;
};

} // namespace

TEST_F(Completion, Succeeds)
{
    EXPECT_TRUE(await(service->completeReminder(occurrence)));
    EXPECT_EQ(service->error(), std::nullopt);
    ASSERT_EQ(store->saved.size(), 1);
    EXPECT_EQ(store->saved[0], std::make_pair(QStringLiteral("r1"), clock.now()));
    EXPECT_EQ(store->reminderQueries.size(), 1); // refreshed
    EXPECT_TRUE(service->occurrences().isEmpty());
}

TEST_F(Completion, ChecksInOrder)
{
    struct Case {
        const char* name;
        std::function<void(Completion&, AlertOccurrence&)> change;
        bool result;
        std::optional<QString> error;
        bool refreshes;
        bool saves;
    };
    const Case cases[] = {
        { "no access",
            [](Completion& t, AlertOccurrence&) {
                t.store->reminderStatus = CalendarAuthorizationStatus::denied;
            },
            false, QStringLiteral("Allow access to the task lists before marking a reminder complete."), false,
            false },
        { "an event", [](Completion&, AlertOccurrence& o) { o.id = QStringLiteral("apple:r1"); }, false, gone,
            false, false },
        { "gone from the store", [](Completion& t, AlertOccurrence&) { t.store->storedReminders.clear(); },
            false, gone, false, false },
        { "read-only list",
            [](Completion& t, AlertOccurrence&) {
                t.store->storedReminders[0].calendarAllowsContentModifications = false;
            },
            false, QStringLiteral("This reminder list is read-only."), false, false },
        { "already completed",
            [](Completion& t, AlertOccurrence&) { t.store->storedReminders[0].isCompleted = true; }, true,
            std::nullopt, true, false },
        { "moved to another list",
            [](Completion& t, AlertOccurrence&) { t.store->storedReminders[0].calendarIdentifier = "other"; },
            false, changed, true, false },
        { "occurrence without a calendar", [](Completion&, AlertOccurrence& o) { o.calendarID.reset(); },
            false, changed, true, false },
        { "due date removed",
            [](Completion& t, AlertOccurrence&) { t.store->storedReminders[0].dueDateComponents.reset(); },
            false, changed, true, false },
        { "due date changed",
            [](Completion& t, AlertOccurrence&) {
                t.store->storedReminders[0].dueDateComponents->date = QDate(2026, 3, 11);
            },
            false, changed, true, false },
        { "all-day hour changed since the refresh",
            [](Completion& t, AlertOccurrence&) { t.defaults.setInteger("allDayReminderHour", 10); }, false,
            changed, true, false },
        { "snoozed copy",
            [](Completion&, AlertOccurrence& o) { o = o.snoozed(o.date + 600, Text::newUuidText()); }, true,
            std::nullopt, true, true },
        { "store refuses the save",
            [](Completion& t, AlertOccurrence&) { t.store->saveError = QStringLiteral("The file changed."); },
            false, QStringLiteral("Could not complete the reminder: The file changed."), false, false },
    };
    for (const Case& c : cases) {
        TearDown();
        defaults.remove("allDayReminderHour");
        SetUp();
        leaveAnError(*service); // an old message that every completion clears first
        AlertOccurrence o = occurrence;
        c.change(*this, o);
        EXPECT_EQ(await(service->completeReminder(o)), c.result) << c.name;
        EXPECT_EQ(service->error(), c.error) << c.name;
        EXPECT_EQ(store->reminderQueries.size(), c.refreshes ? 1 : 0) << c.name;
        EXPECT_EQ(store->saved.size(), c.saves ? 1 : 0) << c.name;
        // Refused for access: the published permission is read again.
        if (store->reminderStatus != CalendarAuthorizationStatus::fullAccess) {
            EXPECT_EQ(service->remindersPermission(), CalendarPermission::denied) << c.name;
        }
    }
}

TEST_F(Completion, RetryAfterTheAllDayHourChangedSucceedsOnTheRefreshedOccurrence)
{
    defaults.setInteger("allDayReminderHour", 10);
    EXPECT_FALSE(await(service->completeReminder(occurrence)));
    EXPECT_EQ(service->error(), changed);
    ASSERT_EQ(service->occurrences().size(), 1);
    EXPECT_EQ(service->occurrences()[0].date, at("2026-03-10T09:00:00Z"));
    EXPECT_TRUE(await(service->completeReminder(service->occurrences()[0])));
    EXPECT_EQ(service->error(), std::nullopt);
}

TEST_F(ServiceTest, InternetAccounts)
{
    const QList accounts { SystemHandoff::Settings::onlineAccounts };
    // The failure goes to the caller; the service's own error, which every view shows, stays.
    leaveAnError(*service);
    const auto standing = service->error();
    handoff->openedSettings.clear();
    EXPECT_EQ(service->openInternetAccounts(),
        QStringLiteral("Could not open Online Accounts. Open Settings → Online Accounts to add your "
                       "calendar account."));
    EXPECT_EQ(handoff->openedSettings, accounts);
    EXPECT_EQ(service->error(), standing);
    handoff->openedSettings.clear();
    handoff->openableSettings = accounts;
    EXPECT_EQ(service->openInternetAccounts(), std::nullopt);
    EXPECT_EQ(handoff->openedSettings, accounts);
    EXPECT_EQ(service->error(), standing);
    handoff->onlineAccounts = false;
    EXPECT_FALSE(service->offersOnlineAccounts());
}

TEST_F(ServiceTest, CalendarAndRemindersApplications)
{
    EXPECT_EQ(service->openCalendarApplication(true), std::nullopt);
    EXPECT_EQ(handoff->applicationQueries.last(), SystemHandoff::Application::tasks);
    EXPECT_EQ(handoff->startedApplications.last(), QStringLiteral("calendar.desktop"));

    // The desktop's reason, not a general line.
    handoff->applicationStarts = false;
    EXPECT_EQ(service->openCalendarApplication(false), QStringLiteral("Could not open Calendar: It did not start."));
    handoff->applicationStarts = true;
    handoff->calendarApplication.reset();
    const QString noTasksApp = QStringLiteral("Could not open the tasks app: No application was found for it.");
    EXPECT_EQ(service->openCalendarApplication(true), noTasksApp);
    // Told to the caller only.
    EXPECT_EQ(service->error(), std::nullopt);

    AlertOccurrence reminder;
    reminder.id = QStringLiteral("reminder:abc:snooze:") + Text::newUuidText();
    EXPECT_EQ(service->openEvent(reminder), noTasksApp);
    EXPECT_EQ(handoff->applicationQueries.last(), SystemHandoff::Application::tasks);
    AlertOccurrence event;
    event.id = QStringLiteral("apple:abc:alert:5");
    EXPECT_EQ(service->openEvent(event), QStringLiteral("Could not open Calendar: No application was found for it."));
    EXPECT_EQ(handoff->applicationQueries.last(), SystemHandoff::Application::calendar);
}

// What the pages offer follows the desktop: each application where it has one, and an import
// where the calendar application takes files.
TEST_F(ServiceTest, TheHandOffsOnOfferFollowTheDesktopsApplications)
{
    using App = SystemHandoff::Application;
    struct Case {
        const char* name;
        QList<App> absent;
        bool takesFiles;
        bool calendar, tasks, import;
    };
    const Case cases[] = {
        { "both applications", {}, true, true, true, true },
        { "one that takes no files", {}, false, true, true, false },
        { "no tasks application", { App::tasks }, true, true, false, true },
        { "no calendar application", { App::calendar }, true, false, true, false },
        { "neither", { App::calendar, App::tasks }, true, false, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        handoff->absent = c.absent;
        handoff->takesFiles = c.takesFiles;
        EXPECT_EQ(service->offersApplication(false), c.calendar);
        EXPECT_EQ(service->offersApplication(true), c.tasks);
        EXPECT_EQ(service->offersImport(), c.import);
    }
}

TEST_F(ServiceTest, ImportingAFile)
{
    const QString done = QStringLiteral(
        "Finish importing in Calendar. Imported events appear here when Calendar finishes syncing.");
    const QString choose = QStringLiteral("Choose an iCalendar (.ics) file.");
    // Failures go to the caller, which shows them where the import was asked for.
    leaveAnError(*service);
    const auto standing = service->error();
    struct Case {
        QUrl url;
        std::optional<QString> failure;
    };
    const Case cases[] = {
        { QUrl::fromLocalFile("/home/me/Team.ICS"), std::nullopt },
        { QUrl::fromLocalFile("/home/me/team"), choose },
        { QUrl("https://example.com/team.ics"), choose },
    };
    for (const Case& c : cases) {
        const auto before = service->handoffStatus();
        EXPECT_EQ(await(service->importCalendarFile(c.url)), c.failure) << c.url.toString().toStdString();
        EXPECT_EQ(service->error(), standing);
        EXPECT_EQ(service->handoffStatus(), c.failure ? before : std::optional(done));
    }
    EXPECT_EQ(
        handoff->openedWithApplication, QList<QList<QUrl>>({ { QUrl::fromLocalFile("/home/me/Team.ICS") } }));

    handoff->openError = QStringLiteral("It refused.");
    EXPECT_EQ(await(service->importCalendarFile(QUrl::fromLocalFile("/tmp/a.ics"))),
        QStringLiteral("Could not open Calendar: It refused."));
    handoff->calendarApplication.reset();
    EXPECT_EQ(await(service->importCalendarFile(QUrl::fromLocalFile("/tmp/a.ics"))),
        QStringLiteral("Could not open Calendar: No application was found for it."));
    EXPECT_EQ(service->error(), standing);
}

TEST(SubscriptionAddress, Table)
{
    const std::pair<const char*, std::optional<QString>> cases[] = {
        { "  webcals://example.com/cal.ics \n", QStringLiteral("https://example.com/cal.ics") },
        { "WEBCAL://Example.com/a", QStringLiteral("webcal://Example.com/a") },
        { "https://example.com:8443/path/cal.ics?token=1",
            QStringLiteral("https://example.com:8443/path/cal.ics?token=1") },
        { "webcal://example.com/my cal.ics", std::nullopt },
        { "webcal://example.com/my\u00A0cal.ics", std::nullopt },
        { "https://user:secret@example.com/cal.ics", std::nullopt },
        { "https://user@example.com/cal.ics", std::nullopt },
        { "https://example.com/cal.ics#part", std::nullopt },
        { "ftp://example.com/cal.ics", std::nullopt },
        { "http://example.com/cal.ics", std::nullopt },
        { "webcal:///cal.ics", std::nullopt },
        { "example.com/cal.ics", std::nullopt },
        { "   ", std::nullopt },
    };
    for (const auto& [text, expected] : cases) {
        const auto url = CalendarService::subscriptionURL(QString::fromUtf8(text));
        EXPECT_EQ(url ? std::optional(url->text()) : std::nullopt, expected) << text;
    }
}

TEST_F(ServiceTest, Subscribing)
{
    const QString invalid = QStringLiteral(
        "Enter a valid https://, webcal:// or webcals:// calendar address without a username or password.");
    leaveAnError(*service);
    const auto standing = service->error();
    EXPECT_EQ(await(service->subscribe(QStringLiteral("ftp://example.com/x.ics"))), invalid);

    EXPECT_EQ(await(service->subscribe(QStringLiteral("webcal://example.com/x.ics"))), std::nullopt);
    EXPECT_EQ(handoff->openedWithApplication.last(), QList<QUrl>({ QUrl("webcal://example.com/x.ics") }));
    EXPECT_EQ(service->handoffStatus(),
        QStringLiteral(
            "Finish subscribing in Calendar, then return here and choose the new calendar."));

    const QString copied
        = QStringLiteral("Address copied. In Calendar add a new calendar subscription, paste it, and "
                         "subscribe. Then return here and refresh.");
    EXPECT_EQ(await(service->subscribe(QStringLiteral("webcals://example.com/y.ics"))), std::nullopt);
    EXPECT_EQ(handoff->clipboard, QStringLiteral("https://example.com/y.ics"));
    EXPECT_EQ(service->handoffStatus(), copied);

    // Calendar cannot be opened: the address stays copied, the guidance stays as it was.
    handoff->applicationStarts = false;
    EXPECT_EQ(await(service->subscribe(QStringLiteral("https://example.com/z.ics"))),
        QStringLiteral("Could not open Calendar: It did not start."));
    EXPECT_EQ(handoff->clipboard, QStringLiteral("https://example.com/z.ics"));
    EXPECT_EQ(service->handoffStatus(), copied);
    // None of it is the service's own failure.
    EXPECT_EQ(service->error(), standing);
}

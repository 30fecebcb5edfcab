#include "OnboardingFixture.h"

#include "dashboard/CalendarPermissionRow.h"
#include "dashboard/CalendarPermissionRows.h"
#include "dashboard/DashboardState.h"
#include "dashboard/InternetAccountsHint.h"
#include "onboarding/ConnectionsPage.h"
#include "onboarding/WelcomePage.h"
#include "platform/DesktopNames.h"
#include "platform/SettingsKeys.h"
#include "sources/CalendarService.h"
#include "support/FakeCalendarStore.h"
#include "support/FakeSystemHandoff.h"
#include "support/FullyShown.h"
#include "support/TwoFakeStores.h"
#include "ui/SetupRow.h"
#include "dashboard/PermissionRowParts.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace vantorel::test {
namespace {

class Connections : public OnboardingFixture {
protected:
    ConnectionsPage& openConnections()
    {
        defaults.setInteger(SettingsKeys::onboardingStep, 1);
        open();
        EXPECT_EQ(pageName(), QStringLiteral("connectionsPage"));
        return *pageAs<ConnectionsPage>();
    }

    QStringList excluded()
    {
        QStringList ids;
        for (const QVariant& v : defaults.list(SettingsKeys::excludedCalendars).value_or(QVariantList())) ids << v.toString();
        ids.sort();
        return ids;
    }

    // The page with the "Work" and "Home" calendars, their list open.
    ConnectionsPage& openWithWorkAndHome()
    {
        writeCalendar(QStringLiteral("work"), QStringLiteral("Work"));
        writeCalendar(QStringLiteral("home"), QStringLiteral("Home"));
        ConnectionsPage& page = openConnections();
        page.calendarsDisclosure()->click();
        settle();
        return page;
    }

    // The account row, or null while the hint stands in its place.
    static SetupRow* cloudRow(const ConnectionsPage& page) { return page.findChild<SetupRow*>(QStringLiteral("cloudRow")); }
    QString subtitle(ConnectionsPage& page) { return cloudRow(page)->subtitle().value_or(QString()); }

    // For a page made on its own, without the main window's.
    DashboardState dashboardState { defaults };
};

TEST_F(Connections, TheWelcomePromiseNamesTheOfferedProvidersAsTheyArrive)
{
    open();
    ASSERT_EQ(pageName(), QStringLiteral("welcomePage"));
    const struct {
        QStringList providers;
        const char* promise;
    } cases[] = {
        { {}, "A fullscreen alert before every event on your computer’s calendars." },
        { { "google" }, "A fullscreen alert before every local and Google event." },
        { { "microsoft" }, "A fullscreen alert before every local and Outlook event." },
        { { "microsoft", "google" }, "A fullscreen alert before every local, Google and Outlook event." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.promise);
        serveProviders(c.providers);
        QCoro::waitFor(app->account.refresh());
        settle();
        // Still the welcome page: the promise changed in place.
        ASSERT_EQ(pageName(), QStringLiteral("welcomePage"));
        EXPECT_EQ(pageAs<WelcomePage>()->meetingPromise(), QString::fromUtf8(c.promise));
    }
}

TEST_F(Connections, TheAccountRowFollowsTheBrowserSignIn)
{
    ConnectionsPage& page = openConnections();
    ASSERT_NE(cloudRow(page), nullptr);
    EXPECT_EQ(cloudRow(page)->title(), QStringLiteral("Google & Microsoft"));
    EXPECT_EQ(subtitle(page), QStringLiteral("Connect Google Calendar or Outlook directly."));
    EXPECT_EQ(page.cloudButton()->text(), QStringLiteral("Connect"));
    EXPECT_TRUE(page.cloudButton()->isEnabled());

    // Pending: the browser has the account page; the row offers to cancel.
    page.cloudButton()->click();
    ASSERT_TRUE(until([&] { return !browser.isEmpty(); }));
    EXPECT_EQ(browser.last().path(), QStringLiteral("/account"));
    EXPECT_EQ(subtitle(page), QStringLiteral("Finish signing in in your browser."));
    EXPECT_EQ(page.cloudButton()->text(), QStringLiteral("Cancel"));
    page.cloudButton()->click();
    settle();
    EXPECT_EQ(page.cloudButton()->text(), QStringLiteral("Connect"));
    EXPECT_FALSE(app->account.signInPending());

    // Failed: an answer for another sign-in is refused, and says so under the rows.
    page.cloudButton()->click();
    ASSERT_TRUE(until([&] { return browser.size() == 2; }));
    QCoro::waitFor(app->account.callback(*Url::parse("vantorel://auth?state=someone-else&code=c0de")));
    settle();
    EXPECT_TRUE(page.errorLine()->isVisible());
    EXPECT_EQ(page.errorLine()->text(), QStringLiteral("The sign-in response could not be verified. Please try again."));
    EXPECT_FALSE(app->account.signedIn());

    // Signed in: the browser's redirect, with the right state, reaches the account while the
    // flow shows; the row offers the account page.
    serveSignIn(QStringLiteral("user-1"));
    QCoro::waitFor(app->account.callback(*Url::parse("vantorel://auth?state=" + pendingState() + "&code=c0de")));
    ASSERT_TRUE(until([&] { return app->account.signedIn() && !app->account.loading(); }));
    settle();
    EXPECT_EQ(subtitle(page), QStringLiteral("Connected through your Vantorel account."));
    EXPECT_EQ(page.cloudButton()->text(), QStringLiteral("Manage"));
    EXPECT_TRUE(page.cloudButton()->toolTip().startsWith(QStringLiteral("Manage connected calendars on ")));
    EXPECT_FALSE(page.errorLine()->isVisible()) << page.errorLine()->text().toStdString();
    EXPECT_EQ(server.requestsTo(QStringLiteral("/v1/auth/desktop/redeem")).size(), 1);
    page.cloudButton()->click();
    ASSERT_TRUE(until([&] { return !opener.opened.isEmpty(); }));
    EXPECT_TRUE(opener.opened.last().endsWith(QStringLiteral("/account")));

    // Signed in with a sign-in pending as well: the row still shows the signed-in state.
    app->account.signIn();
    settle();
    EXPECT_TRUE(app->account.signInPending());
    EXPECT_EQ(page.cloudButton()->text(), QStringLiteral("Manage"));
}

TEST_F(Connections, TheAccountRowNamesTheOfferedProvidersOrGivesWayWithout)
{
    serveProviders({ QStringLiteral("google") });
    ConnectionsPage& page = openConnections();
    ASSERT_NE(cloudRow(page), nullptr);
    EXPECT_EQ(cloudRow(page)->title(), QStringLiteral("Google"));
    EXPECT_EQ(subtitle(page), QStringLiteral("Connect Google Calendar directly."));

    // Without cloud calendars the hint to the desktop's online accounts takes the row's place.
    EXPECT_EQ(page.hint(), nullptr);
    serveProviders({});
    QCoro::waitFor(app->account.refresh());
    settle();
    EXPECT_EQ(cloudRow(page), nullptr);
    ASSERT_NE(page.hint(), nullptr);
    EXPECT_TRUE(page.hint()->isVisible());
    EXPECT_EQ(page.hint()->row()->title(), QStringLiteral("Use Google or Outlook?"));
}

// The account's answer to a press is said on the page of the press only: a sign-in pressed on the
// dashboard's Account page whose browser failed is not said on the setup guide's Connections
// page, which says the answer to its own Connect (and the Account page then does not).
TEST_F(Connections, TheAccountsAnswerIsSaidOnlyOnThePageOfItsPress)
{
    const QString failure = QStringLiteral("Couldn\u2019t open your browser. Try again after choosing a default browser.");
    browserOpens = false;
    launch();
    ASSERT_TRUE(app->model.onboarding().finish());
    DashboardSheets sheets;
    sheets.calendar = &app->calendar;
    sheets.account = &app->account;
    sheets.opener = &opener;
    open(std::move(sheets));
    ASSERT_EQ(pageName(), QStringLiteral("<dashboard>"));
    window->dashboard()->setSelection(Destination::account);
    settle();
    // The Account page's line, not the Calendars page's of the same name.
    auto* accountPage = window->findChild<QWidget*>(QStringLiteral("accountPage"));
    ASSERT_NE(accountPage, nullptr);
    auto* accountError = accountPage->findChild<QLabel*>(QStringLiteral("accountError"));
    ASSERT_NE(accountError, nullptr);
    button<QPushButton>("signInButton")->click();
    ASSERT_TRUE(until([&] { return browser.size() == 1 && !app->account.loading(); }));
    settle();
    ASSERT_EQ(app->account.error(), failure);
    EXPECT_FALSE(accountError->isHidden());

    // Settings › General › Show setup guide, on to the Connections page.
    ASSERT_TRUE(app->model.onboarding().restart());
    settle();
    ASSERT_TRUE(app->model.onboarding().next());
    settle();
    ASSERT_EQ(pageName(), QStringLiteral("connectionsPage"));
    ConnectionsPage& page = *pageAs<ConnectionsPage>();
    EXPECT_FALSE(page.errorLine()->isVisible()) << page.errorLine()->text().toStdString();

    ASSERT_NE(page.cloudButton(), nullptr);
    page.cloudButton()->click();
    ASSERT_TRUE(until([&] { return browser.size() == 2 && !app->account.loading(); }));
    settle();
    EXPECT_TRUE(page.errorLine()->isVisible());
    EXPECT_EQ(page.errorLine()->text(), failure);
    EXPECT_TRUE(accountError->isHidden()) << "the Account page's own line";
}

TEST_F(Connections, TheCalendarServicesErrorWinsOverTheAccounts)
{
    // The calendar folder's place holds a file: access is refused.
    ASSERT_TRUE(QDir(root).removeRecursively());
    QFile blocker(root);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ConnectionsPage& page = openConnections();
    app->account.signIn();
    QCoro::waitFor(app->account.callback(*Url::parse("vantorel://auth?state=wrong&code=c0de")));
    settle();
    ASSERT_TRUE(page.errorLine()->isVisible());
    EXPECT_EQ(page.errorLine()->text(), app->account.error());

    QCoro::waitFor(app->calendar.requestCalendars());
    settle();
    ASSERT_TRUE(app->calendar.error().has_value());
    EXPECT_EQ(page.errorLine()->text(), *app->calendar.error());
}

TEST_F(Connections, TheCalendarListAppearsOnceAccessIsGrantedAndListed)
{
    ASSERT_TRUE(QDir(root).removeRecursively());
    ConnectionsPage& page = openConnections();
    EXPECT_EQ(page.calendarsDisclosure(), nullptr);
    EXPECT_FALSE(window->findChild<QWidget*>(QStringLiteral("calendarsGroup"))->isVisible());

    // "Allow" makes the folder, and the row shows the access once the refresh is done; a sync
    // tool then fills the folder.
    CalendarPermissionRow* row = page.permissionRows()->calendarRow();
    ASSERT_TRUE(requestButton(row)->isVisible());
    requestButton(row)->click();
    ASSERT_TRUE(until([&] { return !app->calendar.requestingCalendars() && !app->model.isRefreshing(); }));
    settle();
    EXPECT_EQ(app->calendar.calendarPermission(), CalendarPermission::allowed);
    // An empty folder: access, and nothing to read yet.
    EXPECT_FALSE(checkmark(row)->isVisible());
    EXPECT_TRUE(nothingToRead(row)->isVisible());
    writeCalendar(QStringLiteral("work"), QStringLiteral("Work"));
    writeEvent(QStringLiteral("standup"), QStringLiteral("Standup"), T + 600, T + 1200);
    QCoro::waitFor(app->model.refresh());
    settle();
    EXPECT_TRUE(checkmark(row)->isVisible());
    ASSERT_NE(page.calendarsDisclosure(), nullptr);
    EXPECT_TRUE(window->findChild<QWidget*>(QStringLiteral("calendarsGroup"))->isVisible());
    EXPECT_FALSE(page.calendarSwitches().first()->isVisible()) << "collapsed at first";
    page.calendarsDisclosure()->click();
    EXPECT_TRUE(page.calendarSwitches().first()->isVisible());
    ASSERT_EQ(page.calendarSwitches().size(), app->calendar.calendars().size());
    EXPECT_EQ(page.calendarSwitches().first()->text(), QStringLiteral("Work · calendars/work · calendar"));
    EXPECT_TRUE(page.calendarSwitches().first()->isChecked());
}

TEST_F(Connections, ACalendarAndATaskListInOneFolderReadApart)
{
    writeCalendar(QStringLiteral("personal"), QStringLiteral("Personal"));
    writeCalendar(QStringLiteral("work"), QStringLiteral("Work"));
    const struct {
        const char* file;
        const char* item;
    } items[] = {
        { "/personal/t.ics", "BEGIN:VTODO\r\nUID:t\r\nSUMMARY:Call\r\nEND:VTODO\r\n" },
        { "/personal/e.ics", "BEGIN:VEVENT\r\nUID:e\r\nSUMMARY:Lunch\r\nDTSTART:20261204T100000Z\r\n"
                             "DTEND:20261204T103000Z\r\nEND:VEVENT\r\n" },
    };
    for (const auto& i : items) {
        QFile file(root + QString::fromLatin1(i.file));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n") + i.item
            + "END:VCALENDAR\r\n");
    }
    ConnectionsPage& page = openConnections();
    QCoro::waitFor(app->calendar.requestReminders());
    settle();
    ASSERT_NE(page.calendarsDisclosure(), nullptr);
    QStringList labels;
    for (QCheckBox* toggle : page.calendarSwitches()) labels.append(toggle->text());
    labels.sort();
    EXPECT_EQ(labels,
        (QStringList { QStringLiteral("Personal · calendars/personal · calendar"),
            QStringLiteral("Personal · calendars/personal · task list"), QStringLiteral("Work · calendars/work · calendar") }));
}

TEST_F(Connections, SwitchesAndRefreshesKeepTheListOpenItsSwitchesAndTheFocus)
{
    ConnectionsPage& page = openWithWorkAndHome();
    ASSERT_EQ(page.calendarSwitches().size(), 2);
    QPointer<QCheckBox> home = page.calendarSwitches().at(0);
    QPointer<QCheckBox> work = page.calendarSwitches().at(1);
    ASSERT_TRUE(home->text().startsWith(QStringLiteral("Home")));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    work->setFocus();

    auto expectSteady = [&](const char* after) {
        SCOPED_TRACE(after);
        ASSERT_FALSE(home.isNull());
        ASSERT_FALSE(work.isNull());
        EXPECT_TRUE(work->isVisible()) << "the list stays open";
        EXPECT_TRUE(work->hasFocus());
        EXPECT_EQ(page.calendarsDisclosure()->arrowType(), Qt::DownArrow);
    };
    // A switch: the refresh it starts lists the calendars again.
    QTest::mouseClick(work, Qt::LeftButton, {}, QPoint(8, work->height() / 2));
    ASSERT_TRUE(until([&] { return !app->model.isRefreshing(); }));
    settle();
    expectSteady("a switch");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(work->isChecked());
    // A refresh of its own, as the folder's watch starts one.
    QCoro::waitFor(app->model.refresh());
    settle();
    expectSteady("a refresh");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(work->isChecked());
    // A calendar added meanwhile joins the list in the service's order; the others stay.
    writeCalendar(QStringLiteral("club"), QStringLiteral("Club"));
    QCoro::waitFor(app->model.refresh());
    settle();
    expectSteady("a new calendar");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(page.calendarSwitches().size(), 3);
    QStringList titles;
    for (QCheckBox* toggle : page.calendarSwitches()) titles.append(toggle->text().section(u' ', 0, 0));
    EXPECT_EQ(titles, (QStringList { "Club", "Home", "Work" }));
    // Gone from the folder: its switch goes.
    ASSERT_TRUE(QDir(root + QStringLiteral("/home")).removeRecursively());
    QCoro::waitFor(app->model.refresh());
    settle();
    EXPECT_TRUE(until([&] { return home.isNull(); }));
    EXPECT_EQ(page.calendarSwitches().size(), 2);
}

// No calendar folder and no calendar service running: the page says so and what to do, with no
// checkmark; once the service runs with a calendar, it says that, with its checkmark.
TEST_F(Connections, NothingThereIsNotShownAsConnected)
{
    launch();
    TwoFakeStores stores(root, defaults, wall);
    CalendarService& service = *stores.service;
    QCoro::waitFor(service.refresh());
    ConnectionsPage page(app->model, service, app->account, dashboardState, defaults, opener);
    page.show();
    QApplication::processEvents();
    const CalendarPermissionRow* calendars = page.permissionRows()->calendarRow();
    EXPECT_EQ(calendars->subtitle(),
        QStringLiteral(
            "The calendar folder does not exist yet and the desktop calendar service is not running. Add a "
            "calendar in Calendar, or put its .ics files in a folder of their own inside the calendar "
            "folder."));
    // The folder it speaks of is named, with how it is read.
    const auto* where = page.findChild<QLabel*>(QStringLiteral("calendarFolderNote"));
    ASSERT_NE(where, nullptr);
    EXPECT_EQ(where->text().remove(QChar(0x200B)),
        QStringLiteral("Vantorel reads the calendar folder ") + QDir::cleanPath(root)
            + QStringLiteral(", one folder of .ics files inside it per calendar."));
    EXPECT_TRUE(checkmark(calendars)->isHidden());
    EXPECT_FALSE(nothingToRead(calendars)->isHidden());
    EXPECT_EQ(page.permissionRows()->remindersRow()->subtitle(),
        QStringLiteral(
            "The calendar folder does not exist yet and the desktop calendar service is not running. Add a "
            "task list in the tasks app, or put to-dos in a folder of their own inside the calendar "
            "folder."));

    stores.desktop->present = true;
    stores.desktop->eventCalendars = { { "eds:personal", "Personal", "On This Computer", false, true } };
    QCoro::waitFor(service.refresh());
    QApplication::processEvents();
    EXPECT_EQ(calendars->subtitle(),
        QStringLiteral("The calendar folder does not exist yet and the desktop calendar service has 1 calendar. Your "
                       "meetings will alert you."));
    EXPECT_FALSE(checkmark(calendars)->isHidden());
    EXPECT_TRUE(nothingToRead(calendars)->isHidden());
}

// A calendar that cannot be read says why under its own switch, and only while it cannot.
TEST_F(Connections, ACalendarThatCannotBeReadSaysWhyUnderItsSwitch)
{
    launch();
    auto store = std::make_unique<vantorel::testing::FakeCalendarStore>();
    auto* fake = store.get();
    const QString reason = QStringLiteral("The desktop calendar service could not read it.");
    fake->eventCalendars = { { "team", "Team", "Work account", false, true, std::nullopt, reason },
        { "home", "Home", "Personal", false, true } };
    CalendarService service(
        std::move(store), std::make_unique<vantorel::testing::FakeSystemHandoff>(), defaults, wall, DesktopNames(DesktopNames::Desktop::other));
    QCoro::waitFor(service.refresh());
    ConnectionsPage page(app->model, service, app->account, dashboardState, defaults, opener);
    page.setFixedWidth(360);
    page.show();
    page.calendarsDisclosure()->click();
    QApplication::processEvents();

    // The note follows its own switch.
    const QList<QCheckBox*> switches = page.calendarSwitches();
    ASSERT_EQ(switches.size(), 2);
    QCheckBox* team = switches[0]->property("calendarId").toString() == u"team" ? switches[0] : switches[1];
    QLabel* note = unreadableNote(&page, QStringLiteral("team"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), reason);
    EXPECT_EQ(note->textFormat(), Qt::PlainText);
    EXPECT_TRUE(note->isVisible());
    EXPECT_GE(note->height(), note->heightForWidth(note->width())) << "the sentence is cut";
    const QLayout* list = team->parentWidget()->layout();
    EXPECT_EQ(list->indexOf(note), list->indexOf(team) + 1);
    EXPECT_EQ(team->accessibleDescription(), reason);
    EXPECT_EQ(unreadableNote(&page, QStringLiteral("home")), nullptr);

    // Readable again: the note goes, the switches stay.
    fake->eventCalendars[0].unreadableReason.reset();
    QCoro::waitFor(service.refresh());
    QApplication::processEvents();
    EXPECT_EQ(unreadableNote(&page, QStringLiteral("team")), nullptr);
    EXPECT_EQ(page.calendarSwitches(), switches);
    EXPECT_TRUE(team->accessibleDescription().isEmpty());
}

// The files of a calendar that are not read whole are named under its switch, as the store says,
// and the calendar under the closed list.
TEST_F(Connections, FilesOfACalendarNotReadWholeAreNamedUnderItsSwitch)
{
    launch();
    auto store = std::make_unique<vantorel::testing::FakeCalendarStore>();
    auto* fake = store.get();
    const QString skipped = QStringLiteral("work/year.ics is not read: it could not be read (Permission denied).");
    fake->eventCalendars = { { "work", "Work", "the calendar folder", false, true },
        { "home", "Home", "the calendar folder", false, true } };
    fake->eventCalendars[0].skippedFiles = { skipped };
    CalendarService service(std::move(store), std::make_unique<vantorel::testing::FakeSystemHandoff>(), defaults,
        wall, DesktopNames(DesktopNames::Desktop::other));
    QCoro::waitFor(service.refresh());
    ConnectionsPage page(app->model, service, app->account, dashboardState, defaults, opener);
    page.show();
    QApplication::processEvents();
    auto* closed = page.findChild<QLabel*>(QStringLiteral("calendarsNotRead"));
    ASSERT_NE(closed, nullptr);
    EXPECT_TRUE(closed->isVisible());
    EXPECT_EQ(closed->text(), QStringLiteral("Not read whole: Work. The list says why."));
    page.calendarsDisclosure()->click();
    QApplication::processEvents();
    EXPECT_FALSE(closed->isVisible()) << "said twice";

    QLabel* note = unreadableNote(&page, QStringLiteral("work"));
    ASSERT_NE(note, nullptr) << "the file not read is not named";
    EXPECT_EQ(note->text(), skipped);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(unreadableNote(&page, QStringLiteral("home")), nullptr);

    fake->eventCalendars[0].skippedFiles.clear();
    QCoro::waitFor(service.refresh());
    QApplication::processEvents();
    EXPECT_EQ(unreadableNote(&page, QStringLiteral("work")), nullptr);
    page.calendarsDisclosure()->click();
    QApplication::processEvents();
    EXPECT_FALSE(closed->isVisible());
}

TEST_F(Connections, ACalendarSwitchChangesOnlyItsOwnCalendarInTheStoredList)
{
    ConnectionsPage& page = openWithWorkAndHome();
    ASSERT_EQ(page.calendarSwitches().size(), 2);
    QCheckBox* work = nullptr;
    QString workId;
    QString homeId;
    for (QCheckBox* toggle : page.calendarSwitches()) {
        const QString id = toggle->property("calendarId").toString();
        if (toggle->text().startsWith(QStringLiteral("Work"))) {
            work = toggle;
            workId = id;
        } else {
            homeId = id;
        }
    }
    ASSERT_NE(work, nullptr);

    // Meanwhile the dashboard switches Home off: the page shows it, and keeps it.
    defaults.setList(SettingsKeys::excludedCalendars, { homeId });
    settle();
    int refreshes = 0;
    QObject::connect(&app->model, &AppModel::isRefreshingChanged, [&] { refreshes += app->model.isRefreshing(); });
    work->click();
    settle();
    EXPECT_FALSE(work->isChecked());
    QStringList both { homeId, workId };
    both.sort();
    EXPECT_EQ(excluded(), both);

    work->click();
    settle();
    EXPECT_EQ(excluded(), QStringList { homeId });
    EXPECT_TRUE(until([&] { return !app->model.isRefreshing(); }));
    EXPECT_GE(refreshes, 1) << "each switch asks for a refresh";
}

// Names from outside never widen the first run's page, however long and unbroken: a calendar's
// name shortens in its middle beside its switch (its switch keeps it whole for the accessibility
// tree), files at the folder's top and a file not read wrap; the switches stay in sight without a
// sideways scroll, and the files at the top are named once.
TEST_F(Connections, LongNamesNeverWidenThePage)
{
    const auto unbroken = [](int bytes, char first, const QString& ending) {
        QString name;
        for (int i = 0; name.size() < bytes - ending.size(); ++i) name += QChar(u'A' + (first - 'A' + i) % 26);
        return name + ending;
    };
    const QString top = unbroken(140, 'C', QStringLiteral(".ics"));
    const QString longest = unbroken(255, 'M', QStringLiteral(".ics"));
    const QString title = unbroken(255, 'T', QString());
    const QString skipped = unbroken(255, 'F', QStringLiteral(".ics"));
    writeCalendar(QStringLiteral("work"), QStringLiteral("Work"));
    writeCalendar(QStringLiteral("long"), title);
    for (const QString& path : { top, longest, QStringLiteral("long/") + skipped }) {
        QFile f(root + u'/' + path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write("not a calendar");
    }
    ConnectionsPage& page = openConnections();
    const auto unbrokenText = [](QString text) { return text.remove(QChar(0x200B)); };
    ASSERT_TRUE(until([&] {
        return page.calendarSwitches().size() == 2
            && unbrokenText(page.permissionRows()->calendarRow()->subtitle().value_or(QString())).contains(longest);
    }));
    page.calendarsDisclosure()->click();
    settle();
    QScrollArea* scroll = flow().pageScroll();
    for (const QSize size : { QSize(980, 700), OnboardingView::minimumContentSize }) {
        SCOPED_TRACE(size.width());
        window->resize(size);
        settle();
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
        EXPECT_LE(page.width(), scroll->viewport()->width());
        for (QCheckBox* toggle : page.calendarSwitches()) {
            EXPECT_TRUE(withinWidthOf(toggle, scroll->viewport())) << toggle->text().left(8).toStdString();
            EXPECT_LE(toggle->minimumSizeHint().width(), toggle->width()) << toggle->text().left(8).toStdString();
        }
        // Nothing is cut off at the side of its label either.
        for (const QLabel* label : page.findChildren<QLabel*>()) {
            if (label->isVisible()) {
                EXPECT_LE(label->minimumSizeHint().width(), label->width()) << label->objectName().toStdString();
            }
        }
    }
    QCheckBox* named = nullptr;
    for (QCheckBox* toggle : page.calendarSwitches())
        if (toggle->text().startsWith(title)) named = toggle;
    ASSERT_NE(named, nullptr) << "the name is not whole";
    QStringList saying;
    for (const QLabel* label : page.findChildren<QLabel*>())
        if (label->isVisibleTo(&page) && unbrokenText(label->text()).contains(top)) saying.append(label->objectName());
    EXPECT_EQ(saying, QStringList { "subtitle" });
    QLabel* note = unreadableNote(&page, named->property("calendarId").toString());
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(unbrokenText(note->text()).contains(QStringLiteral("long/") + skipped));
    // Wrapped whole: every line of it inside the group.
    EXPECT_GE(note->height(), note->heightForWidth(note->width())) << "the sentence is cut";
    const QWidget* group = note->parentWidget()->parentWidget();
    EXPECT_TRUE(group->rect().contains(QRect(note->mapTo(group, QPoint()), note->size())));
}

} // namespace
} // namespace vantorel::test

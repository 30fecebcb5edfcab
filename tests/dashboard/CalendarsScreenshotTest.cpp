// Pictures of the Calendars page, its subscription sheet and a calendar's alert-times popover in
// light and dark palettes, written into the build folder (tests/dashboard/screenshots).
#include "CalendarsFixture.h"
#include "support/ScreenshotFolder.h"

#include "dashboard/CalendarPermissionRows.h"
#include "dashboard/CalendarTimingControl.h"
#include "dashboard/CalendarTimingPopover.h"
#include "dashboard/SubscriptionSheet.h"
#include "support/FakeCalendarStore.h"
#include "support/FakeSystemHandoff.h"
#include "support/KitPalette.h"
#include "support/Named.h"
#include "dashboard/PermissionRowParts.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

namespace vantorel::test {
namespace {

class CalendarsScreenshotTest : public CalendarsFixture {
protected:
    void TearDown() override
    {
        QApplication::setPalette(KitPalette::light());
        CalendarsFixture::TearDown();
    }

    void save(QWidget* widget, const QString& name, bool dark)
    {
        QApplication::processEvents();
        const QImage image = widget->grab().toImage();
        EXPECT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(screenshotFile(name, dark)));
    }

    // The whole page, however tall, at the window's width.
    void shootPage(const QString& name, bool dark)
    {
        window->resize(1000, 800);
        QApplication::processEvents();
        CalendarsPage& page = *named<CalendarsPage>(&dashboard(), "calendarsPage");
        page.resize(page.width(), page.sizeHint().height());
        save(&page, name, dark);
    }
};

// A desktop with no calendar or tasks application and no online accounts: the page offers no
// hand-off and its rows say what they read.
TEST_F(CalendarsScreenshotTest, ADesktopWithoutCalendarApplications)
{
    writeFolder();
    launch();
    QCoro::waitFor(app->calendar.requestCalendars());
    QCoro::waitFor(app->calendar.requestReminders());
    app->handoff->onlineAccounts = false;
    app->handoff->absent = { SystemHandoff::Application::calendar, SystemHandoff::Application::tasks };
    for (const bool dark : { false, true }) {
        QApplication::setPalette(dark ? KitPalette::dark() : KitPalette::light());
        openCalendars();
        EXPECT_EQ(named<CalendarPermissionRow>(&access(), "calendar-permission")->title(), QStringLiteral("Calendars"));
        shootPage(QStringLiteral("calendars-no-applications"), dark);
        window.reset();
    }
}

TEST_F(CalendarsScreenshotTest, TheCalendarsPageInLightAndDark)
{
    writeFolder();
    launch();
    for (const bool dark : { false, true }) {
        QApplication::setPalette(dark ? KitPalette::dark() : KitPalette::light());
        // Signed out, with providers offered.
        makeCloud(std::nullopt, { "google", "microsoft" });
        openCalendars();
        shootPage(QStringLiteral("calendars-signed-out"), dark);
        window.reset();
        cloud.reset();

        // Signed in with three cloud calendars, one switched off.
        defaults.setList(QStringLiteral("excludedCloudCalendars"), { QStringLiteral("g2") });
        makeCloud(IdentityUser { "u1", std::nullopt }, { "google" },
            R"({"events":[],"calendars":[{"id":"g1","name":"Team","provider":"google"},)"
            R"({"id":"g2","name":"Family","provider":"google"},{"id":"m1","name":"Office","provider":"microsoft"}]})");
        openCalendars();
        shootPage(QStringLiteral("calendars-signed-in"), dark);

        // The subscription sheet with a secure address.
        QTest::mouseClick(named<QAbstractButton>(&access(), "subscribeRow"), Qt::LeftButton);
        ASSERT_NE(subscriptionSheet(), nullptr);
        named<QLineEdit>(subscriptionSheet(), "calendarAddress")->setText(QStringLiteral("https://calendar.example.com/team.ics"));
        save(subscriptionSheet(), QStringLiteral("subscription-sheet"), dark);
        subscriptionSheet()->reject();

        // A calendar's alert-times popover.
        CalendarTimingControl* timing = timingControl(&access(), idOf(QStringLiteral("Work")));
        ASSERT_NE(timing, nullptr);
        timing->open();
        ASSERT_NE(timing->popover(), nullptr);
        QTest::mouseClick(named<QCheckBox>(timing->popover(), "ownTimes"), Qt::LeftButton);
        QApplication::processEvents();
        timing->popover()->adjustSize();
        save(timing->popover(), QStringLiteral("timing-popover"), dark);
        timing->close();
        window.reset();
        cloud.reset();
        defaults.remove(QStringLiteral("excludedCloudCalendars"));
        app->model.rules().setValue(AlertRules {});
    }

    // Without access: no calendar folder.
    app.reset();
    QDir(root).removeRecursively();
    launch();
    for (const bool dark : { false, true }) {
        QApplication::setPalette(dark ? KitPalette::dark() : KitPalette::light());
        openCalendars();
        shootPage(QStringLiteral("calendars-no-access"), dark);
        window.reset();
    }
}

// The window as the user sees it at its default and its smallest size: a calendar and a task list
// from one folder, the folder that is read, and a hand-off that failed under the rows that offer
// them; then the hint for a desktop without online accounts settings.
TEST_F(CalendarsScreenshotTest, SourcesAndAFailedHandOffAtTheDefaultAndTheSmallestSize)
{
    writeFolder();
    writeCollection(QStringLiteral("personal"), QStringLiteral("Personal"), false);
    QFile tasks(root + QStringLiteral("/personal/todo.ics"));
    ASSERT_TRUE(tasks.open(QIODevice::WriteOnly));
    tasks.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VTODO\r\nUID:t2\r\n"
                "SUMMARY:Call\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
    tasks.close();
    launch();
    QCoro::waitFor(app->calendar.requestReminders());
    auto scrollTo = [&](QWidget* target) {
        QWidget* w = target;
        while (w && !qobject_cast<QScrollArea*>(w)) w = w->parentWidget();
        ASSERT_NE(w, nullptr);
        QApplication::processEvents();
        static_cast<QScrollArea*>(w)->ensureWidgetVisible(target, 0, 40);
    };
    for (const bool dark : { false, true }) {
        QApplication::setPalette(dark ? KitPalette::dark() : KitPalette::light());
        openCalendars();
        shootPage(QStringLiteral("calendars-sources"), dark);
        app->handoff->applicationStarts = false;
        QTest::mouseClick(named<QAbstractButton>(&access(), "openCalendarRow"), Qt::LeftButton);
        for (const bool smallest : { false, true }) {
            window->resize(smallest ? window->minimumSizeHint() : DashboardWindow::defaultSize);
            QApplication::processEvents();
            auto* failure = access().findChild<QWidget*>(QStringLiteral("handoffFailure"));
            ASSERT_NE(failure, nullptr);
            ASSERT_TRUE(failure->isVisible());
            scrollTo(failure);
            save(window.get(), smallest ? QStringLiteral("calendars-handoff-failure-smallest")
                                        : QStringLiteral("calendars-handoff-failure"), dark);
        }
        app->handoff->applicationStarts = true;
        window.reset();
        // No online accounts settings on this desktop: the hint without its button.
        app->handoff->onlineAccounts = false;
        openCalendars();
        window->resize(window->minimumSizeHint());
        QApplication::processEvents();
        scrollTo(window->findChild<QWidget*>(QStringLiteral("internetAccountsHint")));
        save(window.get(), QStringLiteral("calendars-no-online-accounts-smallest"), dark);
        app->handoff->onlineAccounts = true;
        window.reset();
    }
}

// A calendar that cannot be read, with its reason on its row, and the failures of hand-offs where
// they were pressed: "Open Settings" on its access row, a subscription in its sheet; at the default
// and the smallest size.
TEST_F(CalendarsScreenshotTest, AnUnreadableCalendarAndFailedHandOffsWhereTheyHappen)
{
    launch();
    auto store = std::make_unique<vantorel::testing::FakeCalendarStore>();
    auto handoff = std::make_unique<vantorel::testing::FakeSystemHandoff>();
    store->eventCalendars = { { "team", "Team", "Work account", false, true, std::nullopt,
                                  QStringLiteral("Failed to connect to caldav.example.com: the server's certificate has "
                                                 "expired.") },
        { "home", "Home", "Personal", false, true } };
    store->reminderStatus = CalendarAuthorizationStatus::denied;
    handoff->applicationStarts = false;
    CalendarService service(std::move(store), std::move(handoff), defaults, wall);
    QCoro::waitFor(service.refresh());
    for (const bool dark : { false, true }) {
        QApplication::setPalette(dark ? KitPalette::dark() : KitPalette::light());
        makeCloud(std::nullopt, {});
        DashboardSheets sheets;
        sheets.account = cloud->account.get();
        sheets.calendar = &service;
        open(std::move(sheets));
        dashboard().setSelection(Destination::calendars);
        QApplication::processEvents();
        QTest::mouseClick(settingsButton(named<CalendarPermissionRow>(&access(), "reminders-permission")), Qt::LeftButton);
        for (const bool smallest : { false, true }) {
            window->resize(smallest ? window->minimumSizeHint() : DashboardWindow::defaultSize);
            QApplication::processEvents();
            save(window.get(), smallest ? QStringLiteral("calendars-unreadable-smallest") : QStringLiteral("calendars-unreadable"),
                dark);
        }
        shootPage(QStringLiteral("calendars-unreadable-page"), dark);
        QTest::mouseClick(named<QAbstractButton>(&access(), "subscribeRow"), Qt::LeftButton);
        ASSERT_NE(subscriptionSheet(), nullptr);
        named<QLineEdit>(subscriptionSheet(), "calendarAddress")->setText(QStringLiteral("https://calendar.example.com/team.ics"));
        QTest::mouseClick(subscriptionSheet()->primaryButton(), Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_NE(subscriptionSheet(), nullptr);
        save(subscriptionSheet(), QStringLiteral("subscription-sheet-failed"), dark);
        subscriptionSheet()->reject();
        window.reset();
        cloud.reset();
    }
}

} // namespace
} // namespace vantorel::test

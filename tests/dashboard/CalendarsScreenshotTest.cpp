// The Calendars page's sources and the failures said where they happened, checked at the window's
// default and smallest size in light and dark palettes, and pictured into the build folder
// (tests/dashboard/screenshots) for people to look at.
#include "CalendarsFixture.h"
#include "support/ScreenshotFolder.h"

#include "dashboard/CalendarPermissionRows.h"
#include "dashboard/CalendarSwitchRow.h"
#include "dashboard/CalendarTimingControl.h"
#include "dashboard/CalendarTimingPopover.h"
#include "dashboard/SubscriptionSheet.h"
#include "support/FakeCalendarStore.h"
#include "support/FakeSystemHandoff.h"
#include "support/FullyShown.h"
#include "support/KitPalette.h"
#include "support/Named.h"
#include "support/TextContrast.h"
#include "dashboard/PermissionRowParts.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

namespace vantorel::test {
namespace {

// Adds to CalendarsFixture a way to save a grabbed widget as a named picture for the light or dark
// palette. After each test it also puts back the light application palette, because the tests
// switch that palette for the whole application and it would otherwise carry into the next test.
class CalendarsScreenshotTest : public CalendarsFixture {
protected:
    void TearDown() override
    {
        // The palette is restored before the base teardown runs, so the next test always starts
        // from the light palette, whichever palette the loop ended on.
        QApplication::setPalette(KitPalette::light());
        CalendarsFixture::TearDown();
    }

    // Runs pending events first, so layout and repaint work from the last resize or click is
    // finished before grab() renders the widget. A null image or a failed write is recorded as a
    // non-fatal failure, so the remaining checks of the test still run. The target path comes from
    // screenshotFile, from the name and the dark flag.
    void save(QWidget* widget, const QString& name, bool dark)
    {
        QApplication::processEvents();
        const QImage image = widget->grab().toImage();
        EXPECT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(screenshotFile(name, dark)));
    }

    // Pictures wholePage() from the fixture rather than the window.
    void shootPage(const QString& name, bool dark) { save(&wholePage(), name, dark); }
};

// The window as the user sees it at its default and its smallest size: a calendar and a task list
// from one folder, the folder that is read, and a hand-off that failed under the rows that offer
// them; then the hint for a desktop without online accounts settings.
TEST_F(CalendarsScreenshotTest, SourcesAndAFailedHandOffAtTheDefaultAndTheSmallestSize)
{
    writeFolder();
    writeCollection(QStringLiteral("personal"), QStringLiteral("Personal"), false);
    // A task file in the same "personal" folder as the calendar written above. The one folder then
    // yields both a calendar and a task list, the two rows with the title Personal that are
    // checked below.
    QFile tasks(root + QStringLiteral("/personal/todo.ics"));
    ASSERT_TRUE(tasks.open(QIODevice::WriteOnly));
    tasks.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VTODO\r\nUID:t2\r\n"
                "SUMMARY:Call\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
    tasks.close();
    launch();
    // Waits for the reminders request before any window opens, so the page built below has the
    // folder's task list to show.
    QCoro::waitFor(app->calendar.requestReminders());
    // Walks up the parents to the nearest QScrollArea and scrolls until the target is visible,
    // with a 40-pixel vertical margin. Events are processed first so positions reflect the resize
    // just made. ASSERT_NE inside the lambda only returns from the lambda, so a target with no
    // scroll area fails the test while the caller goes on.
    auto scrollTo = [&](QWidget* target) {
        QWidget* w = target;
        while (w && !qobject_cast<QScrollArea*>(w)) w = w->parentWidget();
        ASSERT_NE(w, nullptr);
        QApplication::processEvents();
        static_cast<QScrollArea*>(w)->ensureWidgetVisible(target, 0, 40);
    };
    for (const bool dark : { false, true }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // The palette is set before openCalendars, so the page is built in that palette rather
        // than switched under it.
        QApplication::setPalette(dark ? KitPalette::dark() : KitPalette::light());
        openCalendars();
        shootPage(QStringLiteral("calendars-sources"), dark);
        // The folder's calendar and its task list each have their row.
        QStringList personal;
        // Only rows visible within the page and titled Personal are counted. Their switches'
        // accessible names are sorted so the comparison does not depend on row order. The two
        // expected names differ only in their last words, "calendar" and "task list".
        for (QWidget* row : access().findChildren<QWidget*>(QStringLiteral("calendarSwitchRow")))
            if (row->isVisibleTo(&access()) && named<QLabel>(row, "calendarTitle")->text() == u"Personal")
                personal.append(named<QCheckBox>(row, "calendarSwitch")->accessibleName());
        personal.sort();
        EXPECT_EQ(personal, (QStringList { "Personal, calendars/personal, calendar", "Personal, calendars/personal, task list" }));

        // Makes the fake hand-off report that the application did not start, so clicking the row
        // leaves the failure line that is checked at both sizes. It is set back to true once both
        // sizes are done.
        app->handoff->applicationStarts = false;
        auto* row = named<QAbstractButton>(&access(), "openCalendarRow");
        QTest::mouseClick(row, Qt::LeftButton);
        for (const bool smallest : { false, true }) {
            SCOPED_TRACE(smallest ? "smallest" : "default");
            window->resize(smallest ? window->minimumSizeHint() : DashboardWindow::defaultSize);
            QApplication::processEvents();
            // The label is looked up again after each resize and scrolled into view before the
            // picture. At the smallest size it can lie outside the visible part of the page.
            auto* failure = named<QLabel>(&access(), "handoffFailure");
            scrollTo(failure);
            save(window.get(), smallest ? QStringLiteral("calendars-handoff-failure-smallest")
                                        : QStringLiteral("calendars-handoff-failure"), dark);
            // Both the clicked row and its failure line must be wholly on screen together, after
            // the scroll made for the failure line.
            EXPECT_TRUE(fullyShown(row));
            EXPECT_TRUE(fullyShown(failure));
            EXPECT_EQ(failure->text(), QStringLiteral("Could not open Calendar: It did not start."));
        }
        app->handoff->applicationStarts = true;
        // Drops the window so the next openCalendars builds a new one after onlineAccounts is
        // switched off.
        window.reset();
        // No online accounts settings on this desktop: the hint without its button.
        app->handoff->onlineAccounts = false;
        openCalendars();
        window->resize(window->minimumSizeHint());
        QApplication::processEvents();
        auto* hint = named<QWidget>(window, "internetAccountsHint");
        scrollTo(hint);
        save(window.get(), QStringLiteral("calendars-no-online-accounts-smallest"), dark);
        EXPECT_TRUE(fullyShown(hint));
        // The hint itself is shown, but findChild finds no child with the button's object name.
        EXPECT_EQ(hint->findChild<QPushButton*>(QStringLiteral("openInternetAccounts")), nullptr);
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
    // The "team" calendar carries the error text that its row is expected to show as its
    // unreadable reason. The "home" calendar has none.
    store->eventCalendars = { { "team", "Team", "Work account", false, true, std::nullopt,
                                  QStringLiteral("Failed to connect to caldav.example.com: the server's certificate has "
                                                 "expired.") },
        { "home", "Home", "Personal", false, true } };
    // Reminders are denied, so the reminders permission row has the settings button that is
    // clicked for each palette.
    store->reminderStatus = CalendarAuthorizationStatus::denied;
    handoff->applicationStarts = false;
    // A service of its own, which takes ownership of the fake store and hand-off. Because
    // applicationStarts is false, the subscription's hand-off below fails.
    CalendarService service(std::move(store), std::move(handoff), defaults, wall, desktopNames);
    QCoro::waitFor(service.refresh());
    for (const bool dark : { false, true }) {
        QApplication::setPalette(dark ? KitPalette::dark() : KitPalette::light());
        makeCloud(std::nullopt, {});
        DashboardSheets sheets;
        sheets.account = cloud->account.get();
        sheets.calendar = &service;
        // The sheets point at this local service and a new cloud account. open() fills every other
        // sheet from the fixture.
        open(std::move(sheets));
        dashboard().setSelection(Destination::calendars);
        QApplication::processEvents();
        auto* reminders = named<CalendarPermissionRow>(&access(), "reminders-permission");
        // Pressed before the size loop, so the failure line exists for the pictures and the
        // fullyShown checks.
        QTest::mouseClick(settingsButton(reminders), Qt::LeftButton);
        QLabel* unreadable = nullptr;
        // Finds the "team" row through its calendarId property. Its unreadable() label holds the
        // reason text.
        for (auto* row : access().findChildren<CalendarSwitchRow*>())
            if (row->property("calendarId").toString() == u"team") unreadable = row->unreadable();
        ASSERT_NE(unreadable, nullptr);
        for (const bool smallest : { false, true }) {
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(dark ? "dark" : "light", smallest ? "smallest" : "default").toStdString());
            window->resize(smallest ? window->minimumSizeHint() : DashboardWindow::defaultSize);
            QApplication::processEvents();
            save(window.get(), smallest ? QStringLiteral("calendars-unreadable-smallest") : QStringLiteral("calendars-unreadable"),
                dark);
            EXPECT_TRUE(fullyShown(settingsButton(reminders)));
            EXPECT_TRUE(fullyShown(settingsFailure(reminders)));
            EXPECT_EQ(settingsFailure(reminders)->text(),
                QStringLiteral("There are no privacy settings to open here. Check that the task lists in the calendar "
                               "folder can be read."));
            // Only the row that was pressed shows a failure. The calendar permission row's failure
            // line stays hidden.
            EXPECT_FALSE(settingsFailure(named<CalendarPermissionRow>(&access(), "calendar-permission"))->isVisible());
            EXPECT_TRUE(fullyShown(unreadable));
            EXPECT_EQ(unreadable->text(),
                QStringLiteral("Failed to connect to caldav.example.com: the server's certificate has expired."));
            // The red lines and the grey captions read on what they are drawn on, as every text.
            const TextContrast texts = TextContrast::of(window.get());
            // Requiring these object names among the measured texts keeps the contrast check from
            // passing just because it never measured those labels.
            EXPECT_TRUE(texts.measured.contains(QStringLiteral("calendarUnreadable")));
            EXPECT_TRUE(texts.measured.contains(QStringLiteral("calendarCaption")));
            EXPECT_TRUE(texts.unreadable.isEmpty()) << texts.unreadable.join(u'\n').toStdString();
        }
        // Taken after the size loop, so the page is pictured at the last size set, the smallest.
        shootPage(QStringLiteral("calendars-unreadable-page"), dark);
        QTest::mouseClick(named<QAbstractButton>(&access(), "subscribeRow"), Qt::LeftButton);
        ASSERT_NE(subscriptionSheet(), nullptr);
        named<QLineEdit>(subscriptionSheet(), "calendarAddress")->setText(QStringLiteral("https://calendar.example.com/team.ics"));
        // The primary button tries the subscription through the fake hand-off, which reports that
        // nothing started.
        QTest::mouseClick(subscriptionSheet()->primaryButton(), Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_NE(subscriptionSheet(), nullptr) << "a failed subscription keeps its sheet";
        save(subscriptionSheet(), QStringLiteral("subscription-sheet-failed"), dark);
        auto* error = named<QLabel>(subscriptionSheet(), "subscriptionError");
        EXPECT_TRUE(fullyShown(error));
        EXPECT_EQ(error->text(), QStringLiteral("Could not open Calendar: It did not start."));
        const TextContrast sheetTexts = TextContrast::of(subscriptionSheet());
        EXPECT_TRUE(sheetTexts.measured.contains(QStringLiteral("subscriptionError")));
        EXPECT_TRUE(sheetTexts.unreadable.isEmpty()) << sheetTexts.unreadable.join(u'\n').toStdString();
        // The sheet is closed first. The window is then dropped before the cloud account that its
        // sheets point to, and both are rebuilt on the next palette pass.
        subscriptionSheet()->reject();
        window.reset();
        cloud.reset();
    }
}

} // namespace
} // namespace vantorel::test

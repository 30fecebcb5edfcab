// Pictures of the main window for people to look at, in light and dark palettes, written into
// the build folder (tests/dashboard/screenshots): the Today page, the empty lists, the Reminders page
// and its editor, and the Calendars page with its sheets.
#include "CalendarsFixture.h"
#include "DashboardFixture.h"
#include "app/AppModel.h"
#include "dashboard/CalendarTimingPopover.h"
#include "dashboard/ReminderEditor.h"
#include "support/TwoFakeStores.h"
#include "support/FakeSystemHandoff.h"
#include "support/KitPalette.h"
#include "support/Named.h"
#include "support/ScreenshotFolder.h"
#include "ui/NativeEditor.h"
#include "support/KitStyleInstalled.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QLayout>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace vantorel::test {
namespace {

void save(QWidget* widget, const QString& name, bool dark)
{
    QApplication::processEvents();
    ASSERT_TRUE(widget->grab().toImage().save(screenshotFile(name, dark))) << name.toStdString();
}

class DashboardPictures : public DashboardFixture {
protected:
    void TearDown() override
    {
        QApplication::setPalette(KitPalette::light());
        DashboardFixture::TearDown();
    }

    void shootWindow(const QString& name, QSize size, bool dark)
    {
        window->resize(size);
        save(window.get(), name, dark);
    }

    void openReminders()
    {
        DashboardSheets sheets;
        sheets.reminderEditor = &ReminderEditor::sheet;
        open(sheets);
        window->resize(1000, 760);
        dashboard().setSelection(Destination::reminders);
    }
};

// A mixed week with a reminder and a dismissed meeting, at two sizes; its filtered list and a pause.
TEST_F(DashboardPictures, TheDashboard)
{
    writeMixedWeek();
    launch();
    app->model.addReminder(QStringLiteral("Send the invoices"), T + 3 * 86400, 0, QString());
    const auto upcoming = app->model.upcoming(); // dismissing changes the list
    for (const auto& o : upcoming)
        if (o.title == QStringLiteral("1:1 with Sam")) app->model.dismissEvent(o);
    for (const bool dark : { false, true }) {
        QApplication::setPalette(dark ? KitPalette::dark() : KitPalette::light());
        open();
        shootWindow(QStringLiteral("dashboard-760x540"), QSize(760, 540), dark);
        shootWindow(QStringLiteral("dashboard-1400x900"), QSize(1400, 900), dark);
        shootWindow(QStringLiteral("today-mixed"), QSize(1100, 1000), dark);
        dashboard().state().setShowFiltered(true);
        shootWindow(QStringLiteral("today-filtered"), QSize(1100, 800), dark);
        app->model.pause(60);
        dashboard().state().setShowFiltered(false);
        shootWindow(QStringLiteral("today-paused"), QSize(1100, 700), dark);
        app->model.pause(0);
        window.reset();
    }
}

// The empty lists, with and without a search.
TEST_F(DashboardPictures, EachEmptyState)
{
    struct Case {
        const char* name;
        bool filtered;
        const char* search;
    };
    const Case cases[] = {
        { "empty-upcoming", false, "" },
        { "empty-upcoming-search", false, "zzz" },
        { "empty-filtered", true, "" },
        { "empty-filtered-search", true, "zzz" },
    };
    for (const bool dark : { false, true }) {
        QApplication::setPalette(dark ? KitPalette::dark() : KitPalette::light());
        open();
        for (const Case& c : cases) {
            dashboard().state().setShowFiltered(c.filtered);
            dashboard().state().setSearchText(QString::fromLatin1(c.search));
            shootWindow(QString::fromLatin1(c.name), QSize(980, 700), dark);
        }
        window.reset();
    }
}

// The page empty and with three reminders; the editor new, at its smallest, and editing one.
TEST_F(DashboardPictures, RemindersPageAndEditor)
{
    launch();
    for (const bool dark : { false, true }) {
        QApplication::setPalette(dark ? KitPalette::dark() : KitPalette::light());
        openReminders();
        save(window.get(), QStringLiteral("reminders-empty"), dark);
        dashboard().createReminder();
        ASSERT_NE(openSheet(), nullptr);
        save(openSheet(), QStringLiteral("reminder-editor-new"), dark);
        openSheet()->resize(NativeEditor::minimum);
        save(openSheet(), QStringLiteral("reminder-editor-minimum"), dark);
        openSheet()->reject();
        window.reset();
    }

    app->model.addReminder(QStringLiteral("Send the invoices"), T + 3 * 86400, 0, QString());
    app->model.addReminder(QStringLiteral("Stretch"), T + 1800, 1, QStringLiteral("Neck, shoulders and back."));
    app->model.addReminder(QStringLiteral("Weekly review with a title long enough to wrap the row's text"), T + 7200, 7, QString());
    for (const bool dark : { false, true }) {
        QApplication::setPalette(dark ? KitPalette::dark() : KitPalette::light());
        openReminders();
        save(window.get(), QStringLiteral("reminders-three"), dark);
        dashboard().editReminder(app->model.reminders()[1]);
        ASSERT_NE(openSheet(), nullptr);
        save(openSheet(), QStringLiteral("reminder-editor-edit"), dark);
        openSheet()->reject();
        window.reset();
    }
}


// The Today page and the Reminders page after changes made while each was on screen: reminders
// added before, between and after the others, one renamed to wrap, one deleted.
TEST_F(DashboardPictures, PagesAfterChangesWhileShown)
{
    writeMixedWeek();
    launch();
    for (const bool dark : { false, true }) {
        remindersBeforeTheChanges();
        QApplication::setPalette(dark ? KitPalette::dark() : KitPalette::light());
        open();
        window->resize(1100, 1000);
        changeRemindersWhileShown();
        shootWindow(QStringLiteral("today-after-changes"), QSize(1100, 1000), dark);
        window.reset();
        remindersBeforeTheChanges();
        openReminders();
        changeRemindersWhileShown();
        save(window.get(), QStringLiteral("reminders-after-changes"), dark);
        window.reset();
    }
}


class CalendarsPictures : public CalendarsFixture {
protected:
    void TearDown() override
    {
        QApplication::setPalette(KitPalette::light());
        CalendarsFixture::TearDown();
    }

    void shootPage(const QString& name, bool dark) { save(&wholePage(), name, dark); }
};

// A desktop with no calendar or tasks application and no online accounts: the page offers no
// hand-off and its rows say what they read.
TEST_F(CalendarsPictures, ADesktopWithoutCalendarApplications)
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
        shootPage(QStringLiteral("calendars-no-applications"), dark);
        window.reset();
    }
}

// Signed out with providers offered; signed in with three cloud calendars, one switched off, the
// subscription sheet and a calendar's alert times; without a calendar folder.
TEST_F(CalendarsPictures, TheCalendarsPage)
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

// Files of the folder not read whole, named under their calendar; and the access view over a
// calendar folder that does not exist and a calendar service that does not run.
TEST_F(CalendarsPictures, FilesNotReadAndNothingThere)
{
    writeFolder();
    {
        QFile huge(root + QStringLiteral("/work/year.ics"));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_TRUE(huge.resize(40 * 1024 * 1024));
        QFile card(root + QStringLiteral("/work/contact.ics"));
        ASSERT_TRUE(card.open(QIODevice::WriteOnly));
        card.write("BEGIN:VCARD\r\nFN:x\r\nEND:VCARD\r\n");
    }
    launch();
    for (const bool dark : { false, true }) {
        QApplication::setPalette(dark ? KitPalette::dark() : KitPalette::light());
        openCalendars();
        shootPage(QStringLiteral("calendars-files-not-read"), dark);
        window.reset();
    }

    TwoFakeStores nothing(root + QStringLiteral("/missing"), defaults, wall);
    CalendarService& service = *nothing.service;
    QCoro::waitFor(service.refresh());
    for (const bool dark : { false, true }) {
        QApplication::setPalette(dark ? KitPalette::dark() : KitPalette::light());
        CalendarAccessView view(service, app->model, defaults, &files);
        view.setFixedWidth(760);
        view.show();
        QApplication::processEvents();
        view.setFixedHeight(view.layout()->minimumHeightForWidth(760));
        QApplication::processEvents();
        save(&view, QStringLiteral("calendars-nothing-there"), dark);
    }
}

} // namespace
} // namespace vantorel::test

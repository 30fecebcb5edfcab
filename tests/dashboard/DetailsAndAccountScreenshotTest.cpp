// The Account page and the event details sheet in the states their pictures show, checked in light
// and dark palettes and pictured into the build folder (tests/dashboard/screenshots) for people to
// look at.
#include "AlertTimesRows.h"
#include "CloudDashboardFixture.h"
#include "support/ScreenshotFolder.h"

#include "alert/JoinFailureDialog.h"
#include "app/AppModel.h"
#include "platform/DesktopNames.h"
#include "sources/AlertRuleStore.h"
#include "support/FullyShown.h"
#include "support/Patience.h"
#include "support/KitPalette.h"
#include "ui/RowDivider.h"
#include "ui/SetupRow.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <gtest/gtest.h>

namespace vantorel::test {
namespace {

class DetailsAndAccountScreenshotTest : public CloudDashboardFixture {
protected:
    void TearDown() override
    {
        QApplication::setPalette(KitPalette::light());
        CloudDashboardFixture::TearDown();
    }

    void shoot(QWidget* widget, const QString& name, bool dark)
    {
        QApplication::processEvents();
        const QImage image = widget->grab().toImage();
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(screenshotFile(name, dark)));
    }

    // The Account page's rows that are shown, by name, in order.
    QStringList shownRows()
    {
        QStringList names;
        for (QObject* child : accountPage()->findChild<QWidget*>(QStringLiteral("accountGroup"))->children())
            if (auto* row = qobject_cast<QWidget*>(child); row && !row->isHidden() && !qobject_cast<RowDivider*>(row))
                names.append(row->objectName());
        return names;
    }
    // The page's error line while it shows; empty otherwise.
    QString errorLine()
    {
        auto* line = accountPage()->findChild<QLabel*>(QStringLiteral("accountError"));
        return line->isHidden() ? QString() : line->text();
    }
    QPushButton* button(const char* name) { return accountPage()->findChild<QPushButton*>(QString::fromLatin1(name)); }

    // The main window on the Account page, in the palette of the picture.
    void openAccount(bool dark)
    {
        QApplication::setPalette(dark ? KitPalette::dark() : KitPalette::light());
        openWindow();
        window->resize(980, 700);
        dashboard().setSelection(Destination::account);
    }
};

TEST_F(DetailsAndAccountScreenshotTest, AccountSignedInPendingAndWithAnError)
{
    server.reply("GET", "/v1/calendar/providers", Reply::json(200, R"({"providers":["google","microsoft"]})"));
    server.reply("GET", "/v1/account", Reply::json(503, R"({"message":"The service is busy. Try again in a minute."})"));
    identity.setUser(IdentityUser { QStringLiteral("uid-1"), QStringLiteral("ada@example.org") });
    const QStringList signedIn { "signedInRow", "preferencesRow", "verifyRow", "deleteAccountButton" };
    for (const bool dark : { false, true }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        openAccount(dark);
        // A refresh of the account that succeeds clears its error: the failure pictured with the
        // other palette is gone once one has run.
        QCoro::waitFor(app->account.refresh());
        finishRefreshes(app->model);
        QApplication::processEvents();
        EXPECT_EQ(shownRows(), signedIn);
        EXPECT_EQ(accountPage()->findChild<SetupRow*>(QStringLiteral("signedInRow"))->title(), QStringLiteral("ada@example.org"));
        EXPECT_EQ(errorLine(), QString());
        shoot(window.get(), QStringLiteral("account-signed-in"), dark);

        button("verifyButton")->click();
        ASSERT_TRUE(until([&] { return !browser.isEmpty(); }));
        QApplication::processEvents();
        EXPECT_EQ(shownRows(), signedIn + QStringList { "pendingRow" });
        EXPECT_FALSE(button("verifyButton")->isEnabled());
        EXPECT_TRUE(button("cancelSignInButton")->isEnabled());
        EXPECT_FALSE(button("deleteAccountButton")->isEnabled());
        shoot(window.get(), QStringLiteral("account-pending"), dark);
        app->account.cancelSignIn();

        // From here on, every refresh of the account waits for its answer until the failure is
        // pictured; one answered before has ended once a held one is waiting.
        const Reply calendars = Reply::json(200, R"({"events":[],"calendars":[]})");
        server.reply("GET", "/v1/calendar/events", calendars.held());
        [[maybe_unused]] auto refreshing = app->account.refresh();
        ASSERT_TRUE(until([&] { return server.heldCount() > 0; }));
        button("applyButton")->click();
        const QString failure
            = QStringLiteral("Account preferences could not be applied: The service is busy. Try again in a minute.");
        ASSERT_TRUE(until([&] { return errorLine() == failure; }));
        shoot(window.get(), QStringLiteral("account-error"), dark);
        EXPECT_EQ(errorLine(), failure) << "the picture shows the failure";
        EXPECT_EQ(shownRows(), signedIn);
        server.reply("GET", "/v1/calendar/events", calendars);
        server.releaseHeld();
        browser.clear();
        window.reset();
    }
}

// A build without the web service: Sign In cannot be pressed, and the row says why.
TEST_F(DetailsAndAccountScreenshotTest, AccountOnABuildWithoutTheWebService)
{
    accountEnvironment->cloudConfigured = false;
    for (const bool dark : { false, true }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        openAccount(dark);
        QApplication::processEvents();
        EXPECT_EQ(shownRows(), QStringList { "signInRow" });
        EXPECT_FALSE(button("signInButton")->isEnabled());
        shoot(window.get(), QStringLiteral("account-unconfigured"), dark);
        window.reset();
    }
}

TEST_F(DetailsAndAccountScreenshotTest, DetailsWithThreeLinksAndCustomTimes)
{
    writeEvent(QStringLiteral("review"), QStringLiteral("Quarterly review with the leadership team"), T + 3600, T + 7200,
        QStringLiteral("LOCATION:Room 4\\, north wing\r\nDESCRIPTION:Agenda in the shared folder.\\n"
                       "https://meet.google.com/abc-defg-hij https://zoom.us/j/123456789 "
                       "https://teams.microsoft.com/l/meetup-join/x\r\n"));
    launch();
    const AlertOccurrence review = app->model.upcoming().first();
    app->model.rules().setEventOverride(
        review, { .leadMinutes = QList<qint64> { 5, 15 }, .priority = AlertPriority::urgent });
    for (const bool dark : { false, true }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        QApplication::setPalette(dark ? KitPalette::dark() : KitPalette::light());
        openWindow();
        window->resize(980, 700);
        ASSERT_NE(details(review), nullptr);
        QDialog* sheet = openSheet();
        QApplication::processEvents();
        shoot(sheet, QStringLiteral("event-details"), dark);
        // The event comes first; the custom times, scrolled to, are whole at the sheet's size.
        auto* custom = named<QCheckBox>(sheet, "customTimesSwitch");
        EXPECT_TRUE(custom->isChecked());
        auto* times = named<QWidget>(sheet, "alertTimesEditor");
        EXPECT_EQ(alertTimeTexts(times), (QStringList { "5 minutes before", "15 minutes before" }));
        named<QScrollArea>(sheet, "editorForm")->ensureWidgetVisible(times, 0, 0);
        QApplication::processEvents();
        EXPECT_TRUE(fullyShown(times));
        // Tall enough to show the three links below them too.
        sheet->resize(620, 900);
        QApplication::processEvents();
        shoot(sheet, QStringLiteral("event-details-tall"), dark);
        EXPECT_TRUE(fullyShown(times));
        for (const char* name : { "joinLink1", "joinLink2", "joinLink3", "copyLink1", "copyLink2", "copyLink3" })
            EXPECT_TRUE(fullyShown(named<QPushButton>(sheet, name))) << name;
        EXPECT_EQ(sheet->findChild<QPushButton*>(QStringLiteral("joinLink4")), nullptr);
        sheet->reject();
        QApplication::processEvents();
        window.reset();
    }
}

// "Open your calendar app" whose application went after the sheet opened, and a meeting link that
// did not open: the sentence under the button at the sheet's default and smallest size, and the
// dialog over the sheet with the link to copy.
TEST_F(DetailsAndAccountScreenshotTest, DetailsWithAFailedHandOff)
{
    writeEvent(QStringLiteral("sync"), QStringLiteral("Weekly sync"), T + 3600, T + 5400,
        QStringLiteral("LOCATION:https://meet.google.com/abc-defg-hij\r\n"));
    opener.result = false;
    launch();
    const AlertOccurrence sync = app->model.upcoming().first();
    for (const bool dark : { false, true }) {
        QApplication::setPalette(dark ? KitPalette::dark() : KitPalette::light());
        app->handoff->calendarApplication = QStringLiteral("calendar.desktop");
        openWindow();
        window->resize(980, 700);
        ASSERT_NE(details(sync), nullptr);
        app->handoff->calendarApplication = std::nullopt;
        QDialog* sheet = openSheet();
        auto* open = named<QPushButton>(sheet, "openCalendarButton");
        QTest::mouseClick(open, Qt::LeftButton);
        auto* failure = named<QLabel>(sheet, "openCalendarFailure");
        auto* join = named<QPushButton>(sheet, "joinLink1");
        QTest::mouseClick(join, Qt::LeftButton);
        JoinFailureDialog* joinFailed = nullptr;
        ASSERT_TRUE(test::waitUntil([&] { return (joinFailed = sheet->findChild<JoinFailureDialog*>()) != nullptr; }));
        EXPECT_TRUE(joinFailed->message()->text().startsWith(opener.failure)) << joinFailed->message()->text().toStdString();
        EXPECT_TRUE(joinFailed->grab().toImage().save(screenshotFile(QStringLiteral("event-details-join-failed"), dark)));
        joinFailed->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const bool smallest : { false, true }) {
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(dark ? "dark" : "light", smallest ? "smallest" : "default").toStdString());
            if (smallest) sheet->resize(sheet->minimumSizeHint().expandedTo(sheet->minimumSize()));
            QApplication::processEvents();
            named<QScrollArea>(sheet, "editorForm")->ensureWidgetVisible(failure, 0, 20);
            shoot(sheet, smallest ? QStringLiteral("event-details-handoff-failure-smallest") : QStringLiteral("event-details-handoff-failure"),
                dark);
            EXPECT_TRUE(fullyShown(open));
            EXPECT_TRUE(fullyShown(failure));
            EXPECT_TRUE(failure->text().startsWith(QStringLiteral("Could not open ") + app->calendar.desktop().calendarApp() + QStringLiteral(": ")))
                << failure->text().toStdString();
        }
        sheet->reject();
        QApplication::processEvents();
        window.reset();
    }
}

} // namespace
} // namespace vantorel::test

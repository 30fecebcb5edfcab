// Pictures of the Account page and the event details sheet for people to look at, in light and
// dark palettes, written into the build folder (tests/dashboard/screenshots).
#include "CloudDashboardFixture.h"
#include "support/ScreenshotFolder.h"

#include "app/AppModel.h"
#include "sources/AlertRuleStore.h"
#include "support/KitPalette.h"

#include <QDialog>
#include <QPushButton>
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
};

TEST_F(DetailsAndAccountScreenshotTest, AccountSignedInPendingAndWithAnError)
{
    server.reply("GET", "/v1/calendar/providers", Reply::json(200, R"({"providers":["google","microsoft"]})"));
    server.reply("GET", "/v1/account", Reply::json(503, R"({"message":"The service is busy. Try again in a minute."})"));
    identity.setUser(IdentityUser { QStringLiteral("uid-1"), QStringLiteral("ada@example.org") });
    for (const bool dark : { false, true }) {
        QApplication::setPalette(dark ? KitPalette::dark() : KitPalette::light());
        openWindow();
        window->resize(980, 700);
        dashboard().setSelection(Destination::account);
        shoot(window.get(), QStringLiteral("account-signed-in"), dark);
        accountPage()->findChild<QPushButton*>(QStringLiteral("verifyButton"))->click();
        ASSERT_TRUE(until([&] { return !browser.isEmpty(); }));
        shoot(window.get(), QStringLiteral("account-pending"), dark);
        app->account.cancelSignIn();
        // A calendar refresh that succeeds just after clears the error again, possibly within
        // the same wait: what the apply said is caught as it is said.
        std::optional<QString> applyError;
        const auto watch = QObject::connect(&app->account, &CloudAccount::errorChanged, [&] {
            const auto error = app->account.error();
            if (error && error->startsWith(u"Account preferences could not be applied")) applyError = error;
        });
        accountPage()->findChild<QPushButton*>(QStringLiteral("applyButton"))->click();
        const bool said = until([&] { return applyError.has_value(); });
        QObject::disconnect(watch);
        ASSERT_TRUE(said);
        shoot(window.get(), QStringLiteral("account-error"), dark);
        browser.clear();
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
        QApplication::setPalette(dark ? KitPalette::dark() : KitPalette::light());
        openWindow();
        window->resize(980, 700);
        ASSERT_NE(details(review), nullptr);
        QTest::qWait(20);
        shoot(openSheet(), QStringLiteral("event-details"), dark);
        // Tall enough to show the custom times below the links.
        openSheet()->resize(620, 900);
        QTest::qWait(20);
        shoot(openSheet(), QStringLiteral("event-details-tall"), dark);
        openSheet()->reject();
        QApplication::processEvents();
        window.reset();
    }
}

// "Open your calendar app" with nothing to take it: the sentence under the button, at the sheet's
// default and smallest size.
TEST_F(DetailsAndAccountScreenshotTest, DetailsWithAFailedHandOff)
{
    writeEvent(QStringLiteral("sync"), QStringLiteral("Weekly sync"), T + 3600, T + 5400);
    launch();
    app->handoff->calendarApplication = std::nullopt;
    const AlertOccurrence sync = app->model.upcoming().first();
    for (const bool dark : { false, true }) {
        QApplication::setPalette(dark ? KitPalette::dark() : KitPalette::light());
        openWindow();
        window->resize(980, 700);
        ASSERT_NE(details(sync), nullptr);
        QDialog* sheet = openSheet();
        auto* open = sheet->findChild<QPushButton*>(QStringLiteral("openCalendarButton"));
        ASSERT_NE(open, nullptr);
        QTest::mouseClick(open, Qt::LeftButton);
        QTest::qWait(20);
        shoot(sheet, QStringLiteral("event-details-handoff-failure"), dark);
        sheet->resize(sheet->minimumSizeHint().expandedTo(sheet->minimumSize()));
        QTest::qWait(20);
        shoot(sheet, QStringLiteral("event-details-handoff-failure-smallest"), dark);
        sheet->reject();
        QApplication::processEvents();
        window.reset();
    }
}

} // namespace
} // namespace vantorel::test

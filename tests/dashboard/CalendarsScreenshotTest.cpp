// Pictures of the Calendars page, its subscription sheet and a calendar's alert-times popover in
// light and dark palettes, written into the build folder (tests/dashboard/screenshots).
#include "CalendarsFixture.h"
#include "support/ScreenshotFolder.h"

#include "dashboard/CalendarTimingControl.h"
#include "dashboard/CalendarTimingPopover.h"
#include "dashboard/SubscriptionSheet.h"
#include "support/KitPalette.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QScrollArea>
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
        CalendarsPage& page = *dashboard().calendarsView();
        page.resize(page.width(), page.sizeHint().height());
        save(&page, name, dark);
    }
};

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
        QTest::mouseClick(access().actionRows()[1], Qt::LeftButton);
        ASSERT_NE(access().subscriptionSheet(), nullptr);
        access().subscriptionSheet()->addressField()->setText(QStringLiteral("https://calendar.example.com/team.ics"));
        save(access().subscriptionSheet(), QStringLiteral("subscription-sheet"), dark);
        access().subscriptionSheet()->reject();

        // A calendar's alert-times popover.
        CalendarTimingControl* timing = access().timingControl(idOf(QStringLiteral("Work")));
        ASSERT_NE(timing, nullptr);
        timing->open();
        ASSERT_NE(timing->popover(), nullptr);
        QTest::mouseClick(timing->popover()->ownTimesSwitch(), Qt::LeftButton);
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

} // namespace
} // namespace vantorel::test

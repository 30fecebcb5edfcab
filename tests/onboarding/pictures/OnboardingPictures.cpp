// Pictures of each page of the first-run flow for people to look at, in light and dark palettes,
// written into the build folder (tests/onboarding/screenshots).
#include "OnboardingFixture.h"
#include "dashboard/DashboardState.h"
#include "onboarding/ConnectionsPage.h"
#include "platform/SettingsKeys.h"
#include "support/TwoFakeStores.h"
#include "support/KitPalette.h"
#include "support/ScreenshotFolder.h"
#include "support/KitStyleInstalled.h"

#include <gtest/gtest.h>

namespace vantorel::test {
namespace {

using OnboardingPictures = OnboardingFixture;

TEST_F(OnboardingPictures, EachPage)
{
    writeCalendar(QStringLiteral("work"), QStringLiteral("Work"));
    writeCalendar(QStringLiteral("family"), QStringLiteral("Family"));
    // Step numbers 0 to 4 index these names, so each picture is named after the page its step
    // opens.
    const char* const names[] = { "welcome", "connections", "sound", "preview", "ready" };
    for (const bool dark : { false, true }) {
        QApplication::setPalette(dark ? KitPalette::dark() : KitPalette::light());
        for (qint64 step = 0; step < 5; ++step) {
            defaults.setInteger(SettingsKeys::onboardingStep, step);
            // The step is stored before the window and app are rebuilt, so each new flow opens on
            // that page.
            window.reset();
            app.reset();
            open();
            window->resize(980, 760);
            settle();
            const QString name = QStringLiteral("flow-") + QString::fromLatin1(names[step]);
            // A failed save stops the test and names the picture.
            ASSERT_TRUE(window->grab().toImage().save(screenshotFile(name, dark))) << name.toStdString();
        }
    }
}

// The connections page with no calendar folder and no calendar service running.
TEST_F(OnboardingPictures, ConnectionsWithNothingThere)
{
    launch();
    // TwoFakeStores is built over root, and its service is refreshed once before any page reads
    // it.
    TwoFakeStores nothing(root, defaults, wall, DesktopNames(DesktopNames::Desktop::other));
    CalendarService& service = *nothing.service;
    QCoro::waitFor(service.refresh());
    DashboardState state { defaults };
    for (const bool dark : { false, true }) {
        QApplication::setPalette(dark ? KitPalette::dark() : KitPalette::light());
        // The page is built on its own, outside the flow, once per palette.
        ConnectionsPage page(app->model, service, app->account, state, defaults, opener);
        page.resize(560, page.sizeHint().height());
        page.show();
        QApplication::processEvents();
        // A second resize after the first layout pass picks up the height hint that showing the
        // page produced.
        page.resize(560, page.sizeHint().height());
        QApplication::processEvents();
        ASSERT_TRUE(page.grab().toImage().save(screenshotFile(QStringLiteral("connections-nothing-there"), dark)));
    }
}

} // namespace
} // namespace vantorel::test

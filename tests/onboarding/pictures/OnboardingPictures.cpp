// Pictures of each page of the first-run flow for people to look at, in light and dark palettes,
// written into the build folder (tests/onboarding/screenshots).
#include "OnboardingFixture.h"
#include "platform/SettingsKeys.h"
#include "support/ScreenshotFolder.h"

#include <gtest/gtest.h>

namespace vantorel::test {
namespace {

using OnboardingPictures = OnboardingFixture;

TEST_F(OnboardingPictures, EachPage)
{
    writeCalendar(QStringLiteral("work"), QStringLiteral("Work"));
    writeCalendar(QStringLiteral("family"), QStringLiteral("Family"));
    const char* const names[] = { "welcome", "connections", "sound", "preview", "ready" };
    for (const bool dark : { false, true }) {
        QApplication::setPalette(dark ? KitPalette::dark() : KitPalette::light());
        for (qint64 step = 0; step < 5; ++step) {
            defaults.setInteger(SettingsKeys::onboardingStep, step);
            window.reset();
            app.reset();
            open();
            window->resize(980, 760);
            settle();
            const QString name = QStringLiteral("flow-") + QString::fromLatin1(names[step]);
            ASSERT_TRUE(window->grab().toImage().save(screenshotFile(name, dark))) << name.toStdString();
        }
    }
}

} // namespace
} // namespace vantorel::test

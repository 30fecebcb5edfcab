// Pictures of the first-run flow for people to look at, in light and dark palettes, written into
// the build folder (tests/onboarding/screenshots).
#include "OnboardingFixture.h"
#include "support/ScreenshotFolder.h"

#include "onboarding/ConnectionsPage.h"
#include "platform/SettingsKeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace vantorel::test {
namespace {

class OnboardingScreenshot : public OnboardingFixture {
protected:
    void shoot(const QString& name, QSize size, bool dark)
    {
        window->resize(size);
        settle();
        const QImage image = window->grab().toImage();
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(screenshotFile(name, dark)));
    }
};

TEST_F(OnboardingScreenshot, EachPageInLightAndDark)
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
            shoot(QStringLiteral("flow-") + QString::fromLatin1(names[step]), QSize(980, 760), dark);
        }
    }
}

TEST_F(OnboardingScreenshot, TheSmallestWindowScrollsWithFadingEdges)
{
    writeCalendar(QStringLiteral("work"), QStringLiteral("Work"));
    writeCalendar(QStringLiteral("family"), QStringLiteral("Family"));
    for (const bool dark : { false, true }) {
        QApplication::setPalette(dark ? KitPalette::dark() : KitPalette::light());
        defaults.setInteger(SettingsKeys::onboardingStep, 1);
        window.reset();
        app.reset();
        open();
        auto* page = pageAs<ConnectionsPage>();
        ASSERT_NE(page->calendarsDisclosure(), nullptr);
        page->calendarsDisclosure()->click();
        // The window cannot be smaller than the flow allows.
        window->resize(200, 200);
        settle();
        EXPECT_GE(rootView->width(), OnboardingView::minimumContentSize.width());
        EXPECT_GE(rootView->height(), OnboardingView::minimumContentSize.height());
        shoot(QStringLiteral("flow-minimum-connections"), window->minimumSizeHint(), dark);
        // Scrolled half-way, the page fades out at both edges.
        auto* bar = flow().pageScroll()->verticalScrollBar();
        EXPECT_GT(bar->maximum(), 0) << "the page is taller than the window";
        bar->setValue(bar->maximum() / 2);
        shoot(QStringLiteral("flow-minimum-scrolled"), window->minimumSizeHint(), dark);
    }
}

} // namespace
} // namespace vantorel::test

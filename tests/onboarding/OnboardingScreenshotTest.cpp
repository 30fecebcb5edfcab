// Pictures of the first-run flow for people to look at, in light and dark palettes, written into
// the build folder (tests/onboarding/screenshots).
#include "OnboardingFixture.h"
#include "support/ScreenshotFolder.h"

#include "dashboard/InternetAccountsHint.h"
#include "onboarding/ConnectionsPage.h"
#include "platform/SettingsKeys.h"
#include "onboarding/AppRootView.h"
#include "sources/CalendarService.h"
#include "support/FakeCalendarStore.h"
#include "support/FakeSystemHandoff.h"
#include "support/Named.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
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

// The connections page with a calendar and a task list from one folder, the list open, on a desktop
// without online accounts settings; then one whose online accounts fail to open. At the default
// and the smallest size, scrolled to the end of the page.
TEST_F(OnboardingScreenshot, TheConnectionsPageListsAndHintsAtBothSizes)
{
    writeCalendar(QStringLiteral("personal"), QStringLiteral("Personal"));
    QFile todo(root + QStringLiteral("/personal/t.ics"));
    ASSERT_TRUE(todo.open(QIODevice::WriteOnly));
    todo.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VTODO\r\nUID:t\r\n"
               "SUMMARY:Call\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
    todo.close();
    QFile event(root + QStringLiteral("/personal/e.ics"));
    ASSERT_TRUE(event.open(QIODevice::WriteOnly));
    event.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\nUID:e\r\nSUMMARY:Lunch\r\n"
                "DTSTART:20261204T100000Z\r\nDTEND:20261204T103000Z\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    event.close();
    writeCalendar(QStringLiteral("work"), QStringLiteral("Work"));
    serveProviders({});
    for (const bool dark : { false, true }) {
        QApplication::setPalette(dark ? KitPalette::dark() : KitPalette::light());
        for (const bool offered : { false, true }) {
            defaults.setInteger(SettingsKeys::onboardingStep, 1);
            window.reset();
            app.reset();
            launch();
            app->handoff->onlineAccounts = offered;
            open();
            QCoro::waitFor(app->calendar.requestReminders());
            settle();
            auto* page = pageAs<ConnectionsPage>();
            ASSERT_NE(page->calendarsDisclosure(), nullptr);
            page->calendarsDisclosure()->click();
            ASSERT_NE(page->hint(), nullptr);
            if (offered) QTest::mouseClick(named<QPushButton>(page->hint(), "openInternetAccounts"), Qt::LeftButton);
            const QString name = offered ? QStringLiteral("flow-connections-accounts-failed")
                                         : QStringLiteral("flow-connections-no-online-accounts");
            for (const bool smallest : { false, true }) {
                window->resize(smallest ? window->minimumSizeHint() : QSize(980, 760));
                settle();
                auto* bar = flow().pageScroll()->verticalScrollBar();
                bar->setValue(bar->maximum());
                shoot(smallest ? name + QStringLiteral("-smallest") : name, window->size(), dark);
            }
        }
    }
}

// The calendar chooser with a calendar that cannot be read, its reason under its switch, at the
// default and the smallest size.
TEST_F(OnboardingScreenshot, AnUnreadableCalendarInTheChooserAtBothSizes)
{
    serveProviders({});
    defaults.setInteger(SettingsKeys::onboardingStep, 1);
    launch();
    auto store = std::make_unique<vantorel::testing::FakeCalendarStore>();
    store->eventCalendars = { { "team", "Team", "Work account", false, true, std::nullopt,
                                  QStringLiteral("Failed to connect to caldav.example.com: the server's certificate has "
                                                 "expired.") },
        { "home", "Home", "Personal", false, true } };
    CalendarService service(std::move(store), std::make_unique<vantorel::testing::FakeSystemHandoff>(), defaults, wall);
    QCoro::waitFor(service.refresh());
    for (const bool dark : { false, true }) {
        QApplication::setPalette(dark ? KitPalette::dark() : KitPalette::light());
        defaults.setInteger(SettingsKeys::onboardingStep, 1);
        window = std::make_unique<DashboardWindow>(app->model, defaults);
        rootView
            = new AppRootView(*window, app->model, service, app->account, defaults, clock(), opener, prefs, device);
        window->show();
        settle();
        auto* page = pageAs<ConnectionsPage>();
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->calendarsDisclosure(), nullptr);
        page->calendarsDisclosure()->click();
        QLabel* note = unreadableNote(page, QStringLiteral("team"));
        ASSERT_NE(note, nullptr) << "the shot is of the unreadable calendar's note";
        for (const bool smallest : { false, true }) {
            window->resize(smallest ? window->minimumSizeHint() : QSize(980, 760));
            settle();
            flow().pageScroll()->ensureWidgetVisible(note, 0, 40);
            shoot(smallest ? QStringLiteral("flow-connections-unreadable-smallest") : QStringLiteral("flow-connections-unreadable"),
                window->size(), dark);
        }
        window.reset();
        rootView = nullptr;
    }
}

} // namespace
} // namespace vantorel::test

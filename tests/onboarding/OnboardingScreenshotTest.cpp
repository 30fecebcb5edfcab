// The first-run flow at its smallest size and on its connections page, checked in light and dark
// palettes and pictured into the build folder (tests/onboarding/screenshots) for people to look at.
#include "OnboardingFixture.h"
#include "dashboard/InternetAccountsHint.h"
#include "onboarding/AppRootView.h"
#include "onboarding/ConnectionsPage.h"
#include "platform/SettingsKeys.h"
#include "sources/CalendarService.h"
#include "support/FakeCalendarStore.h"
#include "support/FakeSystemHandoff.h"
#include "support/FullyShown.h"
#include "support/Named.h"
#include "support/ScreenshotFolder.h"
#include "support/TextContrast.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

namespace vantorel::test {
namespace {

// The pixels of `image`'s row `y` that stand out from `background`.
int inked(const QImage& image, int y, const QColor& background)
{
    int count = 0;
    for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        // A pixel counts as ink when any one channel differs from the background by more than 32;
        // the bool adds 0 or 1. On white (255, 255, 255), a pixel of (200, 250, 255) differs by 55
        // in red and counts, while (240, 240, 240) differs by 15 and does not.
        count += std::max({ std::abs(c.red() - background.red()), std::abs(c.green() - background.green()),
                             std::abs(c.blue() - background.blue()) })
            > 32;
    }
    return count;
}

// Adds shoot, which pictures the whole window at one size and in one palette.
class OnboardingScreenshot : public OnboardingFixture {
protected:
    void shoot(const QString& name, QSize size, bool dark)
    {
        // Settling after the resize lets the layout reach the new size before the grab.
        window->resize(size);
        settle();
        const QImage image = window->grab().toImage();
        // An ASSERT here only leaves this helper; the calling test carries on.
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(screenshotFile(name, dark)));
    }
};

// The window does not get smaller than the flow allows; there the connections page with its list
// open is taller than the window and scrolls, and it fades out at both edges.
TEST_F(OnboardingScreenshot, TheSmallestWindowScrollsWithFadingEdges)
{
    // Two calendars fill the list that the disclosure opens, so the page can grow taller than the
    // smallest window.
    writeCalendar(QStringLiteral("work"), QStringLiteral("Work"));
    writeCalendar(QStringLiteral("family"), QStringLiteral("Family"));
    for (const bool dark : { false, true }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        QApplication::setPalette(dark ? KitPalette::dark() : KitPalette::light());
        // Because it is stored before the rebuild, step 1 makes the fresh flow start on the
        // connections page under the palette just set.
        defaults.setInteger(SettingsKeys::onboardingStep, 1);
        window.reset();
        app.reset();
        open();
        auto* page = pageAs<ConnectionsPage>();
        ASSERT_NE(page->calendarsDisclosure(), nullptr);
        page->calendarsDisclosure()->click();
        // This size is far below the flow's minimum; the checks below show the root view is held
        // at least at minimumContentSize anyway.
        window->resize(200, 200);
        settle();
        EXPECT_GE(rootView->width(), OnboardingView::minimumContentSize.width());
        EXPECT_GE(rootView->height(), OnboardingView::minimumContentSize.height());
        shoot(QStringLiteral("flow-minimum-connections"), window->minimumSizeHint(), dark);
        QScrollBar* bar = flow().pageScroll()->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 0) << "the page is taller than the window";
        bar->setValue(bar->maximum() / 2);
        shoot(QStringLiteral("flow-minimum-scrolled"), window->minimumSizeHint(), dark);

        // Wherever the page is scrolled to and content lies under an edge, only the background
        // is seen there.
        QWidget* fade = flow().findChild<QWidget*>(QStringLiteral("edgeFade"));
        ASSERT_NE(fade, nullptr);
        // The area's own grab includes the fade over the scrolled content, and the area's
        // background role gives the colour an edge should show.
        QWidget* area = fade->parentWidget();
        QWidget* viewport = flow().pageScroll()->viewport();
        const QColor background = area->palette().color(area->backgroundRole());
        // Only the outermost pixel row of each edge is checked: row 0 at the top and the
        // viewport's last row at the bottom.
        for (const int edge : { 0, viewport->height() - 1 }) {
            SCOPED_TRACE(edge == 0 ? "top" : "bottom");
            int covered = 0;
            // Walks the whole range in steps of 6; with a maximum of 100, the values 0, 6 and so
            // on up to 96 are tried.
            for (int value = 0; value <= bar->maximum(); value += 6) {
                bar->setValue(value);
                settle();
                // No ink on this row of the viewport's own grab means no content lies under the
                // edge at this position, so the position proves nothing and is skipped.
                if (inked(viewport->grab().toImage(), edge, background) == 0) continue;
                ++covered;
                // Mapped into the area's coordinates, the same row must show only background in
                // the area's grab.
                EXPECT_EQ(inked(area->grab().toImage(), viewport->mapTo(area, QPoint(0, edge)).y(), background), 0)
                    << "scrolled to " << value;
            }
            // Makes sure at least one scroll position actually put the fade to the test.
            EXPECT_GT(covered, 0) << "no content ever lay under the edge";
        }
    }
}

// The connections page with a calendar and a task list from one folder, the list open, on a desktop
// without online accounts settings; then one whose online accounts fail to open. At the default
// and the smallest size, scrolled to the end of the page.
TEST_F(OnboardingScreenshot, TheConnectionsPageListsAndHintsAtBothSizes)
{
    // The personal folder also gets a to-do and an event written by hand, which makes it both a
    // calendar and a task list; together with work, three switches are expected below.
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
        // offered decides whether the fake handoff reports online accounts, which gives the two
        // picture names below.
        for (const bool offered : { false, true }) {
            defaults.setInteger(SettingsKeys::onboardingStep, 1);
            window.reset();
            app.reset();
            // launch builds the app so its handoff can be set before open builds the page.
            launch();
            app->handoff->onlineAccounts = offered;
            open();
            // The reminders request is awaited so the task list is loaded before the disclosure
            // opens.
            QCoro::waitFor(app->calendar.requestReminders());
            settle();
            auto* page = pageAs<ConnectionsPage>();
            ASSERT_NE(page->calendarsDisclosure(), nullptr);
            page->calendarsDisclosure()->click();
            ASSERT_NE(page->hint(), nullptr);
            // The button is clicked only when accounts are offered; the failure label checked
            // below is what that click leaves behind.
            if (offered) QTest::mouseClick(named<QPushButton>(page->hint(), "openInternetAccounts"), Qt::LeftButton);
            const QString name = offered ? QStringLiteral("flow-connections-accounts-failed")
                                         : QStringLiteral("flow-connections-no-online-accounts");
            for (const bool smallest : { false, true }) {
                window->resize(smallest ? window->minimumSizeHint() : QSize(980, 760));
                settle();
                auto* bar = flow().pageScroll()->verticalScrollBar();
                // Scrolled to its end, the page's last line is clear of the fading edge: every
                // text reads as drawn, the privacy note under the list among them.
                bar->setValue(bar->maximum());
                settle();
                // measured names the texts that were measured and unreadable names those that
                // failed; each list is printed when its expectation fails.
                const TextContrast texts = TextContrast::of(window.get());
                EXPECT_TRUE(texts.measured.contains(QStringLiteral("privacyNote")))
                    << texts.measured.join(u' ').toStdString();
                EXPECT_TRUE(texts.unreadable.isEmpty()) << texts.unreadable.join(u'\n').toStdString();
                bar->setValue(bar->maximum());
                shoot(smallest ? name + QStringLiteral("-smallest") : name, window->size(), dark);
                // Because it is set after the shot, this trace labels only the expectations that
                // follow in this pass.
                SCOPED_TRACE(QStringLiteral("%1, %2").arg(name, smallest ? "smallest" : "default").toStdString());
                ASSERT_EQ(page->calendarSwitches().size(), 3);
                for (QCheckBox* item : page->calendarSwitches()) EXPECT_TRUE(fullyShown(item)) << item->text().toStdString();
                EXPECT_TRUE(fullyShown(page->hint()->findChild<QWidget*>(QStringLiteral("internetAccountsRow"))));
                auto* failure = page->hint()->findChild<QLabel*>(QStringLiteral("internetAccountsFailure"));
                if (offered) {
                    EXPECT_TRUE(fullyShown(failure));
                    EXPECT_TRUE(failure->text().startsWith(QStringLiteral("Could not open "))) << failure->text().toStdString();
                } else {
                    // Without online accounts, the failure label stays hidden and no button to
                    // open them is built.
                    EXPECT_FALSE(failure->isVisible());
                    EXPECT_EQ(page->hint()->findChild<QPushButton*>(QStringLiteral("openInternetAccounts")), nullptr);
                }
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
    // team carries the reason text that the note is later expected to show word for word; home
    // carries none.
    auto store = std::make_unique<vantorel::testing::FakeCalendarStore>();
    store->eventCalendars = { { "team", "Team", "Work account", false, true, std::nullopt,
                                  QStringLiteral("Failed to connect to caldav.example.com: the server's certificate has "
                                                 "expired.") },
        { "home", "Home", "Personal", false, true } };
    // The test's own service over that store, used instead of the app's calendar service when the
    // root view is built by hand.
    CalendarService service(
        std::move(store), std::make_unique<vantorel::testing::FakeSystemHandoff>(), defaults, wall, DesktopNames(DesktopNames::Desktop::other));
    QCoro::waitFor(service.refresh());
    for (const bool dark : { false, true }) {
        QApplication::setPalette(dark ? KitPalette::dark() : KitPalette::light());
        // Each palette gets a fresh window and root view on that service; step 1 is set again so
        // the flow opens on the connections page.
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
            // Scrolls until the note is in view, with 40 pixels to spare above and below it.
            flow().pageScroll()->ensureWidgetVisible(note, 0, 40);
            shoot(smallest ? QStringLiteral("flow-connections-unreadable-smallest") : QStringLiteral("flow-connections-unreadable"),
                window->size(), dark);
            EXPECT_TRUE(fullyShown(note)) << (dark ? "dark" : "light") << (smallest ? ", smallest" : ", default");
            EXPECT_EQ(note->text(),
                QStringLiteral("Failed to connect to caldav.example.com: the server's certificate has expired."));
        }
        // rootView is cleared together with the window, so no pointer from this pass outlives it.
        window.reset();
        rootView = nullptr;
    }
}

} // namespace
} // namespace vantorel::test

// Pictures of the main window for people to look at, in light and dark palettes, written into
// the build folder (tests/dashboard/screenshots).
#include "DashboardFixture.h"
#include "support/ScreenshotFolder.h"

#include "app/AppModel.h"
#include "dashboard/AlertPauseControl.h"
#include "dashboard/HandoffFailureLine.h"
#include "dashboard/SidebarControls.h"
#include "support/BlockableFolder.h"
#include "support/KitPalette.h"

#include <QLineEdit>
#include <QMenu>
#include <gtest/gtest.h>

namespace vantorel::test {
namespace {

class DashboardScreenshotTest : public DashboardFixture {
protected:
    void TearDown() override
    {
        QApplication::setPalette(KitPalette::light());
        DashboardFixture::TearDown();
    }

    void writeMixedWeek()
    {
        writeEvent(QStringLiteral("standup"), QStringLiteral("Daily standup"), T + 20, T + 900,
            QStringLiteral("LOCATION:https://meet.google.com/abc-defg-hij\r\n"));
        writeEvent(QStringLiteral("review"), QStringLiteral("Quarterly review with the leadership team and partners from the regional offices"),
            T + 5400, T + 9000,
            QStringLiteral("DESCRIPTION:https://zoom.us/j/123456789 https://meet.google.com/xyz-abcd-efg\r\n"));
        writeEvent(QStringLiteral("lunch"), QStringLiteral("Lunch & learn: <b>markup</b> stays text"), T + 86400, T + 90000);
        writeEvent(QStringLiteral("oneonone"), QStringLiteral("1:1 with Sam"), T + 2 * 86400, T + 2 * 86400 + 1800);
    }

    void shoot(const QString& name, QSize size, bool dark)
    {
        window->resize(size);
        QApplication::processEvents();
        const QImage image = window->grab().toImage();
        EXPECT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(screenshotFile(name, dark)));
    }
};

TEST_F(DashboardScreenshotTest, TheDashboardInLightAndDark)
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
        shoot(QStringLiteral("dashboard-760x540"), QSize(760, 540), dark);
        shoot(QStringLiteral("dashboard-1400x900"), QSize(1400, 900), dark);
        shoot(QStringLiteral("today-mixed"), QSize(1100, 1000), dark);
        dashboard().setShowFiltered(true);
        shoot(QStringLiteral("today-filtered"), QSize(1100, 800), dark);
        app->model.pause(60);
        dashboard().setShowFiltered(false);
        shoot(QStringLiteral("today-paused"), QSize(1100, 700), dark);
        app->model.pause(0);
        window.reset();
    }
}

// The Today page after changes made while it was on screen: reminders added before, between
// and after the others, one renamed to wrap, one deleted.
TEST_F(DashboardScreenshotTest, TodayAfterChangesWhileShown)
{
    writeMixedWeek();
    launch();
    for (const bool dark : { false, true }) {
        remindersBeforeTheChanges();
        QApplication::setPalette(dark ? KitPalette::dark() : KitPalette::light());
        open();
        window->resize(1100, 1000);
        changeRemindersWhileShown();
        shoot(QStringLiteral("today-after-changes"), QSize(1100, 1000), dark);
        window.reset();
    }
}

// A pause that could not be saved, said under the Today page's control and under the sidebar's,
// at the default and the smallest size.
TEST_F(DashboardScreenshotTest, APauseThatCouldNotBeSavedAtTheDefaultAndTheSmallestSize)
{
    writeMixedWeek();
    BlockableFolder folder(dir.filePath(QStringLiteral("settings")));
    UserDefaults stored(folder.filePath(QStringLiteral("settings.json")));
    app = std::make_unique<ModelHarness>(root, stored, wall, desktopServices(), &login);
    QCoro::waitFor(app->model.refresh());
    ASSERT_TRUE(folder.block());
    for (const bool dark : { false, true }) {
        QApplication::setPalette(dark ? KitPalette::dark() : KitPalette::light());
        open();
        AlertPauseControl* sidebar = dashboard().sidebarControls()->pauseControl();
        sidebar->menu()->findChild<QAction*>(QStringLiteral("pause5"))->trigger();
        for (auto* c : today().findChildren<AlertPauseControl*>())
            c->menu()->findChild<QAction*>(QStringLiteral("pause15"))->trigger();
        ASSERT_TRUE(sidebar->failureLine()->isVisible());
        shoot(QStringLiteral("today-pause-not-saved"), DashboardWindow::defaultSize, dark);
        shoot(QStringLiteral("today-pause-not-saved-smallest"), window->minimumSizeHint(), dark);
        window.reset();
    }
    app.reset();
}

TEST_F(DashboardScreenshotTest, EachEmptyState)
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
            dashboard().setShowFiltered(c.filtered);
            dashboard().setSearchText(QString::fromLatin1(c.search));
            shoot(QString::fromLatin1(c.name), QSize(980, 700), dark);
        }
        window.reset();
    }
}

} // namespace
} // namespace vantorel::test

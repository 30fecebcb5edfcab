// A pause that could not be saved, checked in the main window in light and dark palettes and
// pictured into the build folder (tests/dashboard/screenshots) for people to look at.
#include "DashboardFixture.h"
#include "support/ScreenshotFolder.h"

#include "app/AppModel.h"
#include "dashboard/AlertPauseControl.h"
#include "dashboard/HandoffFailureLine.h"
#include "dashboard/SidebarControls.h"
#include "support/BlockableFolder.h"
#include "support/FullyShown.h"
#include "support/KitPalette.h"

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

    void shoot(const QString& name, QSize size, bool dark)
    {
        window->resize(size);
        QApplication::processEvents();
        const QImage image = window->grab().toImage();
        EXPECT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(screenshotFile(name, dark)));
    }
};

// A pause that could not be saved, said under the Today page's control and under the sidebar's,
// each sentence whole on screen at the default and the smallest size.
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
        QList<AlertPauseControl*> controls { sidebar };
        for (auto* c : today().findChildren<AlertPauseControl*>()) {
            c->menu()->findChild<QAction*>(QStringLiteral("pause15"))->trigger();
            controls.append(c);
        }
        ASSERT_EQ(controls.size(), 2);
        for (const bool smallest : { false, true }) {
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(dark ? "dark" : "light", smallest ? "smallest" : "default").toStdString());
            shoot(smallest ? QStringLiteral("today-pause-not-saved-smallest") : QStringLiteral("today-pause-not-saved"),
                smallest ? window->minimumSizeHint() : DashboardWindow::defaultSize, dark);
            EXPECT_FALSE(app->model.paused());
            for (AlertPauseControl* c : controls) {
                const char* where = c == sidebar ? "under the sidebar" : "on the Today page";
                EXPECT_TRUE(fullyShown(c)) << where;
                EXPECT_TRUE(fullyShown(c->failureLine())) << where;
                EXPECT_TRUE(c->failureLine()->text().startsWith(QStringLiteral("Vantorel couldn\u2019t save this change: ")))
                    << c->failureLine()->text().toStdString();
            }
        }
        window.reset();
    }
    app.reset();
}

} // namespace
} // namespace vantorel::test

// A pause that could not be saved, checked in the main window in light and dark palettes and
// pictured into the build folder (tests/dashboard/screenshots) for people to look at.
#include "DashboardFixture.h"
#include "support/PackagedConfiguration.h"
#include "support/ScreenshotFolder.h"

#include "alert/JoinFailureDialog.h"
#include "app/AppModel.h"
#include "app/LinkFailureDialog.h"
#include "dashboard/AlertPauseControl.h"
#include "dashboard/HandoffFailureLine.h"
#include "dashboard/SidebarControls.h"
#include "support/BlockableFolder.h"
#include "support/FullyShown.h"
#include "support/Named.h"
#include "support/Patience.h"
#include "support/TextContrast.h"
#include "support/KitPalette.h"

#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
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

// A meeting link that did not open, said in a dialog over the window with the link to copy; the
// Help menu's "Contact support" and "Privacy Policy" with nothing to take them show the address to
// copy.
TEST_F(DashboardScreenshotTest, LinksThatDidNotOpen)
{
    writeMixedWeek();
    launch();
    opener.result = false;
    for (const bool dark : { false, true }) {
        QApplication::setPalette(dark ? KitPalette::dark() : KitPalette::light());
        DashboardSheets sheets;
        sheets.configuration = packaged::both;
        open(std::move(sheets));
        TodayRow* standup = today().rows().value(0);
        ASSERT_NE(standup, nullptr);
        named<QToolButton>(standup, "joinMeetingButton")->click();
        JoinFailureDialog* joinFailed = nullptr;
        ASSERT_TRUE(test::waitUntil([&] { return (joinFailed = window->findChild<JoinFailureDialog*>()) != nullptr; }));
        EXPECT_TRUE(joinFailed->message()->text().startsWith(opener.failure)) << joinFailed->message()->text().toStdString();
        EXPECT_TRUE(joinFailed->grab().toImage().save(screenshotFile(QStringLiteral("today-join-failed"), dark)));
        joinFailed->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const char* item : { "contactSupportAction", "privacyPolicyAction" }) {
            SCOPED_TRACE(item);
            window->findChild<QAction*>(QString::fromLatin1(item))->trigger();
            QApplication::processEvents();
            auto* dialog = window->findChild<LinkFailureDialog*>();
            ASSERT_NE(dialog, nullptr);
            EXPECT_FALSE(dialog->address()->text().isEmpty());
            EXPECT_TRUE(dialog->grab().toImage().save(
                screenshotFile(QStringLiteral("help-") + QString::fromLatin1(item).remove(QStringLiteral("Action")), dark)));
            dialog->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        window.reset();
    }
}

// The desktop turns dark or light under a page already shown: every text of every page takes the
// new colours at once, not when the page is next built.
TEST_F(DashboardScreenshotTest, EveryPageFollowsAChangeOfTheColourSchemeAtOnce)
{
    writeMixedWeek();
    launch();
    app->model.addReminder(QStringLiteral("Pay rent"), T + 7200, 0, QString());
    for (const auto& change : KitPalette::switches())
        for (const Destination page : Destinations::allCases()) {
            SCOPED_TRACE(Destinations::caseName(page).toStdString() + ", " + change.name);
            QApplication::setPalette(change.from);
            open();
            dashboard().setSelection(page);
            QApplication::processEvents();
            QApplication::setPalette(change.to);
            QApplication::processEvents();
            const TextContrast texts = TextContrast::of(window.get());
            EXPECT_GT(texts.measured.size(), 3) << texts.measured.join(u' ').toStdString();
            EXPECT_TRUE(texts.unreadable.isEmpty()) << texts.unreadable.join(u'\n').toStdString();
            window.reset();
        }
}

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
            // The red lines, the rows' grey captions and every other text read on what they are on.
            const TextContrast texts = TextContrast::of(window.get());
            EXPECT_TRUE(texts.measured.contains(sidebar->failureLine()->objectName()));
            EXPECT_TRUE(texts.unreadable.isEmpty()) << texts.unreadable.join(u'\n').toStdString();
        }
        window.reset();
    }
    app.reset();
}

} // namespace
} // namespace vantorel::test

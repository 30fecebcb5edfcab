/*
 * Tests the online-accounts hint row: its texts on each desktop, the failure line under its
 * button, and the row shown where the desktop offers no online-accounts settings. Each test picks
 * a desktop, either through desktopNames before launch() or with a CalendarService built with its
 * own DesktopNames. It then builds an InternetAccountsHint over that service and checks its row
 * and the button named "openInternetAccounts". The failure test drives the fake handoff: a click
 * leaves openedSettings non-empty, and openableSettings decides whether the opening succeeds.
 */
#include "DashboardFixture.h"

#include "dashboard/DashboardTexts.h"
#include "dashboard/HandoffFailureLine.h"
#include "dashboard/InternetAccountsHint.h"
#include "platform/DesktopNames.h"
#include "ui/IconTile.h"
#include "ui/PillButton.h"
#include "ui/SetupRow.h"
#include "support/FakeCalendarStore.h"
#include "support/FakeSystemHandoff.h"
#include "support/Named.h"

#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <gtest/gtest.h>

namespace vantorel::test {
namespace {

class InternetAccountsHintTest : public DashboardFixture { };

TEST_F(InternetAccountsHintTest, NamesTheRunningDesktopsOnlineAccounts)
{
    using D = DesktopNames::Desktop;
    // One case per desktop kind: the expected row subtitle and button label for it.
    const struct {
        D desktop;
        const char* subtitle;
        const char* button;
    } cases[] = {
        { D::gnome, "Add the account in Settings › Online Accounts and its calendars appear here automatically.",
            "Open Online Accounts…" },
        { D::kde, "Add the account in System Settings › Online Accounts and its calendars appear here automatically.",
            "Open Online Accounts…" },
        { D::other, "Add the account in your desktop’s online accounts and its calendars appear here automatically.",
            "Open your desktop’s online accounts…" },
    };
    launch();
    for (const auto& c : cases) {
        // Enums do not print in traces, so the case is labelled by its integer value.
        SCOPED_TRACE(static_cast<int>(c.desktop));
        // Each case builds its own service with fresh fakes, so the desktop can change per case
        // without relaunching the app.
        CalendarService service(std::make_unique<vantorel::testing::FakeCalendarStore>(),
            std::make_unique<vantorel::testing::FakeSystemHandoff>(), defaults, wall, DesktopNames(c.desktop));
        InternetAccountsHint hint(service);
        EXPECT_EQ(hint.row()->title(), QStringLiteral("Use Google or Outlook?"));
        EXPECT_EQ(hint.row()->subtitle(), QString::fromUtf8(c.subtitle));
        EXPECT_EQ(named<QPushButton>(&hint, "openInternetAccounts")->text(), QString::fromUtf8(c.button));
        // The open button must carry the pill styling, not just exist.
        EXPECT_TRUE(PillButton::isApplied(named<QPushButton>(&hint, "openInternetAccounts")));
        ASSERT_NE(hint.row()->tile(), nullptr);
        EXPECT_EQ(hint.row()->tile()->symbol(), QStringLiteral("at"));
        EXPECT_TRUE(hint.row()->inset());
    }
}

TEST_F(InternetAccountsHintTest, AFailureShowsUnderTheButtonUntilTheNextSuccessOrLeaving)
{
    // Set before launch() so the launched app's calendar uses the GNOME names that the expected
    // failure sentence quotes.
    desktopNames = DesktopNames(DesktopNames::Desktop::gnome);
    launch();
    QWidget page;
    // Parented to page, so the hint is deleted with it.
    auto* hint = new InternetAccountsHint(app->calendar, &page);
    page.resize(480, 200);
    // The page must be shown for isVisible() on the failure line to mean anything.
    page.show();
    const QString failed
        = QStringLiteral("Could not open Online Accounts. Open Settings → Online Accounts to add your calendar account.");

    // The settings did not open: the sentence shows under the row, and only there.
    QTest::mouseClick(named<QPushButton>(hint, "openInternetAccounts"), Qt::LeftButton);
    EXPECT_FALSE(app->handoff->openedSettings.isEmpty());
    EXPECT_TRUE(hint->failureLine()->isVisible());
    EXPECT_EQ(hint->failureLine()->text(), failed);
    // The failure stays local to the row; the calendar service's shared error remains empty.
    EXPECT_EQ(app->calendar.error(), std::nullopt);

    // Where the settings open, the sentence goes.
    app->handoff->openableSettings = app->handoff->openedSettings;
    QTest::mouseClick(named<QPushButton>(hint, "openInternetAccounts"), Qt::LeftButton);
    // Copying what was just requested into openableSettings makes the same request succeed this
    // time.
    EXPECT_FALSE(hint->failureLine()->isVisible());

    // Left: a page shown again starts without the old sentence.
    app->handoff->openableSettings.clear();
    QTest::mouseClick(named<QPushButton>(hint, "openInternetAccounts"), Qt::LeftButton);
    ASSERT_TRUE(hint->failureLine()->isVisible());
    // Hiding and showing the page counts as leaving and returning, which must clear the old
    // failure.
    page.hide();
    page.show();
    EXPECT_FALSE(hint->failureLine()->isVisible());
}

TEST_F(InternetAccountsHintTest, WithoutOnlineAccountsSettingsTheRowSaysWhereAccountsComeFromInstead)
{
    desktopNames = DesktopNames(DesktopNames::Desktop::other);
    launch();
    // Set before the hint is built, so the hint has no settings to open.
    app->handoff->onlineAccounts = false;
    InternetAccountsHint hint(app->calendar);
    EXPECT_EQ(hint.findChild<QPushButton*>(QStringLiteral("openInternetAccounts")), nullptr);
    // No button of any name: the row offers nothing to click.
    EXPECT_EQ(hint.findChild<QPushButton*>(), nullptr);
    EXPECT_EQ(hint.row()->subtitle(),
        QStringLiteral("Add the account to your desktop’s calendar service or sync it into the calendar folder, and its "
                       "calendars appear here automatically."));
}

} // namespace
} // namespace vantorel::test

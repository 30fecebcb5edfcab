#include "DashboardFixture.h"

#include "dashboard/DashboardTexts.h"
#include "dashboard/InternetAccountsHint.h"
#include "platform/DesktopNames.h"
#include "ui/IconTile.h"
#include "ui/PillButton.h"
#include "ui/SetupRow.h"

#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <gtest/gtest.h>

namespace vantorel::test {
namespace {

class InternetAccountsHintTest : public DashboardFixture {
protected:
    void TearDown() override
    {
        DesktopNames::reset();
        DashboardFixture::TearDown();
    }
};

TEST_F(InternetAccountsHintTest, NamesTheRunningDesktopsOnlineAccounts)
{
    using D = DesktopNames::Desktop;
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
        SCOPED_TRACE(static_cast<int>(c.desktop));
        DesktopNames::setCurrent(c.desktop);
        InternetAccountsHint hint(app->calendar);
        EXPECT_EQ(hint.row()->title(), QStringLiteral("Use Google or Outlook?"));
        EXPECT_EQ(hint.row()->subtitle(), QString::fromUtf8(c.subtitle));
        EXPECT_EQ(hint.openButton()->text(), QString::fromUtf8(c.button));
        EXPECT_TRUE(PillButton::isApplied(hint.openButton()));
        ASSERT_NE(hint.row()->tile(), nullptr);
        EXPECT_EQ(hint.row()->tile()->symbol(), QStringLiteral("at"));
        EXPECT_TRUE(hint.row()->inset());
    }
}

TEST_F(InternetAccountsHintTest, TheButtonOpensOnlineAccountsOrLeavesTheServicesSentence)
{
    DesktopNames::setCurrent(DesktopNames::Desktop::gnome);
    launch();
    InternetAccountsHint hint(app->calendar);

    // No online accounts on this desktop: the service's sentence says where to go instead.
    QTest::mouseClick(hint.openButton(), Qt::LeftButton);
    EXPECT_FALSE(app->handoff->openedAddresses.isEmpty());
    EXPECT_EQ(app->calendar.error(),
        QStringLiteral("Could not open Online Accounts. Open Settings → Online Accounts to add your calendar account."));

    // Where the settings open, the earlier sentence goes.
    app->handoff->openableAddresses = app->handoff->openedAddresses;
    app->handoff->openedAddresses.clear();
    QTest::mouseClick(hint.openButton(), Qt::LeftButton);
    EXPECT_EQ(app->handoff->openedAddresses.size(), 1);
    EXPECT_EQ(app->calendar.error(), std::nullopt);
}

} // namespace
} // namespace vantorel::test

/*
 * Tests the General pane of the settings window through its real widgets. It checks that the tray
 * toggles write booleans and follow outside writes, and that start-at-login shows what the login
 * item reported. It also checks that the setup-guide button resets onboarding and opens the main
 * window, and that the shortcuts editor sits in the pane with no button to an outside app.
 * `general()` opens the window lazily and reuses it within a test; the login test drops the window
 * and app for each case so the pane is built again. A separate suite checks the tray section title
 * for each desktop.
 */
#include "SettingsWindowFixture.h"
#include "platform/DesktopNames.h"
#include "settings/GeneralPane.h"
#include "ui/NativeSectionStyle.h"
#include "support/Named.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace vantorel;
using namespace vantorel::test;

namespace {

class GeneralPaneTest : public SettingsWindowFixture {
protected:
    // Opens the window on first use only, then casts the pane it currently shows. The window is
    // expected to open on General, so the cast result is dereferenced as it is.
    GeneralPane& general()
    {
        if (!view) open();
        return *qobject_cast<GeneralPane*>(view->pane());
    }
};

TEST_F(GeneralPaneTest, TrayTogglesStartOffAndWriteTheirKeyAsBooleans)
{
    general();
    for (const QString& key : { QString(SettingsKeys::showNextEventTitle), QString(SettingsKeys::privateTitles),
             QString(SettingsKeys::showCountdown) }) {
        SCOPED_TRACE(key.toStdString());
        auto* toggle = find<QCheckBox>(key);
        ASSERT_NE(toggle, nullptr);
        EXPECT_FALSE(toggle->isChecked());
        // The click lands 6 px from the left at half height, on the box's indicator rather than
        // its label text.
        QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(6, toggle->height() / 2));
        // The stored value must be a real boolean, not a number or string that merely reads as
        // true.
        EXPECT_EQ(defaults.object(key).typeId(), QMetaType::Bool);
        EXPECT_EQ(defaults.boolValue(key), true);
        // Another writer of the key is followed.
        defaults.setBool(key, false);
        EXPECT_FALSE(toggle->isChecked());
    }
    // The tray section's title comes from the desktop the calendar service was given.
    EXPECT_EQ(find<NativeSection>("traySection")->title(), GeneralPane::traySectionTitle(app->calendar.desktop()));
}

TEST_F(GeneralPaneTest, StartAtLoginShowsWhatTheSystemAnswered)
{
    const struct {
        const char* name;
        LoginItem::Status after;
        std::optional<QString> failure;
        bool checked;
        QString message;
    } cases[] = {
        { "enabled", LoginItem::Status::enabled, std::nullopt, true, {} },
        { "approval needed", LoginItem::Status::requiresApproval, std::nullopt, false,
            QStringLiteral("Approve Vantorel in your desktop\u2019s Autostart settings.") },
        { "refused", LoginItem::Status::enabled, QStringLiteral("the autostart folder is read-only"), false,
            QStringLiteral("Login item: the autostart folder is read-only") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a blank login item so earlier call counts and failures don't carry
        // over. Both the window and the app are dropped so `general()` builds a new pane.
        login = FakeLoginItem {};
        login.statusAfterRegister = c.after;
        login.failure = c.failure;
        view.reset();
        app.reset();
        GeneralPane& pane = general();
        // No message is shown before the user asks for anything.
        EXPECT_TRUE(pane.loginMessage()->isHidden());
        QTest::mouseClick(named<QCheckBox>(&pane, "startAtLogin"), Qt::LeftButton, {}, QPoint(6, named<QCheckBox>(&pane, "startAtLogin")->height() / 2));
        // One click gives exactly one registration. The box then shows the outcome, not the click:
        // approval pending or a failure leaves it off and shows the message.
        EXPECT_EQ(login.registerCalls, 1);
        EXPECT_EQ(named<QCheckBox>(&pane, "startAtLogin")->isChecked(), c.checked);
        EXPECT_EQ(pane.loginMessage()->isVisible(), !c.message.isEmpty());
        if (!c.message.isEmpty()) {
            EXPECT_EQ(pane.loginMessage()->text(), c.message);
        }
    }
}

TEST_F(GeneralPaneTest, ShowSetupGuideRestartsTheFirstRunFlowAndOpensTheMainWindow)
{
    general();
    auto& model = app->model;
    model.onboarding().next();
    model.onboarding().finish();
    // Finishing onboarding and going to Today makes the dashboard visible, the state the button
    // must undo.
    model.navigate(Destination::today);
    ASSERT_TRUE(model.dashboardVisibleDuringSetup());

    // `general()` reuses the open window here, so this is the same pane the model was prepared
    // under.
    auto* setupGuide = general().findChild<QPushButton*>(QStringLiteral("showSetupGuide"));
    ASSERT_NE(setupGuide, nullptr);
    setupGuide->click();
    EXPECT_FALSE(model.dashboardVisibleDuringSetup());
    EXPECT_EQ(model.onboarding().step(), 0);
    EXPECT_FALSE(model.onboarding().completed());
    // `opened` names each window the app was asked to open; exactly one main window is expected.
    EXPECT_EQ(opened, QStringList { "main" });
}

TEST_F(GeneralPaneTest, TheShortcutsCaptionStaysWithoutAButtonToAnAppThatIsNotThere)
{
    GeneralPane& pane = general();
    EXPECT_EQ(find<QLabel>("shortcutsCaption")->text(), GeneralPane::shortcutsCaption);
    // No button may offer to open a separate shortcuts app; the editor itself is part of the pane,
    // as `shortcuts()` is non-null.
    for (auto* button : pane.findChildren<QPushButton*>())
        EXPECT_NE(button->text(), QStringLiteral("Open Shortcuts"));
    EXPECT_NE(pane.shortcuts(), nullptr);
}

} // namespace

namespace {

TEST(GeneralPaneWording, TheTraySectionIsNamedAfterWhereTheDesktopShowsIt)
{
    using D = DesktopNames::Desktop;
    // GNOME shows tray items in its top bar; KDE and any other desktop get "System tray".
    for (const auto& [desktop, title] : { std::pair { D::gnome, "Top bar" }, std::pair { D::kde, "System tray" },
             std::pair { D::other, "System tray" } }) {
        EXPECT_EQ(GeneralPane::traySectionTitle(DesktopNames(desktop)), QString::fromLatin1(title));
    }
}

} // namespace

/*
 * Tests the appearance pane against fakes for display preferences, theme dialogs and sample
 * alerts. The checks cover what a fresh install shows, what each control stores, and how the
 * preview card's colours follow either the chosen appearance or the system's dark mode.
 */
#include "FakeThemeDialogs.h"
#include "PreferencesFixture.h"
#include "alert/AlertSchemePalette.h"
#include "alert/SampleAlerts.h"
#include "settings/ColorWell.h"
#include "alert/AlertStyleGallery.h"
#include "platform/SettingsKeys.h"
#include "settings/AlertThemePreferences.h"
#include "settings/AppearancePane.h"
#include "support/FakeDisplayPrefs.h"
#include "platform/DesktopNames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace vantorel;
using namespace vantorel::test;

namespace {

// Records each sample it is asked for instead of showing an alert; a tone is recorded as its
// integer value.
struct RecordedSamples final : SampleAlerts {
    void demoInformation() override { calls << QStringLiteral("information"); }
    void demo(AlertTone tone) override { calls << QString::number(int(tone)); }
    QStringList calls;
};

class AppearancePaneTest : public PreferencesFixture {
protected:
    FakeDisplayPrefs display;
    FakeThemeDialogs dialogs;
    RecordedSamples samples;
    DesktopNames desktop { DesktopNames::Desktop::other };
};

TEST_F(AppearancePaneTest, AFreshInstallationShowsTheDefaultsAndWritesNothing)
{
    AppearancePane pane(samples, *defaults, display, dialogs, desktop);
    pane.show();
    EXPECT_EQ(pane.appearancePicker()->currentText(), "Match system");
    EXPECT_TRUE(pane.artworkToggle()->isChecked());
    EXPECT_EQ(pane.previewButton()->text(), "Preview alert");
    EXPECT_EQ(pane.gallery()->priority(), AlertPriority::gentle);
    EXPECT_EQ(writes->count(), 0);
}

TEST_F(AppearancePaneTest, ChoosingDarkStoresItAndThePreviewFollows)
{
    AppearancePane pane(samples, *defaults, display, dialogs, desktop);
    pane.show();
    // End moves to the picker's last item, which the stored value shows to be "dark".
    QTest::keyClick(pane.appearancePicker(), Qt::Key_End);
    EXPECT_EQ(reopenedValue(SettingsKeys::alertAppearance), QVariant(QString("dark")));
    EXPECT_EQ(pane.gallery()->card()->palette().color(QPalette::Window),
        AlertSchemePalette::palette(AlertSchemePalette::fromAppearance("dark", display)).color(QPalette::Window));

    pane.artworkToggle()->click();
    EXPECT_EQ(reopenedValue(SettingsKeys::showAlertArtwork), QVariant(false));

    // Triggering the preview menu's first action must ask the samples for exactly one alert.
    pane.previewButton()->menu()->actions().constFirst()->trigger();
    EXPECT_EQ(samples.calls.size(), 1);
}

TEST_F(AppearancePaneTest, MatchingTheSystemFollowsTheDesktopIntoDarkMode)
{
    AppearancePane pane(samples, *defaults, display, dialogs, desktop);
    pane.show();
    const auto cardColor = [&] { return pane.gallery()->card()->palette().color(QPalette::Window); };
    const QColor dark = AlertSchemePalette::palette(AlertColorScheme::dark).color(QPalette::Window);
    const QColor light = AlertSchemePalette::palette(AlertColorScheme::light).color(QPalette::Window);
    ASSERT_NE(dark, light);
    // "Match system" starts with the fake display in light mode, so the card shows the light
    // colour until the display turns dark.
    EXPECT_EQ(cardColor(), light);
    display.setDarkAppearance(true);
    EXPECT_EQ(cardColor(), dark);

    // A fixed choice stays put.
    QTest::keyClick(pane.appearancePicker(), Qt::Key_Down);
    EXPECT_EQ(defaults->string(SettingsKeys::alertAppearance), "light");
    display.setDarkAppearance(false);
    display.setDarkAppearance(true);
    // After a fixed choice, the display going light and then dark again leaves the card light.
    EXPECT_EQ(cardColor(), light);
}

TEST_F(AppearancePaneTest, AnUnknownAppearanceShowsNoChoiceUntilTheUserPicks)
{
    // Neither seeded value is valid: the picker shows no choice, and the text "no" does not turn
    // off the artwork switch, which stays on.
    seed({ { SettingsKeys::alertAppearance, QString("sepia") }, { SettingsKeys::showAlertArtwork, QString("no") } });
    AppearancePane pane(samples, *defaults, display, dialogs, desktop);
    pane.show();
    EXPECT_EQ(pane.appearancePicker()->currentIndex(), -1);
    EXPECT_TRUE(pane.artworkToggle()->isChecked());
    EXPECT_EQ(writes->count(), 0);
    // Showing the pane leaves the unknown stored value as it was.
    EXPECT_EQ(defaults->string(SettingsKeys::alertAppearance), "sepia");
}

} // namespace

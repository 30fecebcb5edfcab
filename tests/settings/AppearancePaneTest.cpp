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

#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace vantorel;
using namespace vantorel::test;

namespace {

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
};

TEST_F(AppearancePaneTest, AFreshInstallationShowsTheDefaultsAndWritesNothing)
{
    AppearancePane pane(samples, *defaults, display, dialogs);
    pane.show();
    EXPECT_EQ(pane.appearancePicker()->currentText(), "Match system");
    EXPECT_TRUE(pane.artworkToggle()->isChecked());
    EXPECT_EQ(pane.previewButton()->text(), "Preview alert");
    EXPECT_EQ(pane.gallery()->priority(), AlertPriority::gentle);
    EXPECT_EQ(writes->count(), 0);
}

TEST_F(AppearancePaneTest, ChoosingDarkStoresItAndThePreviewFollows)
{
    AppearancePane pane(samples, *defaults, display, dialogs);
    pane.show();
    QTest::keyClick(pane.appearancePicker(), Qt::Key_End);
    EXPECT_EQ(reopenedValue(SettingsKeys::alertAppearance), QVariant(QString("dark")));
    EXPECT_EQ(pane.gallery()->card()->palette().color(QPalette::Window),
        AlertSchemePalette::palette(AlertSchemePalette::fromAppearance("dark", display)).color(QPalette::Window));

    pane.artworkToggle()->click();
    EXPECT_EQ(reopenedValue(SettingsKeys::showAlertArtwork), QVariant(false));

    pane.previewButton()->menu()->actions().constFirst()->trigger();
    EXPECT_EQ(samples.calls.size(), 1);
}

TEST_F(AppearancePaneTest, MatchingTheSystemFollowsTheDesktopIntoDarkMode)
{
    AppearancePane pane(samples, *defaults, display, dialogs);
    pane.show();
    const auto cardColor = [&] { return pane.gallery()->card()->palette().color(QPalette::Window); };
    const QColor dark = AlertSchemePalette::palette(AlertColorScheme::dark).color(QPalette::Window);
    const QColor light = AlertSchemePalette::palette(AlertColorScheme::light).color(QPalette::Window);
    ASSERT_NE(dark, light);
    EXPECT_EQ(cardColor(), light);
    display.setDarkAppearance(true);
    EXPECT_EQ(cardColor(), dark);

    // A fixed choice stays put.
    QTest::keyClick(pane.appearancePicker(), Qt::Key_Down);
    EXPECT_EQ(defaults->string(SettingsKeys::alertAppearance), "light");
    display.setDarkAppearance(false);
    display.setDarkAppearance(true);
    EXPECT_EQ(cardColor(), light);
}

TEST_F(AppearancePaneTest, AnUnknownAppearanceShowsNoChoiceUntilTheUserPicks)
{
    seed({ { SettingsKeys::alertAppearance, QString("sepia") }, { SettingsKeys::showAlertArtwork, QString("no") } });
    AppearancePane pane(samples, *defaults, display, dialogs);
    pane.show();
    EXPECT_EQ(pane.appearancePicker()->currentIndex(), -1);
    EXPECT_TRUE(pane.artworkToggle()->isChecked());
    EXPECT_EQ(writes->count(), 0);
    EXPECT_EQ(defaults->string(SettingsKeys::alertAppearance), "sepia");
}

// Pictures of the sections in both palettes, for a person to look at; each must draw.
TEST_F(AppearancePaneTest, Screenshots)
{
    // The desktop's dark mode goes with the dark palette, as on a real desktop.
    AppearancePane pane(samples, *defaults, display, dialogs);
    for (const bool dark : { false, true }) {
        display.setDarkAppearance(dark);
        QApplication::setPalette(dark ? KitPalette::dark() : KitPalette::light());
        pane.setPalette(QApplication::palette());
        pane.resize(760, pane.sizeHint().height());
        pane.show();
        QApplication::processEvents();
        EXPECT_TRUE(pane.grab().save(folder() + (dark ? "/appearance-pane-dark.png" : "/appearance-pane-light.png")));
    }
    QApplication::setPalette(KitPalette::light());

    AlertThemePreferences theme(*defaults, display, dialogs);
    theme.show();
    theme.disclosure()->click();
    shoot(&theme, "theme-editor-valid", QSize(640, theme.sizeHint().height()));
    theme.well(AlertThemePreferences::ColorField::text)->click();
    dialogs.colorChosen(QColor("#202830"));
    theme.toggle()->click();
    shoot(&theme, "theme-editor-invalid", QSize(640, theme.sizeHint().height()));
    EXPECT_EQ(writes->count(), 0);
}

} // namespace

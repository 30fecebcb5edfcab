/*
 * Tests the sound and preview pages of the first-run flow, opened on steps 2 and 3 through openOn.
 * On the sound page, the helpers read the cue rows in order by their soundId property and find
 * which row is checked. The tests compare these with what the settings store holds and with what
 * the fake sound device was asked to play. On the preview page, each tile's button shows a sample
 * alert through the app's overlay, and the pickers write where alerts appear and how they look.
 */
#include "OnboardingFixture.h"

#include "alert/AlertPanel.h"
#include "onboarding/AccessibleValue.h"
#include "onboarding/PreviewPage.h"
#include "onboarding/SoundPage.h"
#include "platform/SettingsKeys.h"
#include "ui/SetupRow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLayout>
#include <QPushButton>
#include <QSlider>
#include <gtest/gtest.h>

namespace vantorel::test {
namespace {

class Pages : public OnboardingFixture {
protected:
    void openOn(qint64 step)
    {
        defaults.setInteger(SettingsKeys::onboardingStep, step);
        open();
    }

    SoundPage& sound() { return *pageAs<SoundPage>(); }
    QList<QPushButton*> soundRows() { return sound().findChildren<QPushButton*>(QStringLiteral("soundRow")); }

    QStringList rowIds()
    {
        QStringList ids;
        for (QPushButton* row : soundRows()) ids << row->property("soundId").toString();
        return ids;
    }
    QString selectedId()
    {
        // The first checked row wins; with no row checked, as when a system sound is stored, the
        // id is empty.
        for (QPushButton* row : soundRows())
            if (row->isChecked()) return row->property("soundId").toString();
        return {};
    }
};

// The four cues every list starts with, in this order; a stored cue outside them is listed after
// them.
const QStringList featured { "VNL_Soft_Arrival", "VNL_Pristine_Arrival", "VNL_Glass_Horizon", "VNL_The_Calm_Before_Noon" };

TEST_F(Pages, TheSoundListShowsTheFeaturedCuesAndTheStoredOne)
{
    const struct {
        std::optional<QString> stored;
        QStringList rows;
        const char* selected;
        const char* storedAfter;
    } cases[] = {
        { std::nullopt, featured, "VNL_Soft_Arrival", nullptr },
        { QStringLiteral("VNL_Soft_Logic"), featured + QStringList { "VNL_Soft_Logic" }, "VNL_Soft_Logic", "VNL_Soft_Logic" },
        { QStringLiteral("VNL_Glass_Horizon"), featured, "VNL_Glass_Horizon", "VNL_Glass_Horizon" },
        // A system sound has no row here; it stays chosen.
        { QStringLiteral("Glass"), featured, "", "Glass" },
        // Neither a cue nor a system sound: replaced as soon as the page shows.
        { QStringLiteral("Nope"), featured, "VNL_Soft_Arrival", "VNL_Soft_Arrival" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.value_or(QStringLiteral("<none>")).toStdString());
        if (c.stored)
            defaults.setString(SettingsKeys::alertSound, *c.stored);
        else
            defaults.remove(SettingsKeys::alertSound);
        // Only the window is rebuilt, so a fresh sound page reads each case's stored value.
        window.reset();
        openOn(2);
        EXPECT_EQ(rowIds(), c.rows);
        EXPECT_EQ(selectedId(), QString::fromLatin1(c.selected));
        // A null storedAfter means the key stays absent: showing the default does not write it.
        EXPECT_EQ(defaults.string(SettingsKeys::alertSound), c.storedAfter ? std::optional(QString::fromLatin1(c.storedAfter)) : std::nullopt);
    }
}

TEST_F(Pages, ClickingASoundChoosesAndPlaysIt)
{
    defaults.setString(SettingsKeys::alertSound, QStringLiteral("VNL_Soft_Logic"));
    openOn(2);
    // Index 2 is VNL_Glass_Horizon, the third featured cue; the stored VNL_Soft_Logic sits in a
    // fifth row after the featured four.
    QPushButton* glass = soundRows()[2];
    glass->click();
    settle();
    EXPECT_EQ(defaults.string(SettingsKeys::alertSound), QStringLiteral("VNL_Glass_Horizon"));
    EXPECT_TRUE(flow().soundPreview().isPlaying());
    ASSERT_NE(device.last(), nullptr);
    EXPECT_TRUE(device.last()->path().contains(QStringLiteral("VNL_Glass_Horizon")));
    // The stored cue outside the featured four no longer has a row.
    EXPECT_EQ(rowIds(), featured);
    EXPECT_EQ(selectedId(), QStringLiteral("VNL_Glass_Horizon"));
    auto* icon = soundRows()[2]->findChild<QLabel*>(QStringLiteral("symbol"));
    EXPECT_EQ(icon->property("symbol").toString(), QStringLiteral("speaker.wave.2.fill"));
}

TEST_F(Pages, ASoundThatCannotPlaySaysSo)
{
    // The fake device is told to refuse to start playback, so a clicked row fails to play.
    device.m_canStart = false;
    openOn(2);
    auto* failed = page()->findChild<QLabel*>(QStringLiteral("soundFailed"));
    EXPECT_FALSE(failed->isVisible());
    soundRows()[1]->click();
    settle();
    EXPECT_TRUE(failed->isVisible());
    EXPECT_EQ(failed->text(), QStringLiteral("The sound couldn’t play. Check your computer’s audio output and try again."));
}

TEST_F(Pages, TurningTheSoundOffHidesTheChoicesAndSilencesEverySound)
{
    openOn(2);
    soundRows()[0]->click();
    settle();
    FakeSoundOutput* playing = device.last();
    ASSERT_TRUE(playing && playing->isPlaying());
    auto* toggle = page()->findChild<QCheckBox*>(QStringLiteral("soundSwitch"));
    toggle->click();
    settle();
    EXPECT_EQ(defaults.boolValue(SettingsKeys::soundEnabled), false);
    EXPECT_TRUE(soundRows().isEmpty());
    EXPECT_EQ(sound().volumeSlider(), nullptr);
    EXPECT_FALSE(flow().soundPreview().isPlaying());
    // Either an outright stop or a fade that ends at zero counts as silencing the preview.
    EXPECT_TRUE(playing->m_stops > 0 || (!playing->m_fades.isEmpty() && playing->m_fades.last().to == 0));

    // The count is taken before the switch is turned back on, to show that turning it on opens no
    // new sound.
    const qsizetype opened = device.m_opened.size();
    toggle->click();
    settle();
    EXPECT_EQ(rowIds(), featured);
    EXPECT_EQ(device.m_opened.size(), opened) << "switching on plays nothing";
}

TEST_F(Pages, TheVolumeReadsAsAWholePercentAndReachesAPlayingPreview)
{
    defaults.setDouble(SettingsKeys::alertSoundVolume, 0.29);
    openOn(2);
    // A stored 0.29 reads as 28 percent, not 29, so the accessible value is cut to a whole percent
    // rather than rounded; 0.7 gives 70.
    EXPECT_EQ(AccessibleValue::read(sound().volumeSlider()), QStringLiteral("28 percent"));
    EXPECT_EQ(SoundPage::volumeValue(0.7), QStringLiteral("70 percent"));

    soundRows()[0]->click();
    settle();
    FakeSoundOutput* playing = device.last();
    clock().advance(0.5); // past the start
    settle();
    // The slider runs in thousandths: 900 is stored as 0.9 and also reaches the playing preview as
    // a fade to 0.9.
    sound().volumeSlider()->setValue(900);
    settle();
    EXPECT_DOUBLE_EQ(*defaults.number(SettingsKeys::alertSoundVolume), 0.9);
    EXPECT_EQ(AccessibleValue::read(sound().volumeSlider()), QStringLiteral("90 percent"));
    ASSERT_FALSE(playing->m_fades.isEmpty());
    EXPECT_FLOAT_EQ(playing->m_fades.last().to, 0.9f);
}

TEST_F(Pages, EachPreviewTileShowsItsRealSampleAlert)
{
    openOn(3);
    auto tiles = page()->findChildren<SetupRow*>(QStringLiteral("previewTile"));
    QStringList titles;
    QStringList captions;
    for (SetupRow* tile : tiles) {
        titles << tile->title();
        captions << tile->subtitle().value_or(QString());
    }
    EXPECT_EQ(titles, (QStringList { "Gentle reminder", "Time-sensitive", "High priority", "Informational" }));
    EXPECT_EQ(captions, (QStringList { "Reminders and breaks", "A meeting is about to start", "A meeting is starting now",
                            "Heads-ups and FYIs" }));
    // No divider above the first tile.
    auto* group = page()->findChild<QWidget*>(QStringLiteral("previewTiles"));
    // The first layout item is the first tile itself, so no divider comes before it.
    EXPECT_EQ(group->layout()->itemAt(0)->widget(), tiles.first());

    const struct {
        int tile;
        const char* accessible;
        const char* title;
        std::optional<AlertPriority> priority;
    } cases[] = {
        { 0, "Preview Gentle reminder alert", "A moment for what matters.", std::nullopt },
        { 1, "Preview Time-sensitive alert", "Your daily standup", std::nullopt },
        { 2, "Preview High priority alert", "Important customer call", std::nullopt },
        { 3, "Preview Informational alert", "A little heads-up.", AlertPriority::informational },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.accessible);
        auto* button = tiles[c.tile]->findChild<QPushButton*>(QStringLiteral("previewButton"));
        EXPECT_EQ(button->accessibleName(), QString::fromLatin1(c.accessible));
        button->click();
        settle();
        // The overlay must hold an occurrence after the click, or the lines below would have
        // nothing to read.
        ASSERT_TRUE(app->overlay.currentOccurrence().has_value());
        const AlertOccurrence shown = *app->overlay.currentOccurrence();
        EXPECT_EQ(shown.title, QString::fromUtf8(c.title));
        EXPECT_TRUE(shown.id.startsWith(QStringLiteral("preview:")));
        // Priority is checked only for the informational tile.
        if (c.priority) {
            EXPECT_EQ(shown.priority, *c.priority);
        }
        EXPECT_FALSE(app->overlay.panels().isEmpty());
        // Each sample is hidden before the next click, so every click is checked on its own.
        app->overlay.hideAll();
        settle();
    }
    // Samples are never recorded as delivered.
    EXPECT_TRUE(app->model.ledger().fired.isEmpty());
    EXPECT_TRUE(app->model.ledger().pending.isEmpty());
}

TEST_F(Pages, ThePickersWriteWhereAlertsShowAndHowTheyLook)
{
    // With two screens side by side, showing on all screens gives two panels and a single chosen
    // screen gives one.
    screens.set({ { QStringLiteral("DP-1"), QRect(0, 0, 1280, 800) }, { QStringLiteral("DP-2"), QRect(1280, 0, 1280, 800) } });
    defaults.setString(SettingsKeys::alertAppearance, QStringLiteral("sepia"));
    openOn(3);
    auto& preview = *pageAs<PreviewPage>();
    EXPECT_EQ(preview.displayPicker()->currentIndex(), 0) << "missing: all screens";
    EXPECT_EQ(preview.appearancePicker()->currentIndex(), -1) << "an unknown stored value matches no choice";
    QStringList looks;
    for (int i = 0; i < preview.appearancePicker()->count(); ++i) looks << preview.appearancePicker()->itemText(i);
    EXPECT_EQ(looks, (QStringList { "Match system", "Light", "Dark" }));

    // demo shows a gentle sample at once; with no display stored, the sample goes to every screen.
    preview.demo(AlertPriority::gentle);
    settle();
    EXPECT_EQ(app->overlay.panels().size(), 2);
    app->overlay.hideAll();
    settle();

    preview.displayPicker()->setCurrentIndex(2);
    // setCurrentIndex alone does not emit activated, which Qt sends only for user choices, so the
    // test raises the signal by hand to make the page write the setting.
    emit preview.displayPicker()->activated(2);
    EXPECT_EQ(defaults.string(SettingsKeys::alertDisplay), QStringLiteral("main"));
    preview.demo(AlertPriority::gentle);
    settle();
    ASSERT_EQ(app->overlay.panels().size(), 1);
    // With main chosen, the single panel is on DP-1, the first of the two screens.
    EXPECT_EQ(app->overlay.panels().first()->screenName(), QStringLiteral("DP-1"));
    app->overlay.hideAll();
    settle();
}

} // namespace
} // namespace vantorel::test

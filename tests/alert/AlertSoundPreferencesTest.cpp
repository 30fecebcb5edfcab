/*
 * Tests AlertSoundPreview, which reads the chosen sound and volume from `defaults`, builds a
 * player through the fake device and bundle, and exposes playing and failed flags plus a changed
 * signal. It also tests AlertSoundPreferences, the widget that lays out the sound picker, length
 * picker, volume slider, enable checkbox and preview button, writes their choices back to
 * `defaults`, and drives its own preview. The preferences fixture extends the preview fixture, so
 * both share one clock, device and four-file bundle, and widgets are found by object name. Many
 * checks rely on the player timings: a 0.21 s hold after an audible stop and a 0.08 s fade for
 * volume changes.
 */
#include "alert/AlertSoundPreferences.h"

#include "alert/AlertButton.h"
#include "alert/AlertSoundPreview.h"
#include "support/AlertFixture.h"
#include "support/FakeResourceBundle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QtTest/QTest>

namespace vantorel::test {
namespace {

class SoundPreview : public AlertFixture {
protected:
    // Two cues' brief files and two system sounds. Tests that need a missing file clear or replace
    // `m_files`.
    FakeResourceBundle bundle { { "sounds/VNL_Soft_Arrival.wav", "sounds/VNL_Clear_Arrival.wav",
        "sounds/system/Glass.wav", "sounds/system/Tink.wav" } };
};

TEST_F(SoundPreview, PlaysTheStoredSoundAndEndsIdle)
{
    defaults.setString("alertSound", "Tink");
    defaults.setDouble("alertSoundVolume", 0.4);
    AlertSoundPreview preview(defaults, clock(), device, bundle);
    preview.play();
    EXPECT_TRUE(preview.isPlaying());
    EXPECT_FALSE(preview.failed());
    ASSERT_NE(device.last(), nullptr);
    // The stored id "Tink" resolves to the system folder, and the opened path carries the bundle
    // prefix.
    EXPECT_EQ(device.last()->path(), "bundle:/sounds/system/Tink.wav");
    EXPECT_FLOAT_EQ(device.last()->volume(), 0.4f);
    device.last()->finishNaturally();
    settle();
    EXPECT_FALSE(preview.isPlaying());
    EXPECT_FALSE(preview.failed());
}

// Three failure kinds in one sequence: no file to build a player from, a player that cannot start,
// and a decode error after starting. The first two set failed before play() returns; the decode
// error sets it only after settle().
TEST_F(SoundPreview, FailuresShowAndClear)
{
    AlertSoundPreview preview(defaults, clock(), device, bundle);
    // No file at all: no player can be built.
    bundle.m_files.clear();
    preview.play();
    EXPECT_FALSE(preview.isPlaying());
    EXPECT_TRUE(preview.failed());
    // stop() clears the failed flag as well as the playing flag.
    preview.stop();
    EXPECT_FALSE(preview.failed());

    // Built but cannot start.
    bundle.m_files = { "sounds/VNL_Soft_Arrival.wav" };
    device.m_canStart = false;
    preview.play();
    EXPECT_FALSE(preview.isPlaying());
    EXPECT_TRUE(preview.failed());

    // A decoding error during playback.
    device.m_canStart = true;
    preview.play();
    EXPECT_TRUE(preview.isPlaying());
    EXPECT_FALSE(preview.failed());
    device.last()->failDecoding();
    settle();
    EXPECT_FALSE(preview.isPlaying());
    EXPECT_TRUE(preview.failed());
}

// The second play() replaces the first preview. The old player fades out and reports 0.21 s later,
// but only the current player's end may clear isPlaying, so the flag stays set until `second`
// finishes.
TEST_F(SoundPreview, ReplacedPreviewsEndDoesNotTouchTheNewOne)
{
    AlertSoundPreview preview(defaults, clock(), device, bundle);
    preview.play();
    clock().advance(0.5);
    FakeSoundOutput* first = device.last();
    defaults.setString("alertSound", "VNL_Clear_Arrival");
    preview.play(); // fades the old one out, starts the new one after the hold
    FakeSoundOutput* second = device.last();
    ASSERT_NE(first, second);
    EXPECT_NEAR(*second->m_startsAt - clock().monotonic(), 0.21, 1e-9);
    EXPECT_TRUE(preview.isPlaying());
    clock().advance(0.21); // the old fade ends and reports
    settle();
    EXPECT_TRUE(preview.isPlaying()) << "only the new preview's end changes the flags";
    second->finishNaturally();
    settle();
    EXPECT_FALSE(preview.isPlaying());
}

// stop() clears the flags and emits changed once straight away. The faded player's later report
// produces no second change.
TEST_F(SoundPreview, StopClearsAtOnceAndIgnoresTheLaterEnd)
{
    AlertSoundPreview preview(defaults, clock(), device, bundle);
    preview.play();
    clock().advance(1);
    FakeSoundOutput* output = device.last();
    int changes = 0;
    QObject::connect(&preview, &AlertSoundPreview::changed, [&] { ++changes; });
    preview.stop();
    EXPECT_FALSE(preview.isPlaying());
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(output->m_fades.size(), 1) << "the sound fades out";
    clock().advance(0.21);
    settle();
    EXPECT_EQ(changes, 1);
}

// updateVolume() with no preview does nothing. While a preview plays it pushes the stored 0.2 to
// the output as a 0.08 s fade.
TEST_F(SoundPreview, VolumeReachesOnlyACurrentPreview)
{
    AlertSoundPreview preview(defaults, clock(), device, bundle);
    preview.updateVolume(); // nothing to do
    preview.play();
    clock().advance(0.5);
    defaults.setDouble("alertSoundVolume", 0.2);
    preview.updateVolume();
    ASSERT_FALSE(device.last()->m_fades.isEmpty());
    EXPECT_FLOAT_EQ(device.last()->m_fades.last().to, 0.2f);
    EXPECT_DOUBLE_EQ(device.last()->m_fades.last().seconds, 0.08);
}

class SoundPreferences : public SoundPreview {
protected:
    // Records a test failure, rather than aborting, when no descendant has the given object name.
    template <typename T> T* find(const char* name) const
    {
        auto* w = view->findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Emits activated by hand because setCurrentIndex() alone only emits currentIndexChanged, and
    // the view reacts to the user-style activated signal.
    void choose(QComboBox* box, const QString& data)
    {
        const int index = box->findData(data);
        ASSERT_GE(index, 0) << data.toStdString();
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    void make()
    {
        // The view shares the fixture's defaults, clock, device and bundle, so preview tests can
        // inspect device.last().
        view = std::make_unique<AlertSoundPreferences>(defaults, clock(), device, bundle, prefs);
        view->show();
    }
    std::unique_ptr<AlertSoundPreferences> view;
};

// 28 rows: a "Music cues" header, 12 cues (indices 1–12), a "System sounds" header at 13, then 14
// system sounds from Basso to Tink. Empty defaults show Soft Arrival, Brief and 70%.
TEST_F(SoundPreferences, PickerListsEveryCatalogueSoundUnderItsSection)
{
    make();
    auto* picker = find<QComboBox>("soundPicker");
    QStringList texts;
    for (int i = 0; i < picker->count(); ++i)
        texts << picker->itemText(i);
    ASSERT_EQ(texts.size(), 28);
    EXPECT_EQ(texts.first(), "Music cues");
    EXPECT_EQ(texts[1], "Soft Arrival");
    EXPECT_EQ(texts[12], "The Calm Before Noon");
    EXPECT_EQ(texts[13], "System sounds");
    EXPECT_EQ(texts[14], "Basso");
    EXPECT_EQ(texts.last(), "Tink");
    EXPECT_EQ(picker->currentText(), "Soft Arrival");
    auto* length = find<QComboBox>("lengthPicker");
    EXPECT_EQ(length->currentText(), "Brief · about 3 seconds");
    EXPECT_EQ(find<QLabel>("volumeText")->text(), "70%");
}

TEST_F(SoundPreferences, SystemSoundsHideTheLength)
{
    make();
    choose(find<QComboBox>("soundPicker"), "Glass");
    EXPECT_EQ(defaults.string("alertSound"), "Glass");
    EXPECT_FALSE(find<QWidget>("lengthRow")->isVisible());
    EXPECT_FALSE(find<QLabel>("lengthCaption")->isVisible());
    EXPECT_TRUE(find<QLabel>("systemSoundCaption")->isVisible());
    EXPECT_EQ(find<QLabel>("systemSoundCaption")->text(), "System sounds keep their original length.");

    // The stored length is changed while a system sound is selected, so choosing a cue again must
    // show "Extended" read from `defaults`.
    defaults.setString("alertSoundLength", "extended");
    choose(find<QComboBox>("soundPicker"), "VNL_Clear_Arrival");
    EXPECT_TRUE(find<QWidget>("lengthRow")->isVisible());
    EXPECT_FALSE(find<QLabel>("systemSoundCaption")->isVisible());
    EXPECT_EQ(find<QComboBox>("lengthPicker")->currentText(), "Extended · 10 seconds");
}

// Unticking the box stores false, disables all three rows and fades out the running preview. The
// second half writes to `defaults` directly, which silences an unrelated player too, so the view
// follows the stored value and not only the checkbox.
TEST_F(SoundPreferences, SwitchingOffDisablesRowsAndSilencesEverySound)
{
    make();
    auto* play = find<AlertButton>("previewButton");
    QTest::mouseClick(play, Qt::LeftButton);
    clock().advance(0.5);
    ASSERT_TRUE(view->preview().isPlaying());
    FakeSoundOutput* output = device.last();

    find<QCheckBox>("soundEnabled")->click();
    EXPECT_EQ(defaults.boolValue("soundEnabled"), false);
    EXPECT_FALSE(find<QWidget>("soundRow")->isEnabled());
    EXPECT_FALSE(find<QWidget>("lengthRow")->isEnabled());
    EXPECT_FALSE(find<QWidget>("volumeRow")->isEnabled());
    EXPECT_FALSE(view->preview().isPlaying());
    EXPECT_EQ(output->m_fades.size(), 1);

    // Any other alert sound that sounds fades out as well.
    defaults.setBool("soundEnabled", true);
    // Started outside the view; the only link to it is that it is the active player when the
    // setting flips.
    auto other = std::make_shared<AlertSoundPlayer>(device.open("alert.wav"), 0.7f, clock());
    other->play();
    clock().advance(0.5);
    defaults.setBool("soundEnabled", false);
    EXPECT_EQ(device.last()->m_fades.size(), 1);
}

// The button swaps its text, symbol, accessible name and tooltip between Play and Stop. A click
// while playing turns it back to Play at once, without waiting for the fade to report.
TEST_F(SoundPreferences, PlayTurnsIntoStopUntilTheSoundEnds)
{
    make();
    auto* play = find<AlertButton>("previewButton");
    EXPECT_EQ(play->text(), "Play");
    EXPECT_EQ(play->symbol(), "play.fill");
    EXPECT_EQ(play->accessibleName(), "Preview alert sound");
    EXPECT_EQ(play->toolTip(), "Play the selected sound");
    EXPECT_GE(play->minimumWidth(), 48);
    QTest::mouseClick(play, Qt::LeftButton);
    EXPECT_EQ(play->text(), "Stop");
    EXPECT_EQ(play->symbol(), "stop.fill");
    EXPECT_EQ(play->accessibleName(), "Stop sound preview");
    EXPECT_EQ(play->toolTip(), "Stop the sound preview");
    device.last()->finishNaturally();
    settle();
    EXPECT_EQ(play->text(), "Play");

    QTest::mouseClick(play, Qt::LeftButton);
    QTest::mouseClick(play, Qt::LeftButton);
    EXPECT_EQ(play->text(), "Play") << "Stop shows Play at once";
}

// Round 0 changes the sound and round 1 changes the length; each change must stop a running
// preview and reset the button.
TEST_F(SoundPreferences, ChangingSoundOrLengthStopsThePreview)
{
    make();
    for (int round = 0; round < 2; ++round) {
        QTest::mouseClick(find<AlertButton>("previewButton"), Qt::LeftButton);
        ASSERT_TRUE(view->preview().isPlaying());
        if (round == 0)
            choose(find<QComboBox>("soundPicker"), "VNL_Clear_Arrival");
        else
            choose(find<QComboBox>("lengthPicker"), "gentle");
        EXPECT_FALSE(view->preview().isPlaying()) << round;
        EXPECT_EQ(find<AlertButton>("previewButton")->text(), "Play");
    }
    EXPECT_EQ(defaults.string("alertSoundLength"), "gentle");
}

TEST_F(SoundPreferences, VolumeSliderStoresAndLabels)
{
    make();
    QTest::mouseClick(find<AlertButton>("previewButton"), Qt::LeftButton);
    clock().advance(0.5);
    auto* slider = find<QSlider>("volumeSlider");
    EXPECT_EQ(slider->accessibleName(), "Alert volume");
    EXPECT_EQ(slider->accessibleDescription(), "70 percent");
    slider->setValue(slider->maximum());
    EXPECT_EQ(defaults.number("alertSoundVolume"), 1.0);
    EXPECT_EQ(find<QLabel>("volumeText")->text(), "100%");
    // With a preview playing, a slider move reaches the output immediately as a fade to the new
    // level.
    EXPECT_FLOAT_EQ(device.last()->m_fades.last().to, 1.0f) << "the playing preview follows at once";
    slider->setValue(0);
    EXPECT_EQ(find<QLabel>("volumeText")->text(), "0%");
    defaults.setDouble("alertSoundVolume", 0.29);
    EXPECT_EQ(find<QLabel>("volumeText")->text(), "29%");
    // An absurd stored value shows what the alert would use.
    defaults.setDouble("alertSoundVolume", 1e300);
    EXPECT_EQ(find<QLabel>("volumeText")->text(), "100%");
}

// A stored 0.287 shows as 28%, so the label does not round to the nearest percent, and merely
// showing it leaves the stored value untouched. The loop then steps the slider to its end and
// demands, at each step, a stored value equal to its percent divided by 100, e.g. 0.29 ==
// 29/100.0, with that percent shown.
TEST_F(SoundPreferences, EverySliderPositionStoresExactlyThePercentItShows)
{
    defaults.setDouble("alertSoundVolume", 0.287);
    make();
    auto* slider = find<QSlider>("volumeSlider");
    EXPECT_EQ(find<QLabel>("volumeText")->text(), "28%");
    EXPECT_EQ(defaults.number("alertSoundVolume"), 0.287) << "showing an odd value does not rewrite it";

    slider->setValue(0);
    QStringList mismatches;
    while (slider->value() < slider->maximum()) {
        QTest::keyClick(slider, Qt::Key_Right);
        // A missing value reads as -1, which can never match a shown percent, so it counts as a
        // mismatch.
        const double stored = defaults.number("alertSoundVolume").value_or(-1);
        const QString shown = find<QLabel>("volumeText")->text();
        if (shown != QString::number(qRound(stored * 100)) + u'%' || stored != qRound(stored * 100) / 100.0)
            mismatches << QString::number(stored, 'g', 17) + QStringLiteral(" shown as ") + shown;
    }
    EXPECT_EQ(mismatches, QStringList());
    EXPECT_EQ(defaults.number("alertSoundVolume"), 1.0);
}

// An unknown id falls back to VNL_Soft_Arrival, and a length differing only in case is rewritten
// to the lower-case raw value; both happen on construction. Valid values survive a rebuild.
TEST_F(SoundPreferences, InvalidStoredChoicesAreRepairedWhenShown)
{
    defaults.setString("alertSound", "Gong");
    defaults.setString("alertSoundLength", "Brief");
    make();
    EXPECT_EQ(defaults.string("alertSound"), "VNL_Soft_Arrival");
    EXPECT_EQ(defaults.string("alertSoundLength"), "brief");
    // A valid choice is left alone.
    view.reset();
    defaults.setString("alertSound", "Tink");
    defaults.setString("alertSoundLength", "extended");
    make();
    EXPECT_EQ(defaults.string("alertSound"), "Tink");
    EXPECT_EQ(defaults.string("alertSoundLength"), "extended");
}

// With an empty bundle the preview fails at once and the caption appears; choosing another sound
// hides it again.
TEST_F(SoundPreferences, FailureCaptionShowsAndGoesAway)
{
    bundle.m_files.clear();
    make();
    auto* failure = find<QLabel>("failureCaption");
    EXPECT_FALSE(failure->isVisible());
    QTest::mouseClick(find<AlertButton>("previewButton"), Qt::LeftButton);
    EXPECT_TRUE(failure->isVisible());
    EXPECT_EQ(
        failure->text(), "The sound couldn\u2019t play. Check your computer\u2019s audio output and try again.");
    choose(find<QComboBox>("soundPicker"), "Glass");
    EXPECT_FALSE(failure->isVisible());
}

TEST_F(SoundPreferences, HidingStopsThePreview)
{
    make();
    QTest::mouseClick(find<AlertButton>("previewButton"), Qt::LeftButton);
    ASSERT_TRUE(view->preview().isPlaying());
    // Hiding the view is enough to stop its preview; destroying it is not needed.
    view->hide();
    EXPECT_FALSE(view->preview().isPlaying());
}

} // namespace
} // namespace vantorel::test

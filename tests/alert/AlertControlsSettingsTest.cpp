/*
 * Tests the AlertControlsSettings readers over the fixture's settings store. Each reader takes
 * whatever is stored, of any type or missing, and returns a usable value without writing back.
 * Numbers fall back to a default when missing, of the wrong type or not finite, and are otherwise
 * clamped to a range. Sound names and lengths fall back unless they match exactly. sound() builds
 * a player through the fake device from the files the bundle lists, reading the store afresh at
 * every call.
 */
#include "alert/AlertControlsSettings.h"

#include "support/AlertFixture.h"
#include "support/FakeResourceBundle.h"

#include <cmath>
#include <limits>

namespace vantorel::test {
namespace {

using ControlsSettings = AlertFixture;

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// A stored value and what the reader gives for it.
struct NumberCase {
    const char* key;
    QVariant stored; // invalid: missing
    double expected;
};

TEST_F(ControlsSettings, NumbersAreDefaultedAndClamped)
{
    // Worked values: snooze minutes clamp to 1..1440, and the string "30" is not parsed, so it
    // gives the default 15. Volume maps true to 1 and clamps -3 to 0, while NaN and a list give
    // 0.7. Shortcut delay clamps 30 to 10. Dismiss seconds clamp 5 to 10 and 600.5 to 600, while
    // inf gives the default 60 rather than the upper bound.
    const NumberCase cases[] = {
        { "customSnoozeMinutes", 0, 1 },
        { "customSnoozeMinutes", 5000, 1440 },
        { "customSnoozeMinutes", QString("30"), 15 },
        { "customSnoozeMinutes", QVariant(), 15 },
        { "customSnoozeMinutes", 45.9, 45 }, // taken as a whole number
        { "alertSoundVolume", true, 1.0 },
        { "alertSoundVolume", false, 0.0 },
        { "alertSoundVolume", nan, 0.7 },
        { "alertSoundVolume", -3, 0 },
        { "alertSoundVolume", 0.25, 0.25 },
        { "alertSoundVolume", QVariantList { 1 }, 0.7 },
        { "alertShortcutDelay", 30, 10 },
        { "alertShortcutDelay", QVariant(), 0 },
        { "alertShortcutDelay", -inf, 0 },
        { "alertAutoDismissSeconds", 5, 10 },
        { "alertAutoDismissSeconds", inf, 60 },
        { "alertAutoDismissSeconds", 600.5, 600 },
        { "alertAutoDismissSeconds", QByteArray("90"), 60 },
    };
    for (const NumberCase& c : cases) {
        const QString key = QLatin1String(c.key);
        // An invalid QVariant stands for a missing key, so the key is removed to test the default.
        if (c.stored.isValid())
            defaults.set(key, c.stored);
        else
            defaults.remove(key);
        const std::string label = std::string(c.key) + " = " + c.stored.toString().toStdString();
        double read = 0;
        // Each key goes to its own reader; every key that is not named falls to dismissSeconds.
        if (key == "customSnoozeMinutes")
            read = AlertControlsSettings::snoozeMinutes(defaults);
        else if (key == "alertSoundVolume")
            read = AlertControlsSettings::volume(defaults);
        else if (key == "alertShortcutDelay")
            read = AlertControlsSettings::shortcutDelay(defaults);
        else
            read = AlertControlsSettings::dismissSeconds(defaults);
        EXPECT_NEAR(read, c.expected, 1e-6) << label;
        // The reader never writes: the odd value stays as stored.
        EXPECT_EQ(defaults.contains(key), c.stored.isValid()) << label;
        // Stored and read-back values are compared as text, which also matches NaN, a value that
        // never equals itself as a double.
        EXPECT_EQ(defaults.object(key).toString(), c.stored.toString()) << label;
    }
}

// A Setting's fallback of 99 lies outside the range 0..1, which shows that the fallback is not
// clamped.
TEST_F(ControlsSettings, NumberReturnsTheFallbackUnclampedForNonFiniteValues)
{
    const Setting<double> anything { QLatin1StringView("anything"), 99 };
    defaults.setDouble("anything", nan);
    // The fallback lies outside the range and is still returned as it is.
    EXPECT_EQ(AlertControlsSettings::number(defaults, anything, 0, 1), 99);
    defaults.setDouble("anything", 0.5);
    EXPECT_EQ(AlertControlsSettings::number(defaults, anything, 0, 1), 0.5);
    // A missing key also gives the fallback unclamped.
    EXPECT_EQ(AlertControlsSettings::number(defaults, Setting<double> { QLatin1StringView("missing"), -4 }, 0, 1), -4);
}

// Names are matched exactly and case-sensitively: "glass" falls back while "Glass" is kept. A
// number, an empty string or an unknown name all give VNL_Soft_Arrival.
TEST_F(ControlsSettings, SoundNameIsAlwaysACatalogueSound)
{
    struct Case {
        QVariant stored;
        QString expected;
    };
    const Case cases[] = {
        { QVariant(), "VNL_Soft_Arrival" },
        { QString(""), "VNL_Soft_Arrival" },
        { QString("glass"), "VNL_Soft_Arrival" },
        { QString("Sosumi2"), "VNL_Soft_Arrival" },
        { 7, "VNL_Soft_Arrival" },
        { QString("Glass"), "Glass" },
        { QString("VNL_Glass_Horizon"), "VNL_Glass_Horizon" },
    };
    for (const Case& c : cases) {
        if (c.stored.isValid())
            defaults.set("alertSound", c.stored);
        else
            defaults.remove("alertSound");
        EXPECT_EQ(AlertControlsSettings::soundName(defaults), c.expected) << c.stored.toString().toStdString();
    }
}

// Only the exact lowercase raw values are read; "Brief", "long" and a boolean all give brief only
// because brief is the default.
TEST_F(ControlsSettings, SoundLengthReadsOnlyExactRawValues)
{
    struct Case {
        QVariant stored;
        AlertSoundLength expected;
    };
    const Case cases[] = {
        { QVariant(), AlertSoundLength::brief },
        { QString("Brief"), AlertSoundLength::brief },
        { QString("long"), AlertSoundLength::brief },
        { QString("gentle"), AlertSoundLength::gentle },
        { QString("extended"), AlertSoundLength::extended },
        { true, AlertSoundLength::brief },
    };
    for (const Case& c : cases) {
        if (c.stored.isValid())
            defaults.set("alertSoundLength", c.stored);
        else
            defaults.remove("alertSoundLength");
        EXPECT_EQ(AlertControlsSettings::soundLength(defaults), c.expected) << c.stored.toString().toStdString();
    }
    // Also with a system sound selected; the catalogue ignores it there.
    defaults.setString("alertSound", "Glass");
    defaults.setString("alertSoundLength", "extended");
    EXPECT_EQ(AlertControlsSettings::soundLength(defaults), AlertSoundLength::extended);
}

TEST_F(ControlsSettings, SoundBuildsThePlayerOfTheStoredChoice)
{
    // The bundle holds only the files listed, so which file each choice plays is visible through
    // device.last().
    FakeResourceBundle bundle(
        { "sounds/VNL_Clear_Arrival.wav", "sounds/VNL_Clear_Arrival_Gentle.wav", "sounds/system/Glass.wav" });
    defaults.setString("alertSound", "VNL_Clear_Arrival");
    defaults.setString("alertSoundLength", "gentle");
    defaults.setDouble("alertSoundVolume", 0.3);
    auto player = AlertControlsSettings::sound(defaults, clock(), device, bundle);
    ASSERT_NE(player, nullptr);
    // The gentle length selects the "_Gentle" file of the chosen cue, and the stored volume of 0.3
    // reaches the player as a float.
    EXPECT_EQ(device.last()->path(), "bundle:/sounds/VNL_Clear_Arrival_Gentle.wav");
    EXPECT_FLOAT_EQ(device.last()->volume(), 0.3f);

    // The store is read afresh at every call.
    defaults.setString("alertSound", "bogus");
    auto fallback = AlertControlsSettings::sound(defaults, clock(), device, bundle);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(device.last()->path(), "bundle:/sounds/system/Glass.wav") << "the default cue has no file here";

    // With no files at all, sound() gives no player.
    bundle.m_files.clear();
    EXPECT_EQ(AlertControlsSettings::sound(defaults, clock(), device, bundle), nullptr);
}

} // namespace
} // namespace vantorel::test

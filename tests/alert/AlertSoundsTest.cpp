/*
 * Tests AlertSounds' catalogue and lookups: which ids are valid, cue order and titles, length raw
 * values and file suffixes, the mapping from an id and length to a bundle file, and the
 * notification sound name. A small RIFF reader then checks the real built-in cue and system files
 * for format, duration, loudness and silent edges. The last test checks which files QtSoundDevice
 * accepts, without ever starting playback.
 */
#include "alert/AlertSounds.h"

#include "alert/AlertResources.h"
#include "platform/linux/QtSoundDevice.h"
#include "support/AlertFixture.h"
#include "support/FakeResourceBundle.h"

#include <QFile>
#include <QtEndian>
#include <cmath>

namespace vantorel::test {
namespace {

using Sounds = AlertFixture;

// Matching is exact: case, leading spaces and length suffixes all make an id invalid.
TEST_F(Sounds, ValidIDsAreExactCatalogueNames)
{
    struct Case {
        QString id;
        bool valid;
    };
    const Case cases[] = {
        { "VNL_Soft_Arrival", true },
        { "VNL_The_Calm_Before_Noon", true },
        { "Tink", true },
        { "Glass", true },
        { "tink", false },
        { "glass", false },
        { "vnl_soft_arrival", false },
        { "", false },
        { "VNL_Soft_Arrival_Gentle", false },
        { " Glass", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(AlertSounds::validID(c.id), c.valid) << c.id.toStdString();
}

TEST_F(Sounds, CatalogueOrderAndTitles)
{
    const auto& cues = AlertSounds::recommended();
    ASSERT_EQ(cues.size(), 12);
    EXPECT_EQ(cues.first().id, "VNL_Soft_Arrival");
    EXPECT_EQ(cues.first().title, "Soft Arrival");
    EXPECT_EQ(cues[3].id, "VNL_Blueprints_for_Monday");
    EXPECT_DOUBLE_EQ(cues[2].seconds, 2.6);
    EXPECT_EQ(cues.last().id, "VNL_The_Calm_Before_Noon");
    for (const AlertSoundClip& clip : cues) {
        // The id is "VNL_" and the title with underscores for spaces.
        EXPECT_EQ(clip.id, "VNL_" + QString(clip.title).replace(' ', '_'));
        EXPECT_EQ(clip.filename(), clip.id + ".wav");
    }
    EXPECT_EQ(AlertSounds::system(),
        QStringList({ "Basso", "Blow", "Bottle", "Frog", "Funk", "Glass", "Hero", "Morse", "Ping", "Pop",
            "Purr", "Sosumi", "Submarine", "Tink" }));
}

TEST_F(Sounds, LengthRawValuesSuffixesAndTitles)
{
    EXPECT_EQ(rawValue(AlertSoundLength::brief), "brief");
    // Brief has no suffix, so the brief variant is the plain cue file.
    EXPECT_EQ(suffix(AlertSoundLength::brief), "");
    EXPECT_EQ(suffix(AlertSoundLength::gentle), "_Gentle");
    EXPECT_EQ(suffix(AlertSoundLength::extended), "_Extended");
    EXPECT_EQ(title(AlertSoundLength::brief), "Brief · about 3 seconds");
    EXPECT_EQ(title(AlertSoundLength::gentle), "Gentle · 6 seconds");
    EXPECT_EQ(title(AlertSoundLength::extended), "Extended · 10 seconds");
    EXPECT_EQ(alertSoundLengthFromRawValue(u"extended"), AlertSoundLength::extended);
    // Parsing is case-sensitive; "Brief" is rejected, and an empty string gives nullopt too.
    EXPECT_EQ(alertSoundLengthFromRawValue(u"Brief"), std::nullopt);
    EXPECT_EQ(alertSoundLengthFromRawValue(u""), std::nullopt);
}

// Which file a sound id opens, for each length, depending on which files the application has.
TEST_F(Sounds, ResolutionTable)
{
    const QString softBrief = "sounds/VNL_Soft_Arrival.wav";
    const QString softExtended = "sounds/VNL_Soft_Arrival_Extended.wav";
    const QString softGentle = "sounds/VNL_Soft_Arrival_Gentle.wav";
    const QString glass = "sounds/system/Glass.wav";
    const QString tink = "sounds/system/Tink.wav";
    struct Case {
        QString id;
        AlertSoundLength length;
        QSet<QString> files;
        std::optional<QString> opened; // none: no player
    };
    const Case cases[] = {
        { "VNL_Soft_Arrival", AlertSoundLength::extended, { softBrief, softExtended, glass }, softExtended },
        { "VNL_Soft_Arrival", AlertSoundLength::extended, { softBrief, glass }, softBrief },
        { "VNL_Soft_Arrival", AlertSoundLength::gentle, { softBrief, softGentle, softExtended }, softGentle },
        { "VNL_Soft_Arrival", AlertSoundLength::brief, { softBrief, softExtended }, softBrief },
        { "VNL_Soft_Arrival", AlertSoundLength::gentle, { glass }, glass },
        { "VNL_Soft_Arrival", AlertSoundLength::brief, {}, std::nullopt },
        { "Glass", AlertSoundLength::brief, { glass, softBrief }, glass },
        { "Tink", AlertSoundLength::extended, { glass, tink }, tink },
        { "Tink", AlertSoundLength::brief, { glass }, std::nullopt },
        { "Nonexistent", AlertSoundLength::brief, { glass }, glass },
        { "", AlertSoundLength::gentle, { glass }, glass },
        { "tink", AlertSoundLength::brief, { glass, tink }, glass },
    };
    for (const Case& c : cases) {
        FakeResourceBundle bundle(c.files);
        // The device is shared across cases, so its open log is cleared to count only this case's
        // open.
        device.m_opened.clear();
        const auto player = AlertSounds::sound(c.id, 0.5f, c.length, clock(), device, bundle);
        const std::string label = c.id.toStdString() + " " + rawValue(c.length).toStdString();
        if (c.opened) {
            ASSERT_NE(player, nullptr) << label;
            ASSERT_EQ(device.m_opened.size(), 1) << label;
            EXPECT_EQ(device.m_opened.first(), "bundle:/" + *c.opened) << label;
        } else {
            EXPECT_EQ(player, nullptr) << label;
            EXPECT_TRUE(device.m_opened.isEmpty()) << label;
        }
    }
}

// Resolution succeeds but the device refuses the path, which gives no player after exactly one
// attempt.
TEST_F(Sounds, FileThatCannotBeOpenedGivesNoPlayer)
{
    FakeResourceBundle bundle({ "sounds/system/Glass.wav" });
    device.m_openAll = false;
    EXPECT_EQ(AlertSounds::sound("Glass", 0.7f, AlertSoundLength::brief, clock(), device, bundle), nullptr);
    EXPECT_EQ(device.m_opened, QStringList { "bundle:/sounds/system/Glass.wav" });
}

TEST_F(Sounds, NotificationSoundTable)
{
    FakeResourceBundle bundle(
        { "sounds/VNL_Clear_Arrival.wav", "sounds/system/Ping.wav", "sounds/VNL_Soft_Arrival_Extended.wav" });
    struct Case {
        QString id;
        std::optional<QString> sound; // none: the default notification sound
    };
    // Only a cue whose brief file exists yields a file name; system sounds, cues with only a
    // length variant, and unknown ids give nullopt.
    const Case cases[] = {
        { "VNL_Clear_Arrival", "VNL_Clear_Arrival.wav" },
        { "Ping", std::nullopt },
        { "VNL_Soft_Arrival", std::nullopt }, // only a length variant exists
        { "Unknown", std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(AlertSounds::notificationSound(c.id, bundle), c.sound) << c.id.toStdString();
}

// The cues made at build time: every name of the catalogue is in the application, each a mono
// 16-bit PCM file of the promised length, at most -3 dBFS, starting and ending in silence.
struct Wave {
    int channels = 0;
    int rate = 0;
    int bits = 0;
    // Signed little-endian 16-bit values from the data chunk; they are only meaningful as such
    // when `bits` is 16.
    QList<qint16> samples;
};

// Needs at least a 12-byte RIFF/WAVE header and then walks chunks from offset 12, each with a
// 4-byte id and a little-endian 32-bit size. A chunk reaching past the end makes the whole read
// fail. Channels, rate and bits sit at offsets 2, 4 and 14 of the fmt body; without a fmt chunk
// they stay 0. Example: a 16-byte fmt chunk at 12 puts the next chunk at 12+8+16 = 36.
std::optional<Wave> readWave(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 44 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE") return std::nullopt;
    Wave w;
    qsizetype at = 12;
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        const auto size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        const char* body = bytes.constData() + at + 8;
        // Checked before the body is read, so a size that overstates the file cannot read past the
        // buffer.
        if (at + 8 + qsizetype(size) > bytes.size()) return std::nullopt;
        if (id == "fmt ") {
            w.channels = qFromLittleEndian<quint16>(body + 2);
            w.rate = int(qFromLittleEndian<quint32>(body + 4));
            w.bits = qFromLittleEndian<quint16>(body + 14);
        } else if (id == "data") {
            // An odd trailing byte in the data chunk is skipped, because each sample needs two
            // bytes.
            for (quint32 i = 0; i + 1 < size; i += 2)
                w.samples.append(qFromLittleEndian<qint16>(body + i));
        }
        // RIFF pads odd-sized chunks to an even length, so one extra byte is skipped after them.
        at += 8 + qsizetype(size) + (size & 1);
    }
    return w;
}

// Checks mono 16-bit PCM, a duration within 0.01 s, and a peak between -12 and -3 dBFS. Example: a
// peak of 16384 gives 20·log10(0.5) ≈ -6.02 dBFS and passes, while 32767 is about 0 dBFS and
// fails.
void expectWellMade(const QString& path, double seconds)
{
    SCOPED_TRACE(path.toStdString());
    const auto wave = readWave(path);
    ASSERT_TRUE(wave.has_value());
    EXPECT_EQ(wave->channels, 1);
    EXPECT_EQ(wave->bits, 16);
    // Asserted before the duration division below.
    ASSERT_GT(wave->rate, 0);
    EXPECT_NEAR(double(wave->samples.size()) / wave->rate, seconds, 0.01);
    int peak = 0;
    for (qint16 s : wave->samples)
        peak = std::max(peak, std::abs(int(s)));
    const double dbfs = 20 * std::log10(double(peak) / 32768.0);
    EXPECT_LE(dbfs, -3.0);
    EXPECT_GT(dbfs, -12.0); // audible, not silence
    // No click: the first and last samples are close to silence.
    EXPECT_LE(std::abs(int(wave->samples.first())), 400);
    EXPECT_EQ(wave->samples.last(), 0);
}

// Each cue must have a brief file matching its catalogue length, plus a gentle 6 s and an extended
// 10 s file. Each system sound must exist and be well formed. Names outside the catalogue, and
// paths containing "..", resolve to nothing.
TEST(SoundResources, EveryCueAndSystemSoundIsBuiltIn)
{
    AlertResources::load();
    QtResourceBundle bundle;
    for (const AlertSoundClip& clip : AlertSounds::recommended()) {
        const auto brief = bundle.path("sounds/" + clip.id, "wav");
        ASSERT_TRUE(brief.has_value()) << clip.id.toStdString();
        expectWellMade(*brief, clip.seconds);
        for (auto [length, seconds] :
            { std::pair { AlertSoundLength::gentle, 6.0 }, { AlertSoundLength::extended, 10.0 } }) {
            const auto file = bundle.path("sounds/" + clip.id + suffix(length), "wav");
            ASSERT_TRUE(file.has_value()) << clip.id.toStdString();
            expectWellMade(*file, seconds);
        }
    }
    for (const QString& name : AlertSounds::system()) {
        const auto file = bundle.path("sounds/system/" + name, "wav");
        ASSERT_TRUE(file.has_value()) << name.toStdString();
        const auto wave = readWave(*file);
        ASSERT_TRUE(wave.has_value());
        // The expected duration comes from the file itself, so for system sounds only format,
        // level and edges are really tested.
        expectWellMade(*file, double(wave->samples.size()) / wave->rate);
    }
    EXPECT_FALSE(bundle.path("sounds/VNL_Nothing", "wav").has_value());
    EXPECT_FALSE(bundle.path("sounds/../sounds/VNL_Soft_Arrival", "wav").has_value());
}

// The real device is not started here (its sample cache outlives the test process's tidy-up);
// what it accepts is decided before any playing begins.
TEST(SoundResources, RealDeviceOpensOnlyWaveFiles)
{
    AlertResources::load();
    QFile cue(":/sounds/system/Glass.wav");
    ASSERT_TRUE(cue.open(QIODevice::ReadOnly));
    // Judged from the first 12 bytes; the four bytes "RIFF" alone are not enough to count as a
    // wave.
    EXPECT_TRUE(QtSoundDevice::looksLikeWave(cue.read(12)));
    QFile svg(":/artwork/AlertReminder.svg");
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    EXPECT_FALSE(QtSoundDevice::looksLikeWave(svg.read(12)));
    EXPECT_FALSE(QtSoundDevice::looksLikeWave("RIFF"));
    QtSoundDevice device;
    // Both a non-wave resource and a missing file give no output.
    EXPECT_EQ(device.open(":/artwork/AlertReminder.svg"), nullptr);
    EXPECT_EQ(device.open("/nonexistent/file.wav"), nullptr);
    // Without an audio output even a good cue gives nothing to play, so its preview fails at once
    // instead of showing "playing" for a sound that never starts.
    QtSoundDevice silent([] { return false; });
    EXPECT_EQ(silent.open(":/sounds/system/Glass.wav"), nullptr);
}

} // namespace
} // namespace vantorel::test

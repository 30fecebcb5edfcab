/*
 * Tests for the alert style gallery, which previews one alert priority in a card that is chosen
 * from a combo box. Each test builds a gallery over the fixture's defaults and preferences and a
 * sample source that records its calls. It then reads the preview's named child widgets and the
 * gallery's priority and tint. The table test walks all four priorities through the picker and the
 * fullscreen button. The other tests cover the starting state, how only the card follows the
 * appearance setting, and the artwork switch.
 */
#include "alert/AlertStyleGallery.h"

#include "alert/AlertArtwork.h"
#include "alert/AlertButton.h"
#include "alert/AlertLook.h"
#include "alert/AlertSchemePalette.h"
#include "alert/SampleAlerts.h"
#include "support/AlertFixture.h"
#include "support/TestPrinters.h"

#include <QComboBox>
#include <QLabel>

namespace vantorel::test {
namespace {

// Records which sample alert the gallery asked for, the information demo as "information" and any
// other as the raw value of its tone, so a test can compare the whole call list.
class RecordingSamples : public SampleAlerts {
public:
    void demoInformation() override { calls.append(QStringLiteral("information")); }
    void demo(AlertTone tone) override { calls.append(rawValue(tone)); }
    QStringList calls;
};

class AlertStyleGalleryTest : public AlertFixture {
protected:
    // Looks a label up by object name; a missing label yields "<missing>", so the comparison fails
    // with readable text instead of dereferencing null.
    QString text(AlertStyleGallery& gallery, const char* name)
    {
        auto* label = gallery.findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<missing>");
    }
    RecordingSamples samples;
};

// One table row: the priority, the picker entry that selects it, and the title, artwork name and
// sample call the preview is expected to show for it.
struct GalleryCase {
    AlertPriority priority;
    const char* label;
    const char* title;
    const char* artwork;
    const char* call;
};
void PrintTo(const GalleryCase& c, std::ostream* os)
{
    *os << c.label;
}

class GalleryTable : public AlertStyleGalleryTest, public ::testing::WithParamInterface<GalleryCase> { };

TEST_P(GalleryTable, EachPriorityIsLabelledIllustratedTintedAndPreviewed)
{
    const GalleryCase& c = GetParam();
    AlertStyleGallery gallery(samples, defaults, prefs);
    auto* picker = gallery.findChild<QComboBox*>(QStringLiteral("previewStylePicker"));
    // Selects by visible text, so each row's label must match the picker's wording exactly.
    picker->setCurrentIndex(picker->findText(QString::fromUtf8(c.label)));
    EXPECT_EQ(gallery.priority(), c.priority);
    EXPECT_EQ(text(gallery, "previewBadge"), QString::fromUtf8(c.label));
    EXPECT_EQ(text(gallery, "previewTitle"), QString::fromUtf8(c.title));
    EXPECT_EQ(gallery.findChild<AlertArtwork*>()->imageName(), QString::fromUtf8(c.artwork));
    EXPECT_EQ(gallery.cardTint(), color(c.priority));
    gallery.findChild<AlertButton*>(QStringLiteral("tryFullscreenButton"))->click();
    // One press must produce exactly one sample call, so the list is compared whole rather than
    // checked for membership.
    EXPECT_EQ(samples.calls, QStringList { QString::fromUtf8(c.call) });
    EXPECT_TRUE(defaults.object(QStringLiteral("alertAppearance")).isNull()) << "the gallery wrote a setting";
}

// Instances are named by the raw value of their priority, while PrintTo above shows the picker
// label in failure output.
INSTANTIATE_TEST_SUITE_P(Gallery, GalleryTable,
    ::testing::Values(GalleryCase { AlertPriority::informational, "Informational", "A little heads-up.",
                          "AlertInformation", "information" },
        GalleryCase {
            AlertPriority::gentle, "Gentle reminder", "A moment for yourself.", "AlertReminder", "reminder" },
        GalleryCase { AlertPriority::timeSensitive, "Time-sensitive", "Your team is waiting.",
            "AlertUpcoming", "upcoming" },
        GalleryCase {
            AlertPriority::urgent, "High priority", "An important call.", "AlertStarting", "startingNow" }),
    [](const auto& info) { return std::string(rawValue(info.param.priority).toStdString()); });

TEST_F(AlertStyleGalleryTest, ANewGalleryStartsAtGentleAndFollowsTheAppearanceInItsCardOnly)
{
    AlertStyleGallery gallery(samples, defaults, prefs);
    EXPECT_EQ(gallery.priority(), AlertPriority::gentle);
    EXPECT_EQ(text(gallery, "previewDismiss"), QStringLiteral("Dismiss · Esc"));
    EXPECT_EQ(text(gallery, "previewCaption"),
        QStringLiteral("Color follows the event. You can override it in Event Details."));
    const QColor windowBefore = gallery.palette().color(QPalette::Window);

    // "sepia" is not a known appearance, so it is expected to fall back to the same scheme as
    // "system", which depends on the fixture's preferences.
    const struct {
        const char* appearance;
        AlertColorScheme scheme;
    } cases[] = { { "dark", AlertColorScheme::dark }, { "light", AlertColorScheme::light },
        { "system", AlertSchemePalette::system(prefs) }, { "sepia", AlertSchemePalette::system(prefs) } };
    for (const auto& c : cases) {
        defaults.setString(QStringLiteral("alertAppearance"), QString::fromLatin1(c.appearance));
        EXPECT_EQ(gallery.card()->palette().color(QPalette::Window),
            AlertSchemePalette::palette(c.scheme).color(QPalette::Window))
            << c.appearance;
        // Only the card's palette may change; the gallery's own window colour must stay as it was
        // before any setting was written.
        EXPECT_EQ(gallery.palette().color(QPalette::Window), windowBefore) << c.appearance;
    }
}

TEST_F(AlertStyleGalleryTest, TurningArtworkOffShowsTheSymbolInstead)
{
    AlertStyleGallery gallery(samples, defaults, prefs);
    gallery.setPriority(AlertPriority::urgent);
    auto* artwork = gallery.findChild<AlertArtwork*>();
    EXPECT_TRUE(artwork->showsArtwork());
    // The setting is changed after construction and must reach the existing artwork widget, which
    // then names a symbol instead of the priority's artwork while the title stays the same.
    defaults.setBool(QStringLiteral("showAlertArtwork"), false);
    EXPECT_FALSE(artwork->showsArtwork());
    EXPECT_EQ(artwork->imageName(), QStringLiteral("exclamationmark.circle"));
    EXPECT_EQ(text(gallery, "previewTitle"), QStringLiteral("An important call."));
}

} // namespace
} // namespace vantorel::test

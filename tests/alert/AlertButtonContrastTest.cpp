/*
 * Checks that alert text stays readable against what it is drawn on. The plain test drives
 * AlertContrast's fill adjustment over a small table of fills and inks. The fixture test applies
 * each look to the shared settings and builds an OverlayView for each kind of alert. It then grabs
 * the view as an image and compares each visible, enabled AlertButton's text colour with a pixel
 * sampled from its fill. The Dismiss key badge is checked the same way, and so are the card's own
 * texts where the picture holds what lies behind them. A look must be applied before its views are
 * built, because each view reads the settings, prefs and clock from the fixture.
 */
#include "alert/AlertButton.h"
#include "alert/AlertContrast.h"
#include "alert/AlertInteractionState.h"
#include "alert/DismissButton.h"
#include "alert/OverlayView.h"
#include "engine/AlertThemeDefinition.h"
#include "platform/SettingsKeys.h"
#include "support/AlertFixture.h"
#include "support/PixelContrast.h"
#include "support/TestPrinters.h"
#include "support/TextContrast.h"

#include <QImage>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace vantorel::test {
namespace {

// The fixed moment the clock is set to. Alert dates and shortcut readiness count from it, and
// meetings are scheduled 240 and 300 after it.
constexpr TimePoint start = 800'000'000;

// Parses a literal link for the alert tables.
Url link(const char* text)
{
    // The parse result is dereferenced without a check, so only texts that Url::parse accepts may
    // be passed.
    return *Url::parse(QString::fromUtf8(text));
}

TEST(AlertContrast, AFillKeepsItsHueAndIsMadeDeepOrLightEnoughForItsInk)
{
    const QColor white(Qt::white);
    const QColor black(Qt::black);
    // Each case names a fill, the ink drawn on it and whether readableFill must change the fill to
    // reach textMinimum.
    const struct {
        const char* name;
        QColor fill;
        QColor ink;
        bool changed;
    } cases[] = {
        { "white on the light accent", QColor(0, 122, 255), white, true },
        { "white on the dark accent", QColor(10, 132, 255), white, true },
        { "white on navy already reads", QColor(0, 40, 120), white, false },
        { "dark text on a pale fill reads", QColor(230, 230, 235), QColor(29, 29, 31), false },
        { "dark text on a mid grey is lightened", QColor(110, 110, 115), QColor(29, 29, 31), true },
        { "black on black becomes white", black, black, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The result must reach textMinimum against the ink, and it must differ from the given
        // fill exactly when the case says it changes.
        const QColor fill = AlertContrast::readableFill(c.fill, c.ink);
        EXPECT_GE(AlertContrast::ratio(fill, c.ink), AlertContrast::textMinimum);
        EXPECT_EQ(fill != c.fill, c.changed);
        // The hue stays: deepened towards black, or lightened towards white, never another colour.
        if (c.changed && c.fill != c.ink) {
            EXPECT_EQ(fill.hue(), c.fill.hue());
        }
    }
    // White on black is the widest ratio the contrast formula gives.
    EXPECT_NEAR(AlertContrast::ratio(white, black), 21, 1e-9);
    // over() blends a translucent colour onto an opaque one: black at alpha 51 is 51/255 = 0.2
    // opaque, so white keeps 0.8 of 255, which is 204 in each channel.
    EXPECT_EQ(AlertContrast::over(QColor(0, 0, 0, 51), white), QColor(204, 204, 204));
}

// Every button of every kind of alert, in each look, as it is drawn: the colour its text is drawn
// in against its fill as it shows on screen (a translucent fill over the card and the backdrop).
class AlertButtonContrastTest : public AlertFixture {
protected:
    // One kind of alert: a name for the trace and the occurrence the view is built from.
    struct Kind {
        const char* name;
        AlertOccurrence alert;
    };
    // One look. Appearance and surface are stored as raw strings under their settings keys, and a
    // theme name switches on the custom theme.
    struct Look {
        const char* name;
        const char* appearance;
        const char* surface;
        bool increasedContrast = false;
        // A custom theme's name, from the presets.
        const char* theme = nullptr;
    };

    // The alerts differ by id prefix and by which of scheduledDate, joinURL, joinURLs and
    // breakDurationSeconds they set; these are the inputs the view can tell kinds apart by.
    static QList<Kind> kinds()
    {
        const auto item = [](const char* id, const char* title) {
            return AlertOccurrence { .id = QString::fromUtf8(id), .title = QString::fromUtf8(title), .date = start,
                .source = QStringLiteral("Work") };
        };
        // A meeting scheduled 240 after start, with a main link and one more link.
        AlertOccurrence meeting = item("apple:M", "Planning");
        meeting.scheduledDate = start + 240;
        meeting.joinURL = link("https://meet.example.com/a");
        meeting.joinURLs = QList<Url> { link("https://video.example.org/b") };
        // A meeting with a join link but no scheduled date.
        AlertOccurrence startedMeeting = item("google:S", "Review");
        startedMeeting.joinURL = link("https://meet.example.com/s");
        AlertOccurrence breakTime = item("break:chime:B", "Stretch");
        breakTime.breakDurationSeconds = 300;
        AlertOccurrence previewMeeting = item("preview:meeting:P", "Sample meeting");
        previewMeeting.scheduledDate = start + 300;
        previewMeeting.joinURL = link("https://meet.example.com/p");
        return {
            { "meeting", meeting },
            { "meeting that has started", startedMeeting },
            { "calendar reminder", item("reminder:R", "Send the contract") },
            { "own reminder", item("custom:C", "Call the bank") },
            { "chime", item("break:chime:C", "On the hour") },
            { "break", breakTime },
            { "preview of a reminder", item("preview:reminder:", "A little heads-up.") },
            { "preview of a meeting", previewMeeting },
        };
    }

    // Six combinations of appearance, surface and increased contrast, then three preset themes on
    // the "system" appearance.
    static QList<Look> looks()
    {
        return {
            { "light glass", "light", "glass" },
            { "light solid", "light", "solid" },
            { "dark glass", "dark", "glass" },
            { "dark solid", "dark", "solid" },
            { "light, high contrast", "light", "glass", true },
            { "dark, high contrast", "dark", "glass", true },
            { "theme Midnight", "system", "glass", false, "Midnight" },
            { "theme Daylight", "system", "glass", false, "Daylight" },
            { "theme Forest", "system", "solid", false, "Forest" },
        };
    }

    // Writes every key of a look, including increased contrast and the theme flag, so no setting
    // carries over from the look before.
    void apply(const Look& look)
    {
        defaults.setString(SettingsKeys::alertAppearance, QString::fromUtf8(look.appearance));
        defaults.setString(SettingsKeys::alertSurface, QString::fromUtf8(look.surface));
        prefs.setIncreasedContrast(look.increasedContrast);
        defaults.setBool(SettingsKeys::customAlertThemeEnabled, look.theme != nullptr);
        // Theme data is written only for a preset whose name matches; a preset that fails to
        // encode stores empty data.
        if (!look.theme) return;
        for (const AlertThemeDefinition& preset : AlertThemeDefinition::presets())
            if (preset.name == QString::fromUtf8(look.theme))
                defaults.setData(SettingsKeys::alertThemeData, preset.encoded().value_or(QByteArray()));
    }

    // Builds a view whose callbacks do nothing: join and completeReminder finish at once with
    // success, since only the drawing is measured.
    std::unique_ptr<OverlayView> view(const AlertOccurrence& alert)
    {
        OverlayView::Inputs inputs;
        inputs.alert = alert;
        inputs.dismiss = [] {};
        inputs.join = [](Url) -> QCoro::Task<Fallible<>> { co_return Fallible<> {}; };
        inputs.snooze = [](qint64) {};
        inputs.snoozeUntil = [](TimePoint) {};
        inputs.completeReminder = []() -> QCoro::Task<bool> { co_return true; };
        inputs.shortcutReadyAt = start;
        inputs.interaction = std::make_shared<AlertInteractionState>();
        inputs.clock = &clock();
        inputs.defaults = &defaults;
        inputs.prefs = &prefs;
        inputs.material = &material;
        inputs.sound = &device;
        return std::make_unique<OverlayView>(std::move(inputs), start);
    }

    // The colour the button's text is drawn in: its own, or that of the labels it holds.
    static QList<QColor> inks(const AlertButton* button)
    {
        // A button with no labels is judged by its own text colour. Labels with empty text are
        // skipped, and the Active colour of the label's foreground role is the one used.
        const QList<QLabel*> labels = button->findChildren<QLabel*>();
        if (labels.isEmpty()) return { button->textColor() };
        QList<QColor> out;
        for (const QLabel* label : labels)
            if (!label->text().isEmpty()) out.append(label->palette().color(QPalette::Active, label->foregroundRole()));
        return out;
    }
};

TEST_F(AlertButtonContrastTest, EveryButtonsTextReadsOnItsFillInEveryLookOfEveryKind)
{
    // Pins the clock to start so each alert's times read the same in every case.
    clock().set(start);
    int prominentSeen = 0;
    for (const Look& look : looks()) {
        apply(look);
        for (const Kind& kind : kinds()) {
            SCOPED_TRACE(std::string(kind.name) + ", " + look.name);
            auto shown = view(kind.alert);
            // A fixed size keeps the layout alike for every kind and look.
            shown->resize(1280, 800);
            shown->show();
            // The view must be exposed before it is grabbed; if it is not, the test stops here.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(shown.get()));
            // The whole view is drawn into one image, so translucent fills are measured as blended
            // over the card and backdrop.
            const QImage picture = shown->grab().toImage();
            bool prominent = false;
            for (AlertButton* button : shown->findChildren<AlertButton*>()) {
                // Hidden or disabled buttons are not measured, and they do not count as the
                // prominent one.
                if (!button->isVisibleTo(shown.get()) || !button->isEnabled()) continue;
                prominent = prominent || button->isProminent();
                // Beside the label, inside the border and the focus ring: the fill as it shows.
                const QPoint inside = button->mapTo(shown.get(), QPoint(6, button->height() / 2));
                const QColor fill = picture.pixelColor(inside);
                for (const QColor& ink : inks(button)) {
                    EXPECT_GE(AlertContrast::ratio(ink, fill), AlertContrast::textMinimum)
                        << button->objectName().toStdString() << (button->isProminent() ? " (primary)" : " (secondary)")
                        << ": text " << ink.name().toStdString() << " on " << fill.name().toStdString();
                }
                // The key badge inside Dismiss: its small letters as they are drawn, on the key as
                // it shows beside them. Smoothing keeps thin letters from reaching their colour.
                if (auto* dismiss = qobject_cast<DismissButton*>(button)) {
                    // Every kind is expected to show the key badge inside its Dismiss button.
                    const QLabel* key = dismiss->keyCap();
                    ASSERT_TRUE(key->isVisibleTo(shown.get()));
                    // The key's fill is sampled 3 pixels in from its left edge at mid height.
                    const QColor keyFill = picture.pixelColor(key->mapTo(shown.get(), QPoint(3, key->height() / 2)));
                    const QRect letters(
                        key->mapTo(shown.get(), key->contentsRect().topLeft()), key->contentsRect().size());
                    // The letters are judged by the Ink that strongest finds over the badge's
                    // contents rect against the key's fill, not by a set colour.
                    const Ink ink = strongest(picture, letters, keyFill);
                    EXPECT_GE(ink.contrast, AlertContrast::textMinimum)
                        << "Esc badge" << (button->isProminent() ? " (primary)" : " (secondary)") << ": text "
                        << ink.color.name().toStdString() << " on " << keyFill.name().toStdString();
                }
            }
            // At least one visible, enabled button must be prominent in every kind and look.
            EXPECT_TRUE(prominent) << "every kind has a primary button";
            // The alert's own texts, its footer among them, as drawn on the card. On glass the
            // card lets the desktop through, which the picture does not hold.
            if (qstrcmp(look.surface, "solid") == 0 || look.increasedContrast || look.theme) {
                const TextContrast texts = TextContrast::of(shown.get());
                // The footer must be among the measured names, which shows the measurement reached
                // it.
                EXPECT_TRUE(texts.measured.contains(QStringLiteral("alertFooter")))
                    << texts.measured.join(u' ').toStdString();
                EXPECT_TRUE(texts.unreadable.isEmpty()) << texts.unreadable.join(u'\n').toStdString();
            }
            // Adds 1 for each case that had a prominent button.
            prominentSeen += prominent;
        }
    }
    // With 9 looks and 8 kinds, all 72 cases must have had a prominent button.
    EXPECT_EQ(prominentSeen, looks().size() * kinds().size());
    // Increased contrast is turned back off after the last look, which sets it on.
    prefs.setIncreasedContrast(false);
}

} // namespace
} // namespace vantorel::test

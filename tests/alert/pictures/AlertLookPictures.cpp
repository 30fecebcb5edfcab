// Pictures of the alert's look components, backdrops and style gallery, composed as the desktop
// would show them, written into the build folder (tests/alert/screenshots) for people to look at.
#include "DesktopPicture.h"
#include "alert/AlertArtwork.h"
#include "alert/AlertBackdrop.h"
#include "alert/AlertButton.h"
#include "alert/AlertControlGroup.h"
#include "alert/AlertGlow.h"
#include "alert/AlertLook.h"
#include "alert/AlertReadingSurface.h"
#include "alert/AlertSchemePalette.h"
#include "alert/AlertSoundPreferences.h"
#include "alert/AlertStyleGallery.h"
#include "alert/AlertThemeEnvironment.h"
#include "alert/ProminentLabel.h"
#include "alert/SampleAlerts.h"
#include "alert/SymbolImage.h"
#include "platform/ResourceBundle.h"
#include "support/AlertFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vantorel::test {
namespace {

// Every picture in this file is written into the one folder this returns.
QString screenshotFolder()
{
    return DesktopPicture::folder();
}

QPalette schemePalette(AlertColorScheme scheme)
{
    return AlertSchemePalette::palette(scheme);
}

using DesktopPicture::compose;

// Builds a centred, word-wrapping plain-text label, so the content is never read as rich text. The
// ink is taken by value, so the alpha set here changes only this label's copy; secondary lines
// pass 0.62 to dim the text, and 1 leaves it fully opaque.
QLabel* text(const QString& content, qreal pointSize, QFont::Weight weight, QWidget* parent, QColor ink,
    qreal alpha = 1)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(content);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QFont f = label->font();
    f.setPointSizeF(pointSize);
    f.setWeight(weight);
    label->setFont(f);
    QPalette pal = label->palette();
    ink.setAlphaF(float(alpha));
    pal.setColor(QPalette::WindowText, ink);
    label->setPalette(pal);
    return label;
}

// Artwork, priority, tone, title, time and actions on a reading card over a backdrop: the look
// components put together the way an alert uses them.
std::unique_ptr<QWidget> scene(const UserDefaults& defaults, const DisplayPrefs& prefs, WindowMaterial& material, AlertPriority priority, AlertTone tone,
    bool translucent, AlertColorScheme scheme, std::optional<AlertThemePalette> theme, QSize size)
{
    // The root's palette must be final before the ink is read further down. A theme replaces both
    // the scheme argument and WindowText, so with a theme the scheme passed in only matters when
    // the theme is absent.
    auto root = std::make_unique<QWidget>();
    root->setPalette(theme ? schemePalette(theme->colorScheme()) : schemePalette(scheme));
    if (theme) {
        QPalette pal = root->palette();
        pal.setColor(QPalette::WindowText, theme->foreground());
        root->setPalette(pal);
    }
    // The root is sized before the backdrop copies its rect, so the backdrop covers the whole
    // picture.
    root->resize(size);
    // The theme is attached to the root before any child is created.
    AlertThemeEnvironment::set(root.get(), theme);
    auto* backdrop = new AlertBackdrop(defaults, prefs, material, theme, translucent, priority, root.get());
    backdrop->setColorScheme(theme ? theme->colorScheme() : scheme);
    backdrop->setGeometry(root->rect());

    auto* surface = new AlertReadingSurface(theme, translucent, root.get());
    surface->setColorScheme(theme ? theme->colorScheme() : scheme);
    // This is read after the theme's foreground has been written into the palette, so every text
    // line and the priority symbol use the theme's ink when there is one.
    const QColor ink = root->palette().color(QPalette::WindowText);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(40, 40, 40, 40);
    column->setSpacing(18);
    // The artwork is built from the same tone and priority as the labels under it, so the picture
    // stays consistent.
    auto* art = new AlertArtwork(defaults, tone, 112, priority, content);
    column->addWidget(art, 0, Qt::AlignHCenter);
    // A small row holds the priority's symbol beside its label. The row is centred as one item
    // rather than as two separate widgets.
    auto* badge = new QWidget(content);
    auto* badgeRow = new QHBoxLayout(badge);
    badgeRow->setContentsMargins(0, 0, 0, 0);
    badgeRow->setSpacing(6);
    auto* icon = new QLabel(badge);
    icon->setPixmap(
        SymbolImage::pixmap(symbol(priority), 18, root->palette().color(QPalette::WindowText), 1));
    badgeRow->addWidget(icon);
    badgeRow->addWidget(text(label(priority), 13, QFont::DemiBold, badge, ink));
    column->addWidget(badge, 0, Qt::AlignHCenter);
    // The tone name is a secondary line, drawn at reduced alpha like the time and hint lines
    // below.
    column->addWidget(text(label(tone), 12, QFont::Normal, content, ink, 0.62));
    column->addWidget(text(QStringLiteral("Quarterly planning review"), 30, QFont::DemiBold, content, ink));
    column->addWidget(text(QStringLiteral("Starts in 4m 05s"), 17, QFont::Normal, content, ink));
    column->addWidget(text(QStringLiteral("Work · Today at 14:30"), 11.5, QFont::Normal, content, ink, 0.62));

    auto* actions = new QWidget;
    auto* row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 4, 0, 0);
    row->setSpacing(12);
    // Only "Join meeting" is prominent. All three buttons are large, so the row shows the
    // prominent and plain styles at one size.
    auto* join = new AlertButton(prefs, QStringLiteral("Join meeting"), actions);
    join->setSymbol(QStringLiteral("video"));
    join->setProminent(true);
    join->setLarge(true);
    auto* dismiss = new AlertButton(prefs, QStringLiteral("Dismiss"), actions);
    dismiss->setLarge(true);
    auto* snooze = new AlertButton(prefs, QStringLiteral("Snooze"), actions);
    snooze->setSymbol(QStringLiteral("clock.arrow.circlepath"));
    snooze->setLarge(true);
    // The empty menu gives snooze a menu. It is parented to the button, so Qt deletes it with the
    // button.
    snooze->setMenu(new QMenu(snooze));
    // The font is set after construction, so it overrides whatever size each button starts with.
    for (AlertButton* b : { join, dismiss, snooze }) {
        QFont f = b->font();
        f.setPointSizeF(12.5);
        b->setFont(f);
    }
    row->addWidget(join);
    row->addWidget(dismiss);
    row->addWidget(snooze);
    auto* group = new AlertControlGroup(content);
    group->setContent(actions);
    column->addWidget(group, 0, Qt::AlignHCenter);
    column->addWidget(text(QStringLiteral("Press Esc to dismiss"), 10.5, QFont::Normal, content, ink, 0.62));
    surface->setContent(content);
    // The card keeps its preferred height but is at least 620 wide. Example: a hint of 540×700
    // becomes 620×700, which is centred in 1280×800 at (330, 50). A hint taller than the picture
    // gives a negative y, and the card overflows equally at top and bottom.
    const QSize card = surface->sizeHint().expandedTo(QSize(620, 0));
    surface->setGeometry(
        QRect(QPoint((size.width() - card.width()) / 2, (size.height() - card.height()) / 2), card));
    // The surface is handed over only after its geometry is final.
    backdrop->setReadingSurface(surface);
    return root;
}

// The shared fixture supplies defaults, prefs, material, device and clock() to every test here.
class AlertLookPictures : public AlertFixture { };

TEST_F(AlertLookPictures, BackdropsForEachPriority)
{
    const QString folder = screenshotFolder();
    const QSize size(1280, 800);
    // One tone per priority, indexed by int(priority). This needs every priority in
    // allAlertPriorities to convert to 0–3.
    const AlertTone tones[]
        = { AlertTone::reminder, AlertTone::breakTime, AlertTone::upcoming, AlertTone::startingNow };
    // Each priority gets four pictures: glass and solid, each in light and dark. Example name:
    // backdrop-<raw value>-glass-dark.png.
    for (AlertPriority priority : allAlertPriorities)
        for (bool translucent : { true, false })
            for (AlertColorScheme scheme : { AlertColorScheme::light, AlertColorScheme::dark }) {
                const AlertTone tone = tones[int(priority)];
                auto root = scene(defaults, prefs, material, priority, tone, translucent, scheme, std::nullopt, size);
                const QString name = QStringLiteral("%1/backdrop-%2-%3-%4.png")
                                         .arg(folder, rawValue(priority), translucent ? "glass" : "solid",
                                             scheme == AlertColorScheme::dark ? "dark" : "light");
                // The translucent flag goes to compose as well as to the scene, so glass pictures
                // are composed with translucency and solid ones without.
                ASSERT_TRUE(compose(*root, translucent).save(name)) << name.toStdString();
            }
    // Each preset theme is shown with one fixed priority and tone. The light scheme passed here is
    // ignored inside scene, because the theme's own scheme wins.
    for (const AlertThemeDefinition& definition : AlertThemeDefinition::presets())
        for (bool translucent : { true, false }) {
            auto root = scene(defaults, prefs, material, AlertPriority::timeSensitive, AlertTone::upcoming, translucent,
                AlertColorScheme::light, AlertThemePalette { definition }, size);
            const QImage image = compose(*root, translucent);
            const QString name = QStringLiteral("%1/theme-%2-%3.png")
                                     .arg(folder, definition.name.toLower(), translucent ? "glass" : "solid");
            ASSERT_TRUE(image.save(name)) << name.toStdString();
        }
}

TEST_F(AlertLookPictures, Components)
{
    const QString folder = screenshotFolder();
    for (AlertColorScheme scheme : { AlertColorScheme::light, AlertColorScheme::dark }) {
        // One sheet per scheme. The sheet fills its own background, so each picture shows that
        // scheme's window colour.
        QWidget sheet;
        sheet.setPalette(schemePalette(scheme));
        sheet.setAutoFillBackground(true);
        auto* column = new QVBoxLayout(&sheet);
        column->setContentsMargins(32, 32, 32, 32);
        column->setSpacing(24);

        auto* artworks = new QHBoxLayout;
        artworks->setSpacing(28);
        // One artwork per priority, all with the same tone, so only the priority differs between
        // them. Each is created without a parent and is reparented when the layout is installed on
        // the sheet.
        for (AlertPriority p : allAlertPriorities)
            artworks->addWidget(new AlertArtwork(defaults, AlertTone::reminder, 96, p));
        column->addLayout(artworks);

        auto* symbols = new QHBoxLayout;
        symbols->setSpacing(20);
        const QStringList names { "info.circle", "bell", "clock", "exclamationmark.circle", "cup.and.saucer",
            "calendar.badge.clock", "calendar.badge.exclamationmark", "play.rectangle", "play.fill",
            "stop.fill", "speaker.wave.2", "timer", "checkmark.circle", "video", "clock.arrow.circlepath" };
        for (const QString& n : names) {
            auto* l = new QLabel;
            // Each symbol is tinted with the sheet's WindowText, so it matches the scheme being
            // drawn.
            l->setPixmap(SymbolImage::pixmap(n, 28, sheet.palette().color(QPalette::WindowText), 1));
            symbols->addWidget(l);
        }
        // The stretch keeps the symbols packed at the left instead of spread across the width.
        symbols->addStretch();
        column->addLayout(symbols);

        // Adds one row of button variants. A themed row fills with the theme's background; an
        // unthemed row leaves the holder transparent, so the sheet shows through.
        auto addButtons = [&](std::optional<AlertThemePalette> theme) {
            auto* holder = new QWidget;
            if (theme) {
                holder->setAutoFillBackground(true);
                QPalette pal = holder->palette();
                pal.setColor(QPalette::Window, theme->background());
                holder->setPalette(pal);
            }
            AlertThemeEnvironment::set(holder, theme);
            auto* row = new QHBoxLayout(holder);
            row->setContentsMargins(16, 16, 16, 16);
            row->setSpacing(12);
            auto* prominent = new AlertButton(prefs, "Complete reminder");
            prominent->setProminent(true);
            prominent->setLarge(true);
            prominent->setSymbol("checkmark.circle");
            auto* plain = new AlertButton(prefs, "Dismiss");
            plain->setLarge(true);
            // The disabled variant is prominent too, so the picture shows how disabling changes
            // the prominent style.
            auto* disabled = new AlertButton(prefs, "Completing\u2026");
            disabled->setLarge(true);
            disabled->setProminent(true);
            disabled->setEnabled(false);
            // The only variant left at the default size, for comparison with the large ones.
            auto* small = new AlertButton(prefs, "Sound");
            small->setSymbol("speaker.wave.2");
            auto* wide = new AlertButton(prefs);
            wide->setProminent(true);
            wide->setLarge(true);
            // The wide variant gets a custom content widget instead of a title, and a minimum
            // width of 220.
            wide->setContent(new ProminentLabel("Continue"));
            wide->setMinimumWidth(220);
            // The casts give the braced list one element type, which a range-for over a braced
            // list needs.
            for (QWidget* w : { static_cast<QWidget*>(prominent), static_cast<QWidget*>(plain),
                     static_cast<QWidget*>(disabled), static_cast<QWidget*>(small),
                     static_cast<QWidget*>(wide) })
                row->addWidget(w);
            row->addStretch();
            column->addWidget(holder);
        };
        // The unthemed row comes first, then one row per preset.
        addButtons(std::nullopt);
        for (const AlertThemeDefinition& d : AlertThemeDefinition::presets())
            addButtons(AlertThemePalette { d });

        column->addWidget(new AlertSoundPreferences(defaults, clock(), device, ResourceBundle::main(), prefs));
        // The sheet keeps its natural height but is at least 900 wide.
        sheet.resize(sheet.sizeHint().expandedTo(QSize(900, 0)));
        // Components are always composed opaque, whatever the scheme.
        const QImage image = compose(sheet, false);
        const QString name = QStringLiteral("%1/components-%2.png")
                                 .arg(folder, scheme == AlertColorScheme::dark ? "dark" : "light");
        ASSERT_TRUE(image.save(name)) << name.toStdString();
    }
}

// Samples are not shown: nothing in the pictures is pressed.
class NoSamples : public SampleAlerts {
public:
    void demoInformation() override { }
    void demo(AlertTone) override { }
};

// The gallery stacked, as the Appearance pane shows it, and with artwork and text side by side.
TEST_F(AlertLookPictures, StyleGallery)
{
    // Declared outside the loops, so the samples outlive every gallery built below.
    NoSamples samples;
    for (bool compact : { false, true })
        for (const char* appearance : { "light", "dark" }) {
            // The appearance is written to defaults before the gallery is built on each pass. The
            // window palette stays light either way, so only the gallery's own setting varies.
            defaults.setString(QStringLiteral("alertAppearance"), QString::fromLatin1(appearance));
            QWidget window;
            window.setAutoFillBackground(true);
            window.setPalette(AlertSchemePalette::palette(AlertColorScheme::light));
            auto* layout = new QVBoxLayout(&window);
            layout->setContentsMargins(24, 24, 24, 24);
            auto* gallery = new AlertStyleGallery(samples, defaults, prefs, compact);
            // Compact galleries show urgent and stacked ones show time-sensitive, so the two
            // layouts also show two priorities.
            gallery->setPriority(compact ? AlertPriority::urgent : AlertPriority::timeSensitive);
            layout->addWidget(gallery);
            // Compact is laid out wide (520×300) and stacked is square (420×420).
            window.resize(compact ? 520 : 420, compact ? 300 : 420);
            const QImage image = DesktopPicture::compose(window, false);
            const QString path = DesktopPicture::folder()
                + QStringLiteral("/gallery-%1-%2.png").arg(compact ? "compact" : "stacked", appearance);
            ASSERT_TRUE(image.save(path)) << path.toStdString();
        }
}

} // namespace
} // namespace vantorel::test

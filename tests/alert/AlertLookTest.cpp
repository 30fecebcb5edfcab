/*
 * Tests how alerts look. The priority and tone tables map to artwork, symbol names and colours,
 * and SymbolImage draws tinted symbols and shared icons. AlertArtwork switches between an
 * illustration and a symbol on a live setting. AlertPreviewMenu has ordered items that call the
 * samples, with symbols readable in whatever palette the menu is shown in. ProminentLabel colours
 * follow enabled state and scheme, and AlertControlGroup holds its content without padding. The
 * pixel tests render widgets and judge them with the picture, commonest and strongest helpers.
 */
#include "alert/AlertLook.h"

#include "alert/AlertArtwork.h"
#include "alert/AlertButton.h"
#include "alert/AlertControlGroup.h"
#include "alert/AlertPreviewMenu.h"
#include "alert/ProminentLabel.h"
#include "alert/SymbolImage.h"
#include "support/AlertFixture.h"
#include "support/KitPalette.h"
#include "support/PixelContrast.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMenu>

namespace vantorel::test {
namespace {

TEST(LookTables, PrioritiesAndTones)
{
    struct PriorityCase {
        AlertPriority priority;
        const char* artwork;
        const char* symbol;
        QColor colour;
    };
    // Each of the four priorities maps to its artwork, symbol and colour.
    const PriorityCase priorities[] = {
        { AlertPriority::informational, "AlertInformation", "info.circle", QColor(142, 142, 147) },
        { AlertPriority::gentle, "AlertReminder", "bell", QColor(255, 204, 0) },
        { AlertPriority::timeSensitive, "AlertUpcoming", "clock", QColor(255, 149, 0) },
        { AlertPriority::urgent, "AlertStarting", "exclamationmark.circle", QColor(255, 59, 48) },
    };
    for (const auto& c : priorities) {
        EXPECT_EQ(artwork(c.priority), c.artwork);
        EXPECT_EQ(symbol(c.priority), c.symbol);
        EXPECT_EQ(color(c.priority), c.colour);
    }
    struct ToneCase {
        AlertTone tone;
        const char* artwork;
        const char* symbol;
    };
    // A break shares the reminder's artwork but has its own symbol.
    const ToneCase tones[] = {
        { AlertTone::reminder, "AlertReminder", "bell" },
        { AlertTone::breakTime, "AlertReminder", "cup.and.saucer" },
        { AlertTone::upcoming, "AlertUpcoming", "calendar.badge.clock" },
        { AlertTone::startingNow, "AlertStarting", "calendar.badge.exclamationmark" },
    };
    for (const auto& c : tones) {
        EXPECT_EQ(artwork(c.tone), c.artwork);
        EXPECT_EQ(symbol(c.tone), c.symbol);
    }
}

// Tests run without an icon theme, so every symbol must have our own drawing, and it must come
// out in the colour asked for.
TEST(Symbols, EveryNamedSymbolHasAFallbackAndIsTinted)
{
    // Adds every priority and tone symbol to four fixed names; a name listed twice is only checked
    // twice.
    QStringList names { "play.rectangle", "play.fill", "stop.fill", "info.circle" };
    for (AlertPriority p : allAlertPriorities)
        names << symbol(p);
    for (AlertTone t : allAlertTones)
        names << symbol(t);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(SymbolImage::hasFallback(name));
        const QImage image = SymbolImage::pixmap(name, 48, QColor(10, 200, 30)).toImage();
        ASSERT_FALSE(image.isNull());
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Only fully opaque pixels must match the tint exactly; partly transparent edge
                // pixels come from smoothing and are skipped.
                if (c.alpha() == 255) {
                    ++inked;
                    EXPECT_EQ(c.rgb(), QColor(10, 200, 30).rgb());
                }
            }
        // At least 21 opaque pixels, so a blank or nearly blank drawing fails.
        EXPECT_GT(inked, 20);
    }
    EXPECT_TRUE(SymbolImage::pixmap("no.such.symbol", 24, Qt::black).isNull());
    // The same symbol maps to a desktop theme's symbolic icon name.
    EXPECT_EQ(SymbolImage::themeIconName("info.circle"), "dialog-information-symbolic");
}

// Icons draw a symbol at the size and scale asked for, faded when disabled, and are shared
// between callers so that a rebuilt menu does not draw its symbols again.
TEST(Symbols, IconsDrawAtTheSizeShownAndAreShared)
{
    const QColor ink(10, 200, 30);
    const QIcon icon = SymbolImage::icon("info.circle", ink);
    ASSERT_FALSE(icon.isNull());
    // The same name and tint give the same cacheKey, so the icon is shared; another tint gives
    // another icon.
    EXPECT_EQ(icon.cacheKey(), SymbolImage::icon("info.circle", ink).cacheKey());
    EXPECT_NE(icon.cacheKey(), SymbolImage::icon("info.circle", Qt::red).cacheKey());
    // The highest alpha in an image, used to judge how strongly a symbol is inked.
    auto strongest = [](const QImage& image) {
        int highest = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                highest = std::max(highest, image.pixelColor(x, y).alpha());
        return highest;
    };
    struct Case {
        int side;
        qreal scale;
    };
    // The pixel width is side × scale rounded: 16 at 2.0 gives 32, and 24 at 1.5 gives 36.
    for (const Case& c : { Case { 16, 1.0 }, Case { 16, 2.0 }, Case { 24, 1.5 } }) {
        SCOPED_TRACE(testing::Message() << c.side << " @" << c.scale);
        const QPixmap normal = icon.pixmap(QSize(c.side, c.side), c.scale);
        EXPECT_EQ(normal.width(), qRound(c.side * c.scale));
        EXPECT_EQ(normal.deviceIndependentSize().toSize(), QSize(c.side, c.side));
        const int inked = strongest(normal.toImage());
        EXPECT_GT(inked, 200);
        const int faded = strongest(icon.pixmap(QSize(c.side, c.side), c.scale, QIcon::Disabled).toImage());
        // Disabled icons are drawn at 40% of the normal alpha, within 3: an alpha of 255 fades to
        // about 102.
        EXPECT_NEAR(faded, inked * 0.4, 3);
    }
    EXPECT_TRUE(SymbolImage::icon("no.such.symbol", ink).isNull());
}

class Artwork : public AlertFixture { };

// With a priority, both the image and the symbol come from the priority table; without one, they
// come from the tone.
TEST_F(Artwork, PriorityWinsOverTone)
{
    struct Case {
        AlertTone tone;
        std::optional<AlertPriority> priority;
        const char* image;
        const char* symbolName;
    };
    const Case cases[] = {
        { AlertTone::breakTime, std::nullopt, "AlertReminder", "cup.and.saucer" },
        { AlertTone::breakTime, AlertPriority::urgent, "AlertStarting", "exclamationmark.circle" },
        { AlertTone::upcoming, AlertPriority::informational, "AlertInformation", "info.circle" },
        { AlertTone::startingNow, std::nullopt, "AlertStarting", "calendar.badge.exclamationmark" },
    };
    for (const Case& c : cases) {
        AlertArtwork view(defaults, c.tone, 112, c.priority);
        // The setting is changed after the view is made, and each call reflects it, so the view
        // reads the store live.
        defaults.remove("showAlertArtwork");
        EXPECT_TRUE(view.showsArtwork());
        EXPECT_EQ(view.imageName(), c.image);
        defaults.setBool("showAlertArtwork", false);
        EXPECT_EQ(view.imageName(), c.symbolName);
        // A string where a boolean is expected reads as the default, which shows artwork.
        defaults.setString("showAlertArtwork", "no"); // wrong type reads as the default
        EXPECT_TRUE(view.showsArtwork());
    }
}

TEST_F(Artwork, SymbolIsSixtyPercentInsideTheFrame)
{
    defaults.setBool("showAlertArtwork", false);
    AlertArtwork view(defaults, AlertTone::reminder, 100);
    EXPECT_EQ(view.size(), QSize(100, 100));
    // A 60-point square centred in the 100-point frame: (100 - 60) / 2 = 20 on each side.
    EXPECT_EQ(view.symbolRect(), QRect(20, 20, 60, 60));
    QPalette pal = view.palette();
    // A visible WindowText colour lets the symbol's pixels be found.
    pal.setColor(QPalette::WindowText, QColor(200, 0, 0));
    view.setPalette(pal);
    QImage image(100, 100, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    QRect inked;
    // Grows a bounding rect around every pixel that is not fully transparent.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            if (image.pixelColor(x, y).alpha() > 0) inked |= QRect(x, y, 1, 1);
    EXPECT_TRUE(QRect(20, 20, 60, 60).contains(inked)) << "drawn inside the 60-point square";
    // Wider than 40 points, so the symbol fills most of its square rather than a corner.
    EXPECT_GT(inked.width(), 40);

    // Switching the setting on redraws the illustration, which fills the frame.
    defaults.setBool("showAlertArtwork", true);
    image.fill(Qt::transparent);
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_GT(image.pixelColor(50, 50).alpha(), 0);
    // x = 10 lies left of the symbol square, which starts at 20.
    EXPECT_GT(image.pixelColor(10, 50).alpha(), 0) << "the illustration reaches beyond the symbol square";
    EXPECT_TRUE(view.accessibleName().isEmpty());
}

// Records each sample call, a tone by its raw value, so the order in which the menu triggers them
// can be compared.
class SampleRecorder final : public SampleAlerts {
public:
    void demoInformation() override { calls << "information"; }
    void demo(AlertTone tone) override { calls << rawValue(tone); }
    QStringList calls;
};

TEST(PreviewMenu, ItemsInOrderCallTheSamples)
{
    SampleRecorder samples;
    AlertPreviewMenu menu(samples);
    EXPECT_EQ(menu.title(), "Preview alert");
    EXPECT_EQ(menu.menuAction()->toolTip(),
        "Preview a fullscreen alert on every display. Press Escape to dismiss.");
    EXPECT_FALSE(menu.icon().isNull());
    const auto actions = menu.actions();
    QStringList titles;
    for (QAction* a : actions) {
        titles << a->text();
        EXPECT_FALSE(a->icon().isNull()) << a->text().toStdString();
    }
    EXPECT_EQ(titles,
        QStringList({ "Informational", "Reminder", "Time for a break", "Starting soon", "Meeting time" }));
    for (QAction* a : actions)
        a->trigger();
    // Triggering the items in menu order calls the samples in the same order.
    EXPECT_EQ(
        samples.calls, QStringList({ "information", "reminder", "breakTime", "upcoming", "startingNow" }));
}

// The symbols of "Preview alert", beside its item in a menu and beside each sample, show on the
// menu at 3:1 in the scheme the menu is shown in: also when the desktop's scheme arrived, or
// changed, after the menu was made.
TEST(PreviewMenu, SymbolsFollowTheSchemeTheMenuIsShownIn)
{
    // Each case gives the palette in place when the menu is made and the palette it is shown
    // under.
    const KitPalette::Switch cases[] = {
        { "made light, shown dark", KitPalette::light(), KitPalette::dark() },
        { "made dark, shown dark", KitPalette::dark(), KitPalette::dark() },
        { "made dark, shown light", KitPalette::dark(), KitPalette::light() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QApplication::setPalette(c.from);
        SampleRecorder samples;
        QMenu outer;
        auto* preview = new AlertPreviewMenu(samples, &outer);
        outer.addMenu(preview);
        // The palette changes after the menus exist, so their symbols must follow the change.
        QApplication::setPalette(c.to);
        // The outer menu holds the "Preview alert" item, and the submenu holds the samples.
        for (QMenu* menu : { &outer, static_cast<QMenu*>(preview) }) {
            menu->popup(QPoint(0, 0));
            const QImage shown = picture(menu);
            for (QAction* item : menu->actions()) {
                SCOPED_TRACE(item->text().toStdString());
                const QRect row = menu->actionGeometry(item);
                // The row's most common colour is taken as its fill.
                const QColor fill(commonest(shown, row));
                // The symbol's column, before the text.
                const Ink symbol = strongest(shown, QRect(row.topLeft(), QSize(row.height(), row.height())), fill);
                EXPECT_GE(symbol.contrast, 3.0)
                    << symbol.color.name().toStdString() << " on " << fill.name().toStdString();
            }
            // Each menu is hidden before the next one pops up.
            menu->hide();
        }
    }
    // Restores the light palette for the tests that follow.
    QApplication::setPalette(KitPalette::light());
}

class Labels : public AlertFixture { };

TEST_F(Labels, ProminentLabelTurnsSecondaryWhenDisabled)
{
    AlertButton button(prefs);
    button.setProminent(true);
    auto* label = new ProminentLabel("Continue", &button);
    button.setContent(label);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    const QColor enabled = label->textColor();
    EXPECT_EQ(label->font().weight(), QFont::DemiBold);
    EXPECT_EQ(label->alignment(), Qt::AlignCenter);
    // Disabling the button makes the label translucent, and enabling it again restores the exact
    // colour.
    button.setEnabled(false);
    EXPECT_NE(label->textColor(), enabled);
    EXPECT_LT(label->textColor().alphaF(), 1.0f);
    button.setEnabled(true);
    EXPECT_EQ(label->textColor(), enabled);
}

// The label reads on the selection colour its button is filled with, in every scheme and after
// the desktop switches under it: white on a deep blue, black on the yellow of a dark high-contrast
// scheme or on a pale selection colour.
TEST_F(Labels, ProminentLabelReadsOnTheSelectionColourOfEveryScheme)
{
    // A pale selection with dark selected text, where the label must turn dark to read.
    QPalette paleSelection = KitPalette::light();
    paleSelection.setColor(QPalette::Highlight, QColor(0xa8, 0xd1, 0xff));
    paleSelection.setColor(QPalette::HighlightedText, QColor(0x1d, 0x1d, 0x1f));
    QList<KitPalette::Scheme> schemes = KitPalette::schemes();
    schemes.append({ "light, pale selection", paleSelection });
    // Every scheme is reached from both a light and a dark start, with the switch made after the
    // button is shown.
    for (const auto& from : { KitPalette::light(), KitPalette::dark() })
        for (const auto& scheme : schemes) {
            SCOPED_TRACE(scheme.name);
            QApplication::setPalette(from);
            AlertButton button(prefs);
            button.setProminent(true);
            auto* label = new ProminentLabel("Continue", &button);
            button.setContent(label);
            button.resize(240, 44);
            button.show();
            QApplication::setPalette(scheme.palette);
            const QImage shown = picture(&button);
            // The button's most common colour is taken as its fill.
            const QColor fill(commonest(shown, QRect(QPoint(), button.size())));
            const QRect text(label->mapTo(&button, QPoint()), label->size());
            const Ink ink = strongest(shown, text, fill);
            // 4.5:1, the ratio the label text must reach.
            EXPECT_GE(ink.contrast, 4.5) << ink.color.name().toStdString() << " on " << fill.name().toStdString();
        }
    QApplication::setPalette(KitPalette::light());
}

TEST_F(Labels, ControlGroupShowsItsContentUnchanged)
{
    AlertControlGroup group;
    auto* row = new QWidget;
    row->setFixedSize(300, 40);
    group.setContent(row);
    group.resize(group.sizeHint());
    // The group takes ownership of the content as its child.
    EXPECT_EQ(row->parentWidget(), &group);
    // The size hint equals the content's fixed size, so the group adds no margin.
    EXPECT_EQ(group.sizeHint(), QSize(300, 40));
}

} // namespace
} // namespace vantorel::test

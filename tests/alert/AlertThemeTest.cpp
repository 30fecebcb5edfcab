/*
 * Tests for alert themes: palettes built from preset and hand-made definitions, the hex form of
 * colours, how buttons pick and draw a look, and reading and writing theme files. Palettes are
 * checked for the scheme and accent text derived from their colours and for fallbacks on
 * unparsable input. Button tests put a theme in a widget's environment and check the look,
 * colours, border and opacity the button reports and renders as contrast or the environment
 * changes. Document tests read files in a temporary folder and check which validation error each
 * bad file gives and that an invalid theme is not written.
 */
#include "alert/AlertButton.h"
#include "alert/AlertButtonStyle.h"
#include "alert/AlertThemeButtonStyle.h"
#include "alert/AlertThemeDocument.h"
#include "alert/AlertThemeEnvironment.h"
#include "alert/AlertThemePalette.h"
#include "engine/ThemeRGB.h"
#include "support/AlertFixture.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest/QTest>

namespace vantorel::test {
namespace {

// Finds a preset by name; an unknown name records a test failure and returns a default palette so
// the test can go on.
AlertThemePalette preset(const char* name)
{
    for (const AlertThemeDefinition& d : AlertThemeDefinition::presets())
        if (d.name == QLatin1String(name)) return { d };
    ADD_FAILURE() << "no preset " << name;
    return {};
}

AlertThemePalette palette(const QString& background, const QString& text, const QString& accent)
{
    // Wraps three colour strings in a version 1 definition named "Test", so each case varies only
    // the colours.
    return { { 1, "Test", background, text, accent } };
}

TEST(ThemePalette, PresetsDeriveSchemeAndAccentText)
{
    const AlertThemePalette daylight = preset("Daylight");
    EXPECT_EQ(daylight.colorScheme(), AlertColorScheme::light);
    EXPECT_EQ(daylight.accentForeground(), QColor(Qt::white));
    EXPECT_EQ(daylight.accent(), QColor("#0E5FB0"));
    EXPECT_EQ(daylight.background(), QColor("#F5F3ED"));
    EXPECT_EQ(daylight.foreground(), QColor("#202020"));
    const AlertThemePalette midnight = preset("Midnight");
    EXPECT_EQ(midnight.colorScheme(), AlertColorScheme::dark);
    EXPECT_EQ(midnight.accentForeground(), QColor(Qt::black));
}

TEST(ThemePalette, ThresholdsAndFallbacks)
{
    struct Case {
        QString background;
        QString accent;
        AlertColorScheme scheme;
        QColor accentText;
    };
    const Case cases[] = {
        { "#FFFFFF", "#FFFFFF", AlertColorScheme::light, Qt::black },
        { "#000000", "#000000", AlertColorScheme::dark, Qt::white },
        // Luminance of #767676 is about 0.181, of #747474 about 0.178: either side of 0.179.
        { "#767676", "#767676", AlertColorScheme::light, Qt::black },
        { "#747474", "#747474", AlertColorScheme::dark, Qt::white },
        { "not a colour", "nope", AlertColorScheme::light, Qt::black },
        { "#12345", "#GGGGGG", AlertColorScheme::light, Qt::black },
    };
    for (const Case& c : cases) {
        // Text is fixed at black so only background and accent drive the result; unparsable values
        // are expected to act like white, giving a light scheme and black accent text.
        const AlertThemePalette p = palette(c.background, "#000000", c.accent);
        EXPECT_EQ(p.colorScheme(), c.scheme) << c.background.toStdString();
        EXPECT_EQ(p.accentForeground(), c.accentText) << c.accent.toStdString();
    }
    // An unparsable colour draws as the primary text colour and never fails.
    const AlertThemePalette broken = palette("x", "y", "z");
    // "x" cannot be parsed, so the background is expected to be the application's window text
    // colour; the accent only has to be a valid colour.
    EXPECT_EQ(broken.background(), QGuiApplication::palette().color(QPalette::WindowText));
    EXPECT_TRUE(broken.accent().isValid());
}

TEST(ThemePalette, HexOfColours)
{
    struct Case {
        QColor colour;
        std::optional<QString> hex;
    };
    const Case cases[] = {
        { QColor::fromRgbF(1, 0, 0), "#FF0000" },
        { QColor::fromRgbF(0.2f, 0.4f, 0.6f), "#336699" },
        { QColor::fromRgbF(0.5f, 0.5f, 0.5f), "#808080" }, // 127.5 rounds up
        { QColor::fromRgbF(1.2f, -0.3f, 0.0f), "#FF0000" }, // extended range is clamped
        { QColor::fromHsvF(0, 1, 1), "#FF0000" },
        { QColor(0x0E, 0x5F, 0xB0), "#0E5FB0" },
        { QColor(), std::nullopt },
    };
    // An invalid QColor has no hex form and yields an empty optional.
    for (const Case& c : cases)
        EXPECT_EQ(AlertThemePalette::hex(c.colour), c.hex) << c.colour.name().toStdString();
    // Back through the parser: 128/255.
    const auto text = AlertThemePalette::hex(QColor::fromRgbF(0.5f, 0.5f, 0.5f));
    // 0.5 × 255 = 127.5 becomes 128 (#80), so reading "#808080" back gives 128 / 255, about 0.502,
    // not 0.5.
    EXPECT_NEAR(ThemeRGB::fromHex(*text)->red, 128.0 / 255.0, 1e-12);
}

TEST(ButtonStyle, LookTable)
{
    const std::optional<AlertThemePalette> theme = preset("Midnight");
    struct Case {
        bool prominent;
        bool themed;
        bool increasedContrast;
        AlertButtonStyle::Look look;
    };
    using L = AlertButtonStyle::Look;
    // A theme gives the themed look unless contrast is increased; otherwise the prominent flag
    // alone picks bordered prominent or bordered.
    const Case cases[] = {
        { true, true, false, L::themed },
        { false, true, false, L::themed },
        { true, true, true, L::borderedProminent },
        { false, true, true, L::bordered },
        { true, false, false, L::borderedProminent },
        { false, false, false, L::bordered },
        { true, false, true, L::borderedProminent },
    };
    for (const Case& c : cases)
        EXPECT_EQ(AlertButtonStyle { c.prominent }.look(c.themed ? theme : std::nullopt, c.increasedContrast),
            c.look)
            << c.prominent << c.themed << c.increasedContrast;
}

TEST(ThemeButtonStyle, Metrics)
{
    EXPECT_EQ(AlertThemeButtonStyle::padding(true), QMargins(22, 12, 22, 12));
    EXPECT_EQ(AlertThemeButtonStyle::padding(false), QMargins(14, 8, 14, 8));
    const AlertThemePalette daylight = preset("Daylight");
    const AlertThemeButtonStyle plain { daylight, false };
    EXPECT_EQ(plain.textColor(), daylight.foreground());
    EXPECT_EQ(plain.fillColor(), daylight.background());
    const AlertThemeButtonStyle prominent { daylight, true };
    // On Daylight a prominent button takes the accent fill with white text, matching the accent
    // text derived for that palette above.
    EXPECT_EQ(prominent.textColor(), QColor(Qt::white));
    EXPECT_EQ(prominent.fillColor(), daylight.accent());
}

class ThemedButton : public AlertFixture { };

// The button as drawn: a plain themed button shows the theme's text on its background with a
// 1-point accent border; pressing thickens the border to 3; disabling dims it to 55 %.
TEST_F(ThemedButton, DrawsTheThemeAndFollowsTheEnvironment)
{
    QWidget root;
    const AlertThemePalette daylight = preset("Daylight");
    // The theme is set on the root while the button sits under a holder, so its look comes from an
    // ancestor's environment.
    AlertThemeEnvironment::set(&root, daylight);
    auto* holder = new QWidget(&root);
    auto* button = new AlertButton(prefs, "Dismiss", holder);
    button->resize(160, 44);
    EXPECT_EQ(button->look(), AlertButtonStyle::Look::themed);
    EXPECT_EQ(button->textColor(), daylight.foreground());
    EXPECT_EQ(button->fillColor(), daylight.background());
    EXPECT_EQ(button->borderWidth(), 1);
    // Height is the font height plus the plain button's 8 top and 8 bottom padding: 8 + 8 = 16.
    EXPECT_EQ(button->sizeHint().height(), QFontMetrics(button->font()).height() + 16);

    QImage image(button->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    button->render(&image);
    EXPECT_EQ(image.pixelColor(80, 40).rgb(), daylight.background().rgb()) << "fill";
    // In the 44 row high image the last row, y = 43, lies in the 1 point border, while y = 40 lies
    // in the fill.
    EXPECT_EQ(image.pixelColor(80, 43).rgb(), daylight.accent().rgb()) << "1-point border";

    button->setDown(true);
    EXPECT_EQ(button->borderWidth(), 3);
    image.fill(Qt::transparent);
    button->render(&image);
    // With a 3 point border rows 41 to 43 are border, so y = 41 now shows the accent.
    EXPECT_EQ(image.pixelColor(80, 41).rgb(), daylight.accent().rgb()) << "3-point border while pressed";
    button->setDown(false);

    button->setEnabled(false);
    EXPECT_DOUBLE_EQ(button->contentOpacity(), 0.55);

    // Increased contrast always gives the bordered style.
    prefs.setIncreasedContrast(true);
    EXPECT_EQ(button->look(), AlertButtonStyle::Look::bordered);
    prefs.setIncreasedContrast(false);

    // A cleared theme below the root hides it, as popovers do.
    AlertThemeEnvironment::set(holder, std::nullopt);
    EXPECT_EQ(button->look(), AlertButtonStyle::Look::bordered);
    AlertThemeEnvironment::unset(holder);
    // Once the holder's override is removed it inherits the root's theme again.
    EXPECT_EQ(button->look(), AlertButtonStyle::Look::themed);
    button->setProminent(true);
    EXPECT_EQ(button->fillColor(), daylight.accent());
    EXPECT_EQ(button->textColor(), QColor(Qt::white));
}

TEST_F(ThemedButton, ClickingAnywhereInTheShapePresses)
{
    AlertButton button(prefs, "Snooze");
    button.resize(button.sizeHint());
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    // Clicks 4 points from the left edge, inside the padding rather than on the text.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(4, button.height() / 2));
    EXPECT_EQ(clicks, 1);
}

class ThemeDocument : public ::testing::Test {
protected:
    // Writes the bytes into the temporary folder and returns the full path; the file closes when
    // the QFile goes out of scope.
    QString write(const QString& name, const QByteArray& bytes)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    QTemporaryDir dir;
};

TEST_F(ThemeDocument, ReadingChecksSizeKindAndContent)
{
    const QByteArray valid = *AlertThemeDefinition::presets().first().encoded();
    QByteArray big = valid;
    // Padded to exactly 5000 bytes, above the 4 KB limit named in the size message below.
    big.insert(1, QByteArray(5000 - valid.size(), ' ')); // still JSON, but 5000 bytes
    QDir(dir.path()).mkdir("folder.json");
    using E = AlertThemeDefinition::ValidationError;
    struct Case {
        QString path;
        std::optional<E> error;
    };
    // A folder, a missing file and an unknown key "x" all give a schema error, while text #111111
    // on #000000 parses but fails the contrast check.
    const Case cases[] = {
        { write("ok.json", valid), std::nullopt },
        { write("big.json", big), E::size },
        { dir.filePath("folder.json"), E::schema },
        { dir.filePath("missing.json"), E::schema },
        { write("extra.json",
              R"({"version":1,"name":"A","background":"#000000","text":"#FFFFFF","accent":"#FFC400","x":1})"),
            E::schema },
        { write("contrast.json",
              R"({"version":1,"name":"A","background":"#000000","text":"#111111","accent":"#FFC400"})"),
            E::textContrast },
    };
    for (const Case& c : cases) {
        const auto document = AlertThemeDocument::read(c.path);
        if (c.error) {
            ASSERT_FALSE(document.has_value()) << c.path.toStdString();
            EXPECT_EQ(document.error(), *c.error) << c.path.toStdString();
        } else {
            ASSERT_TRUE(document.has_value()) << c.path.toStdString();
            EXPECT_EQ(document->definition(), AlertThemeDefinition::presets().first());
        }
    }
    EXPECT_EQ(AlertThemeDefinition::message(E::size), "Choose a theme JSON file no larger than 4 KB.");
}

TEST_F(ThemeDocument, ExportWritesValidThemesOnly)
{
    const QString good = dir.filePath("Vantorel Theme.json");
    const AlertThemeDocument document(AlertThemeDefinition::presets().at(1));
    // value_or(false) treats an error like a false result, so either fails the assertion.
    ASSERT_TRUE(document.write(good).value_or(false));
    const auto back = AlertThemeDocument::read(good);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->definition(), AlertThemeDefinition::presets().at(1));

    const QString bad = dir.filePath("bad.json");
    // #303030 text on #202020 falls short of the 4.5:1 contrast rule, so writing must fail.
    const AlertThemeDocument poor(AlertThemeDefinition { 1, "Murky", "#202020", "#303030", "#FFC400" });
    const auto result = poor.write(bad);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(AlertThemeDefinition::message(result.error()),
        "Text must have at least 4.5:1 contrast against the background.");
    // A failed export must leave no file behind.
    EXPECT_FALSE(QFile::exists(bad));
}

} // namespace
} // namespace vantorel::test

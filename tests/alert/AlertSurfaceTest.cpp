/*
 * Tests for how an alert window's background is chosen, drawn and animated. Static policy tables
 * decide whether the surface is translucent and whether it moves, and the glow tests pin the
 * spots' positions, opacities and radii and sample a painted image. The backdrop tests build
 * backdrops over the fixture's defaults, preferences and window material. They check which layers
 * exist, that setting changes start and stop the glow's frame timer, how often it paints, and that
 * the reading card is not repainted with it. The last tests cover the native material's fill and
 * blur request and the reading surface's card and shadow.
 */
#include "alert/AlertBackdrop.h"
#include "alert/AlertGlow.h"
#include "alert/AlertLook.h"
#include "alert/AlertReadingSurface.h"
#include "alert/AlertSurfacePolicy.h"
#include "alert/NativeWindowMaterial.h"
#include "support/AlertFixture.h"
#include "support/Named.h"
#include "support/Patience.h"

#include <QDeadlineTimer>
#include <QPainter>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest/QTest>
#include <cmath>

namespace vantorel::test {
namespace {

// Counts the paint events a widget receives.
struct PaintCounter : QObject {
    // Installs itself on the widget at construction, so counting starts before the widget is first
    // shown.
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++count;
        // Returning false lets the paint event through, so counting does not change what is drawn.
        return false;
    }
    int count = 0;
};

TEST(SurfacePolicy, TranslucentTruthTable)
{
    struct Case {
        QString style;
        bool reduceTransparency;
        bool increasedContrast;
        bool blur;
        bool translucent;
    };
    // Translucent only when the style is not exactly "solid", neither reduced transparency nor
    // increased contrast is on, and the compositor blurs.
    const Case cases[] = {
        { "glass", false, false, true, true },
        { "", false, false, true, true },
        { "Solid", false, false, true, true }, // only exactly "solid" is solid
        { "anything", false, false, true, true },
        { "solid", false, false, true, false },
        { "glass", true, false, true, false },
        { "glass", false, true, true, false },
        { "glass", true, true, true, false },
        { "solid", true, true, true, false },
        // A compositor that does not blur (or none): the desktop would show through sharp.
        { "glass", false, false, false, false },
        { "", false, false, false, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(AlertSurfacePolicy::translucent(c.style, c.reduceTransparency, c.increasedContrast, c.blur),
            c.translucent)
            << c.style.toStdString() << c.reduceTransparency << c.increasedContrast << c.blur;
}

TEST(SurfacePolicy, AnimatesTruthTable)
{
    // All sixteen combinations: moving only when enabled and translucent, with neither reduced
    // motion nor low power.
    for (int bits = 0; bits < 16; ++bits) {
        // Each bit of the counter is one input; bits == 3 is enabled (1) plus translucent (2) with
        // the other two clear, the only combination expected to move.
        const bool enabled = bits & 1, translucent = bits & 2, reduceMotion = bits & 4, lowPower = bits & 8;
        EXPECT_EQ(AlertSurfacePolicy::animates(enabled, translucent, reduceMotion, lowPower), bits == 3)
            << bits;
    }
}

TEST(Glow, StillSpotsRestAtTheirPlaces)
{
    // Centres are fractions of the surface's width and height, as the paint test below shows by
    // finding (0.2, 0.32) at pixel (80, 96) of a 400 by 300 image.
    const auto still = AlertGlow::spots(0, AlertColorScheme::light);
    EXPECT_NEAR(still[0].centre.x(), 0.2, 1e-12);
    EXPECT_NEAR(still[0].centre.y(), 0.32, 1e-12);
    EXPECT_NEAR(still[1].centre.x(), 0.9, 1e-12);
    EXPECT_NEAR(still[1].centre.y(), 0.85, 1e-12);
    // A quarter turn later the first spot has moved to (0.32, 0.2).
    const auto later = AlertGlow::spots(M_PI / 2, AlertColorScheme::light);
    EXPECT_NEAR(later[0].centre.x(), 0.32, 1e-12);
    EXPECT_NEAR(later[0].centre.y(), 0.2, 1e-12);
}

TEST(Glow, OpacitiesAndRadiiFollowSchemeAndSize)
{
    const auto dark = AlertGlow::spots(0, AlertColorScheme::dark);
    EXPECT_DOUBLE_EQ(dark[0].opacity, 0.26);
    EXPECT_DOUBLE_EQ(dark[1].opacity, 0.14);
    const auto light = AlertGlow::spots(0, AlertColorScheme::light);
    EXPECT_DOUBLE_EQ(light[0].opacity, 0.18);
    EXPECT_DOUBLE_EQ(light[1].opacity, 0.10);
    // On a 3000 x 2000 display the end radii are 2400 and 1950 points.
    EXPECT_DOUBLE_EQ(light[0].radius * 3000, 2400);
    EXPECT_DOUBLE_EQ(light[1].radius * 3000, 1950);
}

// What the glow paints: the priority's colour, strongest at the first spot's centre, fading out.
TEST(Glow, PaintsThePriorityColourAroundTheSpots)
{
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    AlertGlow::paint(p, image.size(), AlertPriority::urgent, AlertColorScheme::dark, 0);
    p.end();
    // 0.2 × 400 = 80 and 0.32 × 300 = 96.
    const QColor atFirst = image.pixelColor(80, 96); // (0.2, 0.32)
    // The expected alpha is the first spot's 0.26 plus 0.3 of the second's 0.14, about 0.302, with
    // 0.08 of slack; high red and low green mark the urgent colour.
    EXPECT_NEAR(atFirst.alphaF(), 0.26 + 0.14 * 0.3, 0.08);
    EXPECT_GT(atFirst.redF(), 0.9);
    EXPECT_LT(atFirst.greenF(), 0.4);
    // The far top-right corner only has to be fainter than the first spot's centre, not
    // transparent.
    const QColor far = image.pixelColor(399, 0);
    EXPECT_LT(far.alphaF(), atFirst.alphaF());
}

class Backdrop : public AlertFixture {
protected:
    // The first preset theme, used wherever a case needs a theme.
    AlertThemePalette midnight { AlertThemeDefinition::presets().first() };
};

TEST_F(Backdrop, LayersPerSurfaceAndTheme)
{
    struct Case {
        bool translucent;
        bool themed;
        bool material;
        bool glow;
    };
    // A glass surface without a theme gets both material and glow, with a theme it keeps the
    // material but loses the glow, and a solid surface gets neither.
    const Case cases[] = {
        { true, false, true, true },
        { true, true, true, false },
        { false, false, false, false },
        { false, true, false, false },
    };
    for (const Case& c : cases) {
        AlertBackdrop backdrop(defaults, prefs, material,
            c.themed ? std::optional(midnight) : std::nullopt, c.translucent, AlertPriority::gentle);
        EXPECT_EQ(backdrop.material() != nullptr, c.material) << c.translucent << c.themed;
        EXPECT_EQ(backdrop.glow() != nullptr, c.glow) << c.translucent << c.themed;
    }
    // Solid: the window colour, or the theme's background.
    AlertBackdrop solid(defaults, prefs, material, std::nullopt, false, AlertPriority::gentle);
    EXPECT_EQ(solid.fillColor(), solid.palette().color(QPalette::Window));
    AlertBackdrop solidThemed(defaults, prefs, material, midnight, false, AlertPriority::gentle);
    EXPECT_EQ(solidThemed.fillColor(), midnight.background());
    // Glass with a theme: blurred desktop tinted with the theme background at 25 %.
    AlertBackdrop glassThemed(defaults, prefs, material, midnight, true, AlertPriority::gentle);
    QColor tint = midnight.background();
    tint.setAlphaF(0.25f);
    // Compares the whole colour, so the 0.25 alpha must match as well as the hue.
    EXPECT_EQ(glassThemed.material()->tint(), tint);
}

TEST_F(Backdrop, MotionFollowsSettingsAccessibilityAndPower)
{
    AlertBackdrop backdrop(defaults, prefs, material, std::nullopt, true, AlertPriority::urgent);
    backdrop.resize(320, 200);
    backdrop.show();
    AlertGlow* glow = backdrop.glow();
    ASSERT_NE(glow, nullptr);
    // The frame timer is looked up by object name so the test can see whether it runs, not just
    // whether frames change.
    const QTimer* frames = named<QTimer>(glow, "glowFrames");
    EXPECT_TRUE(backdrop.moves());
    EXPECT_TRUE(frames->isActive());

    // Each switch stops the timer itself, not just the drawing, and the spots come to rest.
    struct Step {
        std::function<void()> change;
        bool moving;
    };
    // The last step writes a string where a boolean is expected, and the test expects the default,
    // which animates.
    const Step steps[] = {
        { [&] { defaults.setBool("animatedAlertBackground", false); }, false },
        { [&] { defaults.setBool("animatedAlertBackground", true); }, true },
        { [&] { prefs.setReduceMotion(true); }, false }, { [&] { prefs.setReduceMotion(false); }, true },
        { [&] { prefs.setLowPower(true); }, false }, { [&] { prefs.setLowPower(false); }, true },
        { [&] { defaults.setString("animatedAlertBackground", "off"); }, true }, // wrong type: default
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        steps[i].change();
        EXPECT_EQ(backdrop.moves(), steps[i].moving) << i;
        EXPECT_EQ(frames->isActive(), steps[i].moving) << i;
        // Whenever motion stops, the phase must read 0, where the spots rest.
        if (!steps[i].moving) {
            EXPECT_EQ(glow->phase(), 0) << i;
        }
    }
    // Hiding must stop the timer even though every setting now allows motion.
    backdrop.hide();
    EXPECT_FALSE(frames->isActive()) << "a closed alert draws nothing";
}

TEST_F(Backdrop, LowPowerIsReadWhenTheBackdropIsMade)
{
    // Low power is set before the backdrop exists, so its first state must come from reading it
    // during construction; clearing it afterwards must still restart motion.
    prefs.setLowPower(true);
    AlertBackdrop backdrop(defaults, prefs, material, std::nullopt, true, AlertPriority::urgent);
    EXPECT_FALSE(backdrop.moves());
    prefs.setLowPower(false);
    EXPECT_TRUE(backdrop.moves());
}

TEST_F(Backdrop, PhaseFollowsTheWallClock)
{
    AlertBackdrop backdrop(defaults, prefs, material, std::nullopt, true, AlertPriority::timeSensitive);
    AlertGlow* glow = backdrop.glow();
    // The clock returns 1800 and the expected phase is 100, the clock value divided by 18; reduced
    // motion then forces the phase back to 0.
    glow->setClock([] { return 18.0 * 100; });
    EXPECT_DOUBLE_EQ(glow->phase(), 100);
    prefs.setReduceMotion(true);
    EXPECT_DOUBLE_EQ(glow->phase(), 0);
}

TEST_F(Backdrop, FramesAreCappedAtTwentyASecondAndStopWhenStill)
{
    QWidget window;
    window.resize(200, 150);
    // The backdrop is a child of the window, so showing the window shows it and the glow receives
    // real paint events.
    auto* backdrop = new AlertBackdrop(defaults, prefs, material, std::nullopt, true, AlertPriority::urgent, &window);
    backdrop->resize(200, 150);
    PaintCounter glowPaints(backdrop->glow());
    // Frames are drawn on the frame timer's beats alone, and it beats every 50 ms.
    auto* beat = backdrop->glow()->findChild<QTimer*>(QStringLiteral("glowFrames"));
    ASSERT_NE(beat, nullptr);
    EXPECT_EQ(beat->interval(), 50);
    QSignalSpy beats(beat, &QTimer::timeout);
    window.show();
    ASSERT_TRUE(test::waitUntil([&] { return glowPaints.count >= 10; }));
    // Paints may not outrun timer beats: one frame per beat, plus the paint from first showing.
    EXPECT_LE(glowPaints.count, beats.count() + 1) << "one frame a beat, plus the first";

    // Once the frame that brings the spots to rest is drawn, nothing more is.
    defaults.setBool("animatedAlertBackground", false);
    // Resets the counter, waits, and reports whether nothing at all was painted in that span.
    const auto stillFor = [&](int ms) {
        glowPaints.count = 0;
        QTest::qWait(ms);
        return glowPaints.count == 0;
    };
    // Retried until one quiet 200 ms span is seen, because the frame that brings the spots to rest
    // may still be drawn after the setting changes; the 400 ms check then confirms painting stays
    // stopped.
    ASSERT_TRUE(test::waitUntil([&] { return stillFor(200); }))
        << "the glow never came to rest";
    EXPECT_TRUE(stillFor(400));
}

TEST_F(Backdrop, MaterialFollowsWhatTheDesktopOffers)
{
    struct Case {
        WindowMaterial::Support support;
        float alpha;
    };
    // Fill alpha rises as the desktop offers less: 0.6 with blur, 0.86 when only translucent,
    // fully opaque otherwise.
    const Case cases[] = {
        { WindowMaterial::Support::blur, 0.6f },
        { WindowMaterial::Support::translucent, 0.86f },
        { WindowMaterial::Support::opaque, 1.0f },
    };
    for (const Case& c : cases) {
        material.m_support = c.support;
        NativeWindowMaterial view(material);
        EXPECT_NEAR(view.fillColor().alphaF(), c.alpha, 1e-3);
    }
    // A blurring desktop is asked to blur behind the window once it is shown.
    material.m_support = WindowMaterial::Support::blur;
    QWidget window;
    auto* view = new NativeWindowMaterial(material, NativeWindowMaterial::Material::fullScreenUI, &window);
    Q_UNUSED(view);
    // prepare runs before show; the blur request is expected only after showing, recorded once as
    // that window's handle.
    NativeWindowMaterial::prepare(&window, material);
    EXPECT_TRUE(window.testAttribute(Qt::WA_TranslucentBackground));
    window.show();
    ASSERT_EQ(material.m_blurred.size(), 1);
    EXPECT_EQ(material.m_blurred.first(), window.windowHandle());

    // Without translucency support the window must not be marked translucent.
    material.m_support = WindowMaterial::Support::opaque;
    QWidget plain;
    NativeWindowMaterial::prepare(&plain, material);
    EXPECT_FALSE(plain.testAttribute(Qt::WA_TranslucentBackground));
}

TEST_F(Backdrop, ReadingSurfaceDrawsACardOnlyOnGlass)
{
    const AlertThemePalette midnight { AlertThemeDefinition::presets().first() };
    struct Case {
        bool translucent;
        std::optional<AlertThemePalette> theme;
        bool card;
    };
    const Case cases[] = {
        { true, std::nullopt, true },
        { true, midnight, true },
        { false, std::nullopt, false },
        { false, midnight, false },
    };
    for (const Case& c : cases) {
        AlertReadingSurface surface(c.theme, c.translucent);
        surface.resize(400, 300);
        QImage image(surface.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        surface.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const QPoint middle = surface.cardRect().center();
        if (!c.card) {
            EXPECT_EQ(image.pixelColor(middle).alpha(), 0) << "no card";
            // (200, 295) lies 5 pixels above the surface's bottom edge, where a shadow would show.
            EXPECT_EQ(image.pixelColor(200, 295).alpha(), 0) << "no shadow";
            continue;
        }
        // A themed card is opaque in the theme's background colour; an unthemed one only has to be
        // mostly opaque, with alpha above 100.
        if (c.theme)
            EXPECT_EQ(image.pixelColor(middle).rgb(), c.theme->background().rgb()) << "opaque theme card";
        else
            EXPECT_GT(image.pixelColor(middle).alpha(), 100) << "frosted card";
        // The shadow falls below the card, not above it.
        const int below = image.pixelColor(200, surface.cardRect().bottom() + 12).alpha();
        // Sampled 12 pixels outside the card on each side; the shadow's alpha is capped at int(255
        // × 0.12) + 1 = 31.
        const int above = image.pixelColor(200, surface.cardRect().top() - 12).alpha();
        EXPECT_GT(below, 0);
        EXPECT_GT(below, above);
        EXPECT_LE(below, int(255 * 0.12) + 1);
    }
}

TEST_F(Backdrop, GlowLeavesTheCardOutOfMostFrames)
{
    QWidget window;
    window.resize(400, 300);
    auto* backdrop = new AlertBackdrop(defaults, prefs, material, std::nullopt, true, AlertPriority::urgent, &window);
    backdrop->resize(400, 300);
    auto* card = new AlertReadingSurface(std::nullopt, true, &window);
    card->setGeometry(100, 80, 200, 140);
    // The card, a sibling in the same window, is handed to the backdrop, which is expected to keep
    // it out of the glow's repaints.
    backdrop->setReadingSurface(card);
    PaintCounter glowPaints(backdrop->glow());
    PaintCounter cardPaints(card);
    window.show();
    // Five frames of the glow take a quarter of a second; a busy machine may take longer.
    for (QDeadlineTimer deadline(5'000); glowPaints.count < 5 && !deadline.hasExpired();)
        QTest::qWait(50);
    EXPECT_GE(glowPaints.count, 5);
    // Up to three card paints allow for first showing and incidental repaints, against at least
    // five glow frames.
    EXPECT_LE(cardPaints.count, 3) << "the card is not redrawn with every frame of the glow";
}

} // namespace
} // namespace vantorel::test

// Writes pictures of whole alerts into the build folder (tests/alert/screenshots): every tone at
// every priority, and one alert on glass and solid, light and dark, with and without a custom
// theme, at two screen sizes.
#include "DesktopPicture.h"
#include "alert/AlertInteractionState.h"
#include "alert/NativeWindowMaterial.h"
#include "alert/OverlayView.h"
#include "engine/AlertThemeDefinition.h"
#include "support/AlertFixture.h"
#include "support/FakeClock.h"

#include <QLabel>
#include <QSet>
#include <gtest/gtest.h>

namespace vantorel::test {
namespace {

// Shared by every sample and by the fake clock, so views are built at the time the samples are
// measured from.
constexpr TimePoint now = 800'000'000;

// Dereferences the parse result unchecked, so every text passed must parse.
Url link(const char* text)
{
    return *Url::parse(QString::fromUtf8(text));
}

// Builds one fixed occurrence per tone, and priority is the only input that varies within a tone.
// The reminder and the break are dated now, the break with a 300 s duration. The upcoming meeting
// starts 245 s ahead with three links. The meeting starting now began 130 s ago with one link.
AlertOccurrence sample(AlertTone tone, AlertPriority priority)
{
    AlertOccurrence o;
    o.priority = priority;
    switch (tone) {
    case AlertTone::reminder:
        o.id = QStringLiteral("reminder:8C1F");
        o.title = QStringLiteral("Send the signed contract back to Dana");
        o.source = QStringLiteral("Reminders");
        o.date = now;
        break;
    case AlertTone::breakTime:
        o.id = QStringLiteral("break:chime:2A7E");
        o.title = QStringLiteral("Time to stand up and stretch");
        o.source = QStringLiteral("Break");
        o.date = now;
        o.breakDurationSeconds = 300;
        break;
    case AlertTone::upcoming:
        o.id = QStringLiteral("apple:77B3");
        o.title = QStringLiteral("Quarterly planning review");
        o.source = QStringLiteral("Work");
        o.date = now - 60;
        o.scheduledDate = now + 245;
        o.joinURL = link("https://meet.example.com/qpr-2026");
        o.joinURLs = QList<Url> { link("https://video.example.org/j/884213"),
            link("https://dial.example.net/room/12") };
        break;
    case AlertTone::startingNow:
        o.id = QStringLiteral("apple:19D0");
        o.title = QStringLiteral("Customer call: onboarding follow-up with the Northwind team");
        o.source = QStringLiteral("Sales");
        o.date = now - 200;
        o.scheduledDate = now - 130;
        o.joinURL = link("https://meet.example.com/northwind");
        break;
    }
    return o;
}

class OverlayScreenshotTest : public AlertFixture {
protected:
    // Builds an OverlayView in a stack-held translucent panel of the given size, with no-op
    // actions, a 2.3 s Return delay and a fresh interaction state. It then composes the panel over
    // the desktop. Panel and view are destroyed on return, and only the image remains.
    QImage shoot(const AlertOccurrence& alert, QSize size, qint64 pending = 0)
    {
        OverlayView::Inputs inputs;
        inputs.alert = alert;
        inputs.pendingCount = pending;
        inputs.dismiss = [] {};
        inputs.join = [](Url) -> QCoro::Task<bool> { co_return true; };
        inputs.snooze = [](qint64) {};
        inputs.snoozeUntil = [](TimePoint) {};
        inputs.completeReminder = []() -> QCoro::Task<bool> { co_return true; };
        inputs.shortcutReadyAt = now + 2.3;
        inputs.interaction = std::make_shared<AlertInteractionState>();
        inputs.clock = &wall;
        inputs.defaults = &defaults;
        inputs.prefs = &prefs;
        inputs.material = &material;
        inputs.sound = &device;
        QWidget panel;
        panel.setAttribute(Qt::WA_TranslucentBackground);
        auto* view = new OverlayView(std::move(inputs), now, &panel);
        panel.resize(size);
        view->resize(size);
        // Frosted glass where the alert's backdrop holds a window material.
        const bool translucent = view->findChild<NativeWindowMaterial*>() != nullptr;
        return DesktopPicture::compose(panel, translucent);
    }

    void save(const QImage& image, const QString& name)
    {
        const QString path
            = DesktopPicture::folder() + QStringLiteral("/alert-") + name + QStringLiteral(".png");
        // If the write fails, ASSERT returns from save and the colour check below is skipped.
        ASSERT_TRUE(image.save(path)) << path.toStdString();
        // Text and controls were drawn across the middle of the picture.
        QSet<QRgb> colours;
        const int y = image.height() / 2;
        // Samples every second column over 31 rows spaced 4 px apart, from 60 px above to 60 px
        // below the middle. A 1920-wide picture thus gives 960 × 31 samples.
        for (int x = 0; x < image.width(); x += 2)
            for (int dy = -60; dy <= 60; dy += 4)
                colours.insert(image.pixel(x, y + dy));
        // A plain fill or a blank render gives only a few colours and fails here.
        EXPECT_GT(colours.size(), 20) << path.toStdString();
    }

    FakeClock wall { now };
};

TEST_F(OverlayScreenshotTest, EveryToneAtEveryPriority)
{
    // Urgent and informational alerts are drawn dark and the others light, so both schemes appear
    // across the set. Files are named tone-priority from the raw enum values.
    for (AlertTone tone : allAlertTones)
        for (AlertPriority priority : allAlertPriorities) {
            defaults.setString(QStringLiteral("alertAppearance"),
                priority == AlertPriority::urgent || priority == AlertPriority::informational
                    ? QStringLiteral("dark")
                    : QStringLiteral("light"));
            save(shoot(sample(tone, priority), QSize(1920, 1080)),
                QStringLiteral("%1-%2").arg(rawValue(tone), rawValue(priority)));
        }
}

TEST_F(OverlayScreenshotTest, SurfacesSchemesThemesAndSizes)
{
    // presets() must hold at least one theme; the first is used for every themed picture in the
    // loops.
    const AlertThemeDefinition theme = AlertThemeDefinition::presets().first();
    // 2 sizes × 2 surfaces × 2 appearances × 2 theme settings, less the 4 themed dark
    // combinations, writes 12 pictures.
    for (const QSize size : { QSize(1920, 1080), QSize(1280, 800) })
        for (const char* surface : { "glass", "solid" })
            for (const char* appearance : { "light", "dark" })
                for (bool themed : { false, true }) {
                    if (themed && QByteArray(appearance) == "dark") continue; // a theme brings its own scheme
                    defaults.setString(QStringLiteral("alertSurface"), QString::fromLatin1(surface));
                    defaults.setString(QStringLiteral("alertAppearance"), QString::fromLatin1(appearance));
                    // The theme data is stored every time; only customAlertThemeEnabled decides
                    // whether it is used.
                    defaults.setBool(QStringLiteral("customAlertThemeEnabled"), themed);
                    defaults.setData(
                        QStringLiteral("alertThemeData"), theme.encoded().value_or(QByteArray()));
                    // Themed pictures also show two queued alerts. Names look like
                    // 1280x800-solid-light or 1920x1080-glass-light-theme- followed by the preset
                    // name in lower case.
                    save(shoot(
                             sample(AlertTone::upcoming, AlertPriority::timeSensitive), size, themed ? 2 : 0),
                        QStringLiteral("%1x%2-%3-%4%5")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(QString::fromLatin1(surface), QString::fromLatin1(appearance),
                                themed ? QStringLiteral("-theme-") + theme.name.toLower() : QString()));
                }
    // Each preset is drawn on glass over the gentle reminder sample and named theme- plus its
    // lower-case name. alertAppearance keeps the last value set above, which is dark, because the
    // final themed dark pass is skipped before anything is set.
    for (const AlertThemeDefinition& preset : AlertThemeDefinition::presets()) {
        defaults.setString(QStringLiteral("alertSurface"), QStringLiteral("glass"));
        defaults.setBool(QStringLiteral("customAlertThemeEnabled"), true);
        defaults.setData(QStringLiteral("alertThemeData"), preset.encoded().value_or(QByteArray()));
        save(shoot(sample(AlertTone::reminder, AlertPriority::gentle), QSize(1280, 800)),
            QStringLiteral("theme-") + preset.name.toLower());
    }
}

TEST_F(OverlayScreenshotTest, ASmallScreen)
{
    defaults.setString(QStringLiteral("alertAppearance"), QStringLiteral("light"));
    // A 640×520 screen with one queued alert shows the layout at a small size.
    save(shoot(sample(AlertTone::startingNow, AlertPriority::urgent), QSize(640, 520), 1),
        QStringLiteral("640x520"));
}

} // namespace
} // namespace vantorel::test

// Showing a full-screen alert on three displays, and one second's tick of an alert on screen.
#include "alert/AlertOverlay.h"
#include "alert/AlertPanel.h"
#include "alert/AlertTicker.h"
#include "platform/DesktopWindows.h"
#include "platform/DisplayPrefs.h"
#include "platform/Screens.h"
#include "platform/SoundDevice.h"
#include "platform/UrlOpener.h"
#include "platform/UserDefaults.h"
#include "platform/WindowMaterial.h"

#include <QApplication>
#include <QWidget>
#include <benchmark/benchmark.h>

using namespace vantorel;

namespace {

// Three displays side by side; panels are shown as plain windows of the offscreen platform.
class ThreeScreens final : public Screens {
public:
    // Three frames side by side along the x axis: A spans 0 to 1920, B spans 1920 to 3840, and C
    // spans 3840 to 6400 with a taller 1440 height.
    QList<ScreenInfo> screens() const override
    {
        return { { QStringLiteral("A"), QRect(0, 0, 1920, 1080) },
            { QStringLiteral("B"), QRect(1920, 0, 1920, 1080) },
            { QStringLiteral("C"), QRect(3840, 0, 2560, 1440) } };
    }
    // The point (100, 100) falls inside display A's frame.
    QPoint pointer() const override { return { 100, 100 }; }
};

class PlainWindows final : public DesktopWindows {
public:
    // Each panel is sized to the whole frame of its display and then shown, so every display gets
    // a full-screen panel.
    void presentPanel(QWidget* panel, const ScreenInfo& screen) override
    {
        panel->setGeometry(screen.frame);
        panel->show();
    }
    void makeKey(QWidget* panel) override { panel->activateWindow(); }
    // With no frontmost application, activate() never has one to hand back.
    std::optional<Application> frontmostApplication() const override { return std::nullopt; }
    bool isActive() const override { return true; }
    void activate(const Application&) override { }
};

AlertOccurrence meeting()
{
    AlertOccurrence o { .id = QStringLiteral("apple:BENCH"),
        .title = QStringLiteral("Quarterly planning review"),
        .date = 800'000'000,
        .source = QStringLiteral("Work"),
        .scheduledDate = 800'000'300 };
    o.joinURL = Url::parse(QStringLiteral("https://meet.example.com/qpr"));
    o.joinURLs = QList<Url> { *Url::parse(QStringLiteral("https://video.example.org/j/1")) };
    return o;
}

struct Setup {
    Setup()
    {
        defaults.setBool(QStringLiteral("soundEnabled"), false);
    }
    // Three displays and a window manager that only records; the desktop's own display settings,
    // material, opener and sound device (the sound is off).
    AlertOverlay::Services services()
    {
        return { .screens = screens,
            .windows = windows,
            .opener = UrlOpener::standard(),
            .prefs = DisplayPrefs::standard(),
            .material = WindowMaterial::standard(),
            .sound = SoundDevice::standard() };
    }
    // The overlay is declared after the Setup in each benchmark, so it is destroyed first and
    // never outlives these members.
    const Clock clock {};
    UserDefaults defaults { QString() };
    ThreeScreens screens;
    PlainWindows windows;
};

// processEvents() does not deliver deferred deletions, so the second call destroys the widgets
// passed to deleteLater() before the next round starts.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_ShowOnThreeScreens(benchmark::State& state)
{
    Setup setup;
    AlertOverlay overlay(setup.clock, setup.defaults, setup.services());
    // Only the enqueue and the first repaint of each panel are timed; hiding and settling run with
    // timing paused.
    for (auto _ : state) {
        overlay.enqueue(meeting());
        // Until the panels have been laid out and painted once, as on a real display.
        for (AlertPanel* panel : overlay.panels())
            panel->repaint();
        state.PauseTiming();
        overlay.hideAll();
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShowOnThreeScreens)->Unit(benchmark::kMillisecond);

void BM_TickOnThreeScreens(benchmark::State& state)
{
    Setup setup;
    AlertOverlay overlay(setup.clock, setup.defaults, setup.services());
    overlay.enqueue(meeting());
    settle();
    // The ticker is looked up by object name among the overlay's descendants. If it is missing,
    // the benchmark reports an error and stops.
    auto* ticker = overlay.findChild<AlertTicker*>(QStringLiteral("alertTicker"));
    if (!ticker) {
        state.SkipWithError("the overlay has no ticker");
        return;
    }
    for (auto _ : state) {
        // One timed round is one tick plus whatever events that tick posted.
        ticker->tick();
        QCoreApplication::processEvents();
    }
    // Runs after the loop, so it falls outside the measured time.
    overlay.hideAll();
    settle();
}
BENCHMARK(BM_TickOnThreeScreens)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // This must come before QApplication is constructed, because the platform is chosen there. A
    // platform set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

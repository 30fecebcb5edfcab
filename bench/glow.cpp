// One frame of the alert's moving glow, as a backdrop redraws it up to 20 times a second.
#include "alert/AlertBackdrop.h"
#include "alert/AlertGlow.h"
#include "platform/DisplayPrefs.h"
#include "platform/UserDefaults.h"
#include "platform/WindowMaterial.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace vantorel;

namespace {

// The glow as its widget draws a frame: two radial spots over the material colour, stretched over
// the window's buffer in one pass.
void glowFrame(benchmark::State& state)
{
    const QSize size(int(state.range(0)), int(state.range(1)));
    QImage target(size, QImage::Format_ARGB32_Premultiplied);
    // The first frame touches fresh memory; a shown alert has done that long before.
    target.fill(Qt::transparent);
    double t = 0;
    for (auto _ : state) {
        QPainter p(&target);
        AlertGlow::paint(p, size, AlertPriority::urgent, AlertColorScheme::dark, t, QColor(24, 24, 28, 140));
        p.end();
        t += 0.05 / AlertGlow::secondsPerRadian;
        benchmark::DoNotOptimize(target.constBits());
    }
}

// Everything the window repaints for one frame: the material under the glow, then the glow.
void backdropFrame(benchmark::State& state)
{
    const QSize size(int(state.range(0)), int(state.range(1)));
    const UserDefaults defaults { QString() };
    AlertBackdrop backdrop(
        defaults, DisplayPrefs::standard(), WindowMaterial::standard(), std::nullopt, true, AlertPriority::timeSensitive);
    backdrop.resize(size);
    QImage target(size, QImage::Format_ARGB32_Premultiplied);
    backdrop.render(&target, QPoint(), QRegion(), QWidget::DrawChildren);
    for (auto _ : state) {
        target.fill(Qt::transparent);
        backdrop.render(&target, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(target.constBits());
    }
}

} // namespace

// Process CPU time: Qt may spread image work over helper threads, and all of it is paid for.
BENCHMARK(glowFrame)
    ->Args({ 1920, 1080 })
    ->Args({ 3840, 2160 })
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK(backdropFrame)
    ->Args({ 1920, 1080 })
    ->Args({ 3840, 2160 })
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

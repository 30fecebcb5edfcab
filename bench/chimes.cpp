// Chime expansion as the store does it when its cache has run out: every schedule over 48 hours.
#include "app/ChimeStore.h"
#include "platform/UserDefaults.h"

#include <benchmark/benchmark.h>

using namespace vantorel;

namespace {

constexpr TimePoint now = 819'000'000;

// `count` schedules chiming every minute inside weekday work hours, in interval or hourly mode.
void expand(benchmark::State& state, ChimeSchedule::Mode mode)
{
    qputenv("TZ", "Europe/Berlin");
    UserDefaults defaults(QString {});
    ChimeStore store(defaults);
    QSet<qint64> everyMinute;
    for (qint64 m = 0; m < 60; ++m)
        everyMinute.insert(m);
    for (int64_t i = 0; i < state.range(0); ++i) {
        const ChimeSchedule s { QUuid::createUuid(), QStringLiteral("Chime %1").arg(i), true, mode, 1,
            now - double(i) * 7, everyMinute, WorkHours(), std::nullopt, std::nullopt };
        if (!store.save(s))
            state.SkipWithError("schedule refused");
    }
    // The steady state: the store has expanded before and its last list is no longer held.
    TimePoint t = now;
    qsizetype produced = store.occurrences(t).size();
    for (auto _ : state) {
        t += 31; // past the cache's 30 seconds, so every call expands
        produced = store.occurrences(t).size();
        benchmark::DoNotOptimize(produced);
    }
    state.counters["occurrences"] = double(produced);
    state.SetComplexityN(state.range(0));
}

void interval(benchmark::State& state)
{
    expand(state, ChimeSchedule::Mode::interval);
}
void hourly(benchmark::State& state)
{
    expand(state, ChimeSchedule::Mode::hourly);
}

BENCHMARK(interval)->Arg(1)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(hourly)->Arg(1)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();

// The one-second tick: which of many occurrences are due, and today's breaks.
#include "engine/Scheduler.h"

#include <QTimeZone>
#include <benchmark/benchmark.h>

using namespace vantorel;

namespace {

constexpr TimePoint now = 819'000'000; // a Thursday in December 2026

// Occurrences spread over a week around now, one in a hundred inside the grace window; half of
// those already fired.
QList<AlertOccurrence> occurrences(qsizetype count, QSet<QString>& fired)
{
    QList<AlertOccurrence> items;
    items.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        AlertOccurrence o;
        o.id = QStringLiteral("apple:event-%1").arg(i);
        o.title = QStringLiteral("Meeting %1").arg(i);
        o.date = i % 100 == 0 ? now - double(i % 250) : now - 86400 + double(i) * 604800.0 / double(count);
        o.endDate = o.date + 1800;
        o.source = QStringLiteral("Calendar");
        if (i % 200 == 0)
            fired.insert(o.occurrenceKey());
        items.append(o);
    }
    return items;
}

void due(benchmark::State& state)
{
    QSet<QString> fired;
    const QList<AlertOccurrence> items = occurrences(state.range(0), fired);
    for (auto _ : state)
        benchmark::DoNotOptimize(Scheduler::due(items, now, 0, fired, 300));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(due)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN);

void breaks(benchmark::State& state)
{
    const QTimeZone zone("Europe/Berlin");
    WorkHours hours;
    hours.enabled = state.range(0) != 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(Scheduler::breaks(now, 5, hours, zone));
}
BENCHMARK(breaks)->ArgName("workHours")->Arg(0)->Arg(1);

} // namespace

BENCHMARK_MAIN();

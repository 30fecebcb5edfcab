// The ledger's work on every tick: staging the due deliveries and pruning, with many fired
// stamps (10,000 is two weeks of a busy calendar with several lead times).
#include "engine/DeliveryLedger.h"

#include <benchmark/benchmark.h>

using namespace vantorel;

namespace {

constexpr TimePoint now = 800'000'000;

AlertOccurrence delivery(int event, int minutes)
{
    AlertOccurrence o;
    o.id = QStringLiteral("apple:EVENT-%1").arg(event);
    o.title = QStringLiteral("Planning");
    o.date = now + event * 60;
    o.source = QStringLiteral("Work");
    if (minutes > 0) {
        o.id += QStringLiteral(":alert:%1").arg(minutes);
        o.scheduledDate = o.date;
        o.date -= minutes * 60;
    }
    o.endDate = now + event * 60 + 1800;
    return o;
}

// A ledger holding `stamps` fired stamps from the last 14 days and a few pending deliveries.
DeliveryLedger ledger(qsizetype stamps)
{
    DeliveryLedger l;
    for (qsizetype i = 0; i < stamps; ++i)
        l.fired.insert(
            QStringLiteral("apple:OLD-%1|%2").arg(i).arg(978307200 + i), now - double(i % 1200000));
    for (int e = 0; e < 5; ++e)
        l.stage({ delivery(e, 10) }, now - 30);
    return l;
}

// Three lead times of 20 events come due at once; a copy of the ledger is changed, as the
// application compares the old and the new ledger.
void stageLatest(benchmark::State& state)
{
    const DeliveryLedger base = ledger(state.range(0));
    QList<AlertOccurrence> due;
    for (int e = 0; e < 20; ++e)
        for (int minutes : { 10, 5, 0 })
            due.append(delivery(e, minutes));
    for (auto _ : state) {
        DeliveryLedger l = base;
        l.stageLatest(due, now);
        benchmark::DoNotOptimize(l);
    }
    state.SetComplexityN(state.range(0));
}

// The common tick: everything due has fired already.
void stageLatestNothingNew(benchmark::State& state)
{
    DeliveryLedger l = ledger(state.range(0));
    QList<AlertOccurrence> due;
    for (int e = 0; e < 5; ++e)
        due.append(delivery(e, 10));
    for (auto _ : state) {
        l.stageLatest(due, now);
        benchmark::DoNotOptimize(l);
    }
    state.SetComplexityN(state.range(0));
}

void prune(benchmark::State& state)
{
    const DeliveryLedger base = ledger(state.range(0));
    for (auto _ : state) {
        DeliveryLedger l = base;
        l.prune(now, 300);
        benchmark::DoNotOptimize(l);
    }
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(stageLatest)
    ->RangeMultiplier(10)
    ->Range(100, 100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(stageLatestNothingNew)->RangeMultiplier(10)->Range(100, 100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(prune)
    ->RangeMultiplier(10)
    ->Range(100, 100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();

// A new calendar list judged against the one held: after an empty list (the first read of a large
// calendar at start-up) and, for reference in the same run, after a list of other items. Both
// judge every item afresh, so both should cost about the same; matching to an empty list that
// searched again for every item once took seconds of the main thread at tens of thousands.
// Processor time counts every thread.
#include "app/SourceVerdicts.h"

#include "engine/AlertRules.h"

#include <QTimeZone>
#include <benchmark/benchmark.h>

using namespace vantorel;

namespace {

constexpr TimePoint T = 800000000;

QList<AlertOccurrence> items(const QString& prefix, qsizetype count)
{
    QList<AlertOccurrence> list;
    list.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        AlertOccurrence o;
        o.id = QStringLiteral("apple:") + prefix + QString::number(i);
        o.title = prefix + QString::number(i);
        o.date = T + double(i);
        o.endDate = o.date + 1800;
        o.calendarID = QStringLiteral("work");
        list.append(std::move(o));
    }
    return list;
}

SourceVerdicts::Sources sources(const QList<AlertOccurrence>& calendar)
{
    return { .calendar = calendar,
        .cloud = {},
        .userID = QStringLiteral("user-1"),
        .eventAccess = true,
        .reminderAccess = true,
        .excluded = {},
        .excludedCloud = {},
        .calendarFormer = {},
        .calendarFormerList = nullptr };
}

// Arguments: the items, and whether the list before held other items (1) or none (0).
void newListAfter(benchmark::State& state)
{
    const qsizetype count = state.range(0);
    const QList<AlertOccurrence> before = state.range(1) ? items(QStringLiteral("a"), count) : QList<AlertOccurrence> {};
    const QList<AlertOccurrence> after = items(QStringLiteral("b"), count);
    const AlertRules rules;
    const QTimeZone zone = QTimeZone::utc();
    for (auto _ : state) {
        state.PauseTiming();
        SourceVerdicts verdicts;
        verdicts.update(sources(before), rules, zone);
        state.ResumeTiming();
        verdicts.update(sources(after), rules, zone);
        benchmark::DoNotOptimize(verdicts.size());
    }
}

} // namespace

BENCHMARK(newListAfter)
    ->ArgNames({ "items", "otherItemsBefore" })
    ->Args({ 40'000, 0 })
    ->Args({ 40'000, 1 })
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

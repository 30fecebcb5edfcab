// Encoding and decoding the stored occurrence list, and the keyword rules on long titles.
#include "engine/AlertOccurrence.h"
#include "engine/AlertPriorityRules.h"
#include "engine/Json.h"

#include <QJsonArray>
#include <benchmark/benchmark.h>

using namespace vantorel;

namespace {

// Builds `count` occurrences with every optional field filled, so encoding and decoding handle
// whole records; the index keeps each id and title distinct, dates are one minute apart, each ends
// 1800 s after its start and is scheduled 300 s after it.
QList<AlertOccurrence> sample(int count)
{
    QList<AlertOccurrence> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        AlertOccurrence o { .id = QStringLiteral("apple:EVENT-%1:alert:5").arg(i),
            .title = QStringLiteral("Weekly planning %1").arg(i), .date = 800'000'000.0 + i * 60, .source = "Work" };
        o.endDate = o.date + 1800;
        o.joinURL = Url::parse(QStringLiteral("https://meet.example/abc-%1").arg(i));
        o.scheduledDate = o.date + 300;
        o.calendarID = "CAL-1";
        o.attendance = "accepted";
        o.availability = "busy";
        o.location = "Room 4";
        o.hasAlarms = true;
        list.append(o);
    }
    return list;
}

// Each round converts every occurrence to JSON and compacts the array to bytes; items processed
// are counted per occurrence, so the rate reads as occurrences per second.
void encodeOccurrences(benchmark::State& state)
{
    const auto list = sample(int(state.range(0)));
    for (auto _ : state) {
        QJsonArray array;
        for (const auto& o : list)
            array.append(o.toJson());
        benchmark::DoNotOptimize(Json::compact(array));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The bytes are built once outside the loop, so only parsing the array and turning each object
// back into an occurrence is timed.
void decodeOccurrences(benchmark::State& state)
{
    QJsonArray array;
    for (const auto& o : sample(int(state.range(0))))
        array.append(o.toJson());
    const QByteArray bytes = Json::compact(array);
    for (auto _ : state) {
        const auto parsed = Json::parseArray(bytes);
        QList<AlertOccurrence> out;
        for (const auto& v : *parsed)
            out.append(*AlertOccurrence::fromJson(v.toObject()));
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The title holds 520 characters: twenty copies of a 26-character phrase with accented letters and
// a typographic apostrophe, all within the cap of 600.
void inferLongTitle(benchmark::State& state)
{
    const QString title = QString::fromUtf8("R\u00e9union d\u2019\u00e9quipe planning ").repeated(20).left(600);
    for (auto _ : state)
        benchmark::DoNotOptimize(AlertPriorityRules::infer(title, false, false));
}

} // namespace

// Ten thousand occurrences per round for the encoding and decoding, reported in milliseconds.
BENCHMARK(encodeOccurrences)->Arg(10'000)->Unit(benchmark::kMillisecond);
BENCHMARK(decodeOccurrences)->Arg(10'000)->Unit(benchmark::kMillisecond);
BENCHMARK(inferLongTitle)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();

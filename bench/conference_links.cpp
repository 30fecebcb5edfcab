// Meeting-link discovery on invitation notes: a typical invitation, growing texts up to the
// largest one read, and a text made only of links; always with 64 custom domains and patterns.
#include "engine/ConferenceLinks.h"
#include "platform/LinkDetector.h"

#include <benchmark/benchmark.h>

using namespace vantorel;

namespace {

QStringList customDomains()
{
    QStringList out;
    for (int i = 0; i < 64; ++i)
        out.append(QStringLiteral("video%1.corp.example").arg(i));
    return out;
}

QStringList customPatterns()
{
    QStringList out;
    for (int i = 0; i < 64; ++i)
        out.append(QStringLiteral("https://*.rooms%1.example/meet/*/join?*").arg(i));
    return out;
}

const QString prose = QStringLiteral(
    "Hi all, please find the agenda below. We will review the quarterly numbers, the roadmap and "
    "the open questions from last week (see the notes, v2.1). "
    "Dial-in numbers: +1 555 0100, +44 20 7946 0000; e.g. from the office use room 4.12. ");

// About `size` characters of prose with two meeting links in every 3 KB.
QString invitation(qsizetype size)
{
    QString text;
    for (int n = 0; text.size() < size; ++n) {
        const qsizetype block = text.size();
        text += QStringLiteral("Notes: https://docs.corp.example/q3/notes-%1\n").arg(n);
        while (text.size() < block + 1000)
            text += prose;
        text += QStringLiteral("\nJoin Zoom Meeting\nhttps://acme.zoom.us/j/8551234%1?pwd=Qk9xT1\n").arg(n);
        while (text.size() < block + 2300)
            text += prose;
        text += QStringLiteral("Or join with Google Meet: meet.google.com/abc-defg-h%1\n\n").arg(n);
    }
    return text.left(size);
}

void run(benchmark::State& state, const QString& text)
{
    const QStringList domains = customDomains();
    const QStringList patterns = customPatterns();
    qsizetype found = 0;
    for (auto _ : state) {
        const QList<Url> links
            = ConferenceLinks::allURLs(std::nullopt, text, domains, patterns, LinkDetector::links);
        found = links.size();
        benchmark::DoNotOptimize(links);
    }
    state.counters["links"] = double(found);
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}

void allURLsTypicalInvitation(benchmark::State& state)
{
    run(state, invitation(3 * 1024));
}

void allURLsByTextLength(benchmark::State& state)
{
    run(state, invitation(state.range(0)));
    state.SetComplexityN(state.range(0));
}

// The largest text read, made of links only: each of the 256 examined goes through the provider
// rules, the 64 domains and the patterns until one matches it.
void allURLsLargestTextAllLinks(benchmark::State& state)
{
    QString text;
    for (int i = 0; text.size() < ConferenceLinks::maximumTextCharacters; ++i)
        text += QStringLiteral("https://team.rooms%1.example/meet/room-%2/join?id=%2 ").arg(i % 64).arg(i);
    run(state, text.left(ConferenceLinks::maximumTextCharacters));
}

} // namespace

BENCHMARK(allURLsTypicalInvitation)->Unit(benchmark::kMicrosecond);
BENCHMARK(allURLsByTextLength)
    ->RangeMultiplier(4)
    ->Range(2048, ConferenceLinks::maximumTextCharacters)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(allURLsLargestTextAllLinks)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();

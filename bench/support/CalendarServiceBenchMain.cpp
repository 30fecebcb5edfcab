// The entry of the benchmarks over the desktop calendar service: they run it on a private bus
// with its own home, as the tests do.
#include "support/CalendarServiceSession.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The private session must be in place before anything reaches a session bus.
    vantorel::test::CalendarServiceSession::required();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

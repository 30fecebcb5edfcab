// How long a calendar file written into a watched folder takes to reach the published list of
// occurrences: the watch's notice, the store's quiet period and the read the notice starts
// (`CalendarService` emits `storeChanged`, and a refresh follows, as the model asks for one).
// Beside it, in alternating rounds of the same run, the reference: the same write followed at
// once by a refresh that is told to look, on a store that looks at every call, so the difference
// is what waiting for the notice and the quiet period adds. The model takes the published list
// at its next one-second tick, which comes on top of both. Wall times per round, and the whole
// process's processor time.
#include "calendar/CalendarFolderStore.h"
#include "platform/DesktopNames.h"
#include "platform/UserDefaults.h"
#include "sources/CalendarService.h"
#include "support/FakeSystemHandoff.h"
#include "support/Rounds.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>
#include <list>
#include <memory>
#include <vector>

using namespace vantorel;

namespace {

class WallClock : public Clock {
public:
    TimePoint now() const override
    {
        return TimePoints::fromUnix(double(QDateTime::currentMSecsSinceEpoch()) / 1000.0);
    }
};

double processSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

QByteArray eventFile(const QString& title, const QDateTime& start)
{
    const QByteArray stamp = start.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
    const QByteArray end
        = start.addSecs(1800).toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\nBEGIN:VEVENT\r\nUID:"
        + title.toUtf8().toHex() + "\r\nDTSTAMP:" + stamp + "\r\nDTSTART:" + stamp + "\r\nDTEND:" + end
        + "\r\nSUMMARY:" + title.toUtf8() + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

// A calendar folder of `count` events in the coming week, and the service over it.
struct Watched {
    QTemporaryDir dir;
    QString calendar = dir.path() + QStringLiteral("/calendars/work");
    UserDefaults defaults { QString() };
    WallClock clock;
    std::unique_ptr<CalendarService> service;
    std::list<QCoro::Task<>> refreshes;

    Watched(int count, bool looksEveryCall)
    {
        QDir().mkpath(calendar);
        const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(3600);
        for (int i = 0; i < count; ++i)
            write(QStringLiteral("Standing %1").arg(i), start.addSecs(i * 600));
        auto store = std::make_unique<CalendarFolderStore>(dir.path() + QStringLiteral("/calendars"));
        if (looksEveryCall) {
            store->setScanLifetime(0);
            store->setWatchedScanLifetime(0);
        }
        service = std::make_unique<CalendarService>(std::move(store),
            std::make_unique<testing::FakeSystemHandoff>(), defaults, clock, DesktopNames::running());
        QCoro::waitFor(service->refresh());
    }

    void write(const QString& title, const QDateTime& start) const
    {
        QFile file(calendar + u'/' + QString::fromLatin1(title.toUtf8().toHex()) + QStringLiteral(".ics"));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(eventFile(title, start));
    }

    bool publishes(const QString& title) const
    {
        const auto& list = service->occurrences();
        return std::any_of(
            list.cbegin(), list.cend(), [&](const AlertOccurrence& o) { return o.title == title; });
    }

    // Runs the events until `title` is published, or the limit.
    void awaitTitle(const QString& title) const
    {
        QEventLoop loop;
        const auto check = [&] {
            if (publishes(title)) loop.quit();
        };
        QObject::connect(service.get(), &CalendarService::occurrencesChanged, &loop, check);
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        if (!publishes(title)) loop.exec();
    }

    // Lets notices still on their way pass, so that the next round starts from a quiet folder.
    static void settle()
    {
        QEventLoop loop;
        QTimer::singleShot(700, &loop, &QEventLoop::quit);
        loop.exec();
    }
};

void writeToPublished(benchmark::State& state)
{
    const int count = int(state.range(0));
    Watched ours(count, false);
    Watched reference(count, true);
    // The model's part: a notice asks for a refresh.
    QObject::connect(ours.service.get(), &CalendarService::storeChanged, ours.service.get(),
        [&ours] { ours.refreshes.push_back(ours.service->refresh()); });
    std::vector<double> oursMs;
    std::vector<double> referenceMs;
    std::vector<double> oursCpuMs;
    bool referenceFirst = false;
    int round = 0;
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(7200);
    for (auto _ : state) {
        const QString title = QStringLiteral("Written %1").arg(round++);
        const auto measureOurs = [&] {
            QElapsedTimer wall;
            const double cpu = processSeconds();
            wall.start();
            ours.write(title, start);
            ours.awaitTitle(title);
            oursMs.push_back(double(wall.nsecsElapsed()) / 1e6);
            oursCpuMs.push_back((processSeconds() - cpu) * 1000);
            Watched::settle();
        };
        const auto measureReference = [&] {
            QElapsedTimer wall;
            wall.start();
            reference.write(title, start);
            QCoro::waitFor(reference.service->refresh());
            referenceMs.push_back(double(wall.nsecsElapsed()) / 1e6);
            Watched::settle();
        };
        bench::alternately(referenceFirst, measureReference, measureOurs);
        state.SetIterationTime(oursMs.back() / 1000);
        ours.refreshes.remove_if([](const QCoro::Task<>& task) { return task.isReady(); });
    }
    state.counters["writeToPublishedMedianMs"] = bench::median(oursMs);
    state.counters["writeToPublishedWorstMs"] = *std::max_element(oursMs.cbegin(), oursMs.cend());
    state.counters["referenceReadMedianMs"] = bench::median(referenceMs);
    state.counters["addedByNoticeMs"] = bench::median(oursMs) - bench::median(referenceMs);
    state.counters["processCpuMedianMs"] = bench::median(oursCpuMs);
    state.counters["quietPeriodMs"] = CalendarFolderStore::changeDelayMs;
}

} // namespace

BENCHMARK(writeToPublished)
    ->Arg(200)
    ->Arg(2000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(12);

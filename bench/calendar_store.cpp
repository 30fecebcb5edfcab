// Refreshing from a calendar folder as sync tools write them, made by calendar-folder.py: one
// item per file of about 4 KB with the zone it refers to, long invitation notes, attendees and an
// alarm; a fifth repeat, with excluded dates and moved instances; events spread over three years,
// and to-dos beside them. Each figure that matters is a ratio taken in one run, with the two sides
// measured in alternating rounds, because the machine may be busy with other work:
// - a cold read of the folder against libical parsing the same files on one thread and nothing
//   else (wall time, and processor time of the whole process);
// - the refresh after one file was edited in place, replaced through a rename, deleted or added,
//   against a refresh with nothing changed (mean, median and worst of the rounds), and how long
//   the change took to show in an answer.
// A refresh with nothing changed must cost little; the memory kept per event is reported as a
// counter. Apart from the folder: a file whose series keep their exceptions on one long line each,
// split into lines libical keeps whole, against libical parsing the same values.
#include "platform/UserDefaults.h"
#include "calendar/CalendarFolderStore.h"
#include "calendar/CalendarItemParser.h"
#include "sources/CalendarService.h"
#include "support/LibicalParse.h"
#include "support/Rounds.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <libical/ical.h>
#include <malloc.h>
#include <map>
#include <memory>
#include <numeric>

using namespace vantorel;
using bench::alternately;
using bench::median;

namespace {

// The generator writes its events around the current hour.
const TimePoint now = TimePoints::fromDateTime(QDateTime::currentDateTimeUtc());
const QTimeZone berlin("Europe/Berlin");

// One generated folder per size and history, kept for the whole run: `count` events spread over
// `weeks` of history and the coming week, and a to-do for every twenty of them (500 at 10,000).
const QString& folder(int count, int weeks = 156)
{
    static std::map<std::pair<int, int>, std::pair<std::unique_ptr<QTemporaryDir>, QString>> made;
    auto& entry = made[{ count, weeks }];
    if (!entry.first) {
        entry.first = std::make_unique<QTemporaryDir>();
        entry.second = entry.first->path() + QStringLiteral("/calendars");
        const int status = QProcess::execute(QStringLiteral("python3"),
            { QStringLiteral(VANTOREL_BENCH_SOURCE "/calendar-folder.py"), entry.second,
                QString::number(count), QString::number(count / 20), QStringLiteral("0"), QString::number(weeks) });
        if (status != 0) {
            std::fprintf(stderr, "calendar-folder.py failed\n");
            std::exit(1);
        }
    }
    return entry.second;
}

double processSeconds()
{
    timespec t { };
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Wall and process time of one call, in milliseconds.
struct Cost {
    double wall = 0;
    double cpu = 0;
};
template <typename Work> Cost measure(const Work& work)
{
    QElapsedTimer clock;
    const double cpu = processSeconds();
    clock.start();
    work();
    return { double(clock.nsecsElapsed()) / 1e6, (processSeconds() - cpu) * 1000 };
}

double mean(const std::vector<double>& values)
{
    if (values.empty()) return 0;
    return std::accumulate(values.cbegin(), values.cend(), 0.0) / double(values.size());
}

double worst(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::max_element(values.cbegin(), values.cend());
}

QStringList calendars(CalendarFolderStore& store)
{
    QStringList ids;
    for (const auto& c : store.calendars(CalendarEntityType::event))
        ids.append(c.identifier);
    return ids;
}

// What a refresh asks of the store: the folder brought up to date off the main thread, then the
// calendars and the week's events.
qsizetype storeRefresh(CalendarFolderStore& store, TimePoint at)
{
    auto refresh = [&]() -> QCoro::Task<qsizetype> {
        co_await store.prepareEvents(at - 600, at + 604'800, berlin);
        co_return store.events(at - 600, at + 604'800, calendars(store), berlin).size();
    };
    return QCoro::waitFor(refresh());
}

// The longest time the main thread went without running its event loop, through a timer that
// asks to run every millisecond: as wall time (which on a loaded machine includes time the thread
// waited for a core) and as the main thread's own processor time between two runs.
class BlockProbe {
public:
    BlockProbe()
    {
        m_timer.setInterval(1);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_clock.start();
        m_timer.start();
    }
    double longestMilliseconds()
    {
        tick();
        return double(m_longest) / 1e6;
    }
    double longestWorkMilliseconds()
    {
        tick();
        return double(m_longestWork) / 1e6;
    }

private:
    static qint64 threadNanoseconds()
    {
        timespec t { };
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    }
    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        const qint64 work = threadNanoseconds();
        m_longest = std::max(m_longest, now - m_last);
        m_longestWork = std::max(m_longestWork, work - m_lastWork);
        m_last = now;
        m_lastWork = work;
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_lastWork = threadNanoseconds();
    qint64 m_longest = 0;
    qint64 m_longestWork = 0;
};

// A store made and asked for the week (every file read, parsed and the week expanded), against
// libical's parse of the same files, in alternating order round by round. The main thread keeps
// running its event loop meanwhile; the longest time it was held is reported.
void coldReadAgainstParse(benchmark::State& state)
{
    const QString root = folder(int(state.range(0)));
    const QStringList files = bench::calendarFilesOf(root);
    std::vector<double> parseWall, parseCpu, coldWall, coldCpu, wallRatio, cpuRatio;
    qsizetype found = 0;
    qint64 bytes = 0;
    double longest = 0;
    double longestWork = 0;
    bool parseFirst = true;
    for (auto _ : state) {
        Cost parse;
        Cost cold;
        auto parseRound = [&] { parse = measure([&] { bytes = bench::libicalParse(files); }); };
        auto coldRound = [&] {
            auto store = std::make_unique<CalendarFolderStore>(root);
            BlockProbe probe;
            cold = measure([&] { found = storeRefresh(*store, now); });
            longest = std::max(longest, probe.longestMilliseconds());
            longestWork = std::max(longestWork, probe.longestWorkMilliseconds());
        };
        alternately(parseFirst, parseRound, coldRound);
        parseWall.push_back(parse.wall);
        parseCpu.push_back(parse.cpu);
        coldWall.push_back(cold.wall);
        coldCpu.push_back(cold.cpu);
        wallRatio.push_back(cold.wall / parse.wall);
        cpuRatio.push_back(cold.cpu / parse.cpu);
    }
    state.counters["files"] = double(files.size());
    state.counters["bytes_per_file"] = double(bytes) / double(files.size());
    state.counters["events_in_week"] = double(found);
    state.counters["parse_wall_ms"] = median(parseWall);
    state.counters["parse_cpu_ms"] = median(parseCpu);
    state.counters["cold_wall_ms"] = median(coldWall);
    state.counters["cold_cpu_ms"] = median(coldCpu);
    // Each round's cold read over that round's parse; the median of the rounds.
    state.counters["cold_wall_over_parse"] = median(wallRatio);
    state.counters["cold_cpu_over_parse"] = median(cpuRatio);
    state.counters["longest_main_thread_block_ms"] = longest;
    state.counters["longest_main_thread_work_ms"] = longestWork;
}

// A refresh two minutes after the last with nothing changed on disk: the watch has reported
// nothing, so no file is looked at and the week's answer is given again.
void unchangedRefresh(benchmark::State& state)
{
    const QString root = folder(int(state.range(0)));
    CalendarFolderStore store(root);
    storeRefresh(store, now);
    TimePoint at = now;
    for (auto _ : state) {
        at += 120;
        benchmark::DoNotOptimize(storeRefresh(store, at));
    }
}

// One file of the coming week changed on disk as a user's editor or a sync tool changes it,
// against a refresh with nothing changed, in alternating rounds: written in place, replaced
// through a hidden file and a rename, deleted (and written back through a rename). For each:
// the processor time of the whole process (every thread) during the refresh that follows the
// store's notice, and how long after the change the refresh's answer showed it. The reference,
// measured in each round too: libical parsing the changed file. The second argument is the weeks
// of history the events are spread over: 156 as a calendar gathered over years, 28 for a week as
// full as real calendars get (about 3,700 instances at 10,000 files).
void changedFileRefresh(benchmark::State& state)
{
    const QString root = folder(int(state.range(0)), int(state.range(1)));
    CalendarFolderStore store(root);
    TimePoint at = now;
    QStringList ids;
    QList<CalendarStoreEvent> answer;
    auto refresh = [&] {
        auto task = [&]() -> QCoro::Task<> {
            co_await store.prepareEvents(at - 600, at + 604'800, berlin);
            ids.clear();
            for (const auto& c : store.calendars(CalendarEntityType::event))
                ids.append(c.identifier);
            answer = store.events(at - 600, at + 604'800, ids, berlin);
        };
        QCoro::waitFor(task());
    };
    refresh();
    // A single event of the week: its file holds one entry.
    QString item;
    for (const CalendarStoreEvent& e : answer)
        if (std::count_if(answer.cbegin(), answer.cend(), [&](const auto& o) {
                return o->calendarItemIdentifier == e->calendarItemIdentifier;
            }) == 1) {
            item = e->calendarItemIdentifier;
            break;
        }
    const QString path = root + u'/' + item;
    const QString hidden = QFileInfo(path).absolutePath() + QStringLiteral("/.") + QFileInfo(path).fileName();
    QByteArray original;
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        original = f.readAll();
    }
    auto retitled = [&](int round) {
        QByteArray text = original;
        return text.replace("\r\nSUMMARY:", "\r\nSUMMARY:Changed " + QByteArray::number(round) + " ");
    };
    auto writeInPlace = [](const QString& name, const QByteArray& text) {
        QFile f(name);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text);
    };
    auto replace = [&](const QByteArray& text) {
        writeInPlace(hidden, text);
        QFile::remove(path);
        QFile::rename(hidden, path);
    };
    auto titled = [&](const QString& prefix) {
        return std::any_of(answer.cbegin(), answer.cend(),
            [&](const auto& e) { return e->title && e->title->startsWith(prefix); });
    };
    auto present = [&] {
        return std::any_of(answer.cbegin(), answer.cend(),
            [&](const auto& e) { return e->calendarItemIdentifier == item; });
    };

    struct Kind {
        const char* name;
        std::vector<double> cpu, wall, seen;
    };
    Kind unchanged { "unchanged" }, edited { "edit" }, replaced { "replace" }, deleted { "delete" },
        added { "add" }, parsed { "parse_one" };
    int missed = 0;
    // The change, then the refresh the store's notice asks for; `shown` tells whether the answer
    // has it.
    auto change = [&](Kind& kind, const auto& make, const auto& shown) {
        QElapsedTimer since;
        since.start();
        make();
        auto notice = [&]() -> QCoro::Task<> { co_await qCoro(&store, &CalendarStore::changed, std::chrono::seconds(5)); };
        QCoro::waitFor(notice());
        at += 120;
        const Cost cost = measure(refresh);
        kind.cpu.push_back(cost.cpu);
        kind.wall.push_back(cost.wall);
        kind.seen.push_back(double(since.nsecsElapsed()) / 1e6);
        if (!shown()) ++missed;
    };
    auto quiet = [&] {
        at += 120;
        const Cost cost = measure(refresh);
        unchanged.cpu.push_back(cost.cpu);
        unchanged.wall.push_back(cost.wall);
        const Cost parse = measure([&] { benchmark::DoNotOptimize(bench::libicalParse({ path })); });
        parsed.cpu.push_back(parse.cpu);
        parsed.wall.push_back(parse.wall);
    };
    int round = 0;
    for (auto _ : state) {
        ++round;
        const QString title = QStringLiteral("Changed %1 ").arg(round);
        quiet();
        change(edited, [&] { writeInPlace(path, retitled(round)); }, [&] { return titled(title); });
        quiet();
        change(replaced, [&] { replace(original); }, [&] { return !titled(title); });
        quiet();
        change(deleted, [&] { QFile::remove(path); }, [&] { return !present(); });
        quiet();
        change(added, [&] { writeInPlace(hidden, original); QFile::rename(hidden, path); }, present);
    }
    const double base = median(unchanged.cpu);
    state.counters["events_in_week"] = double(answer.size());
    state.counters["parse_one_cpu_ms"] = median(parsed.cpu);
    state.counters["edit_cpu_over_parse_one"] = median(edited.cpu) / median(parsed.cpu);
    state.counters["unchanged_cpu_ms"] = base;
    state.counters["unchanged_wall_ms"] = median(unchanged.wall);
    for (const Kind* kind : { &edited, &replaced, &deleted, &added }) {
        const std::string name = kind->name;
        state.counters[name + "_cpu_ms"] = median(kind->cpu);
        state.counters[name + "_cpu_mean_ms"] = mean(kind->cpu);
        state.counters[name + "_cpu_worst_ms"] = worst(kind->cpu);
        state.counters[name + "_wall_ms"] = median(kind->wall);
        state.counters[name + "_seen_max_ms"] = worst(kind->seen);
        state.counters[name + "_cpu_over_unchanged"] = median(kind->cpu) / base;
    }
    // Answers that did not show the change: anything but 0 is a fault.
    state.counters["missed"] = missed;
    // The same per kind of change as a table, which the counters' one long line is not.
    std::fprintf(stderr, "%d files, %lld weeks of history, %lld instances in the week, %zu rounds; processor ms of the refresh after each change:\n",
        int(state.range(0)), static_cast<long long>(state.range(1)), static_cast<long long>(answer.size()), edited.cpu.size());
    std::fprintf(stderr, "  %-10s %7s %7s %7s %14s\n", "change", "mean", "median", "worst", "seen worst ms");
    for (const Kind* kind : { &unchanged, &edited, &replaced, &deleted, &added, &parsed }) {
        const std::string seen = kind->seen.empty() ? "-" : std::to_string(int(worst(kind->seen) + 0.5));
        std::fprintf(stderr, "  %-10s %7.2f %7.2f %7.2f %14s\n", kind->name, mean(kind->cpu), median(kind->cpu),
            worst(kind->cpu), seen.c_str());
    }
}

// The same, but looking at every file again (size, time, inode) on the workers, as the look that
// the store makes every ten minutes or when the watch cannot cover the folders: nothing is
// parsed again. Reports the longest time the main thread was held.
void unchangedFullCheck(benchmark::State& state)
{
    const QString root = folder(int(state.range(0)));
    CalendarFolderStore store(root);
    store.setScanLifetime(200);
    store.setWatchedScanLifetime(200);
    storeRefresh(store, now);
    TimePoint at = now;
    double longest = 0;
    double longestWork = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QThread::msleep(210); // the last look has expired
        state.ResumeTiming();
        BlockProbe probe;
        at += 120;
        benchmark::DoNotOptimize(storeRefresh(store, at));
        longest = std::max(longest, probe.longestMilliseconds());
        longestWork = std::max(longestWork, probe.longestWorkMilliseconds());
    }
    state.counters["longest_main_thread_block_ms"] = longest;
    state.counters["longest_main_thread_work_ms"] = longestWork;
}

// Bytes in use in every arena of the allocator (worker threads allocate in arenas of their own,
// which mallinfo2 does not count): what the arenas hold less what lies free in them.
size_t heapInUse()
{
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    malloc_info(0, out);
    std::fclose(out);
    const QByteArray xml(text, qsizetype(size));
    std::free(text);
    // The totals of all arenas follow the last heap.
    const QByteArray totals = xml.mid(xml.lastIndexOf("</heap>"));
    auto sizeOf = [&](const QByteArray& tag) -> size_t {
        const qsizetype at = totals.indexOf(tag);
        if (at < 0) return 0;
        const qsizetype from = totals.indexOf("size=\"", at) + 6;
        return size_t(totals.mid(from, totals.indexOf('"', from) - from).toULongLong());
    };
    return sizeOf("<system type=\"current\"") + sizeOf("<total type=\"mmap\"") - sizeOf("<total type=\"fast\"")
        - sizeOf("<total type=\"rest\"");
}

void memoryPerEvent(benchmark::State& state)
{
    const int count = int(state.range(0));
    const QString root = folder(count);
    double perEvent = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const size_t before = heapInUse();
        auto store = std::make_unique<CalendarFolderStore>(root);
        storeRefresh(*store, now);
        malloc_trim(0);
        const size_t after = heapInUse();
        perEvent = double(after - before) / count;
        benchmark::DoNotOptimize(store);
    }
    state.counters["bytes_per_event"] = perEvent;
}

// The whole calendar service refresh over an unchanged folder: the store's part plus turning each
// of the week's events into an occurrence with its meeting links.
void serviceRefresh(benchmark::State& state)
{
    const QString root = folder(int(state.range(0)));
    UserDefaults defaults { QString() };
    class Fixed : public Clock {
    public:
        TimePoint now() const override { return vantorel::TimePoints::fromUnix(1773144000); }
    } clock;
    auto store = std::make_unique<CalendarFolderStore>(root);
    store->setScanLifetime(0); // each refresh looks once; the watch has nothing to report
    struct NoHandoff : SystemHandoff {
        Fallible<> openSettings(Settings) override { return std::unexpected(QString()); }
        bool offersOnlineAccounts() override { return false; }
        std::optional<QString> applicationFor(Application) override { return std::nullopt; }
        bool opens(const QString&, const QUrl&) override { return false; }
        Fallible<> openApplication(const QString&) override { return std::unexpected(QString()); }
        QCoro::Task<std::expected<void, QString>> open(const QList<QUrl>&, const QString&) override
        {
            co_return std::unexpected(QString());
        }
        void setClipboardText(const QString&) override { }
    };
    CalendarService service(std::move(store), std::make_unique<NoHandoff>(), defaults, clock, DesktopNames::running());
    service.setTimeZone(berlin);
    QCoro::waitFor(service.refresh());
    for (auto _ : state)
        QCoro::waitFor(service.refresh());
    state.counters["occurrences"] = double(service.occurrences().size());
}

// A file of 100 daily series, each excluding `values` dates on one line, as writers keep them:
// the split of its lines alone and the whole parse for the store, against libical parsing the
// same values (the text as split, since libical keeps only 500 of a line), in alternating order.
void longLinesAgainstParse(benchmark::State& state)
{
    QByteArray body;
    for (int item = 0; item < 100; ++item) {
        body += "BEGIN:VEVENT\r\nUID:series-" + QByteArray::number(item)
            + "\r\nSUMMARY:Daily\r\nDTSTART:20200101T090000Z\r\nRRULE:FREQ=DAILY\r\nEXDATE:";
        for (int n = 0; n < state.range(0); ++n)
            body += (n ? "," : "") + QDate(2020, 1, 1).addDays(n).toString(QStringLiteral("yyyyMMdd")).toLatin1()
                + "T090000Z";
        body += "\r\nEND:VEVENT\r\n";
    }
    const QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\n" + body + "END:VCALENDAR\r\n";
    const QByteArray split = CalendarItemParser::withEveryValueKept(text);
    std::vector<double> splitMs, parseMs, storeMs, splitRatio, storeRatio;
    qsizetype items = 0;
    bool parseFirst = true;
    for (auto _ : state) {
        Cost parse, splitting, store;
        auto parseRound = [&] {
            parse = measure([&] {
                icalcomponent* c = icalparser_parse_string(split.constData());
                benchmark::DoNotOptimize(c);
                icalcomponent_free(c);
            });
        };
        auto storeRounds = [&] {
            splitting = measure([&] { benchmark::DoNotOptimize(CalendarItemParser::withEveryValueKept(text)); });
            store = measure([&] {
                CalendarTimeZones zones;
                items = CalendarItemParser::parse(text, zones, {}).items.size();
            });
        };
        alternately(parseFirst, parseRound, storeRounds);
        splitMs.push_back(splitting.cpu);
        parseMs.push_back(parse.cpu);
        storeMs.push_back(store.cpu);
        splitRatio.push_back(splitting.cpu / parse.cpu);
        storeRatio.push_back(store.cpu / parse.cpu);
    }
    state.counters["bytes"] = double(text.size());
    state.counters["items_read"] = double(items);
    state.counters["split_cpu_ms"] = median(splitMs);
    state.counters["libical_parse_cpu_ms"] = median(parseMs);
    state.counters["store_parse_cpu_ms"] = median(storeMs);
    // Each round's figure over that round's libical parse; the median of the rounds.
    state.counters["split_over_parse"] = median(splitRatio);
    state.counters["store_parse_over_parse"] = median(storeRatio);
}

} // namespace

// Wall time and the processor time of every thread of the process.
BENCHMARK(coldReadAgainstParse)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(changedFileRefresh)
    ->Args({ 1000, 156 })
    ->Args({ 10000, 156 })
    ->Args({ 10000, 28 })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK(unchangedRefresh)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(unchangedFullCheck)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(memoryPerEvent)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(longLinesAgainstParse)->Arg(600)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(serviceRefresh)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

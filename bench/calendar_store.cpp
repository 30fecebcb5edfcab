// Refreshing from a calendar folder as sync tools write them: one item per file of about 4 KB,
// each with its own VTIMEZONE, eight attendees, a VALARM and notes making up about a third of it;
// a fifth repeat, with excluded dates and a moved instance written as a second entry. A cold
// refresh (every file parsed) is set against libical parsing the same files on one thread and
// nothing else; it reports the longest time the main thread was held. A refresh with nothing
// changed must cost little; the memory kept per event is reported as a counter.
#include "platform/UserDefaults.h"
#include "platform/linux/LinuxCalendarStore.h"
#include "sources/CalendarService.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <libical/ical.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <malloc.h>
#include <map>
#include <memory>

using namespace vantorel;

namespace {

const TimePoint now = TimePoints::fromUnix(1773144000); // 2026-03-10 12:00 UTC
const QTimeZone berlin("Europe/Berlin");

const QByteArray zone
    = "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nX-LIC-LOCATION:Europe/Berlin\r\n"
      "BEGIN:DAYLIGHT\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nTZNAME:CEST\r\n"
      "DTSTART:19700329T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\nEND:DAYLIGHT\r\n"
      "BEGIN:STANDARD\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nTZNAME:CET\r\n"
      "DTSTART:19701025T030000\r\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nEND:STANDARD\r\n"
      "END:VTIMEZONE\r\n";

// Content lines folded at 75 octets, as writers do.
QByteArray folded(const QByteArray& line)
{
    QByteArray out;
    qsizetype at = 0;
    while (line.size() - at > 75) {
        out += line.mid(at, at == 0 ? 75 : 74) + "\r\n ";
        at += at == 0 ? 75 : 74;
    }
    return out + line.mid(at) + "\r\n";
}

QByteArray notes(int i)
{
    QByteArray text = "Agenda for week " + QByteArray::number(i % 52) + ":\\n";
    const char* points[] = { "Review of last week's actions and the open questions from the steering group",
        "Status of the migration, risks, and what the operations team needs from us",
        "Budget for the next quarter; travel requests must be in by Friday",
        "Customer feedback from the last release, sorted by how often it was raised",
        "Hiring: two open positions, interview slots still free on Tuesday and Thursday" };
    for (int p = 0; p < 14; ++p)
        text += QByteArray::number(p + 1) + ". " + points[(i + p) % 5] + "\\n";
    text += "Join the meeting: https://zoom.us/j/" + QByteArray::number(100000000 + i)
        + "?pwd=Zm9vYmFyYmF6\\nMeeting ID: " + QByteArray::number(100000000 + i)
        + "\\nDial in: +49 69 7104 9922\\n";
    return text;
}

QByteArray entry(int i, const QByteArray& start, const QByteArray& end, const QByteArray& extra)
{
    QByteArray text = "BEGIN:VEVENT\r\nUID:" + QByteArray::number(i) + "-4f0c-9a7e-bench@example.com\r\n"
        + extra + "DTSTAMP:20260101T000000Z\r\nCREATED:20251201T101010Z\r\nLAST-MODIFIED:20260101T000000Z\r\n"
        + "SEQUENCE:2\r\nDTSTART;TZID=Europe/Berlin:" + start + "\r\nDTEND;TZID=Europe/Berlin:" + end + "\r\n"
        + "SUMMARY:Project meeting " + QByteArray::number(i) + "\r\nLOCATION:Room "
        + QByteArray::number(i % 40) + ", second floor\r\n" + folded("DESCRIPTION:" + notes(i))
        + folded("ORGANIZER;CN=Team Lead:mailto:lead@example.com");
    const char* names[] = { "Ana", "Ben", "Chen", "Dana", "Emil", "Fatima", "Goran", "me" };
    for (const char* name : names)
        text += folded(QByteArray("ATTENDEE;CUTYPE=INDIVIDUAL;ROLE=REQ-PARTICIPANT;PARTSTAT=ACCEPTED;RSVP=TRUE;CN=")
            + name + ":mailto:" + QByteArray(name).toLower() + "@example.com");
    text += "CLASS:PUBLIC\r\nTRANSP:OPAQUE\r\nSTATUS:CONFIRMED\r\nX-MICROSOFT-CDO-BUSYSTATUS:BUSY\r\n"
            "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Reminder\r\nTRIGGER:-PT10M\r\nEND:VALARM\r\n"
            "END:VEVENT\r\n";
    return text;
}

QByteArray item(int i)
{
    const bool repeating = i % 5 == 0;
    const QDateTime base = TimePoints::toDateTime(now, berlin);
    const QDate day
        = repeating ? base.date().addDays(-365 + i % 7) : base.date().addDays((i * 7919) % 365 - 182);
    const QTime time(8 + i % 9, (i % 4) * 15);
    auto wall = [](QDate d, QTime t) {
        return QDateTime(d, t).toString(QStringLiteral("yyyyMMdd'T'HHmmss")).toLatin1();
    };
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Bench//Sync//EN\r\n" + zone;
    if (!repeating) return text + entry(i, wall(day, time), wall(day, time.addSecs(1800)), {}) + "END:VCALENDAR\r\n";
    // Weekly or every other day, two instances excluded and one moved by an hour.
    const int every = i % 10 == 0 ? 7 : 2;
    const QByteArray rule = every == 7 ? "RRULE:FREQ=WEEKLY\r\n" : "RRULE:FREQ=DAILY;INTERVAL=2\r\n";
    const QByteArray excluded = "EXDATE;TZID=Europe/Berlin:" + wall(day.addDays(every * 10), time) + ","
        + wall(day.addDays(every * 20), time) + "\r\n";
    const QDate moved = day.addDays(every * 30);
    text += entry(i, wall(day, time), wall(day, time.addSecs(1800)), rule + excluded);
    text += entry(i, wall(moved, time.addSecs(3600)), wall(moved, time.addSecs(5400)),
        "RECURRENCE-ID;TZID=Europe/Berlin:" + wall(moved, time) + "\r\n");
    return text + "END:VCALENDAR\r\n";
}

// One generated folder per size, kept for the whole run.
const QString& folder(int count)
{
    static std::map<int, std::pair<std::unique_ptr<QTemporaryDir>, QString>> made;
    auto& entry = made[count];
    if (!entry.first) {
        entry.first = std::make_unique<QTemporaryDir>();
        entry.second = entry.first->path() + QStringLiteral("/calendars");
        QDir().mkpath(entry.second + QStringLiteral("/work"));
        for (int i = 0; i < count; ++i) {
            QFile f(entry.second + QStringLiteral("/work/%1.ics").arg(i, 6, 10, QChar(u'0')));
            f.open(QIODevice::WriteOnly);
            f.write(item(i));
        }
    }
    return entry.second;
}

QStringList calendars(LinuxCalendarStore& store)
{
    QStringList ids;
    for (const auto& c : store.calendars(CalendarEntityType::event))
        ids.append(c.identifier);
    return ids;
}

// What a refresh asks of the store: the folder brought up to date off the main thread, then the
// calendars and the week's events.
qsizetype storeRefresh(LinuxCalendarStore& store, TimePoint at)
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

void libicalParseOnly(benchmark::State& state)
{
    const QString root = folder(int(state.range(0)));
    const QStringList files = QDir(root + QStringLiteral("/work")).entryList({ QStringLiteral("*.ics") });
    qint64 bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (const QString& name : files) {
            QFile f(root + QStringLiteral("/work/") + name);
            f.open(QIODevice::ReadOnly);
            const QByteArray text = f.readAll();
            bytes += text.size();
            icalcomponent* c = icalparser_parse_string(text.constData());
            benchmark::DoNotOptimize(c);
            icalcomponent_free(c);
        }
    }
    state.counters["files"] = double(files.size());
    state.counters["bytes_per_file"] = double(bytes) / double(files.size());
}

// A store made and asked for the week: every file is read, parsed and expanded. The main
// thread keeps running its event loop meanwhile.
void coldRefresh(benchmark::State& state)
{
    const QString root = folder(int(state.range(0)));
    qsizetype found = 0;
    double longest = 0;
    double longestWork = 0;
    for (auto _ : state) {
        LinuxCalendarStore store(root);
        BlockProbe probe;
        found = storeRefresh(store, now);
        longest = std::max(longest, probe.longestMilliseconds());
        longestWork = std::max(longestWork, probe.longestWorkMilliseconds());
    }
    state.counters["events_in_week"] = double(found);
    state.counters["longest_main_thread_block_ms"] = longest;
    state.counters["longest_main_thread_work_ms"] = longestWork;
}

// A refresh two minutes after the last with nothing changed on disk: the watch has reported
// nothing, so no file is looked at and the week's answer is given again.
void unchangedRefresh(benchmark::State& state)
{
    const QString root = folder(int(state.range(0)));
    LinuxCalendarStore store(root);
    storeRefresh(store, now);
    TimePoint at = now;
    for (auto _ : state) {
        at += 120;
        benchmark::DoNotOptimize(storeRefresh(store, at));
    }
}

// The same, but looking at every file again (size, time, inode) on the workers, as the look that
// the store makes every ten minutes or when the watch cannot cover the folders: nothing is
// parsed again. Reports the longest time the main thread was held.
void unchangedFullCheck(benchmark::State& state)
{
    const QString root = folder(int(state.range(0)));
    LinuxCalendarStore store(root);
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
        auto store = std::make_unique<LinuxCalendarStore>(root);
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
    UserDefaults::setStandard(&defaults);
    class Fixed : public Clock {
    public:
        TimePoint now() const override { return vantorel::TimePoints::fromUnix(1773144000); }
    } clock;
    auto store = std::make_unique<LinuxCalendarStore>(root);
    store->setScanLifetime(0); // each refresh looks once; the watch has nothing to report
    struct NoHandoff : SystemHandoff {
        bool openURL(const QString&) override { return false; }
        bool offersOnlineAccounts() override { return false; }
        std::optional<QString> applicationFor(const QString&) override { return std::nullopt; }
        bool openApplication(const QString&) override { return false; }
        QCoro::Task<std::expected<void, QString>> open(const QList<QUrl>&, const QString&) override
        {
            co_return std::unexpected(QString());
        }
        void setClipboardText(const QString&) override { }
    };
    CalendarService service(std::move(store), std::make_unique<NoHandoff>(), &clock);
    service.setTimeZone(berlin);
    QCoro::waitFor(service.refresh());
    for (auto _ : state)
        QCoro::waitFor(service.refresh());
    state.counters["occurrences"] = double(service.occurrences().size());
    UserDefaults::setStandard(nullptr);
}

} // namespace

// Wall time and the processor time of every thread of the process.
BENCHMARK(libicalParseOnly)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(coldRefresh)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(unchangedRefresh)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(unchangedFullCheck)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(memoryPerEvent)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(serviceRefresh)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

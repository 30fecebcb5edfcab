// Refreshing from a calendar folder as sync tools write it: one item per file, each with its
// own VTIMEZONE and a VALARM, a fifth of them repeating. A cold refresh (every file parsed) is
// set against libical parsing the same files and nothing else; a refresh with nothing changed
// must cost little; the memory kept per event is reported as a counter.
#include "platform/UserDefaults.h"
#include "platform/linux/LinuxCalendarStore.h"
#include "sources/CalendarService.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <libical/ical.h>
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

QByteArray item(int i)
{
    const bool repeating = i % 5 == 0;
    const QDateTime base = TimePoints::toDateTime(now, berlin);
    const QDate day
        = repeating ? base.date().addDays(-365 + i % 7) : base.date().addDays((i * 7919) % 365 - 182);
    const QTime time(8 + i % 9, (i % 4) * 15);
    const QString start = QDateTime(day, time).toString(QStringLiteral("yyyyMMdd'T'HHmmss"));
    const QString end = QDateTime(day, time.addSecs(1800)).toString(QStringLiteral("yyyyMMdd'T'HHmmss"));
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Bench//EN\r\n" + zone
        + "BEGIN:VEVENT\r\nUID:event-" + QByteArray::number(i)
        + "@bench.example\r\nDTSTAMP:20260101T000000Z\r\n" + "DTSTART;TZID=Europe/Berlin:" + start.toLatin1()
        + "\r\nDTEND;TZID=Europe/Berlin:" + end.toLatin1() + "\r\n" + "SUMMARY:Project meeting "
        + QByteArray::number(i) + "\r\nLOCATION:Room " + QByteArray::number(i % 40)
        + "\r\nDESCRIPTION:Agenda for the week\\nJoin: https://zoom.us/j/" + QByteArray::number(100000000 + i)
        + "\r\nORGANIZER;CN=Boss:mailto:boss@example.com\r\nATTENDEE;PARTSTAT=ACCEPTED:mailto:me@example."
          "com\r\n";
    if (repeating)
        text += i % 10 == 0 ? "RRULE:FREQ=WEEKLY;BYDAY=MO,WE\r\n" : "RRULE:FREQ=DAILY;INTERVAL=2\r\n";
    text += "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Reminder\r\nTRIGGER:-PT10M\r\nEND:VALARM\r\n"
            "END:VEVENT\r\nEND:VCALENDAR\r\n";
    return text;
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

// What a refresh asks of the store: the calendars and the week's events.
qsizetype storeRefresh(LinuxCalendarStore& store, TimePoint at)
{
    const auto events = store.events(at - 600, at + 604'800, calendars(store), berlin);
    return events.size();
}

void libicalParseOnly(benchmark::State& state)
{
    const QString root = folder(int(state.range(0)));
    const QStringList files = QDir(root + QStringLiteral("/work")).entryList({ QStringLiteral("*.ics") });
    for (auto _ : state) {
        for (const QString& name : files) {
            QFile f(root + QStringLiteral("/work/") + name);
            f.open(QIODevice::ReadOnly);
            const QByteArray text = f.readAll();
            icalcomponent* c = icalparser_parse_string(text.constData());
            benchmark::DoNotOptimize(c);
            icalcomponent_free(c);
        }
    }
    state.counters["files"] = double(files.size());
}

void coldRefresh(benchmark::State& state)
{
    const QString root = folder(int(state.range(0)));
    qsizetype found = 0;
    for (auto _ : state) {
        LinuxCalendarStore store(root);
        found = storeRefresh(store, now);
    }
    state.counters["events_in_week"] = double(found);
}

// A refresh two minutes after the last with nothing changed on disk. While the folder watch
// covers every folder and has reported nothing, the last look at the files still holds.
void unchangedRefresh(benchmark::State& state)
{
    const QString root = folder(int(state.range(0)));
    LinuxCalendarStore store(root);
    store.setScanLifetime(0);
    const QStringList ids = calendars(store);
    store.events(now - 600, now + 604'800, ids, berlin);
    TimePoint at = now;
    for (auto _ : state) {
        at += 120;
        benchmark::DoNotOptimize(store.events(at - 600, at + 604'800, ids, berlin));
    }
}

// The same, but looking at every file again (size, time, inode), as after a change notice or
// when the watch cannot cover the folders: nothing is parsed again.
void unchangedFullCheck(benchmark::State& state)
{
    const QString root = folder(int(state.range(0)));
    LinuxCalendarStore store(root);
    store.setScanLifetime(0);
    store.setWatchedScanLifetime(0);
    const QStringList ids = calendars(store);
    store.events(now - 600, now + 604'800, ids, berlin);
    TimePoint at = now;
    for (auto _ : state) {
        at += 120;
        benchmark::DoNotOptimize(store.events(at - 600, at + 604'800, ids, berlin));
    }
}

void memoryPerEvent(benchmark::State& state)
{
    const int count = int(state.range(0));
    const QString root = folder(count);
    double perEvent = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const size_t before = mallinfo2().uordblks;
        auto store = std::make_unique<LinuxCalendarStore>(root);
        storeRefresh(*store, now);
        const size_t after = mallinfo2().uordblks;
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

BENCHMARK(libicalParseOnly)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(coldRefresh)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(2);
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

// The desktop calendar service (Evolution Data Server) with 10,000 events, on a private session
// bus with its own home. Set against each other, from a running service:
// - the service's library alone fetching the 7-day window (`occur-in-time-range?`);
// - our store opening and reading the same window, until its first read is complete;
// - a change made through the library until our store reports it and gives the new time;
// - in alternating rounds, the library's own connect (registry, client) and window query against
//   our store's first read of the same window: wall and processor time, and their ratios.
// The items are as the calendar folder's benchmark writes them (a zone each, notes, alarms, a
// fifth repeating, some with a moved instance), so that the figures can be set side by side.
//
// The service's headers come before Qt's: GLib names a structure member "signals".
#include <libecal/libecal.h>
#include <libedataserver/libedataserver.h>

#include "calendar/EdsCalendarStore.h"
#include "calendar/CalendarFolderStore.h"
#include "support/CalendarServiceSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtCore/qtestsupport_core.h>
#include <benchmark/benchmark.h>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <malloc.h>
#include <sys/resource.h>

using namespace vantorel;

namespace {

const TimePoint now = TimePoints::fromUnix(1773144000); // 2026-03-10 12:00 UTC
const QTimeZone berlin("Europe/Berlin");
constexpr int eventCount = 10'000;

const QByteArray zone
    = "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nBEGIN:DAYLIGHT\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\n"
      "TZNAME:CEST\r\nDTSTART:19700329T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\nEND:DAYLIGHT\r\n"
      "BEGIN:STANDARD\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nTZNAME:CET\r\nDTSTART:19701025T030000\r\n"
      "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";

QByteArray wall(const QDateTime& t)
{
    return t.toString(QStringLiteral("yyyyMMdd'T'HHmmss")).toLatin1();
}

// One item as a calendar text: about 2.5 KB, a third of it notes.
QByteArray item(int i)
{
    const bool repeating = i % 5 == 0;
    const QDateTime base = TimePoints::toDateTime(now, berlin);
    const QDate day
        = repeating ? base.date().addDays(-365 + i % 7) : base.date().addDays((i * 7919) % 365 - 182);
    const QDateTime start(day, QTime(8 + i % 9, (i % 4) * 15));
    QByteArray notes = "Agenda for the week\\n";
    while (notes.size() < 800)
        notes += "Review the open points of the last meeting and agree on the next steps\\n";
    const QByteArray uid = "event-" + QByteArray::number(i) + "@bench.example";
    QByteArray main = "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTAMP:20260101T000000Z\r\nDTSTART;TZID=Europe/Berlin:"
        + wall(start) + "\r\nDTEND;TZID=Europe/Berlin:" + wall(start.addSecs(1800)) + "\r\nSUMMARY:Project meeting "
        + QByteArray::number(i) + "\r\nLOCATION:Room " + QByteArray::number(i % 40) + "\r\nDESCRIPTION:" + notes
        + "Join: https://zoom.us/j/" + QByteArray::number(100000000 + i)
        + "\r\nORGANIZER;CN=Boss:mailto:boss@example.com\r\nATTENDEE;PARTSTAT=ACCEPTED:mailto:me@example.com\r\n";
    QByteArray moved;
    if (repeating) {
        main += i % 10 == 0 ? "RRULE:FREQ=WEEKLY;BYDAY=MO,WE\r\n" : "RRULE:FREQ=DAILY;INTERVAL=2\r\n";
        if (i % 10 == 5) {
            // The instance on the day after now's moves an hour later.
            const QDateTime original(day.addDays(2 * ((day.daysTo(base.date()) + 1) / 2 + 1)), start.time());
            main += "EXDATE;TZID=Europe/Berlin:" + wall(original.addDays(-2)) + "\r\n";
            moved = "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTAMP:20260101T000000Z\r\nRECURRENCE-ID;TZID=Europe/Berlin:"
                + wall(original) + "\r\nDTSTART;TZID=Europe/Berlin:" + wall(original.addSecs(3600))
                + "\r\nDTEND;TZID=Europe/Berlin:" + wall(original.addSecs(5400)) + "\r\nSUMMARY:Project meeting "
                + QByteArray::number(i) + " (moved)\r\nEND:VEVENT\r\n";
        }
    }
    main += "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Reminder\r\nTRIGGER:-PT10M\r\nEND:VALARM\r\nEND:VEVENT\r\n";
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Bench//EN\r\n" + zone + main + moved + "END:VCALENDAR\r\n";
}

QByteArray windowQuery(TimePoint from, TimePoint to)
{
    auto stamp = [](TimePoint t) {
        return TimePoints::toDateTime(t, QTimeZone::utc()).toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
    };
    return "(occur-in-time-range? (make-time \"" + stamp(from) + "\") (make-time \"" + stamp(to) + "\"))";
}

// The calendar of 10,000 events, made once; its client stays connected, so the service and its
// backend keep running between the measurements.
struct Calendar {
    ESourceRegistry* registry = nullptr;
    ECalClient* client = nullptr;
    QString id;
};

Calendar& calendar()
{
    static Calendar made;
    if (made.client) return made;
    if (!test::CalendarServiceSession::instance()) qFatal("the calendar service cannot run here");
    made.registry = e_source_registry_new_sync(nullptr, nullptr);
    ESource* scratch = e_source_new(nullptr, nullptr, nullptr);
    e_source_set_parent(scratch, "local-stub");
    e_source_set_display_name(scratch, "Bench");
    e_source_backend_set_backend_name(
        E_SOURCE_BACKEND(e_source_get_extension(scratch, E_SOURCE_EXTENSION_CALENDAR)), "local");
    e_source_registry_commit_source_sync(made.registry, scratch, nullptr, nullptr);
    made.id = QStringLiteral("eds:") + QString::fromUtf8(e_source_get_uid(scratch));
    ESource* source = e_source_registry_ref_source(made.registry, e_source_get_uid(scratch));
    g_object_unref(scratch);
    made.client = E_CAL_CLIENT(
        e_cal_client_connect_sync(source, E_CAL_CLIENT_SOURCE_TYPE_EVENTS, guint32(-1), nullptr, nullptr));
    g_object_unref(source);
    QByteArray all = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Bench//EN\r\n" + zone;
    for (int i = 0; i < eventCount; ++i) {
        QByteArray text = item(i);
        const qsizetype from = text.indexOf("BEGIN:VEVENT");
        all += text.mid(from, text.lastIndexOf("END:VCALENDAR") - from);
    }
    all += "END:VCALENDAR\r\n";
    ICalComponent* c = i_cal_component_new_from_string(all.constData());
    GError* error = nullptr;
    if (!e_cal_client_receive_objects_sync(made.client, c, E_CAL_OPERATION_FLAG_NONE, nullptr, &error))
        qFatal("the events could not be made: %s", error->message);
    g_object_unref(c);
    return made;
}

// Waits until the store has read the calendar and the week; false when it did not in a minute.
bool settled(EdsCalendarStore& store)
{
    return QTest::qWaitFor(
               [&] { return store.isSettled() && !store.calendars(CalendarEntityType::event).isEmpty(); }, 60000)
        && QTest::qWaitFor([&] { return store.isSettled(); }, 60000);
}

qint64 allocated()
{
    return qint64(mallinfo2().uordblks);
}

void libraryWindowRead(benchmark::State& state)
{
    Calendar& c = calendar();
    const QByteArray query = windowQuery(now - 600, now + 604'800);
    qsizetype found = 0;
    for (auto _ : state) {
        GSList* components = nullptr;
        e_cal_client_get_object_list_as_comps_sync(c.client, query.constData(), &components, nullptr, nullptr);
        found = g_slist_length(components);
        g_slist_free_full(components, g_object_unref);
    }
    state.counters["components"] = double(found);
}

// Our store from its creation until the week is read, with the service already running.
void storeWindowRead(benchmark::State& state)
{
    Calendar& c = calendar();
    qsizetype found = 0;
    qint64 kept = 0;
    for (auto _ : state) {
        const qint64 before = allocated();
        EdsCalendarStore store;
        store.setChangeDelay(0);
        store.events(now - 600, now + 604'800, {}, berlin);
        if (!settled(store)) state.SkipWithError("the store did not finish reading");
        found = store.events(now - 600, now + 604'800, { c.id }, berlin).size();
        kept = allocated() - before;
    }
    state.counters["events_in_week"] = double(found);
    state.counters["kept_MB"] = double(kept) / 1e6;
}

// Processor time of the whole process so far (every thread, user and system), in milliseconds.
double processorMs()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Waits for the store to settle on its signal (no polling delay in the figure).
bool settledOnSignal(EdsCalendarStore& store)
{
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&store, &EdsCalendarStore::settledChanged, &loop, [&] {
        if (store.isSettled()) loop.quit();
    });
    limit.start(60000);
    if (!store.isSettled()) loop.exec();
    return store.isSettled();
}

// The library's own way to the week (a registry, a client connected to the calendar, one query
// of the window) against our store from its creation until it has read the week, round after
// round in turn; the figures are the medians, the ratios store / library.
void storeAgainstLibrary(benchmark::State& state)
{
    Calendar& c = calendar();
    const QByteArray query = windowQuery(now - 600, now + 604'800);
    const QByteArray uid = c.id.mid(4).toUtf8();
    std::vector<double> libraryWall, libraryCpu, storeWall, storeCpu;
    qsizetype components = 0;
    qsizetype events = 0;
    for (auto _ : state) {
        {
            QElapsedTimer wall;
            wall.start();
            const double cpu = processorMs();
            ESourceRegistry* registry = e_source_registry_new_sync(nullptr, nullptr);
            ESource* source = e_source_registry_ref_source(registry, uid.constData());
            EClient* client
                = e_cal_client_connect_sync(source, E_CAL_CLIENT_SOURCE_TYPE_EVENTS, guint32(-1), nullptr, nullptr);
            GSList* found = nullptr;
            if (!client
                || !e_cal_client_get_object_list_as_comps_sync(
                    E_CAL_CLIENT(client), query.constData(), &found, nullptr, nullptr))
                state.SkipWithError("the library did not read the week");
            components = g_slist_length(found);
            g_slist_free_full(found, g_object_unref);
            if (client) g_object_unref(client);
            g_object_unref(source);
            g_object_unref(registry);
            libraryWall.push_back(double(wall.nsecsElapsed()) / 1e6);
            libraryCpu.push_back(processorMs() - cpu);
        }
        {
            QElapsedTimer wall;
            wall.start();
            const double cpu = processorMs();
            EdsCalendarStore store;
            store.setChangeDelay(0);
            store.events(now - 600, now + 604'800, {}, berlin);
            // The first answer only lists the calendars; the week is read once they are known.
            if (!settledOnSignal(store)) state.SkipWithError("the store did not answer");
            store.events(now - 600, now + 604'800, {}, berlin);
            if (!settledOnSignal(store)) state.SkipWithError("the store did not finish reading");
            events = store.events(now - 600, now + 604'800, { c.id }, berlin).size();
            storeWall.push_back(double(wall.nsecsElapsed()) / 1e6);
            storeCpu.push_back(processorMs() - cpu);
        }
    }
    state.counters["library_ms"] = median(libraryWall);
    state.counters["library_cpu_ms"] = median(libraryCpu);
    state.counters["store_ms"] = median(storeWall);
    state.counters["store_cpu_ms"] = median(storeCpu);
    state.counters["wall_ratio"] = median(storeWall) / median(libraryWall);
    state.counters["cpu_ratio"] = median(storeCpu) / median(libraryCpu);
    state.counters["components"] = double(components);
    state.counters["events_in_week"] = double(events);
}

// The calendar folder's store reading the same items, one file each, cold.
void folderWindowRead(benchmark::State& state)
{
    static QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/calendars");
    if (!QFile::exists(root)) {
        QDir().mkpath(root + QStringLiteral("/work"));
        for (int i = 0; i < eventCount; ++i) {
            QFile f(root + QStringLiteral("/work/%1.ics").arg(i, 6, 10, QChar(u'0')));
            if (!f.open(QIODevice::WriteOnly)) state.SkipWithError("the folder could not be written");
            f.write(item(i));
        }
    }
    qsizetype found = 0;
    qint64 kept = 0;
    for (auto _ : state) {
        const qint64 before = allocated();
        CalendarFolderStore store(root);
        found = store.events(now - 600, now + 604'800, { QStringLiteral("events/work") }, berlin).size();
        kept = allocated() - before;
    }
    state.counters["events_in_week"] = double(found);
    state.counters["kept_MB"] = double(kept) / 1e6;
}

// A meeting moved through the library until our store gives its new time.
void changeSeen(benchmark::State& state)
{
    Calendar& c = calendar();
    EdsCalendarStore store;
    store.setChangeDelay(0);
    store.events(now - 600, now + 604'800, {}, berlin);
    if (!settled(store)) state.SkipWithError("the store did not finish reading");
    // Changes in the first seconds of a new view reach it later (the service holds them back).
    QTest::qWait(3000);
    int round = 0;
    for (auto _ : state) {
        ++round;
        const QDateTime start(QDate(2026, 3, 11), QTime(6, round % 50));
        const QByteArray text = "BEGIN:VEVENT\r\nUID:moving@bench.example\r\nSUMMARY:Moving\r\nDTSTART:"
            + wall(start) + "Z\r\nDTEND:" + wall(start.addSecs(600)) + "Z\r\nEND:VEVENT\r\n";
        ICalComponent* item = i_cal_component_new_from_string(text.constData());
        if (round == 1)
            e_cal_client_create_object_sync(c.client, item, E_CAL_OPERATION_FLAG_NONE, nullptr, nullptr, nullptr);
        else
            e_cal_client_modify_object_sync(c.client, item, E_CAL_OBJ_MOD_ALL, E_CAL_OPERATION_FLAG_NONE, nullptr, nullptr);
        g_object_unref(item);
        const TimePoint expected = TimePoints::fromDateTime(QDateTime(start.date(), start.time(), QTimeZone::utc()));
        // Each notice of a change is answered with a read of the week, as the calendar service does.
        bool seen = false;
        QElapsedTimer waited;
        waited.start();
        while (!seen && waited.elapsed() < 10000) {
            bool notified = false;
            const auto connection = QObject::connect(&store, &CalendarStore::changed, [&] { notified = true; });
            const bool arrived = QTest::qWaitFor([&] { return notified; }, int(10000 - waited.elapsed()));
            QObject::disconnect(connection);
            if (!arrived) break;
            for (const auto& e : store.events(now - 600, now + 604'800, { c.id }, berlin))
                seen = seen || (e->title == u"Moving" && e->startDate == expected);
        }
        if (!seen) state.SkipWithError("the change was not seen within 10 s");
    }
}

} // namespace

BENCHMARK(libraryWindowRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(storeAgainstLibrary)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(7);
BENCHMARK(storeWindowRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(folderWindowRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(changeSeen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

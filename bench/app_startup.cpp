// The built application started over a calendar folder of 10,000 events as sync tools write them
// (calendar-folder.py, the folder of bench_calendar_store and idle-usage.sh, with 500 to-dos), on
// the offscreen platform with a home and a session bus of its own, past its first run: the
// processor time of every thread of it over its first 10 s, against libical parsing the same
// files on one thread, in alternating rounds; each round's ratio and the median of the rounds,
// which must stay at or under 2. The more cores are free, the more threads that fight over memory
// burn: run it on an idle machine too. Its resident memory after those 10 s is set against the
// application's started over an empty folder. VANTOREL_BINARY names another build to start.
#include "support/LibicalParse.h"
#include "support/Rounds.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtCore/qtestsupport_core.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <unistd.h>

using namespace vantorel;
using bench::median;
using bench::stop;

namespace {

constexpr int eventCount = 10'000;
constexpr int startSeconds = 10;
constexpr double mostOverParse = 2;

// The folder, made once for the run. Nothing falls due for the next hour: an alert on screen is
// not start-up.
const QString& folder()
{
    static QTemporaryDir made;
    static const QString root = [] {
        const QString path = made.path() + QStringLiteral("/calendars");
        const int status = QProcess::execute(QStringLiteral("python3"),
            { QStringLiteral(VANTOREL_BENCH_SOURCE "/calendar-folder.py"), path, QString::number(eventCount),
                QString::number(eventCount / 20), QStringLiteral("3600") });
        if (status != 0) {
            std::fprintf(stderr, "calendar-folder.py failed\n");
            std::exit(1);
        }
        return path;
    }();
    return root;
}

double threadSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// What a started application used.
struct Used {
    double seconds = -1; // processor time of every thread, user and system
    double residentMB = -1;
};

// The process's processor time (every thread, those ended too) and resident memory.
Used usedBy(qint64 pid)
{
    Used used;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        // The fields after the name, which may hold spaces and parentheses: utime and stime are
        // the 12th and 13th after it.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12)
            used.seconds
                = double(fields[11].toLongLong() + fields[12].toLongLong()) / double(::sysconf(_SC_CLK_TCK));
    }
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                used.residentMB = line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    }
    return used;
}

// The application started over `calendars` in a new home with a bus of its own, after its first
// `startSeconds`; none when it did not start or ended.
std::optional<Used> startUp(const QString& calendars)
{
    QTemporaryDir home;
    for (const char* sub : { "config/vantorel", "data", "cache", "runtime" })
        QDir().mkpath(home.path() + u'/' + QLatin1String(sub));
    QFile::setPermissions(
        home.path() + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile settings(home.path() + QStringLiteral("/config/vantorel/settings.json"));
    if (!settings.open(QIODevice::WriteOnly)) return std::nullopt;
    settings.write("{\"values\":{\"onboardingCompleted\":{\"t\":\"bool\",\"v\":true}},\"version\":1}\n");
    settings.close();

    const QString address = QStringLiteral("unix:path=") + home.path() + QStringLiteral("/runtime/bus");
    QProcess bus;
    bus.start(QStringLiteral("dbus-daemon"),
        { QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
            QStringLiteral("--address=") + address, QStringLiteral("--print-address=1") });
    if (!bus.waitForStarted(5'000) || !bus.waitForReadyRead(10'000)) return std::nullopt;

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : { "DISPLAY", "WAYLAND_DISPLAY", "TZ", "MALLOC_ARENA_MAX" })
        environment.remove(QLatin1String(name));
    const QString h = home.path();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), h);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), h + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), h + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), h + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), h + QStringLiteral("/runtime"));
    environment.insert(QStringLiteral("VANTOREL_CALENDAR_DIR"), calendars);
    environment.insert(QStringLiteral("VANTOREL_USER_EMAILS"), QStringLiteral("me@example.com"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"),
        QStringLiteral("unix:path=") + h + QStringLiteral("/no-system-bus"));

    QProcess app;
    app.setProgram(qEnvironmentVariable("VANTOREL_BINARY", QStringLiteral(VANTOREL_APP)));
    app.setProcessEnvironment(environment);
    app.setStandardOutputFile(QProcess::nullDevice());
    app.setStandardErrorFile(QProcess::nullDevice());
    app.start();
    std::optional<Used> used;
    if (app.waitForStarted(5'000)) {
        QTest::qWait(startSeconds * 1000);
        if (app.state() == QProcess::Running) used = usedBy(app.processId());
    }
    stop(app);
    stop(bus);
    return used;
}

// The application's first seconds over the folder against libical's parse of its files, in turn.
void startUpAgainstParse(benchmark::State& state)
{
    const QString root = folder();
    const QStringList files = bench::calendarFilesOf(root);
    QTemporaryDir empty;
    const auto emptyStart = startUp(empty.path());
    if (!emptyStart) {
        state.SkipWithError("the application did not start, or ended, over an empty folder");
        return;
    }
    std::vector<double> parseSeconds, appSeconds, ratios, resident;
    bool parseFirst = true;
    for (auto _ : state) {
        double parse = 0;
        std::optional<Used> app;
        auto parseRound = [&] {
            const double before = threadSeconds();
            bench::libicalParse(files);
            parse = threadSeconds() - before;
        };
        auto appRound = [&] { app = startUp(root); };
        bench::alternately(parseFirst, parseRound, appRound);
        if (!app) {
            state.SkipWithError("the application did not start, or ended, over the folder");
            return;
        }
        parseSeconds.push_back(parse);
        appSeconds.push_back(app->seconds);
        ratios.push_back(app->seconds / parse);
        resident.push_back(app->residentMB);
    }
    const double ratio = median(ratios);
    state.counters["files"] = double(files.size());
    state.counters["parse_cpu_s"] = median(parseSeconds);
    state.counters["start_cpu_s"] = median(appSeconds);
    state.counters["start_cpu_max_s"] = *std::max_element(appSeconds.cbegin(), appSeconds.cend());
    state.counters["start_over_parse"] = ratio;
    state.counters["start_over_parse_max"] = *std::max_element(ratios.cbegin(), ratios.cend());
    state.counters["resident_mb"] = median(resident);
    state.counters["resident_empty_mb"] = emptyStart->residentMB;
    state.counters["resident_over_empty_mb"] = median(resident) - emptyStart->residentMB;
    double load[3] = {};
    if (::getloadavg(load, 3) > 0) state.counters["load1"] = load[0];
    std::printf(
        "start-up over %lld files, first %d s: %.2f s of processor time (every thread), libical's parse "
        "%.2f s: %.1fx (at most %.0fx: %s); resident %.1f MB, %.1f MB above the empty application's\n",
        static_cast<long long>(files.size()), startSeconds, median(appSeconds), median(parseSeconds), ratio,
        mostOverParse, ratio <= mostOverParse ? "yes" : "NO", median(resident),
        median(resident) - emptyStart->residentMB);
}

} // namespace

BENCHMARK(startUpAgainstParse)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();

// The application over the desktop calendar service (Evolution Data Server) holding 10,000
// meeting invitations, on a private session bus with its own home; the calendar folder is empty.
// Set against each other in the same run:
// - start-up: the built application, exec'd on an X server of its own (Xvfb) and living in a
//   tray (tray-host.py), from exec until it publishes its first list of the week's occurrences
//   (its "Published" line, asked for with QT_LOGGING_RULES), against the service's client library
//   exec'd in a program of its own (reference/eds_connect_query.cpp), from exec until it has
//   connected to the calendar and read what the application's view asks for; in turn, round
//   after round; medians and their ratio;
// - a refresh of the calendar service with nothing changed, the clock a minute on each time:
//   processor time of every thread, over the desktop calendar service and, as its reference,
//   over a calendar folder holding the same items.
// VANTOREL_BINARY names another build of the application to start (an earlier version's, say).
// The items are invitations as one video-meeting tool sends them: notes of one template (a few
// KB, all of one length) differing in their numbers and links, no location (the link is in the
// notes), a zone, organizer, attendees and an alarm; a tenth repeat (weekly on two days, or every working day) and the rest are spread
// over half a year either side, so that the coming week holds about 3,700 instances.
//
// The service's headers come before Qt's: GLib names a structure member "signals".
#include <libecal/libecal.h>
#include <libedataserver/libedataserver.h>

#include "calendar/CalendarFolderStore.h"
#include "calendar/EdsCalendarStore.h"
#include "platform/UserDefaults.h"
#include "sources/CalendarService.h"
#include "support/CalendarServiceSession.h"
#include "support/FakeClock.h"
#include "support/FakeSystemHandoff.h"
#include "support/InvitationNotes.h"
#include "support/Rounds.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtCore/qtestsupport_core.h>
#include <benchmark/benchmark.h>
#include <QCoroTask>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/resource.h>

using namespace vantorel;
using bench::median;
using bench::stop;

namespace {

constexpr int itemCount = 10'000;
// The window the application reads: from ten minutes ago to a week ahead, which its store
// widens by a day on each side for the view it asks the service for.
constexpr double lookBack = 600;
constexpr double lookAhead = 604'800;
constexpr double viewMargin = 86'400;

const QByteArray zone = "BEGIN:VTIMEZONE\r\nTZID:America/New_York\r\nBEGIN:STANDARD\r\nDTSTART:19701101T020000\r\n"
                        "RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU\r\nTZOFFSETFROM:-0400\r\nTZOFFSETTO:-0500\r\n"
                        "TZNAME:EST\r\nEND:STANDARD\r\nBEGIN:DAYLIGHT\r\nDTSTART:19700308T020000\r\n"
                        "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU\r\nTZOFFSETFROM:-0500\r\nTZOFFSETTO:-0400\r\n"
                        "TZNAME:EDT\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n";

// A text value as iCalendar writes it: escaped, and folded at 75 octets (never inside a
// UTF-8 sequence).
QByteArray property(const QByteArray& name, const QString& value)
{
    QByteArray text = value.toUtf8();
    text.replace("\\", "\\\\").replace(";", "\\;").replace(",", "\\,").replace("\n", "\\n");
    QByteArray line = name + ':' + text;
    QByteArray out;
    while (line.size() > 75) {
        qsizetype cut = 75;
        while (cut > 0 && (uchar(line[cut]) & 0xC0) == 0x80)
            --cut;
        out += line.left(cut) + "\r\n ";
        line = line.mid(cut);
    }
    return out + line + "\r\n";
}

QByteArray wall(const QDateTime& t)
{
    return t.toString(QStringLiteral("yyyyMMdd'T'HHmmss")).toLatin1();
}

QByteArray utc(TimePoint t)
{
    return TimePoints::toDateTime(t, QTimeZone::utc()).toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
}

// The `i`th invitation, its times around `now`.
QByteArray invitation(int i, TimePoint now)
{
    static const QTimeZone newYork("America/New_York");
    const QDate today = TimePoints::toDateTime(now, newYork).date();
    const bool repeating = i % 10 == 0;
    const QDate day = repeating ? today.addDays(-182 + i % 5) : today.addDays((i * 7919) % 365 - 182);
    const QDateTime start(day, QTime(8 + i % 9, (i % 4) * 15), newYork);
    const QString notes = test::invitationNotes(i);
    QByteArray text = "BEGIN:VEVENT\r\nUID:invitation-" + QByteArray::number(i) + "@meetings.example\r\nDTSTAMP:"
        + utc(now - 86'400 * 200) + "\r\nSEQUENCE:0\r\nDTSTART;TZID=America/New_York:" + wall(start)
        + "\r\nDTEND;TZID=America/New_York:" + wall(start.addSecs(i % 3 == 0 ? 3600 : 1800))
        + "\r\nSUMMARY:Project sync " + QByteArray::number(i) + "\r\n" + property("DESCRIPTION", notes)
        + "ORGANIZER;CN=Dana Example:mailto:dana@example.com\r\n"
          "ATTENDEE;CN=Dana Example;ROLE=CHAIR;PARTSTAT=ACCEPTED:mailto:dana@example.com\r\n"
          "ATTENDEE;CN=Me;ROLE=REQ-PARTICIPANT;PARTSTAT=ACCEPTED;RSVP=TRUE:mailto:me@example.com\r\n"
          "ATTENDEE;CN=Sam Other;ROLE=OPT-PARTICIPANT;PARTSTAT=NEEDS-ACTION;RSVP=TRUE:mailto:sam@example.com\r\n";
    if (repeating)
        text += i % 20 == 0 ? "RRULE:FREQ=WEEKLY;BYDAY=TU,TH\r\n" : "RRULE:FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR\r\n";
    return text + "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Reminder\r\nTRIGGER:-PT10M\r\nEND:VALARM\r\nEND:VEVENT\r\n";
}

QByteArray calendarText(const QByteArray& body)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Bench//EN\r\nMETHOD:PUBLISH\r\n" + zone + body + "END:VCALENDAR\r\n";
}

TimePoint wallNow()
{
    return TimePoints::fromDateTime(QDateTime::currentDateTimeUtc());
}

// The calendar of invitations in the private service, made once; its client stays connected,
// so the service keeps the calendar open between the measurements, as on a desktop where
// something else reads it too.
struct Calendar {
    ECalClient* client = nullptr;
    QString uid;
    TimePoint made = 0;
};

Calendar& calendar()
{
    static Calendar c;
    if (c.client) return c;
    ESourceRegistry* registry = e_source_registry_new_sync(nullptr, nullptr);
    ESource* scratch = e_source_new(nullptr, nullptr, nullptr);
    e_source_set_parent(scratch, "local-stub");
    e_source_set_display_name(scratch, "Invitations");
    e_source_backend_set_backend_name(
        E_SOURCE_BACKEND(e_source_get_extension(scratch, E_SOURCE_EXTENSION_CALENDAR)), "local");
    e_source_registry_commit_source_sync(registry, scratch, nullptr, nullptr);
    c.uid = QString::fromUtf8(e_source_get_uid(scratch));
    ESource* source = e_source_registry_ref_source(registry, e_source_get_uid(scratch));
    g_object_unref(scratch);
    c.client = E_CAL_CLIENT(
        e_cal_client_connect_sync(source, E_CAL_CLIENT_SOURCE_TYPE_EVENTS, guint32(-1), nullptr, nullptr));
    g_object_unref(source);
    g_object_unref(registry);
    if (!c.client) qFatal("the calendar could not be made");
    c.made = wallNow();
    QByteArray body;
    for (int i = 0; i < itemCount; ++i)
        body += invitation(i, c.made);
    ICalComponent* all = i_cal_component_new_from_string(calendarText(body).constData());
    GError* error = nullptr;
    if (!e_cal_client_receive_objects_sync(c.client, all, E_CAL_OPERATION_FLAG_NONE, nullptr, &error))
        qFatal("the invitations could not be stored: %s", error->message);
    g_object_unref(all);
    return c;
}

// The same invitations as a calendar folder: one file each.
QString folder()
{
    static QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/calendars");
    if (QFile::exists(root)) return root;
    QDir().mkpath(root + QStringLiteral("/work"));
    const TimePoint made = calendar().made;
    for (int i = 0; i < itemCount; ++i) {
        QFile f(root + QStringLiteral("/work/%1.ics").arg(i, 6, 10, QChar(u'0')));
        if (!f.open(QIODevice::WriteOnly)) qFatal("the calendar folder could not be written");
        f.write(calendarText(invitation(i, made)));
    }
    return root;
}

// Processor time of the whole process so far (every thread, user and system), in milliseconds.
double processorMs()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Milliseconds from starting `program` until a line of its output (stdout or stderr, as
// `channel` says) matches `line`; -1 when none did in two minutes or it ended first.
double untilLine(QProcess& program, QProcess::ProcessChannel channel, const QRegularExpression& line,
    QString* matched = nullptr)
{
    QEventLoop loop;
    QElapsedTimer elapsed;
    double at = -1;
    QByteArray pending;
    program.setReadChannel(channel);
    QObject::connect(&program, channel == QProcess::StandardOutput ? &QProcess::readyReadStandardOutput
                                                                   : &QProcess::readyReadStandardError,
        &loop, [&] {
            pending += channel == QProcess::StandardOutput ? program.readAllStandardOutput()
                                                           : program.readAllStandardError();
            for (qsizetype end; at < 0 && (end = pending.indexOf('\n')) >= 0;) {
                const QString text = QString::fromUtf8(pending.left(end));
                pending.remove(0, end + 1);
                if (const auto m = line.match(text); m.hasMatch()) {
                    at = double(elapsed.nsecsElapsed()) / 1e6;
                    if (matched) *matched = m.captured(1);
                    loop.quit();
                }
            }
        });
    QObject::connect(&program, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(120'000, &loop, &QEventLoop::quit);
    elapsed.start();
    program.start();
    loop.exec();
    return at;
}

// An X server of its own and a tray on the private bus, so that the application lives in the
// tray as on a user's desktop (offscreen it has no tray and opens its main window instead); they
// end with the benchmarks, before the private bus does.
std::unique_ptr<QProcess> xServer;
std::unique_ptr<QProcess> trayHost;

void stopHelpers()
{
    for (auto* helper : { &trayHost, &xServer }) {
        if (*helper) stop(**helper);
        helper->reset();
    }
}

// The display to start the application on; empty when no X server could start.
QString display()
{
    static QString name;
    if (xServer) return name;
    xServer = std::make_unique<QProcess>();
    qAddPostRoutine(stopHelpers);
    xServer->start(QStringLiteral("Xvfb"), { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
        QStringLiteral("0"), QStringLiteral("1920x1080x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp") });
    if (xServer->waitForStarted(5'000) && xServer->waitForReadyRead(10'000))
        name = u':' + QString::fromLatin1(xServer->readLine().trimmed());
    return name;
}

bool tray()
{
    if (trayHost && trayHost->state() != QProcess::NotRunning) return true;
    trayHost = std::make_unique<QProcess>();
    trayHost->start(QStringLiteral("/usr/bin/python3"), { QStringLiteral(VANTOREL_BENCH_SOURCE "/tray-host.py") });
    QDBusConnection bus = QDBusConnection::sessionBus();
    return QTest::qWaitFor(
        [&] { return bus.interface()->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher")); }, 10'000);
}

// Exec to the first list of the week, the application against the library, in turn.
void startUpAgainstLibrary(benchmark::State& state)
{
    Calendar& c = calendar();
    if (display().isEmpty() || !tray()) {
        state.SkipWithError("no X server (Xvfb) or tray (python3-gi) to start the application in");
        return;
    }
    const QString home = test::CalendarServiceSession::required().home();
    QDir().mkpath(home + QStringLiteral("/.config/vantorel"));
    QFile settings(home + QStringLiteral("/.config/vantorel/settings.json"));
    if (!settings.open(QIODevice::WriteOnly)) state.SkipWithError("the settings could not be written");
    // A user past the first run: the application starts in the tray.
    settings.write("{\"values\":{\"onboardingCompleted\":{\"t\":\"bool\",\"v\":true}},\"version\":1}\n");
    settings.close();
    QDir().mkpath(home + QStringLiteral("/empty-folder"));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), display());
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("vantorel.sources.debug=true"));
    environment.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{category}: %{message}"));
    environment.insert(QStringLiteral("VANTOREL_CALENDAR_DIR"), home + QStringLiteral("/empty-folder"));
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), QStringLiteral("unix:path=") + home + QStringLiteral("/no-system-bus"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));

    std::vector<double> library, application;
    QString components;
    QString published;
    for (auto _ : state) {
        // The application's window as it asks for it now.
        const TimePoint now = wallNow();
        const QByteArray query = "(or (has-recurrences?) (occur-in-time-range? (make-time \""
            + utc(now - lookBack - viewMargin) + "\") (make-time \"" + utc(now + lookAhead + viewMargin) + "\")))";
        {
            QProcess reference;
            reference.setProgram(QStringLiteral(VANTOREL_REFERENCE));
            reference.setArguments({ c.uid, QString::fromUtf8(query) });
            reference.setProcessEnvironment(environment);
            const double ms = untilLine(reference, QProcess::StandardOutput,
                QRegularExpression(QStringLiteral("^components (\\d+)")), &components);
            stop(reference);
            if (ms < 0) {
                state.SkipWithError("the library did not read the calendar");
                break;
            }
            library.push_back(ms);
        }
        {
            QProcess app;
            app.setProgram(qEnvironmentVariable("VANTOREL_BINARY", QStringLiteral(VANTOREL_APP)));
            app.setProcessEnvironment(environment);
            // The first list with the service's events (the folder is empty).
            const double ms = untilLine(app, QProcess::StandardError,
                QRegularExpression(QStringLiteral("^vantorel\\.sources: Published ([1-9]\\d*) occurrences")),
                &published);
            // Ended on its own or still running after two minutes: said apart.
            const bool ended = app.state() == QProcess::NotRunning;
            stop(app);
            if (ms < 0) {
                static std::string why;
                why = !ended ? std::string("the application published no list of the service's events in two minutes")
                    : app.exitStatus() == QProcess::CrashExit
                    ? "the application crashed before it published a list of the service's events"
                    : "the application ended with " + std::to_string(app.exitCode())
                        + " before it published a list of the service's events";
                state.SkipWithError(why.c_str());
                break;
            }
            application.push_back(ms);
        }
    }
    if (application.empty()) return;
    state.counters["library_ms"] = median(library);
    state.counters["app_ms"] = median(application);
    state.counters["ratio"] = median(application) / median(library);
    state.counters["app_max_ms"] = *std::max_element(application.cbegin(), application.cend());
    state.counters["components"] = components.toDouble();
    state.counters["occurrences"] = published.toDouble();
    double load[3] = {};
    if (::getloadavg(load, 3) > 0) state.counters["load1"] = load[0];
}

// A refresh of the calendar service with nothing changed, the clock a minute on each time:
// over the desktop calendar service (0) as the application reads it, beside an empty calendar
// folder, or over the calendar folder holding the same items (1). The figures are of the
// refreshes that kept the list; those in which an instance began or ended are only counted.
void unchangedRefresh(benchmark::State& state)
{
    const bool overFolder = state.range(0) == 1;
    calendar();
    QTemporaryDir empty;
    UserDefaults defaults { QString() };
    test::FakeClock clock { wallNow() };
    std::vector<CalendarServiceStore> stores;
    EdsCalendarStore* desktop = nullptr;
    if (overFolder) {
        stores.push_back({ std::make_unique<CalendarFolderStore>(folder()), QStringLiteral("the calendar folder") });
    } else {
        stores.push_back({ std::make_unique<CalendarFolderStore>(empty.path()), QStringLiteral("the calendar folder") });
        auto store = std::make_unique<EdsCalendarStore>();
        desktop = store.get();
        stores.push_back({ std::move(store), QStringLiteral("the desktop calendar service") });
    }
    CalendarService service(std::move(stores), std::make_unique<testing::FakeSystemHandoff>(), defaults, clock,
        DesktopNames::running());
    // Read until the week is in: the service's store reads it once asked for the window.
    const bool read = QTest::qWaitFor(
        [&] {
            QCoro::waitFor(service.refresh());
            return !service.occurrences().isEmpty() && (!desktop || desktop->isSettled());
        },
        120'000);
    if (!read) {
        state.SkipWithError("the week was not read");
        return;
    }
    QCoro::waitFor(service.refresh());
    // Refreshes that find an instance newly begun or ended make a new list: counted apart.
    std::vector<double> unchanged;
    int changed = 0;
    for (auto _ : state) {
        clock.set(clock.now() + 60);
        const AlertOccurrence* list = service.occurrences().constData();
        const double before = processorMs();
        QCoro::waitFor(service.refresh());
        const double used = processorMs() - before;
        if (service.occurrences().constData() == list)
            unchanged.push_back(used);
        else
            ++changed;
    }
    if (unchanged.empty()) {
        state.SkipWithError("every refresh found a change");
        return;
    }
    state.counters["cpu_ms"] = median(unchanged);
    state.counters["cpu_max_ms"] = *std::max_element(unchanged.cbegin(), unchanged.cend());
    state.counters["changed"] = changed;
    state.counters["occurrences"] = double(service.occurrences().size());
}

} // namespace

BENCHMARK(startUpAgainstLibrary)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(unchangedRefresh)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(15);

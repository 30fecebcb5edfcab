// GLib's headers come before Qt's: GLib names a structure member "signals".
#include <gio/gio.h>

#include "support/BusAddress.h"
#include "support/CalendarServiceSession.h"
#include "support/Processes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <sys/prctl.h>

namespace vantorel::test {

namespace {

const char* const serviceFiles[] = {
    "/usr/share/dbus-1/services/org.gnome.evolution.dataserver.Sources5.service",
    "/usr/share/dbus-1/services/org.gnome.evolution.dataserver.Calendar8.service",
};

CalendarServiceSession* running = nullptr;
QString failure;

} // namespace

CalendarServiceSession::CalendarServiceSession() = default;

CalendarServiceSession* CalendarServiceSession::instance()
{
    static bool tried = false;
    if (tried) return running;
    tried = true;
    auto* session = new CalendarServiceSession();
    if (!session->start()) {
        failure = session->m_failure;
        delete session;
        return nullptr;
    }
    running = session;
    // The bus goes with the application, while its event loop still exists.
    qAddPostRoutine([] {
        running->stop();
        delete running;
        running = nullptr;
    });
    return running;
}

CalendarServiceSession& CalendarServiceSession::required()
{
    if (!instance()) qFatal("the calendar service cannot run here: %s", qPrintable(failure));
    return *running;
}

QString CalendarServiceSession::unavailableReason()
{
    instance();
    return running ? QString() : failure;
}

bool CalendarServiceSession::start()
{
    for (const char* file : serviceFiles) {
        if (!QFile::exists(QString::fromLatin1(file))) {
            m_failure = QStringLiteral("the desktop calendar service is not installed (%1 is missing)")
                            .arg(QString::fromLatin1(file));
            return false;
        }
    }
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty() || !m_home.isValid()) {
        m_failure = QStringLiteral("dbus-daemon is not installed");
        return false;
    }
    const QString home = m_home.path();
    const QStringList folders { QStringLiteral("/.config"), QStringLiteral("/.local/share"),
        QStringLiteral("/.cache"), QStringLiteral("/runtime") };
    for (const QString& f : folders)
        QDir().mkpath(home + f);
    QFile::setPermissions(home + QStringLiteral("/runtime"),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    const QString config = home + QStringLiteral("/bus.conf");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        m_failure = QStringLiteral("the bus configuration could not be written");
        return false;
    }
    file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig>\n  <type>session</type>\n  <listen>"
        + busAddressIn(home + QStringLiteral("/runtime")).toHtmlEscaped().toUtf8()
        + "</listen>\n"
          "  <servicedir>/usr/share/dbus-1/services</servicedir>\n"
          "  <policy context=\"default\">\n    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
          "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n  </policy>\n</busconfig>\n");
    file.close();

    // The services inherit the bus's environment; this process takes the same, so that the
    // client library's own files land in the private home too.
    const QList<std::pair<const char*, QString>> variables {
        { "HOME", home },
        { "XDG_CONFIG_HOME", home + QStringLiteral("/.config") },
        { "XDG_DATA_HOME", home + QStringLiteral("/.local/share") },
        { "XDG_CACHE_HOME", home + QStringLiteral("/.cache") },
        { "XDG_RUNTIME_DIR", home + QStringLiteral("/runtime") },
        { "GSETTINGS_BACKEND", QStringLiteral("memory") },
    };
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    for (const auto& [name, value] : variables) {
        environment.insert(QString::fromLatin1(name), value);
        qputenv(name, QFile::encodeName(value));
    }
    m_daemon.setProcessEnvironment(environment);
    // The bus (and with it the services it started) ends with this process, even a crashed one.
    m_daemon.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_daemon.start(daemon,
        { QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
            QStringLiteral("--print-address") });
    if (!m_daemon.waitForStarted(5000)) {
        m_failure = QStringLiteral("dbus-daemon did not start");
        return false;
    }
    while (m_address.isEmpty() && m_daemon.waitForReadyRead(5000)) {
        if (m_daemon.canReadLine()) m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    if (m_address.isEmpty()) {
        m_failure = QStringLiteral("dbus-daemon gave no address");
        stop();
        return false;
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
    // The library's session bus ends the process when the bus closes; this one closes on purpose.
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        m_failure = QStringLiteral("the private bus could not be reached: %1")
                        .arg(QString::fromUtf8(error->message));
        g_error_free(error);
        stop();
        return false;
    }
    g_dbus_connection_set_exit_on_close(bus, FALSE);
    // (The reference is kept: the library hands out the same connection while it lives.)
    return true;
}

void CalendarServiceSession::stop()
{
    if (m_daemon.state() == QProcess::NotRunning) return;
    // The services first, and until they have ended: one still writing its caches on its way out
    // would make the home's folders again once they are removed. The bus lets go of the services
    // it starts, so they are known by the home they were given.
    const QList<qint64> services = processesWith("HOME=" + QFile::encodeName(m_home.path()));
    for (const qint64 pid : services)
        ::kill(pid_t(pid), SIGTERM);
    QDeadlineTimer patience(5000);
    while (!std::ranges::all_of(services, processEnded) && !patience.hasExpired())
        QThread::msleep(20);
    for (const qint64 pid : services)
        if (!processEnded(pid)) ::kill(pid_t(pid), SIGKILL);
    m_daemon.kill();
    m_daemon.waitForFinished(2000);
}

} // namespace vantorel::test

/*
 * Runs a dbus-daemon of the test's own and reads the address it prints. The constructor builds the
 * daemon's arguments, writes a bus.conf into a temporary folder when a service folder is given,
 * and starts the daemon. The first line of the daemon's output becomes the address. `connection`
 * opens named client connections to that address and records each name. The destructor disconnects
 * every recorded name, then kills the daemon.
 */
#include "support/PrivateBus.h"

#include <QDBusConnection>
#include <QFile>

namespace vantorel::test {

PrivateBus::PrivateBus(const QString& listenAddress, const QString& serviceFolder)
{
    QStringList arguments { QStringLiteral("--nofork"), QStringLiteral("--print-address") };
    // The daemon is killed, so it cannot remove its socket: the socket goes in the bus's own folder.
    const QString listen
        = m_configFolder.isValid() ? busAddressIn(m_configFolder.path()) : QStringLiteral("unix:tmpdir=/tmp");
    if (serviceFolder.isEmpty()) {
        arguments.prepend(QStringLiteral("--session"));
    } else {
        // The session's rules, with services from that folder only.
        const QString config = m_configFolder.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        // Returning here leaves the address empty, so `isRunning()` reports false.
        if (!m_configFolder.isValid() || !file.open(QIODevice::WriteOnly)) return;
        // The listen address and the folder are HTML-escaped because they are placed inside XML
        // text.
        file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                   " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig>\n  <type>session</type>\n  <listen>"
            + listen.toHtmlEscaped().toUtf8() + "</listen>\n  <servicedir>"
            + serviceFolder.toHtmlEscaped().toUtf8()
            + "</servicedir>\n  <policy context=\"default\">\n    <allow send_destination=\"*\" "
              "eavesdrop=\"true\"/>\n"
              "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n  </policy>\n</busconfig>\n");
        file.close();
        arguments.prepend(QStringLiteral("--config-file=") + config);
    }
    // An explicit listen address takes the place of the socket in the temporary folder.
    arguments.append(QStringLiteral("--address=") + (listenAddress.isEmpty() ? listen : listenAddress));
    m_daemon.start(QStringLiteral("dbus-daemon"), arguments);
    if (!m_daemon.waitForStarted(5000)) return;
    // The loop waits up to 5 s for each batch of output and takes the first complete line; if
    // nothing comes, the address stays empty.
    while (m_daemon.waitForReadyRead(5000)) {
        if (m_daemon.canReadLine()) {
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
            break;
        }
    }
}

PrivateBus::~PrivateBus()
{
    // Connections are dropped before the kill, so that no client stays bound to a dead bus.
    for (const QString& name : m_names)
        QDBusConnection::disconnectFromBus(name);
    m_daemon.kill();
    m_daemon.waitForFinished(2000);
}

QDBusConnection PrivateBus::connection(const QString& name)
{
    // The name is kept so that the destructor can disconnect it.
    m_names.append(name);
    return QDBusConnection::connectToBus(m_address, name);
}

} // namespace vantorel::test

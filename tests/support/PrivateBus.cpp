#include "support/PrivateBus.h"

#include <QDBusConnection>

namespace vantorel::test {

PrivateBus::PrivateBus(const QString& listenAddress)
{
    QStringList arguments { QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address") };
    if (!listenAddress.isEmpty()) arguments.append(QStringLiteral("--address=") + listenAddress);
    m_daemon.start(QStringLiteral("dbus-daemon"), arguments);
    if (!m_daemon.waitForStarted(5000))
        return;
    while (m_daemon.waitForReadyRead(5000)) {
        if (m_daemon.canReadLine()) {
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
            break;
        }
    }
}

PrivateBus::~PrivateBus()
{
    for (const QString& name : m_names)
        QDBusConnection::disconnectFromBus(name);
    m_daemon.kill();
    m_daemon.waitForFinished(2000);
}

QDBusConnection PrivateBus::connection(const QString& name)
{
    m_names.append(name);
    return QDBusConnection::connectToBus(m_address, name);
}

} // namespace vantorel::test

#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>

namespace vantorel::test {

// A D-Bus daemon of the test's own, so nothing reaches the desktop's buses.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();

    bool isRunning() const { return !m_address.isEmpty(); }
    // A new connection to the bus, under `name`.
    QDBusConnection connect(const QString& name) const;

private:
    QProcess m_daemon;
    QString m_address;
    QStringList m_connections;
};

} // namespace vantorel::test

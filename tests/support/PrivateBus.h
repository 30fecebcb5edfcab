#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>

namespace vantorel::test {

// A D-Bus daemon of the test's own, so that tests never talk to the desktop's buses.
// `connection(name)` opens a further client connection (a peer, a fake service).
class PrivateBus {
public:
    // `listenAddress`: where the daemon listens ("unix:path=…"); a new socket of its own when empty.
    explicit PrivateBus(const QString& listenAddress = {});
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool isRunning() const { return !m_address.isEmpty(); }
    const QString& address() const { return m_address; }
    QDBusConnection connection(const QString& name);

private:
    QProcess m_daemon;
    QString m_address;
    QStringList m_names;
};

} // namespace vantorel::test

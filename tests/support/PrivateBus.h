#pragma once

#include "support/BusAddress.h"

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace vantorel::test {

// A D-Bus daemon of the test's own, so that tests never talk to the desktop's buses.
// `connection(name)` opens a further client connection (a peer, a fake service).
class PrivateBus {
public:
    // `listenAddress`: where the daemon listens ("unix:path=…"); a new socket of its own when empty.
    // `serviceFolder`: the one folder of service files the daemon starts services from; the
    // session's usual folders when empty.
    explicit PrivateBus(const QString& listenAddress = {}, const QString& serviceFolder = {});
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool isRunning() const { return !m_address.isEmpty(); }
    const QString& address() const { return m_address; }
    QDBusConnection connection(const QString& name);

private:
    QTemporaryDir m_configFolder;
    QProcess m_daemon;
    QString m_address;
    QStringList m_names;
};

} // namespace vantorel::test

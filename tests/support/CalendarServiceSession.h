#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace vantorel::test {

// The desktop calendar service (Evolution Data Server) on a D-Bus session of its own, with a
// home and XDG folders of its own and settings kept in memory; its services start on demand
// (D-Bus activation). The client library keeps one session bus per process, so the first call
// of `instance` points this process at the private bus for good; call it before anything talks
// to a session bus. Each process (each test under ctest) has its own.
class CalendarServiceSession {
public:
    // Started on the first call; none when the bus could not start.
    static CalendarServiceSession* instance();
    // The session, for a program that cannot do without it (a benchmark): ends the process
    // saying why when it cannot run here.
    static CalendarServiceSession& required();

    // Why the service cannot run here, for a skipped test; empty when it can.
    static QString unavailableReason();

    const QString& address() const { return m_address; }
    QString home() const { return m_home.path(); }

private:
    CalendarServiceSession();
    bool start();
    void stop();

    QTemporaryDir m_home;
    QProcess m_daemon;
    QString m_address;
    QString m_failure;
};

} // namespace vantorel::test

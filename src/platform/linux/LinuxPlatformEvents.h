#pragma once

#include "platform/Clock.h"
#include "platform/PlatformEvents.h"
#include "platform/linux/ClockJumpDetector.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QTimer>
#include <memory>

class QSocketNotifier;

namespace vantorel {

// The desktop's events on Linux: logind (sleep with a delay inhibitor, the session's Active
// property), the screensaver, a timerfd that the kernel cancels when the wall clock is set,
// the time-zone file, Qt's screen list, and SIGTERM/SIGINT. Absent services are simply silent.
class LinuxPlatformEvents : public PlatformEvents {
    Q_OBJECT
public:
    LinuxPlatformEvents(QDBusConnection systemBus = QDBusConnection::systemBus(),
        QDBusConnection sessionBus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    ~LinuxPlatformEvents() override;

    void sleepPrepared() override;

private slots:
    void onPrepareForSleep(bool start);
    void onScreenSaverActiveChanged(bool active);
    void onSessionPropertiesChanged(
        const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

private:
    void takeSleepInhibitor();
    void armClockTimer();
    void onClockFd();
    void onSignalFd();
    void sampleClocks();
    void watchScreens();

    QDBusConnection m_system;
    QDBusConnection m_session;
    QDBusUnixFileDescriptor m_inhibitor;
    QString m_sessionPath;
    bool m_sessionActive = true;
    int m_clockFd = -1;
    std::unique_ptr<QSocketNotifier> m_clockNotifier;
    std::unique_ptr<QSocketNotifier> m_signalNotifier;
    QTimer m_jumpTimer;
    Clock m_clock;
    ClockJumpDetector m_jumps;
};

} // namespace vantorel

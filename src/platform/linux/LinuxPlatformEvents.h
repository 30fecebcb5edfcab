#pragma once

#include "platform/Clock.h"
#include "platform/PlatformEvents.h"
#include "platform/linux/ClockJumpDetector.h"
#include "platform/linux/SuspendDetector.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QTimer>
#include <chrono>
#include <memory>

class QSocketNotifier;

namespace vantorel {

// The desktop's events on Linux: logind (sleep with a delay inhibitor, the session's Active
// property and LockedHint), the freedesktop and GNOME screensavers, a timerfd that the kernel
// cancels when the wall clock is set, the time and date service and the zone link (through a
// `SystemZoneWatcher`), Qt's screen list, and SIGTERM/SIGINT.
// Absent services are simply silent.
//
// A sleep ends with logind's PrepareForSleep(false), or as soon as the machine is evidently
// awake without it (logind restarted, a suspend that failed, a signal lost): while asleep the
// application looks every `wakeCheckInterval` whether the kernel's suspended time grew, which
// only a real suspend does, and asks logind whether it still prepares for sleep.
//
// The screens count as asleep while any of the three lock sources says so. Their real state is
// read again whenever one of them reports a return (unlock, session active, wake) and every
// `lockRereadInterval`, so that a lost unlock signal cannot hold the alerts back for good. A
// screensaver that is not on the session bus is not asked until its name appears there: most
// desktops run only one of the two, and each question woke the bus every minute for an error.
class LinuxPlatformEvents : public PlatformEvents {
    Q_OBJECT
public:
    LinuxPlatformEvents(QDBusConnection systemBus = QDBusConnection::systemBus(),
        QDBusConnection sessionBus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    ~LinuxPlatformEvents() override;

    void sleepPrepared() override;

    // How often the lock state is read again while nothing is reported; about a minute.
    void setLockRereadInterval(std::chrono::milliseconds interval);
    // How often a sleep announced and not ended is looked at; five seconds.
    void setWakeCheckInterval(std::chrono::milliseconds interval);
    // With no answer from logind, how long after the sleep was announced the machine counts as
    // awake if it has not been suspended.
    static constexpr double unansweredSleepSeconds = 60;
    bool screensAsleep() const { return m_screensAsleep; }

private slots:
    void onPrepareForSleep(bool start);
    void onScreenSaverActiveChanged(bool active);
    void onGnomeScreenSaverActiveChanged(bool active);
    void onSessionUnlocked();
    void onSessionPropertiesChanged(
        const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

private:
    void takeSleepInhibitor();
    // The sleep announced is over: the machine runs.
    void woke();
    void checkAwake();
    void armClockTimer();
    void onClockFd();
    void onSignalFd();
    void sampleClocks();
    void watchScreens();

    enum LockSource { FreedesktopScreenSaver, GnomeScreenSaver, SessionLockedHint, LockSourceCount };
    void setLocked(LockSource source, bool locked);
    void rereadLockState();
    void updateScreensAsleep();
    void readLockSource(LockSource source, const QDBusConnection& bus, const QDBusMessage& call);
    void readScreenSaver(LockSource source);
    void screenSaverOwnerChanged(const QString& service, bool present);

    QDBusConnection m_system;
    QDBusConnection m_session;
    QDBusUnixFileDescriptor m_inhibitor;
    QString m_sessionPath;
    bool m_sessionActive = true;
    bool m_locked[LockSourceCount] = {};
    // Whether a screensaver's name has an owner on the session bus, as far as known.
    bool m_absent[LockSourceCount] = {};
    quint64 m_lockGeneration[LockSourceCount] = {};
    bool m_screensAsleep = false;
    QTimer m_lockReread;
    int m_clockFd = -1;
    std::unique_ptr<QSocketNotifier> m_clockNotifier;
    std::unique_ptr<QSocketNotifier> m_signalNotifier;
    QTimer m_jumpTimer;
    Clock m_clock;
    ClockJumpDetector m_jumps;
    SuspendDetector m_suspends;
    // Between PrepareForSleep(true) and the wake: since when (on the boot-time clock), and a
    // count that tells a late answer from logind from a current one.
    bool m_asleep = false;
    double m_asleepSince = 0;
    quint64 m_sleeps = 0;
    QTimer m_wakeCheck;
};

} // namespace vantorel

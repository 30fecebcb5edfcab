/*
 * Turns system events into PlatformEvents signals: sleep and wake from logind and from clock
 * sampling, screen locking from two screen-saver services and the logind session's LockedHint,
 * clock settings through a timerfd, time-zone and screen changes, and SIGTERM or SIGINT through a
 * socket pair. A logind delay inhibitor is held while awake so that willSleep's handlers run
 * before the machine sleeps; woke takes it again. Each lock source keeps its own flag, and the
 * screens count as asleep while any flag is set. Asynchronous D-Bus reads carry a counter taken
 * when they start, and a reply is dropped when a signal or a wake has moved that counter on, so an
 * older answer never overwrites a newer state.
 */
#include "platform/linux/LinuxPlatformEvents.h"

#include "platform/linux/SystemZoneWatcher.h"

#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <algorithm>
#include <iterator>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <limits>
#include <ctime>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace vantorel {

namespace {

const QString login1 = QStringLiteral("org.freedesktop.login1");
const QString login1Path = QStringLiteral("/org/freedesktop/login1");
const QString login1Manager = QStringLiteral("org.freedesktop.login1.Manager");
const QString login1Session = QStringLiteral("org.freedesktop.login1.Session");
const QString dbusProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString freedesktopScreenSaver = QStringLiteral("org.freedesktop.ScreenSaver");
const QString freedesktopScreenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString gnomeScreenSaver = QStringLiteral("org.gnome.ScreenSaver");
const QString gnomeScreenSaverPath = QStringLiteral("/org/gnome/ScreenSaver");
constexpr int lockReadTimeoutMs = 2000;

// Self-pipe for SIGTERM and SIGINT: the handler only writes a byte.
int g_signalPipe[2] = { -1, -1 };

// Only the async-signal-safe write runs here; its result is ignored, and the Qt side reacts in
// onSignalFd.
void onTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] auto written = ::write(g_signalPipe[1], &byte, 1);
}

} // namespace

LinuxPlatformEvents::LinuxPlatformEvents(QDBusConnection systemBus, QDBusConnection sessionBus, QObject* parent)
    : PlatformEvents(parent)
    , m_system(std::move(systemBus))
    , m_session(std::move(sessionBus))
{
    // Without the system bus no sleep announcement or LockedHint arrives; sleep is then seen only
    // through clock sampling.
    if (m_system.isConnected()) {
        m_system.connect(login1, login1Path, login1Manager, QStringLiteral("PrepareForSleep"), this,
            SLOT(onPrepareForSleep(bool)));
        takeSleepInhibitor();
        QDBusInterface manager(login1, login1Path, login1Manager, m_system);
        manager.setTimeout(2000);
        const QDBusReply<QDBusObjectPath> session
            = manager.call(QStringLiteral("GetSessionByPID"), quint32(::getpid()));
        if (session.isValid()) {
            m_sessionPath = session.value().path();
            m_system.connect(login1, m_sessionPath, dbusProperties, QStringLiteral("PropertiesChanged"), this,
                SLOT(onSessionPropertiesChanged(QString, QVariantMap, QStringList)));
            m_system.connect(login1, m_sessionPath, login1Session, QStringLiteral("Unlock"), this,
                SLOT(onSessionUnlocked()));
        }
    }
    if (m_session.isConnected()) {
        m_session.connect(QString(), freedesktopScreenSaverPath, freedesktopScreenSaver,
            QStringLiteral("ActiveChanged"), this, SLOT(onScreenSaverActiveChanged(bool)));
        m_session.connect(QString(), gnomeScreenSaverPath, gnomeScreenSaver, QStringLiteral("ActiveChanged"),
            this, SLOT(onGnomeScreenSaverActiveChanged(bool)));
        // Watched before the first read, so that a name taken after its answer is not missed.
        auto* owners = new QDBusServiceWatcher(this);
        owners->setConnection(m_session);
        owners->setWatchedServices({ freedesktopScreenSaver, gnomeScreenSaver });
        connect(owners, &QDBusServiceWatcher::serviceRegistered, this,
            [this](const QString& service) { screenSaverOwnerChanged(service, true); });
        connect(owners, &QDBusServiceWatcher::serviceUnregistered, this,
            [this](const QString& service) { screenSaverOwnerChanged(service, false); });
    }
    // Besides the signals, the lock state is asked again every minute; setLockRereadInterval
    // changes this.
    m_lockReread.setInterval(60'000);
    connect(&m_lockReread, &QTimer::timeout, this, &LinuxPlatformEvents::rereadLockState);
    m_lockReread.start();
    rereadLockState(); // the screen may be locked already

    armClockTimer();

    auto* zone = new SystemZoneWatcher(m_system, QStringLiteral("/etc"), this);
    connect(zone, &SystemZoneWatcher::changed, this, &PlatformEvents::timeZoneChanged);

    // These first samples are the baseline that later samples compare with to report a clock jump
    // or a suspend.
    m_jumps.sample(m_clock.now(), m_clock.monotonic());
    m_suspends.sampleNow();
    // Runs only between a sleep announcement and the wake; onPrepareForSleep starts it.
    m_wakeCheck.setInterval(5'000);
    connect(&m_wakeCheck, &QTimer::timeout, this, &LinuxPlatformEvents::checkAwake);
    m_jumpTimer.setInterval(10'000);
    connect(&m_jumpTimer, &QTimer::timeout, this, &LinuxPlatformEvents::sampleClocks);
    m_jumpTimer.start();

    // Only the first instance in the process installs the handlers; a later one gets no notifier
    // and sends no terminateRequested. When socketpair fails, the default handlers stay.
    if (g_signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) == 0) {
        m_signalNotifier = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
        connect(m_signalNotifier.get(), &QSocketNotifier::activated, this, &LinuxPlatformEvents::onSignalFd);
        struct sigaction action {};
        action.sa_handler = onTerminationSignal;
        sigemptyset(&action.sa_mask);
        // SA_RESTART lets system calls interrupted by the handler resume instead of failing with
        // EINTR.
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGTERM, &action, nullptr);
        ::sigaction(SIGINT, &action, nullptr);
    }

    watchScreens();
}

LinuxPlatformEvents::~LinuxPlatformEvents()
{
    if (m_clockFd >= 0)
        ::close(m_clockFd);
}

void LinuxPlatformEvents::takeSleepInhibitor()
{
    // At most one inhibitor is held; after sleepPrepared released it, woke calls this again for
    // the next sleep.
    if (m_inhibitor.isValid())
        return;
    QDBusInterface manager(login1, login1Path, login1Manager, m_system);
    manager.setTimeout(2000);
    // A "delay" lock makes logind wait before sleeping until the descriptor is closed or its delay
    // limit runs out; when the call fails, sleep proceeds without waiting.
    const QDBusReply<QDBusUnixFileDescriptor> reply = manager.call(QStringLiteral("Inhibit"), QStringLiteral("sleep"),
        QStringLiteral("Vantorel"), QStringLiteral("Saving the alert state"), QStringLiteral("delay"));
    if (reply.isValid())
        m_inhibitor = reply.value();
}

void LinuxPlatformEvents::sleepPrepared()
{
    // Closing the descriptor releases the delay lock.
    m_inhibitor = QDBusUnixFileDescriptor();
}

void LinuxPlatformEvents::onPrepareForSleep(bool start)
{
    if (start) {
        m_asleep = true;
        m_asleepSince = m_clock.monotonic();
        // Moving the counter drops the replies of any checkAwake still under way.
        ++m_sleeps;
        // Taken as the baseline, so that a later sample in checkAwake or sampleClocks tells
        // whether time passed while suspended.
        m_suspends.sampleNow();
        m_wakeCheck.start();
        emit willSleep();
    } else {
        woke();
    }
}

void LinuxPlatformEvents::woke()
{
    m_asleep = false;
    ++m_sleeps; // an answer still under way is of no use now
    m_wakeCheck.stop();
    // Taken again for the next sleep, since sleepPrepared gave the previous one up.
    takeSleepInhibitor();
    // Resampled at wake, so that sampleClocks does not report the same jump as a second wake.
    m_jumps.sample(m_clock.now(), m_clock.monotonic());
    m_suspends.sampleNow();
    rereadLockState();
    emit didWake();
}

void LinuxPlatformEvents::setWakeCheckInterval(std::chrono::milliseconds interval)
{
    m_wakeCheck.setInterval(interval);
}

void LinuxPlatformEvents::checkAwake()
{
    if (!m_asleep) return;
    // Running after time suspended: the machine woke, whatever logind said or did not say.
    if (m_suspends.sampleNow()) return woke();
    if (!m_system.isConnected()) return;
    QDBusMessage get = QDBusMessage::createMethodCall(login1, login1Path, dbusProperties, QStringLiteral("Get"));
    get.setArguments({ login1Manager, QStringLiteral("PreparingForSleep") });
    // Compared in the reply: a wake or a new sleep in between changes m_sleeps and the answer is
    // dropped.
    const quint64 sleep = m_sleeps;
    auto* watcher = new QDBusPendingCallWatcher(m_system.asyncCall(get, lockReadTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, sleep](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        if (!m_asleep || sleep != m_sleeps) return;
        const QDBusMessage reply = w->reply();
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            QVariant value = reply.arguments().constFirst();
            // Properties.Get wraps the value in a variant; it is unwrapped before the type check.
            if (value.canConvert<QDBusVariant>()) value = value.value<QDBusVariant>().variant();
            if (value.typeId() == QMetaType::Bool) {
                // logind no longer prepares for a sleep, and the machine has not slept: the
                // sleep failed or its end was not announced.
                if (!value.toBool()) woke();
                return;
            }
        }
        // No logind on the bus: nobody is putting the machine to sleep.
        const QString error = reply.errorName();
        // Both errors mean that no process owns the logind name.
        if (error == QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown")
            || error == QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner"))
            return woke();
        // No telling answer: a machine that still runs this long after the announcement has not
        // gone to sleep.
        if (m_clock.monotonic() - m_asleepSince > unansweredSleepSeconds) woke();
    });
}

void LinuxPlatformEvents::onScreenSaverActiveChanged(bool active)
{
    setLocked(FreedesktopScreenSaver, active);
}

void LinuxPlatformEvents::onGnomeScreenSaverActiveChanged(bool active)
{
    setLocked(GnomeScreenSaver, active);
}

void LinuxPlatformEvents::onSessionUnlocked()
{
    // logind asks the session's locker to unlock; the LockedHint that follows is what counts.
    rereadLockState();
}

void LinuxPlatformEvents::onSessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
    const QStringList&)
{
    // PropertiesChanged on the session path also reports other interfaces, which are ignored.
    if (interface != login1Session)
        return;
    if (changed.contains(QStringLiteral("LockedHint")))
        setLocked(SessionLockedHint, changed.value(QStringLiteral("LockedHint")).toBool());
    if (!changed.contains(QStringLiteral("Active")))
        return;
    const bool active = changed.value(QStringLiteral("Active")).toBool();
    // A repeated Active value emits nothing, so each change gives one signal.
    if (active == m_sessionActive)
        return;
    m_sessionActive = active;
    if (active) {
        // The lock may have changed while the session was inactive, so all sources are asked
        // again.
        rereadLockState();
        emit sessionDidBecomeActive();
    } else {
        emit sessionDidResignActive();
    }
}

void LinuxPlatformEvents::setLockRereadInterval(std::chrono::milliseconds interval)
{
    // Starting with the new interval also restarts the count from now.
    m_lockReread.start(interval);
}

void LinuxPlatformEvents::setLocked(LockSource source, bool locked)
{
    // Any read of this source started before now is older than this value and is dropped when it
    // returns.
    ++m_lockGeneration[source]; // a read still under way is older than this
    const bool wasLocked = m_locked[source];
    m_locked[source] = locked;
    // When one source unlocks, the others are asked again rather than assumed still locked.
    if (wasLocked && !locked)
        rereadLockState(); // one source's return says nothing of the others
    updateScreensAsleep();
}

void LinuxPlatformEvents::updateScreensAsleep()
{
    // Example: GNOME locked and the others not gives asleep; only a change of this merged value
    // emits.
    const bool asleep = std::any_of(std::begin(m_locked), std::end(m_locked), [](bool on) { return on; });
    if (asleep == m_screensAsleep)
        return;
    m_screensAsleep = asleep;
    if (asleep)
        emit screensDidSleep();
    else
        emit screensDidWake();
}

void LinuxPlatformEvents::rereadLockState()
{
    if (m_session.isConnected()) {
        readScreenSaver(FreedesktopScreenSaver);
        readScreenSaver(GnomeScreenSaver);
    }
    // The LockedHint is read only when the session path was found in the constructor.
    if (m_system.isConnected() && !m_sessionPath.isEmpty()) {
        QDBusMessage get
            = QDBusMessage::createMethodCall(login1, m_sessionPath, dbusProperties, QStringLiteral("Get"));
        get.setArguments({ login1Session, QStringLiteral("LockedHint") });
        readLockSource(SessionLockedHint, m_system, get);
    }
}

void LinuxPlatformEvents::readScreenSaver(LockSource source)
{
    // Set when the name was unknown at the last read or has been released; no call is made until
    // the watcher sees it again.
    if (m_absent[source]) {
        // What a question would get: no answer, which holds nothing back.
        m_locked[source] = false;
        updateScreensAsleep();
        return;
    }
    const bool gnome = source == GnomeScreenSaver;
    const QString& name = gnome ? gnomeScreenSaver : freedesktopScreenSaver;
    const QString& path = gnome ? gnomeScreenSaverPath : freedesktopScreenSaverPath;
    readLockSource(
        source, m_session, QDBusMessage::createMethodCall(name, path, name, QStringLiteral("GetActive")));
}

void LinuxPlatformEvents::screenSaverOwnerChanged(const QString& service, bool present)
{
    // Only the two watched names arrive here, so anything but GNOME's is the freedesktop one.
    const LockSource source = service == gnomeScreenSaver ? GnomeScreenSaver : FreedesktopScreenSaver;
    m_absent[source] = !present;
    if (present)
        readScreenSaver(source); // it may have started locked
}

void LinuxPlatformEvents::readLockSource(LockSource source, const QDBusConnection& bus, const QDBusMessage& call)
{
    const quint64 generation = m_lockGeneration[source];
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, lockReadTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, source, generation](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        if (generation != m_lockGeneration[source])
            return; // a signal came meanwhile and is newer
        const QDBusMessage reply = w->reply();
        // Only the screen savers are marked absent; the logind session is asked on each reread.
        if (source != SessionLockedHint
            && reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"))
            m_absent[source] = true; // asked again once its name appears
        bool locked = false; // a source that does not answer holds nothing back
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            QVariant value = reply.arguments().constFirst();
            if (value.canConvert<QDBusVariant>())
                value = value.value<QDBusVariant>().variant();
            // An answer that is not a bool counts as unlocked.
            locked = value.typeId() == QMetaType::Bool && value.toBool();
        }
        m_locked[source] = locked;
        updateScreensAsleep();
    });
}

void LinuxPlatformEvents::armClockTimer()
{
    if (m_clockFd < 0) {
        // On the realtime clock, because TFD_TIMER_CANCEL_ON_SET acts only on CLOCK_REALTIME
        // timers. When creation fails, clock settings go unreported.
        m_clockFd = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
        if (m_clockFd < 0)
            return;
        m_clockNotifier = std::make_unique<QSocketNotifier>(m_clockFd, QSocketNotifier::Read);
        connect(m_clockNotifier.get(), &QSocketNotifier::activated, this, &LinuxPlatformEvents::onClockFd);
    }
    // An absolute timer far in the future that the kernel cancels whenever the clock is set.
    itimerspec spec {};
    // An absolute time far beyond any real date, so the timer does not expire and only a
    // cancellation wakes the descriptor.
    spec.it_value.tv_sec = std::numeric_limits<time_t>::max() / 2;
    ::timerfd_settime(m_clockFd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr);
}

void LinuxPlatformEvents::onClockFd()
{
    std::uint64_t expirations = 0;
    const ssize_t n = ::read(m_clockFd, &expirations, sizeof expirations);
    // After a clock setting the read fails with ECANCELED; the timer is armed again so the next
    // setting is caught too. Other results, such as EAGAIN, are ignored.
    if (n < 0 && errno == ECANCELED) {
        armClockTimer();
        m_jumps.sample(m_clock.now(), m_clock.monotonic()); // a set clock is not a wake
        emit clockChanged();
    }
}

void LinuxPlatformEvents::onSignalFd()
{
    char buffer[16];
    // All pending bytes are drained, so several signals that arrived together give one
    // terminateRequested.
    while (::recv(g_signalPipe[0], buffer, sizeof buffer, MSG_DONTWAIT) > 0) { }
    emit terminateRequested();
}

void LinuxPlatformEvents::sampleClocks()
{
    const bool jumped = m_jumps.sample(m_clock.now(), m_clock.monotonic());
    // A suspend nobody announced counts as a sleep and a wake.
    const bool suspended = m_suspends.sampleNow();
    // While a sleep is announced, a jump alone does not count; only time spent suspended ends the
    // sleep.
    if (m_asleep) {
        if (suspended) woke();
    } else if (jumped || suspended) {
        emit didWake();
    }
}

void LinuxPlatformEvents::watchScreens()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // Without a GUI application no screen changes are reported.
    if (!app)
        return;
    auto watch = [this](QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, this, &PlatformEvents::screensChanged);
    };
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    // A new screen needs its own geometry connection before the change is reported.
    connect(app, &QGuiApplication::screenAdded, this, [this, watch](QScreen* screen) {
        watch(screen);
        emit screensChanged();
    });
    connect(app, &QGuiApplication::screenRemoved, this, &PlatformEvents::screensChanged);
    connect(app, &QGuiApplication::primaryScreenChanged, this, &PlatformEvents::screensChanged);
}

} // namespace vantorel

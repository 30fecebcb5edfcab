#include "platform/SingleInstance.h"
#include "platform/linux/ClockJumpDetector.h"
#include "platform/linux/LinuxPlatformEvents.h"
#include "support/Patience.h"
#include "support/PrivateBus.h"
#include "support/TestPrinters.h"

#include <QBuffer>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDataStream>
#include <QLocalSocket>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace vantorel;

TEST(ClockJumpDetector, OnlyAJumpAgainstTheMonotonicClockCounts)
{
    ClockJumpDetector detector(30);
    const struct {
        double wall, monotonic;
        bool jumped;
    } readings[] = {
        { 1000, 10, false },  // first reading only primes
        { 1010, 20, false },  // both advanced alike
        { 1630, 30, true },   // wall clock leapt ten minutes ahead
        { 1640, 40, false },  // the new offset is the reference now
        { 1665, 50, false },  // 15 s drift stays under the threshold
        { 1000, 60, true },   // a jump backwards counts too
    };
    for (const auto& r : readings) {
        SCOPED_TRACE(r.wall);
        EXPECT_EQ(detector.sample(r.wall, r.monotonic), r.jumped);
    }
}

TEST(SingleInstance, ASecondLaunchHandsItsArgumentsOver)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("instance.socket");
    SingleInstance first(name);
    EXPECT_EQ(first.forwardToRunning({ "x" }, 200), SingleInstance::Handover::noneRunning);
    ASSERT_TRUE(first.listen());
    QSignalSpy received(&first, &SingleInstance::argumentsReceived);

    SingleInstance second(name);
    ASSERT_EQ(second.forwardToRunning({ "vantorel", "vantorel://auth?state=s&code=c" }), SingleInstance::Handover::taken);
    // Taken while the sender waited for the answer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == 1; }, test::patienceMs));
    EXPECT_EQ(received[0][0].toStringList(), (QStringList { "vantorel", "vantorel://auth?state=s&code=c" }));
}

// An instance listening on a socket of the test's own, and what it receives.
struct Listening {
    QTemporaryDir dir;
    QString name = dir.filePath("instance.socket");
    SingleInstance running { name };
    bool listens = running.listen();
    QSignalSpy received { &running, &SingleInstance::argumentsReceived };
};

TEST(SingleInstance, AMessageThatIsNoListOfTextsIsDroppedAndTheNextOneArrives)
{
    Listening instance;
    ASSERT_TRUE(instance.listens);
    const QString& name = instance.name;
    QSignalSpy& received = instance.received;

    const struct {
        const char* name;
        QByteArray bytes;
    } messages[] = {
        // A count of texts far beyond what any message can carry: nothing may be set aside for it.
        { "huge count", QByteArray::fromHex("fffffff0") + QByteArray::fromHex("00000002") + QByteArray("\0x", 2) },
        { "count of 2^31", QByteArray::fromHex("80000000") },
        { "odd text length", QByteArray::fromHex("00000001") + QByteArray::fromHex("00000003") + "abc" },
    };
    for (const auto& m : messages) {
        SCOPED_TRACE(m.name);
        QLocalSocket hostile;
        hostile.connectToServer(name);
        ASSERT_TRUE(hostile.waitForConnected(2000));
        hostile.write(m.bytes);
        ASSERT_TRUE(hostile.waitForBytesWritten(2000));
        QTest::qWait(50);
        hostile.disconnectFromServer();

        SingleInstance later(name);
        ASSERT_EQ(later.forwardToRunning({ "vantorel://auth?code=c" }), SingleInstance::Handover::taken);
        ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == 1; }, test::patienceMs));
        EXPECT_EQ(received.takeFirst().first().toStringList(), QStringList { "vantorel://auth?code=c" });
        EXPECT_TRUE(received.isEmpty());
    }
}

// A message the running instance does not take is refused, and the later process learns it:
// too large for it, or too large to send at all.
TEST(SingleInstance, AMessageTooLargeIsRefusedAndTheSenderToldSo)
{
    Listening instance;
    ASSERT_TRUE(instance.listens);
    const QString& name = instance.name;
    QSignalSpy& received = instance.received;

    SingleInstance later(name);
    const QString redirect = QStringLiteral("vantorel://auth?code=") + QString(40 * 1024, u'c');
    EXPECT_EQ(later.forwardToRunning({ redirect }), SingleInstance::Handover::refused);

    // Sent regardless, as an older or hostile sender would: refused with the answer byte.
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << QStringList { redirect };
    }
    QLocalSocket raw;
    raw.connectToServer(name);
    ASSERT_TRUE(raw.waitForConnected(2000));
    raw.write(bytes);
    QSignalSpy answered(&raw, &QLocalSocket::readyRead);
    ASSERT_TRUE(answered.wait(test::patienceMs));
    EXPECT_EQ(raw.read(1), "0");

    // One just within the limit is taken.
    const QString fits = QStringLiteral("vantorel://auth?code=") + QString(30 * 1024, u'c');
    EXPECT_EQ(later.forwardToRunning({ fits }), SingleInstance::Handover::taken);
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == 1; }, test::patienceMs));
    EXPECT_EQ(received[0][0].toStringList(), QStringList { fits });
}

TEST(SingleInstance, ReadsWholeMessagesOneAfterTheOther)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << QStringList { "a", "b" } << QStringList {};
    }
    QByteArray partial = bytes.left(bytes.size() - 3);
    QBuffer buffer(&partial);
    buffer.open(QIODevice::ReadOnly);
    EXPECT_EQ(SingleInstance::readMessage(buffer), (QStringList { "a", "b" }));
    EXPECT_EQ(SingleInstance::readMessage(buffer), std::unexpected(SingleInstance::MessageError::incomplete));
    EXPECT_EQ(buffer.pos(), bytes.size() - 4); // nothing of the incomplete one taken

    QByteArray corrupt = QByteArray::fromHex("00000001") + QByteArray::fromHex("00000003") + "abc";
    QBuffer broken(&corrupt);
    broken.open(QIODevice::ReadOnly);
    EXPECT_EQ(SingleInstance::readMessage(broken), std::unexpected(SingleInstance::MessageError::corrupt));

    // A count of texts that no message within the size limit can hold is refused at once,
    // before anything is set aside for it, rather than waited on.
    for (const char* count : { "babababa", "00004001", "ffffffff" }) {
        SCOPED_TRACE(count);
        QByteArray claim = QByteArray::fromHex(count) + QByteArray::fromHex("00000002") + QByteArray("\0x", 2);
        QBuffer buffer(&claim);
        buffer.open(QIODevice::ReadOnly);
        EXPECT_EQ(SingleInstance::readMessage(buffer), std::unexpected(SingleInstance::MessageError::corrupt));
    }
    QByteArray most = QByteArray::fromHex("00004000") + QByteArray::fromHex("ffffffff").repeated(0x4000);
    QBuffer mostBuffer(&most);
    mostBuffer.open(QIODevice::ReadOnly);
    EXPECT_EQ(SingleInstance::readMessage(mostBuffer).value_or(QStringList()).size(), 0x4000);
}

namespace {

// A stand-in for logind on the test's own bus.
class FakeLogind : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    std::atomic<int> inhibitCalls = 0;
public slots:
    QDBusUnixFileDescriptor Inhibit(const QString&, const QString&, const QString&, const QString&)
    {
        ++inhibitCalls;
        int fds[2];
        if (::pipe(fds) != 0)
            return {};
        QDBusUnixFileDescriptor fd(fds[0]);
        ::close(fds[0]);
        ::close(fds[1]);
        return fd;
    }
    QDBusObjectPath GetSessionByPID(uint) { return QDBusObjectPath("/org/freedesktop/login1/session/c1"); }
};

void emitSignal(QDBusConnection& bus, const QString& path, const QString& interface, const QString& name,
    const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createSignal(path, interface, name);
    message.setArguments(arguments);
    bus.send(message);
}

} // namespace

TEST(LinuxPlatformEvents, TranslatesTheDesktopsSignals)
{
    test::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    QDBusConnection service = bus.connection("fake-logind");
    // The application calls logind synchronously: the fake must answer from another thread.
    QThread serviceThread;
    FakeLogind logind;
    logind.moveToThread(&serviceThread);
    serviceThread.start();
    auto stopThread = qScopeGuard([&] {
        serviceThread.quit();
        serviceThread.wait();
    });
    ASSERT_TRUE(service.registerObject("/org/freedesktop/login1", &logind, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService("org.freedesktop.login1"));

    LinuxPlatformEvents events(bus.connection("app-system"), bus.connection("app-session"));
    EXPECT_EQ(logind.inhibitCalls, 1); // a delay lock is held from the start

    QSignalSpy sleep(&events, &PlatformEvents::willSleep);
    QSignalSpy wake(&events, &PlatformEvents::didWake);
    QSignalSpy screensOff(&events, &PlatformEvents::screensDidSleep);
    QSignalSpy screensOn(&events, &PlatformEvents::screensDidWake);
    QSignalSpy away(&events, &PlatformEvents::sessionDidResignActive);
    QSignalSpy back(&events, &PlatformEvents::sessionDidBecomeActive);

    const QString manager = "org.freedesktop.login1.Manager";
    emitSignal(service, "/org/freedesktop/login1", manager, "PrepareForSleep", { true });
    ASSERT_TRUE(sleep.wait(test::patienceMs));
    events.sleepPrepared();
    emitSignal(service, "/org/freedesktop/login1", manager, "PrepareForSleep", { false });
    ASSERT_TRUE(wake.wait(test::patienceMs));
    EXPECT_EQ(logind.inhibitCalls, 2); // taken again for the next sleep

    emitSignal(service, "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged", { true });
    ASSERT_TRUE(screensOff.wait(test::patienceMs));
    emitSignal(service, "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged", { false });
    ASSERT_TRUE(screensOn.wait(test::patienceMs));

    const QString properties = "org.freedesktop.DBus.Properties";
    const QString session = "/org/freedesktop/login1/session/c1";
    emitSignal(service, session, properties, "PropertiesChanged",
        { "org.freedesktop.login1.Session", QVariantMap { { "Active", false } }, QStringList() });
    ASSERT_TRUE(away.wait(test::patienceMs));
    // Another interface's property and an unchanged value are ignored.
    emitSignal(service, session, properties, "PropertiesChanged",
        { "org.example.Other", QVariantMap { { "Active", true } }, QStringList() });
    emitSignal(service, session, properties, "PropertiesChanged",
        { "org.freedesktop.login1.Session", QVariantMap { { "Active", false } }, QStringList() });
    emitSignal(service, session, properties, "PropertiesChanged",
        { "org.freedesktop.login1.Session", QVariantMap { { "Active", true } }, QStringList() });
    ASSERT_TRUE(back.wait(test::patienceMs));
    EXPECT_EQ(away.size(), 1);
    EXPECT_EQ(back.size(), 1);
    EXPECT_EQ(sleep.size(), 1);
    EXPECT_EQ(wake.size(), 1);
}

namespace {

// GNOME's screensaver, whose state the test sets and whose signals it may leave out.
class FakeGnomeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.ScreenSaver")
public:
    std::atomic<bool> active = false;
public slots:
    bool GetActive() { return active; }
};

// The user's logind session with its LockedHint property.
class FakeLogindSession : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
    Q_PROPERTY(bool LockedHint READ lockedHint)
    Q_PROPERTY(bool Active READ isActive)
public:
    std::atomic<bool> locked = false;
    bool lockedHint() const { return locked; }
    bool isActive() const { return true; }
};

// logind, GNOME's screensaver and the session on a private bus, answering from their own thread.
struct LockDesktop {
    test::PrivateBus bus;
    QThread thread;
    FakeLogind logind;
    FakeLogindSession session;
    FakeGnomeScreenSaver gnome;
    QDBusConnection system = bus.connection("fake-system");
    QDBusConnection desktop = bus.connection("fake-desktop");

    bool start()
    {
        if (!bus.isRunning())
            return false;
        for (QObject* object : { static_cast<QObject*>(&logind), static_cast<QObject*>(&session),
                 static_cast<QObject*>(&gnome) })
            object->moveToThread(&thread);
        thread.start();
        return system.registerObject("/org/freedesktop/login1", &logind, QDBusConnection::ExportAllSlots)
            && system.registerObject("/org/freedesktop/login1/session/c1", &session,
                QDBusConnection::ExportAllProperties)
            && system.registerService("org.freedesktop.login1")
            && desktop.registerObject("/org/gnome/ScreenSaver", &gnome, QDBusConnection::ExportAllSlots)
            && desktop.registerService("org.gnome.ScreenSaver");
    }
    ~LockDesktop()
    {
        thread.quit();
        thread.wait();
    }
    void gnomeActive(bool on, bool announce)
    {
        gnome.active = on;
        if (announce)
            emitSignal(desktop, "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver", "ActiveChanged", { on });
    }
    void lockedHint(bool on, bool announce)
    {
        session.locked = on;
        if (announce)
            emitSignal(system, "/org/freedesktop/login1/session/c1", "org.freedesktop.DBus.Properties",
                "PropertiesChanged",
                { "org.freedesktop.login1.Session", QVariantMap { { "LockedHint", on } }, QStringList() });
    }
};

} // namespace

TEST(LinuxPlatformEvents, GnomeLockAndLogindLockedHintHoldTheScreensAsleepUntilBothReturn)
{
    LockDesktop desktop;
    ASSERT_TRUE(desktop.start());
    LinuxPlatformEvents events(desktop.bus.connection("app-system"), desktop.bus.connection("app-session"));
    QSignalSpy asleep(&events, &PlatformEvents::screensDidSleep);
    QSignalSpy awake(&events, &PlatformEvents::screensDidWake);

    // GNOME locks, then logind's hint follows: one sleep.
    desktop.gnomeActive(true, true);
    ASSERT_TRUE(asleep.wait(test::patienceMs));
    desktop.lockedHint(true, true);
    QTest::qWait(200);
    EXPECT_EQ(asleep.size(), 1);
    EXPECT_TRUE(events.screensAsleep());

    // The screensaver leaves, but the session still says locked: the screens stay asleep.
    desktop.gnomeActive(false, true);
    QTest::qWait(300);
    EXPECT_TRUE(events.screensAsleep());
    EXPECT_EQ(awake.size(), 0);

    desktop.lockedHint(false, true);
    ASSERT_TRUE(awake.wait(test::patienceMs));
    EXPECT_FALSE(events.screensAsleep());

    // Locked by logind alone, the other way round.
    desktop.lockedHint(true, true);
    ASSERT_TRUE(asleep.wait(test::patienceMs));
    EXPECT_EQ(asleep.size(), 2);
    desktop.lockedHint(false, true);
    ASSERT_TRUE(awake.wait(test::patienceMs));
    EXPECT_EQ(awake.size(), 2);
}

TEST(LinuxPlatformEvents, ALockFoundAtStartAndALostUnlockSignalAreReadFromTheRealState)
{
    LockDesktop desktop;
    ASSERT_TRUE(desktop.start());
    desktop.gnomeActive(true, false); // locked before the application starts
    LinuxPlatformEvents events(desktop.bus.connection("app-system"), desktop.bus.connection("app-session"));
    QSignalSpy asleep(&events, &PlatformEvents::screensDidSleep);
    QSignalSpy awake(&events, &PlatformEvents::screensDidWake);
    ASSERT_TRUE(asleep.wait(test::patienceMs));
    EXPECT_TRUE(events.screensAsleep());

    // The unlock happens but its signal never arrives; nothing changes until the next read.
    desktop.gnomeActive(false, false);
    QTest::qWait(300);
    EXPECT_TRUE(events.screensAsleep());

    events.setLockRereadInterval(std::chrono::milliseconds(100));
    ASSERT_TRUE(awake.wait(test::patienceMs));
    EXPECT_FALSE(events.screensAsleep());
    EXPECT_EQ(asleep.size(), 1);
    EXPECT_EQ(awake.size(), 1);
}

namespace {

// The screensaver questions the bus carries, as a monitor of the whole bus sees them.
class GetActiveCalls {
public:
    explicit GetActiveCalls(const QString& address)
    {
        m_monitor.start(QStringLiteral("dbus-monitor"),
            { QStringLiteral("--address"), address, QStringLiteral("type='method_call',member='GetActive'") });
        // It prints the name it was given and lost once it watches.
        while (!m_seen.contains("NameLost") && m_monitor.waitForReadyRead(5000))
            m_seen += m_monitor.readAll();
    }
    ~GetActiveCalls()
    {
        m_monitor.kill();
        m_monitor.waitForFinished(2000);
    }
    bool watching() const { return m_seen.contains("NameLost"); }
    int to(const QString& service)
    {
        m_monitor.waitForReadyRead(100);
        m_seen += m_monitor.readAll();
        return int(m_seen.count(("destination=" + service + " ").toUtf8()));
    }

private:
    QProcess m_monitor;
    QByteArray m_seen;
};

} // namespace

TEST(LinuxPlatformEvents, AScreensaverAbsentFromTheBusIsAskedOnlyOnceItsNameAppears)
{
    test::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    GetActiveCalls calls(bus.address());
    ASSERT_TRUE(calls.watching());
    LinuxPlatformEvents events(bus.connection("app-system"), bus.connection("app-session"));
    QSignalSpy asleep(&events, &PlatformEvents::screensDidSleep);
    events.setLockRereadInterval(std::chrono::milliseconds(50));
    // Each name is asked once at start, and not at every read after it: nobody answers.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return calls.to("org.gnome.ScreenSaver") > 0 && calls.to("org.freedesktop.ScreenSaver") > 0; },
        test::patienceMs));
    QTest::qWait(600); // a dozen rereads
    EXPECT_EQ(calls.to("org.gnome.ScreenSaver"), 1);
    EXPECT_EQ(calls.to("org.freedesktop.ScreenSaver"), 1);

    // GNOME's screensaver comes, locked already, and says nothing: it is read as it appears.
    QThread thread;
    FakeGnomeScreenSaver gnome;
    gnome.active = true;
    gnome.moveToThread(&thread);
    thread.start();
    auto stopThread = qScopeGuard([&] {
        thread.quit();
        thread.wait();
    });
    QDBusConnection desktop = bus.connection("fake-desktop");
    ASSERT_TRUE(desktop.registerObject("/org/gnome/ScreenSaver", &gnome, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(desktop.registerService("org.gnome.ScreenSaver"));
    ASSERT_TRUE(asleep.wait(test::patienceMs));
    // Read again at every reread now.
    EXPECT_TRUE(QTest::qWaitFor([&] { return calls.to("org.gnome.ScreenSaver") > 2; }, test::patienceMs));
    EXPECT_EQ(calls.to("org.freedesktop.ScreenSaver"), 1);
    EXPECT_TRUE(events.screensAsleep());
}

#include "PlatformEventsTest.moc"

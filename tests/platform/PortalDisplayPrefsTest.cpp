/*
 * Drives PortalDisplayPrefs against fake desktop-portal and power-profiles services on private
 * buses. The client takes a session connection for the portal and a system connection for the
 * power daemon, and tests pass QDBusConnection("none") for a side they do not use. The fakes
 * publish their state over QDBus, and values reach the client only after the event loop has run,
 * so each expectation polls with waitUntil. The table-driven tests give each case its own
 * PrivateBus, so no registration carries over from one round to the next.
 */
#include "platform/linux/PortalDisplayPrefs.h"

#include "support/FakeSettingsPortal.h"
#include "support/Patience.h"
#include "support/PrivateBus.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QSignalSpy>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <optional>

namespace vantorel::test {
namespace {

using FakePortal = FakeSettingsPortal;

// The power-profiles daemon under its older name.
class FakePowerProfiles : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "net.hadess.PowerProfiles")
    Q_PROPERTY(QString ActiveProfile READ activeProfile)
public:
    // Starts in power-saver, so a client that has read the property reports lowPower as true
    // before any switch.
    QString profile = "power-saver";
    QString activeProfile() const { return profile; }

    // Updates the property before it emits the standard PropertiesChanged signal, so a Get
    // arriving after the signal returns the new value. The signal carries the interface name, the
    // changed map and an empty invalidated list.
    void switchTo(const QString& next)
    {
        profile = next;
        QDBusMessage signal = QDBusMessage::createSignal(
            "/net/hadess/PowerProfiles", "org.freedesktop.DBus.Properties", "PropertiesChanged");
        signal << QString("net.hadess.PowerProfiles") << QVariantMap { { "ActiveProfile", next } }
               << QStringList();
        // connection is null by default and must be set before switchTo is called.
        connection->send(signal);
    }
    QDBusConnection* connection = nullptr;
};

// The power-profiles daemon under either of its names, answering only what is read of it.
class FakePowerDaemon : public QDBusVirtualObject {
public:
    // Lives on its own connection, so a client on another connection sees the name appear and
    // vanish as start and stop run.
    FakePowerDaemon(QDBusConnection bus, QString name, QString path)
        : m_bus(std::move(bus))
        , m_name(std::move(name))
        , m_path(std::move(path))
    {
    }
    QString profile = "power-saver";

    // The object is registered before the name, so the path already answers once the name is
    // visible. Returns false if either step fails, and the object stays registered when only the
    // name fails.
    bool start() { return m_bus.registerVirtualObject(m_path, this) && m_bus.registerService(m_name); }
    // Drops the name before the object; the test expects lowPower to fall back to false once the
    // name is gone.
    void stop()
    {
        m_bus.unregisterService(m_name);
        m_bus.unregisterObject(m_path);
    }
    void switchTo(const QString& next)
    {
        profile = next;
        QDBusMessage signal = QDBusMessage::createSignal(m_path, "org.freedesktop.DBus.Properties", "PropertiesChanged");
        signal << m_name << QVariantMap { { "ActiveProfile", next } } << QStringList();
        m_bus.send(signal);
    }

    // Serves no introspection data; only the Get handled below is answered.
    QString introspect(const QString&) const override { return {}; }
    // Answers only Properties.Get(m_name, "ActiveProfile"); any other message is declined by
    // returning false.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const QVariantList args = message.arguments();
        if (message.interface() != "org.freedesktop.DBus.Properties" || message.member() != "Get"
            || args.size() != 2 || args[0].toString() != m_name || args[1].toString() != "ActiveProfile")
            return false;
        // Wrapping the profile in QDBusVariant sends a D-Bus variant, which is the type a
        // Properties.Get reply carries.
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(profile))));
        return true;
    }

private:
    QDBusConnection m_bus;
    QString m_name;
    QString m_path;
};

class DisplayPrefsOverDBus : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SettingsMap has to be known to QDBus before any portal settings are marshalled.
        qDBusRegisterMetaType<SettingsMap>();
        ASSERT_TRUE(bus.isRunning());
    }
    PrivateBus bus;
};

TEST_F(DisplayPrefsOverDBus, AbsentServicesLeaveEverythingOff)
{
    // Both connections reach the running private bus, but no service is registered on it, so every
    // read fails.
    QDBusConnection session = bus.connection("absent-session");
    QDBusConnection system = bus.connection("absent-system");
    PortalDisplayPrefs prefs(session, system);
    // Gives the failed reads time to come back; the flags must still be false after the replies,
    // not just before them.
    QTest::qWait(300);
    EXPECT_FALSE(prefs.reduceMotion());
    EXPECT_FALSE(prefs.reduceTransparency());
    EXPECT_FALSE(prefs.increasedContrast());
    EXPECT_FALSE(prefs.lowPower());
    // No bus at all.
    PortalDisplayPrefs disconnected(QDBusConnection("none"), QDBusConnection("none"));
    // These named connections were never opened: construction must still succeed, and lowPower
    // stays false.
    EXPECT_FALSE(disconnected.lowPower());
}

TEST_F(DisplayPrefsOverDBus, ReadsAndFollowsThePortalAndThePowerProfile)
{
    QDBusConnection service = bus.connection("services");
    FakePortal portal;
    portal.connection = &service;
    // contrast 1 and color-scheme 1 give increased contrast and a dark appearance;
    // enable-animations false gives reduceMotion true.
    portal.values["org.freedesktop.appearance"]["contrast"] = 1u;
    portal.values["org.freedesktop.appearance"]["color-scheme"] = 1u;
    portal.values["org.gnome.desktop.interface"]["enable-animations"] = false;
    ASSERT_TRUE(
        service.registerObject("/org/freedesktop/portal/desktop", &portal, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService("org.freedesktop.portal.Desktop"));
    FakePowerProfiles power;
    power.connection = &service;
    ASSERT_TRUE(
        service.registerObject("/net/hadess/PowerProfiles", &power, QDBusConnection::ExportAllProperties));
    ASSERT_TRUE(service.registerService("net.hadess.PowerProfiles"));

    // Created after the fakes are registered, so the first read finds them.
    PortalDisplayPrefs prefs(bus.connection("client-session"), bus.connection("client-system"));
    EXPECT_TRUE(
        waitUntil([&] { return prefs.increasedContrast() && prefs.reduceMotion() && prefs.lowPower(); }));
    // No transparency key is set, so reduceTransparency stays false.
    EXPECT_FALSE(prefs.reduceTransparency());

    // The spies are attached only after the initial values have arrived, so the counts below
    // measure changes alone.
    QSignalSpy contrast(&prefs, &DisplayPrefs::increasedContrastChanged);
    QSignalSpy motion(&prefs, &DisplayPrefs::reduceMotionChanged);
    QSignalSpy lowPower(&prefs, &DisplayPrefs::lowPowerChanged);
    QSignalSpy dark(&prefs, &DisplayPrefs::darkAppearanceChanged);
    EXPECT_TRUE(prefs.darkAppearance());
    portal.change("org.freedesktop.appearance", "contrast", 0u);
    EXPECT_TRUE(waitUntil([&] { return !prefs.increasedContrast(); }));
    EXPECT_EQ(contrast.count(), 1);
    EXPECT_TRUE(prefs.reduceMotion()) << "animations are still off";
    // reduceMotion holds while enable-animations is false or reduced-motion is 1. Turning
    // animations on clears it and reduced-motion 1 sets it again, which makes two signals in all.
    portal.change("org.gnome.desktop.interface", "enable-animations", true);
    EXPECT_TRUE(waitUntil([&] { return !prefs.reduceMotion(); }));
    portal.change("org.freedesktop.appearance", "reduced-motion", 1u);
    EXPECT_TRUE(waitUntil([&] { return prefs.reduceMotion(); }));
    EXPECT_EQ(motion.count(), 2);
    // The colour scheme turns light; the other settings signal nothing.
    portal.change("org.freedesktop.appearance", "color-scheme", 2u);
    // color-scheme 2 is light. darkAppearance changes once, while contrast stays at 1 signal and
    // motion at 2, so a change to one key does not re-emit the others.
    EXPECT_TRUE(waitUntil([&] { return !prefs.darkAppearance(); }));
    EXPECT_EQ(dark.count(), 1);
    EXPECT_EQ(contrast.count(), 1);
    EXPECT_EQ(motion.count(), 2);

    // balanced clears lowPower and power-saver restores it, one signal each, which accounts for
    // the count of 2.
    power.switchTo("balanced");
    EXPECT_TRUE(waitUntil([&] { return !prefs.lowPower(); }));
    power.switchTo("power-saver");
    EXPECT_TRUE(waitUntil([&] { return prefs.lowPower(); }));
    EXPECT_EQ(lowPower.count(), 2);
}

TEST_F(DisplayPrefsOverDBus, ThePowerProfileIsFollowedUnderEitherNameAsTheDaemonStartsAndStops)
{
    const struct {
        const char* name;
        const char* path;
        bool startsLater; // after the settings were first read
    } cases[] = {
        { "org.freedesktop.UPower.PowerProfiles", "/org/freedesktop/UPower/PowerProfiles", false },
        { "org.freedesktop.UPower.PowerProfiles", "/org/freedesktop/UPower/PowerProfiles", true },
        { "net.hadess.PowerProfiles", "/net/hadess/PowerProfiles", false },
        { "net.hadess.PowerProfiles", "/net/hadess/PowerProfiles", true },
    };
    // Numbers the connection names so that each round's daemon and client names differ.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.startsLater ? ", starting later" : ", running"));
        // A fresh bus per case, so a name left over from an earlier case cannot answer.
        PrivateBus own;
        ASSERT_TRUE(own.isRunning());
        FakePowerDaemon daemon(own.connection(QString("daemon-%1").arg(++n)), c.name, c.path);
        if (!c.startsLater) {
            ASSERT_TRUE(daemon.start());
        }
        QDBusConnection client = own.connection(QString("client-%1").arg(n));
        // There is no session bus here, so only the power daemon is read, through client used as
        // the system bus.
        PortalDisplayPrefs prefs(QDBusConnection("none"), client);
        if (c.startsLater) {
            // Each round trip comes back after the read of one name before it has failed.
            for (int name = 0; name < 2; ++name) {
                // When start runs below, the client can learn of the daemon only from its name
                // appearing, not from its first reads.
                client.interface()->isServiceRegistered(c.name);
                QCoreApplication::processEvents();
            }
            EXPECT_FALSE(prefs.lowPower());
            ASSERT_TRUE(daemon.start());
        }
        EXPECT_TRUE(waitUntil([&] { return prefs.lowPower(); }));
        daemon.switchTo("balanced");
        EXPECT_TRUE(waitUntil([&] { return !prefs.lowPower(); }));
        daemon.switchTo("power-saver");
        EXPECT_TRUE(waitUntil([&] { return prefs.lowPower(); }));
        // After stop, lowPower must drop to false rather than keep the last profile.
        daemon.stop();
        EXPECT_TRUE(waitUntil([&] { return !prefs.lowPower(); }))
            << "a stopped daemon saves no power";
    }
}

// Where the desktop says nothing of its colour scheme, the palette the application is given
// (a platform theme's) decides.
TEST_F(DisplayPrefsOverDBus, TheColourSchemeComesFromTheAppearanceKeyThenFromGnomesOwn)
{
    const struct {
        const char* desktop;
        QVariant appearance; // org.freedesktop.appearance color-scheme
        QVariant gnome;      // org.gnome.desktop.interface color-scheme
        std::optional<bool> dark; // none: as the given palette
    } cases[] = {
        { "prefers dark", 1u, QVariant(), true },
        { "prefers light over GNOME's dark", 2u, "prefer-dark", false },
        { "no preference, GNOME dark", 0u, "prefer-dark", true },
        { "older portal, GNOME dark", QVariant(), "prefer-dark", true },
        { "older portal, GNOME light", QVariant(), "prefer-light", false },
        { "no preference, GNOME default", 0u, "default", std::nullopt },
        { "GNOME default", QVariant(), "default", std::nullopt },
        { "nothing said", QVariant(), QVariant(), std::nullopt },
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desktop);
        PrivateBus own;
        ASSERT_TRUE(own.isRunning());
        QDBusConnection service = own.connection(QString("portal-%1").arg(++n));
        FakePortal portal;
        portal.connection = &service;
        // Only valid variants are stored, so a QVariant() case leaves the key out of the portal
        // entirely.
        if (c.appearance.isValid()) portal.values["org.freedesktop.appearance"]["color-scheme"] = c.appearance;
        if (c.gnome.isValid()) portal.values["org.gnome.desktop.interface"]["color-scheme"] = c.gnome;
        portal.values["org.freedesktop.appearance"]["contrast"] = 1u; // tells when the read has arrived
        ASSERT_TRUE(service.registerObject(
            "/org/freedesktop/portal/desktop", &portal, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(service.registerService("org.freedesktop.portal.Desktop"));
        // The system side is unused here, so lowPower plays no part in these cases.
        PortalDisplayPrefs prefs(own.connection(QString("client-%1").arg(n)), QDBusConnection("none"));
        ASSERT_TRUE(waitUntil([&] { return prefs.increasedContrast(); }));
        // Both given palettes are tried. A case with a preference must ignore the palette, and a
        // case with none must follow it; for example, "GNOME default" yields false and then true.
        for (const bool givenDark : { false, true }) {
            prefs.setGivenPaletteDark(givenDark);
            EXPECT_EQ(prefs.darkAppearance(), c.dark.value_or(givenDark)) << "given a dark palette: " << givenDark;
        }
    }
}

} // namespace
} // namespace vantorel::test

#include "PortalDisplayPrefsTest.moc"

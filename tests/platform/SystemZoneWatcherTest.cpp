#include "platform/linux/SystemZoneWatcher.h"

#include "platform/linux/LinuxPlatformEvents.h"
#include "support/PrivateBus.h"

#include <QDBusMessage>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>

using namespace vantorel;

namespace {

const QString timedate1 = QStringLiteral("org.freedesktop.timedate1");
const QString timedate1Path = QStringLiteral("/org/freedesktop/timedate1");

// A private configuration folder holding the zone link and the zone name file.
struct ZoneFolder {
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // As the time and date service does it: a new link, renamed over the old one.
    bool link(const QString& zone) const
    {
        const QString fresh = path(".localtime.new");
        QFile::remove(fresh);
        return QFile::link(QStringLiteral("/usr/share/zoneinfo/") + zone, fresh)
            && std::rename(
                   QFile::encodeName(fresh).constData(), QFile::encodeName(path("localtime")).constData())
            == 0;
    }
    bool write(const char* name, const QByteArray& content) const
    {
        QFile file(path(name));
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
    }
};

void propertiesChanged(QDBusConnection& bus, const QString& interface, const QVariantMap& changed,
    const QStringList& invalidated = {})
{
    QDBusMessage message = QDBusMessage::createSignal(timedate1Path,
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
    message.setArguments({ interface, changed, invalidated });
    bus.send(message);
}

} // namespace

TEST(SystemZoneWatcher, NoticesTheZoneLinkSwappedAndTheZoneNameRewritten)
{
    ZoneFolder etc;
    ASSERT_TRUE(etc.dir.isValid());
    ASSERT_TRUE(etc.link(QStringLiteral("Etc/UTC")));
    ASSERT_TRUE(etc.write("timezone", "Etc/UTC\n"));
    SystemZoneWatcher watcher(QDBusConnection(QStringLiteral("no bus")), etc.dir.path());
    QSignalSpy changed(&watcher, &SystemZoneWatcher::changed);

    struct Step {
        const char* name;
        std::function<bool()> act;
        qsizetype notices; // in all, once this step has been seen
    };
    // A step that must not be noticed is followed by one that must: the count then shows both.
    const Step steps[] = {
        { "another file of the folder written", [&] { return etc.write("hostname", "desk\n"); }, 0 },
        { "the link swapped for one to another zone", [&] { return etc.link(QStringLiteral("Asia/Tokyo")); },
            1 },
        { "the link replaced by one to the same zone", [&] { return etc.link(QStringLiteral("Asia/Tokyo")); },
            1 },
        { "the zone name file rewritten in place", [&] { return etc.write("timezone", "Asia/Tokyo\n"); }, 2 },
        { "the link swapped back", [&] { return etc.link(QStringLiteral("Etc/UTC")); }, 3 },
    };
    qsizetype noticed = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_TRUE(step.act());
        if (step.notices == noticed) continue;
        noticed = step.notices;
        EXPECT_TRUE(QTest::qWaitFor([&] { return changed.size() >= noticed; }, 10'000));
        EXPECT_EQ(changed.size(), noticed);
    }
}

TEST(SystemZoneWatcher, FollowsTheTimeAndDateServicesZoneOnTheSystemBus)
{
    test::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    QTemporaryDir etc; // a folder where nothing changes
    SystemZoneWatcher watcher(bus.connection(QStringLiteral("app-system")), etc.path());
    QSignalSpy changed(&watcher, &SystemZoneWatcher::changed);
    // The service starts on demand, after the application: the watch must already hold.
    QDBusConnection service = bus.connection(QStringLiteral("timedated"));
    ASSERT_TRUE(service.registerService(timedate1));

    // Messages of one sender arrive in order: the ignored ones lie between those counted.
    propertiesChanged(service, timedate1, { { QStringLiteral("Timezone"), QStringLiteral("Asia/Tokyo") } });
    propertiesChanged(service, timedate1, { { QStringLiteral("Timezone"), QStringLiteral("Asia/Tokyo") } });
    propertiesChanged(service, timedate1, { { QStringLiteral("NTP"), true } });
    propertiesChanged(service, QStringLiteral("org.example.Other"),
        { { QStringLiteral("Timezone"), QStringLiteral("Europe/Paris") } });
    propertiesChanged(service, timedate1, { { QStringLiteral("Timezone"), 7 } });
    propertiesChanged(service, timedate1,
        { { QStringLiteral("Timezone"), QString(SystemZoneWatcher::maximumZoneNameLength + 1, u'A') } });
    propertiesChanged(service, timedate1, {}, { QStringLiteral("Timezone") });
    propertiesChanged(service, timedate1, { { QStringLiteral("Timezone"), QStringLiteral("Europe/Paris") } });
    EXPECT_TRUE(QTest::qWaitFor([&] { return changed.size() >= 3; }, 10'000));
    // Another sender claiming to be the service is not heard.
    QDBusConnection stranger = bus.connection(QStringLiteral("stranger"));
    propertiesChanged(
        stranger, timedate1, { { QStringLiteral("Timezone"), QStringLiteral("America/Lima") } });
    // Answered only once the bus has passed the signal on, so it arrives before the next one.
    stranger.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("GetId")));
    propertiesChanged(service, timedate1, { { QStringLiteral("Timezone"), QStringLiteral("Asia/Tokyo") } });
    EXPECT_TRUE(QTest::qWaitFor([&] { return changed.size() >= 4; }, 10'000));
    EXPECT_EQ(changed.size(), 4);
}

TEST(SystemZoneWatcher, TheDesktopsEventsSayWhenTheZoneChanged)
{
    test::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    LinuxPlatformEvents events(
        bus.connection(QStringLiteral("app-system")), bus.connection(QStringLiteral("app-session")));
    QSignalSpy zone(&events, &PlatformEvents::timeZoneChanged);
    QSignalSpy clock(&events, &PlatformEvents::clockChanged);
    QDBusConnection service = bus.connection(QStringLiteral("timedated"));
    ASSERT_TRUE(service.registerService(timedate1));
    propertiesChanged(service, timedate1, { { QStringLiteral("Timezone"), QStringLiteral("Asia/Tokyo") } });
    EXPECT_TRUE(zone.wait(10'000));
    EXPECT_EQ(clock.size(), 0);
}

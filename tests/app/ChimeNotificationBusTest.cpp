// The chime notifications end to end: the service, the desktop notification centre and a fake
// notification server on a private session bus.
#include "platform/DesktopNames.h"
#include "app/ChimeNotificationService.h"
#include "engine/ChimeSchedule.h"
#include "platform/ResourceBundle.h"
#include "platform/UserDefaults.h"
#include "platform/linux/FreedesktopNotificationCenter.h"
#include "support/FakeNotificationServer.h"
#include "support/Patience.h"
#include "support/FakeResourceBundle.h"
#include "support/PrivateBus.h"
#include "support/TestPrinters.h"

#include <QTest>
#include <QScopeGuard>
#include <gtest/gtest.h>

using namespace vantorel;

namespace {

// Builds a schedule shown as a notification and titled "Stretch"; callers vary only the id, and
// every other field keeps its default.
ChimeSchedule schedule(const char* uuid)
{
    ChimeSchedule s;
    s.id = QUuid(QString::fromLatin1(uuid));
    s.title = "Stretch";
    s.presentation = ChimeSchedule::Presentation::notification;
    return s;
}

// The two schedules differ only in id, so their occurrence ids, and the server's notification ids,
// are what tell their chimes apart below.
const ChimeSchedule scheduleA = schedule("6ba7b810-9dad-11d1-80b4-00c04fd430c8");
const ChimeSchedule scheduleB = schedule("00000000-0000-0000-0000-0000000000b0");
const QString chimeA = scheduleA.occurrenceID();
const QString chimeB = scheduleB.occurrenceID();
const QString failedPost
    = "The chime couldn\u2019t be sent as a notification. A vantorel alert will be used.";

// Any id other than chimeA selects scheduleB. Both occurrences fall at Unix time 1,800,000,000,
// the number after the "|" in the identifier the format test expects.
AlertOccurrence chime(const QString& id)
{
    const ChimeSchedule& s = id == chimeA ? scheduleA : scheduleB;
    return s.occurrence(TimePoints::fromUnix(1'800'000'000));
}

// Fixture with its own session bus; start() puts the fake server and the application's centre and
// service on separate connections of it, so what they exchange really crosses the bus.
class ChimeBusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test talks to a bus
        // that failed to start.
        ASSERT_TRUE(bus.isRunning());
    }
    void TearDown() override
    {
        // Service before centre, the reverse of the order start() made them, while the server and
        // the bus still exist to receive whatever the teardown sends.
        service.reset();
        center.reset();
    }
    // The server first, when the test wants one; then the application's side.
    void start(bool withServer = true)
    {
        // Skipping the server leaves nothing registered as the notification server on the bus, the
        // situation the no-server test reads as a denied permission.
        if (withServer) {
            server = std::make_unique<test::FakeNotificationServer>(bus.connection("server"));
            ASSERT_TRUE(server->isRegistered());
        }
        // The resolver maps every sound file name to a path under /opt/cues/, which is why the
        // chosen cue's hint reads /opt/cues/VNL_Soft_Arrival.wav.
        center = std::make_unique<FreedesktopNotificationCenter>(
            bus.connection("app"),
            [](const QString& name) { return std::optional<QString>("/opt/cues/" + name); }, 300);
        // The GNOME desktop picks the settings wording, "Settings → Notifications", that the
        // no-server test expects in the status.
        service = std::make_unique<ChimeNotificationService>(*center, defaults, bundle, DesktopNames(DesktopNames::Desktop::gnome));
        service->onOpenApp = [this] { ++opens; };
    }
    // Runs the delivery coroutine to its end inside a nested event loop and returns whether the
    // chime was posted.
    bool deliver(const AlertOccurrence& occurrence) { return QCoro::waitFor(service->deliver(occurrence)); }

    UserDefaults defaults { QString() };
    test::PrivateBus bus;
    std::unique_ptr<test::FakeNotificationServer> server;
    std::unique_ptr<FreedesktopNotificationCenter> center;
    std::unique_ptr<ChimeNotificationService> service;
    // Only the Soft Arrival cue is bundled; the format test expects it sent as a file hint, while
    // the "Ping" case gets a named default sound instead.
    test::FakeResourceBundle bundle { { "sounds/VNL_Soft_Arrival.wav" } };
    int opens = 0;
};

} // namespace

TEST_F(ChimeBusTest, NotificationFormatOnTheBus)
{
    const struct {
        const char* name;
        bool privateTitles;
        QVariant soundEnabled;
        QString alertSound;
        QString summary;
        QVariantMap soundHints;
    } cases[] = {
        { "chosen cue", false, {}, "VNL_Soft_Arrival", "Stretch",
            { { "sound-file", "/opt/cues/VNL_Soft_Arrival.wav" } } },
        { "default sound, private title", true, true, "Ping", "Time for a break",
            { { "sound-name", "message-new-instant" } } },
        { "sound off", false, false, "VNL_Soft_Arrival", "Stretch", { { "suppress-sound", true } } },
    };
    start();
    // Only enabled chimes are posted, so chimeA is enabled before any delivery.
    service->setEnabledIDs({ chimeA });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        defaults.setBool("privateTitles", c.privateTitles);
        // The key is removed first and set only for a valid variant, so the first case runs with
        // the service's own default for the sound switch rather than a value left from an earlier
        // case.
        defaults.remove("soundEnabled");
        if (c.soundEnabled.isValid()) defaults.set("soundEnabled", c.soundEnabled);
        defaults.setString("alertSound", c.alertSound);
        // Cleared per case so the single record checked belongs to this delivery.
        server->notifications.clear();
        ASSERT_TRUE(deliver(chime(chimeA)));
        ASSERT_EQ(server->notifications.size(), 1);
        const auto& n = server->notifications.first();
        EXPECT_EQ(n.appName, "Vantorel");
        EXPECT_EQ(n.summary, c.summary);
        EXPECT_EQ(n.body, "A chime from Vantorel.");
        // Notification actions travel as key and label pairs; "default" with an empty label is the
        // action a click on the notification itself invokes.
        EXPECT_EQ(n.actions, (QStringList { "default", "" }));
        // A timeout of -1 leaves expiry to the server.
        EXPECT_EQ(n.timeout, -1);
        QVariantMap hints = n.hints;
        // The desktop-entry hint is dropped before comparing, so each case states only its sound
        // hints.
        hints.remove("desktop-entry");
        EXPECT_EQ(hints, c.soundHints);

        const QList<NotificationRequest> shown = QCoro::waitFor(center->deliveredNotifications());
        ASSERT_EQ(shown.size(), 1); // the same chime time replaces its notification
        EXPECT_EQ(shown.first().identifier,
            "vantorel.chime.break:chime:6BA7B810-9DAD-11D1-80B4-00C04FD430C8|1800000000");
        EXPECT_EQ(shown.first().content.userInfo, (QVariantMap { { "chimeID", chimeA } }));
    }
    // Posted again under the same identifier: the server replaces the one it shows.
    EXPECT_EQ(server->notifications.first().replacesID, server->notifications.first().id);
    // Three successful posts leave no error and the authorization at authorized.
    EXPECT_EQ(service->error(), std::nullopt);
    EXPECT_EQ(service->authorization(), NotificationAuthorization::authorized);
    QCoro::waitFor(service->requestAccess()); // a running server is the permission
    EXPECT_EQ(service->error(), std::nullopt);
}

TEST_F(ChimeBusTest, DisabledChimesAreClosed)
{
    start();
    service->setEnabledIDs({ chimeA, chimeB });
    ASSERT_TRUE(deliver(chime(chimeA)));
    ASSERT_TRUE(deliver(chime(chimeB)));
    ASSERT_EQ(server->notifications.size(), 2);
    const uint a = server->notifications[0].id, b = server->notifications[1].id;

    // Dropping chimeB closes only b. The wait returns at the first close, and the extra 50 ms lets
    // a wrong close of a arrive before the list is compared.
    service->setEnabledIDs({ chimeA });
    ASSERT_TRUE(test::waitUntil([&] { return !server->closed.isEmpty(); }));
    QTest::qWait(50);
    EXPECT_EQ(server->closed, QList<uint> { b });

    // Removing the occurrence closes a, after which the centre lists nothing as delivered.
    service->remove(chime(chimeA));
    ASSERT_TRUE(test::waitUntil([&] { return server->closed.size() == 2; }));
    EXPECT_EQ(server->closed.last(), a);
    EXPECT_EQ(QCoro::waitFor(center->deliveredNotifications()), QList<NotificationRequest>());
}

TEST_F(ChimeBusTest, AServerThatNeverAnswersFallsBackQuickly)
{
    start();
    service->setEnabledIDs({ chimeA });
    // The fake server takes the Notify call but never replies.
    server->stallNotify = true;
    // Within the center's own bound, never the bus's default of 25 s.
    const test::StallWatch watch;
    EXPECT_FALSE(deliver(chime(chimeA)));
    EXPECT_FALSE(watch.stalled());
    // The stalled post is reported with the same message as any other failed post.
    EXPECT_EQ(service->error(), failedPost);
}

TEST_F(ChimeBusTest, NoServerMeansNoPermission)
{
    // With no server the delivery fails without an error, and the authorization reads as denied.
    start(false);
    service->setEnabledIDs({ chimeA });
    EXPECT_FALSE(deliver(chime(chimeA)));
    EXPECT_EQ(service->authorization(), NotificationAuthorization::denied);
    EXPECT_EQ(service->status(), "Notifications are off. Enable Vantorel in Settings → Notifications.");
    EXPECT_EQ(service->error(), std::nullopt);

    // Requesting access then fails; the message carries a reason after its fixed prefix, and the
    // size check proves that reason is not empty.
    QCoro::waitFor(service->requestAccess());
    ASSERT_TRUE(service->error().has_value());
    EXPECT_TRUE(service->error()->startsWith("Notification access couldn\u2019t be requested: "));
    EXPECT_GT(service->error()->size(), QString("Notification access couldn\u2019t be requested: ").size());
}

TEST_F(ChimeBusTest, OnlyTheDefaultActionOfOurNotificationOpensTheApp)
{
    start();
    service->setEnabledIDs({ chimeA });
    ASSERT_TRUE(deliver(chime(chimeA)));
    const uint ours = server->notifications.first().id;

    // Another application's notification, another action and a stranger's signal change nothing.
    server->invokeAction(ours + 100, "default");
    server->invokeAction(ours, "snooze");
    QDBusConnection stranger = bus.connection("stranger");
    // The forged signal names our id and the default action but comes from a connection other than
    // the server's, so the centre must ignore it.
    QDBusMessage forged = QDBusMessage::createSignal(
        "/org/freedesktop/Notifications", "org.freedesktop.Notifications", "ActionInvoked");
    forged.setArguments({ ours, QString("default") });
    stranger.send(forged);
    // Gives the three ignored events time to arrive before the count is checked.
    QTest::qWait(200);
    EXPECT_EQ(opens, 0);

    // The one event that counts: the default action of our own notification, sent by the server.
    server->invokeAction(ours, "default");
    ASSERT_TRUE(test::waitUntil([&] { return opens == 1; }));

    // Closing is not a click, and a closed notification is forgotten.
    server->dismiss(ours);
    ASSERT_TRUE(test::waitUntil(
        [&] { return QCoro::waitFor(center->deliveredNotifications()).isEmpty(); }));
    // A click on the dismissed id must not open the app again; the final wait gives such a stray
    // call time to happen.
    server->invokeAction(ours, "default");
    ASSERT_TRUE(test::waitUntil([&] { return opens > 0; }));
    QTest::qWait(200);
    EXPECT_EQ(opens, 1);
}

TEST_F(ChimeBusTest, NotificationsStillShownAreClosedAtShutdown)
{
    start();
    service->setEnabledIDs({ chimeA });
    ASSERT_TRUE(deliver(chime(chimeA)));
    const uint id = server->notifications.first().id;
    // Destroying the service and then the centre asks the server to close what is still shown.
    service.reset();
    center.reset();
    ASSERT_TRUE(test::waitUntil([&] { return !server->closed.isEmpty(); }));
    EXPECT_EQ(server->closed, QList<uint> { id });
}

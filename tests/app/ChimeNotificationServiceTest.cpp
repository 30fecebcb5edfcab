/*
 * Tests ChimeNotificationService against an in-process fake notification centre that logs the
 * calls it receives as strings, holds pending and delivered requests, and can fail adds, hold them
 * back or report any authorization. The service is built lazily by service(), so each test can
 * arrange the centre, the defaults and the desktop before the constructor reads the status and
 * withdraws leftovers. Deliveries run the service's coroutine to completion with QCoro::waitFor.
 * The cases cover content taken from user defaults, which occurrences may post, how the
 * authorization decides posting and the status text, error reporting, withdrawal on disabling or
 * removal, access requests and opening the app.
 */
#include "app/ChimeNotificationService.h"

#include "platform/DesktopNames.h"
#include "platform/ResourceBundle.h"
#include "platform/UserDefaults.h"
#include "support/FakeNotificationCenter.h"
#include "support/FakeResourceBundle.h"
#include "support/Patience.h"
#include "support/TestPrinters.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace vantorel;

namespace {

// Upper-case, as the schedule id appears inside notification identifiers.
const QString schedule = "6BA7B810-9DAD-11D1-80B4-00C04FD430C8";
const QString chimeID = "break:chime:" + schedule;
// Every occurrence here falls at this Unix time, the number that ends each expected identifier
// after "|".
constexpr double unixTime = 1'800'000'000;
const QString failedPost
    = "The chime couldn\u2019t be sent as a notification. A vantorel alert will be used.";

// Builds an occurrence directly, without a schedule; its id alone decides whether the service
// treats it as an enabled chime.
AlertOccurrence chime(const QString& id = chimeID, const QString& title = "Stretch")
{
    return AlertOccurrence {
        .id = id, .title = title, .date = TimePoints::fromUnix(unixTime), .source = "Chime"
    };
}

// A request as the fake centre stores it; only the identifier and userInfo matter to the
// withdrawal tests, so the title is a placeholder.
NotificationRequest shown(const QString& identifier, QVariantMap userInfo)
{
    return NotificationRequest { identifier, NotificationContent { .title = "t", .userInfo = userInfo } };
}

class ChimeServiceTest : public ::testing::Test {
protected:
    // Made on first use and then kept, so whatever is set before the first call, such as the
    // desktop or the centre's authorization and leftovers, is what the constructor sees.
    ChimeNotificationService& service()
    {
        if (!m_service) m_service = std::make_unique<ChimeNotificationService>(center, defaults, bundle, desktop);
        return *m_service;
    }
    bool deliver(const AlertOccurrence& occurrence) { return QCoro::waitFor(service().deliver(occurrence)); }

    UserDefaults defaults { QString() };
    FakeNotificationCenter center;
    // The cues the application has; "VNL_Glass_Horizon" is missing.
    test::FakeResourceBundle bundle { { "sounds/VNL_Soft_Arrival.wav", "sounds/VNL_Clear_Arrival.wav" } };
    DesktopNames desktop { DesktopNames::Desktop::other }; // the service's, when it is made
    // Reachable from the tests so one can destroy the service while work it scheduled is still
    // waiting.
    std::unique_ptr<ChimeNotificationService> m_service;
};

} // namespace

TEST_F(ChimeServiceTest, NotificationFormat)
{
    // Expected wherever the sound stays on without a usable choice: the bundled Soft Arrival cue,
    // named by its file.
    const NotificationSound softArrival { "VNL_Soft_Arrival.wav" };
    const struct {
        const char* name;
        // An invalid QVariant means the key is left unset for that case.
        QVariant privateTitles, soundEnabled, alertSound;
        QString title;
        std::optional<NotificationSound> sound;
    } cases[] = {
        { "defaults", {}, {}, {}, "Stretch", softArrival },
        { "private titles", true, {}, {}, "Time for a break", softArrival },
        { "private titles off", false, true, "VNL_Clear_Arrival", "Stretch",
            NotificationSound { "VNL_Clear_Arrival.wav" } },
        { "private titles not a Boolean", "yes", {}, {}, "Stretch", softArrival },
        { "sound off", {}, false, {}, "Stretch", std::nullopt },
        { "sound not a Boolean", {}, 0, {}, "Stretch", softArrival },
        { "a system sound", {}, {}, "Ping", "Stretch", NotificationSound {} },
        { "a cue without its file", {}, {}, "VNL_Glass_Horizon", "Stretch", NotificationSound {} },
        { "an unknown sound", {}, {}, "Nope", "Stretch", softArrival },
    };
    // Wrong-typed values act as unset: "yes" for private titles keeps the real title, and 0 for
    // the sound switch keeps the sound. "Ping" and a cue whose file is not bundled both give a
    // default NotificationSound, while an unknown name such as "Nope" falls back to Soft Arrival.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All three keys are cleared every time so no value leaks from the case before.
        for (const char* key : { "privateTitles", "soundEnabled", "alertSound" })
            defaults.remove(key);
        if (c.privateTitles.isValid()) defaults.set("privateTitles", c.privateTitles);
        if (c.soundEnabled.isValid()) defaults.set("soundEnabled", c.soundEnabled);
        if (c.alertSound.isValid()) defaults.set("alertSound", c.alertSound);
        center.delivered.clear();
        // Repeating the same set is harmless, since an unchanged set triggers nothing.
        service().setEnabledIDs({ chimeID });
        ASSERT_TRUE(deliver(chime()));
        ASSERT_EQ(center.delivered.size(), 1);
        const NotificationRequest& r = center.delivered.first();
        // The identifier is "vantorel.chime." followed by the occurrence key, here the chime id,
        // "|" and 1800000000.
        EXPECT_EQ(r.identifier, "vantorel.chime.break:chime:" + schedule + "|1800000000");
        EXPECT_EQ(r.content.title, c.title);
        EXPECT_EQ(r.content.body, "A chime from Vantorel.");
        EXPECT_EQ(r.content.userInfo, (QVariantMap { { "chimeID", chimeID } }));
        EXPECT_EQ(r.content.sound, c.sound);
    }
}

TEST_F(ChimeServiceTest, ASnoozedChimeKeepsItsDeliveryKeyAndNamesItsChime)
{
    service().setEnabledIDs({ chimeID });
    // The snooze suffix makes the occurrence id differ from the enabled id, yet it still posts,
    // under its own occurrence key.
    AlertOccurrence snoozed = chime(chimeID + ":snooze:AAAAAAAA-0000-0000-0000-000000000000");
    snoozed.accountID = "acct";
    ASSERT_TRUE(deliver(snoozed));
    EXPECT_EQ(center.delivered.first().identifier, "vantorel.chime." + snoozed.occurrenceKey());
    // userInfo names the chime without the snooze part, so the notification maps back to the
    // enabled chime.
    EXPECT_EQ(center.delivered.first().content.userInfo["chimeID"], chimeID);
}

TEST_F(ChimeServiceTest, OnlyEnabledChimesArePosted)
{
    // "break" is enabled too, yet the plain reminder with exactly that id is still refused.
    service().setEnabledIDs({ chimeID, "break" });
    const struct {
        const char* name;
        AlertOccurrence occurrence;
    } cases[] = {
        { "a break reminder", chime("break") },
        { "a chime not enabled", chime("break:chime:00000000-0000-0000-0000-000000000001") },
        { "a calendar event", chime("apple:" + chimeID) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        center.calls.clear();
        EXPECT_FALSE(deliver(c.occurrence));
        EXPECT_EQ(center.calls, QStringList()); // not even the permission is read
    }
    // Refusing an occurrence is not an error.
    EXPECT_EQ(service().error(), std::nullopt);
}

TEST_F(ChimeServiceTest, PermissionDecidesAndNamesItsState)
{
    using A = NotificationAuthorization;
    const struct {
        A authorization;
        bool posts;
        QString status;
    } cases[] = {
        { A::notDetermined, false, "Notification access hasn\u2019t been requested." },
        { A::denied, false, "Notifications are off. Enable Vantorel in System Settings → Notifications." },
        { A::authorized, true,
            "Notification access is allowed. Do Not Disturb and notification settings still apply." },
        { A::provisional, true,
            "Notifications are delivered quietly until enabled in System Settings → Notifications." },
        { A::ephemeral, false, "Check System Settings → Notifications for access." },
    };
    // Set before service() first builds the service, so the status names "System Settings".
    desktop = DesktopNames(DesktopNames::Desktop::kde);
    service().setEnabledIDs({ chimeID });
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.authorization));
        // Each case changes the centre's authorization under the same service; the check after the
        // delivery shows the service picked up the new value.
        center.authorization = c.authorization;
        center.delivered.clear();
        EXPECT_EQ(deliver(chime()), c.posts);
        EXPECT_EQ(service().authorization(), c.authorization);
        // Only authorized and provisional permit posting; notDetermined, denied and ephemeral
        // refuse it, and none of them counts as an error.
        EXPECT_EQ(service().permitted(), c.posts);
        EXPECT_EQ(service().status(), c.status);
        EXPECT_EQ(center.delivered.size(), c.posts ? 1 : 0);
        EXPECT_EQ(service().error(), std::nullopt);
    }
}

TEST_F(ChimeServiceTest, AFailedPostIsReportedAndASuccessClearsIt)
{
    service().setEnabledIDs({ chimeID });
    // The spy is made after service(), so construction is not counted.
    QSignalSpy errors(&service(), &ChimeNotificationService::errorChanged);
    center.addFailure = "server said no";
    EXPECT_FALSE(deliver(chime()));
    EXPECT_EQ(service().error(), failedPost);
    center.addFailure.reset();
    EXPECT_TRUE(deliver(chime()));
    EXPECT_EQ(service().error(), std::nullopt);
    // Two changes: the failure sets the error and the success clears it.
    EXPECT_EQ(errors.size(), 2);
}

TEST_F(ChimeServiceTest, AChimeDisabledWhilePostingIsWithdrawn)
{
    service().setEnabledIDs({ chimeID });
    // Holds the centre's add so the chime can be disabled while its post is in flight.
    center.holdAdds = true;
    // Not awaited yet; the coroutine stops at the held add.
    auto delivering = service().deliver(chime());
    ASSERT_EQ(center.heldAdds(), 1);
    service().setEnabledIDs({});
    // Cleared so only the calls made once the add completes are compared.
    center.calls.clear();
    center.releaseAdds();
    // The post finishes, but its chime left the set meanwhile, so the service reports false and
    // withdraws it from both pending and delivered under the same identifier.
    EXPECT_FALSE(QCoro::waitFor(delivering));
    const QString id = "vantorel.chime." + chime().occurrenceKey();
    EXPECT_EQ(center.calls, (QStringList { "removePending " + id, "removeDelivered " + id }));
    EXPECT_EQ(center.delivered, QList<NotificationRequest>());
}

TEST_F(ChimeServiceTest, ChangingTheEnabledSetWithdrawsObsoleteNotifications)
{
    const QString other = "break:chime:00000000-0000-0000-0000-000000000002";
    service().setEnabledIDs({ chimeID, other });
    // Leftovers of several kinds; which are withdrawn depends on the identifier prefix and on the
    // userInfo chimeID.
    center.pending = {
        shown("vantorel.chime.a", { { "chimeID", chimeID } }),
        shown("vantorel.chime.b", {}), // no chime named: obsolete at any withdrawal
        shown("other.app.c", {}),
    };
    center.delivered = {
        shown("vantorel.chime.d", { { "chimeID", other } }),
        shown("vantorel.chime.e", { { "chimeID", 7 } }), // not text
        shown("elsewhere", { { "chimeID", "gone" } }),
    };
    center.calls.clear();
    service().setEnabledIDs({ chimeID }); // `other` leaves the set
    // Both lists are read first, and only "vantorel.chime." identifiers are considered: a stays
    // because its chime is still enabled, b names no chime, d's chime left the set and e's id is
    // not text. "other.app.c" and "elsewhere" are untouched, even though "elsewhere" names a
    // chime.
    EXPECT_EQ(center.calls,
        (QStringList { "pending", "delivered", "removePending vantorel.chime.b",
            "removeDelivered vantorel.chime.d,vantorel.chime.e" }));

    center.calls.clear();
    service().setEnabledIDs({ chimeID }); // unchanged: nothing happens
    EXPECT_EQ(center.calls, QStringList());

    service().setEnabledIDs({});
    // Emptying the set withdraws a; the delivered removal is still issued with an empty list,
    // since d and e are already gone. mid(2) skips the two reads.
    EXPECT_EQ(center.calls.mid(2), (QStringList { "removePending vantorel.chime.a", "removeDelivered " }));
    EXPECT_EQ(center.pending.size(), 1);
    EXPECT_EQ(center.pending.first().identifier, "other.app.c");
    EXPECT_EQ(center.deliveredIDs(), QStringList { "elsewhere" });
}

TEST_F(ChimeServiceTest, LeftoversOfAnEarlierRunAreClearedAtCreation)
{
    // Set before the service exists, because the constructor reads the status first.
    center.authorization = NotificationAuthorization::provisional;
    center.delivered = { shown("vantorel.chime.old", { { "chimeID", chimeID } }), shown("mine", {}) };
    service();
    EXPECT_EQ(center.calls.first(), "status") << center.calls.join(";").toStdString();
    EXPECT_EQ(service().authorization(), NotificationAuthorization::provisional);
    // With no chime enabled yet, the prefixed leftover is withdrawn and the other identifier
    // stays.
    EXPECT_EQ(center.deliveredIDs(), QStringList { "mine" });
}

TEST_F(ChimeServiceTest, RemoveWithdrawsOneOccurrence)
{
    service().setEnabledIDs({ chimeID });
    ASSERT_TRUE(deliver(chime()));
    center.calls.clear();
    // remove() withdraws just this occurrence, pending and delivered, under its identifier.
    service().remove(chime());
    const QString id = "vantorel.chime." + chime().occurrenceKey();
    EXPECT_EQ(center.calls, (QStringList { "removePending " + id, "removeDelivered " + id }));
    EXPECT_EQ(center.delivered, QList<NotificationRequest>());
}

TEST_F(ChimeServiceTest, RequestingAccess)
{
    center.authorization = NotificationAuthorization::notDetermined;
    // The request fails with this reason, which the error message quotes after its prefix.
    center.requestFailure = "The desktop refused.";
    QCoro::waitFor(service().requestAccess());
    EXPECT_EQ(service().error(), "Notification access couldn\u2019t be requested: The desktop refused.");
    // The constructor already logged a status read, so the slice starts at the last request: the
    // status is read again right after each request.
    EXPECT_EQ(center.calls.mid(center.calls.lastIndexOf("request")), (QStringList { "request", "status" }));

    center.requestFailure.reset();
    center.grantedAs = NotificationAuthorization::authorized;
    // Made after construction, so only the granted request is counted.
    QSignalSpy changed(&service(), &ChimeNotificationService::authorizationChanged);
    QCoro::waitFor(service().requestAccess());
    EXPECT_EQ(service().error(), std::nullopt);
    EXPECT_EQ(service().authorization(), NotificationAuthorization::authorized);
    // The grant changes the authorization exactly once and clears the earlier error.
    EXPECT_EQ(changed.size(), 1);
}

TEST_F(ChimeServiceTest, OpeningANotificationOpensTheApp)
{
    int opens = 0;
    service().onOpenApp = [&] { ++opens; };
    // Any "vantorel.chime." identifier does; the app is opened on a later turn of the event loop,
    // not inside the signal.
    emit center.opened("vantorel.chime.x");
    EXPECT_EQ(opens, 0); // on the next turn of the event loop
    EXPECT_TRUE(test::waitUntil([&] { return opens == 1; }));
    // A short extra wait confirms one signal opens the app only once.
    QTest::qWait(20);
    EXPECT_EQ(opens, 1);

    emit center.opened("vantorel.chime.x");
    m_service.reset(); // gone before its turn: nothing is called
    QTest::qWait(20);
    EXPECT_EQ(opens, 1);
}

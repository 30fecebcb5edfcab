/*
 * Exercises CloudAccount's browser sign-in, calendar refresh, account preferences and deletion,
 * and CloudEvent's conversion into alert occurrences, using a loopback HTTP server and a fake
 * identity client and clock. Each test builds a Fixture whose server already answers the providers
 * and events endpoints. The test then overrides replies, drives the account and checks the
 * account's state, the requests the server recorded and what was written to the defaults. Sign-in
 * tests call signIn, wait until the fake browser has recorded a page, read the state parameter
 * from that page and pass a redirect built from it to callback. Held replies let a test act while
 * a request is still outstanding.
 */
#include "sources/CloudAccount.h"

#include "engine/Json.h"
#include "platform/Clock.h"
#include "support/FakeClock.h"
#include "platform/HttpClient.h"
#include "platform/UserDefaults.h"
#include "sources/AlertRuleStore.h"
#include "sources/CloudAPIClient.h"
#include "sources/CloudEvent.h"
#include "support/FakeIdentityClient.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestPrinters.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace vantorel;
using vantorel::test::FakeIdentityClient;
using vantorel::test::LoopbackHttpServer;
using Reply = LoopbackHttpServer::Reply;

namespace {

using test::FakeClock;

// An events reply that has both required lists but no entries, so it decodes as a valid, empty
// calendar response.
const QByteArray noEvents = R"({"events":[],"calendars":[]})";

// The provider fills both the provider field and the calendar id suffix, so provider "microsoft"
// gives calendarId "cal-microsoft". extra is pasted straight after the provider field, so any
// non-empty value must begin with a comma.
QByteArray event(const QString& id, const QString& start, const QString& end, const QString& provider = "google",
    const QString& extra = "")
{
    return QStringLiteral(R"({"id":"%1","title":"T %1","startAt":"%2","endAt":"%3","calendarId":"cal-%4","provider":"%4"%5})")
        .arg(id, start, end, provider, extra)
        .toUtf8();
}

// Members are declared in dependency order so api can be built from server, identity and http.
// account comes last, so it is destroyed before the collaborators its Environment points to.
struct Fixture {
    LoopbackHttpServer server;
    FakeIdentityClient identity;
    HttpClient http;
    // The client's base URL is the server's root, and the parse result is dereferenced without a
    // check.
    CloudAPIClient api { *Url::parse(server.url("/").toString()), &identity, &http };
    UserDefaults defaults { QString() };
    FakeClock clock;
    // Every URL the account asked the browser to open, in order. Sign-in tests read the last one
    // to find the pending state.
    QList<Url> opened;
    // The fake opener reads this at call time, so setting it after make still makes the next
    // browser launch report failure.
    bool browserOpens = true;
    // Read only inside make, so a test that changes it must call make again. 600'000 ms is ten
    // minutes.
    std::chrono::milliseconds signInTimeout { 600'000 };
    std::unique_ptr<CloudAccount> account;

    // The user is set before make so the account starts signed in or out as asked. The default
    // replies are registered before the account exists, so requests it sends while starting up get
    // answers. Passing configured false builds no account, which leaves the test to call make
    // itself.
    Fixture(std::optional<IdentityUser> user = std::nullopt, bool configured = true)
    {
        identity.setUser(user);
        server.reply("GET", "/v1/calendar/providers", Reply::json(200, R"({"providers":["google"]})"));
        server.reply("GET", "/v1/calendar/events", Reply::json(200, noEvents));
        if (configured)
            make();
    }

    // Lets every request still under way finish, so no task outlives the objects it uses.
    ~Fixture()
    {
        // Replies are cleared before held ones are released so that the closing refresh cannot be
        // held again by a reply that a test registered with held().
        server.clearReplies();
        server.releaseHeld();
        if (account)
            QCoro::waitFor(account->refresh());
    }

    // Builds a fresh account from the fixture's current members and replaces any earlier one, for
    // example after signInTimeout changes. The callbacks capture this, so the account must not
    // outlive the fixture.
    void make(bool configured = true)
    {
        CloudAccount::Environment env;
        env.defaults = &defaults;
        env.api = &api;
        env.identity = &identity;
        env.clock = &clock;
        env.cloudConfigured = configured;
        // Uses a fixed base and the direct channel, so an opened page differs only in the path and
        // query the account chose.
        env.webURL = [](const QString& path, const QList<QueryItem>& query) {
            return AppConfiguration::webURL(
                *Url::parse("https://www.example.invalid"), DistributionChannel::direct, path, query);
        };
        env.openInBrowser = [this](Url url) -> QCoro::Task<bool> {
            opened.append(url);
            co_return browserOpens;
        };
        env.signInTimeout = signInTimeout;
        // Every random byte is 0x07, so the verifier is fixed. Tests recompute it as base64URL of
        // 32 such bytes and derive its challenge from that.
        env.randomBytes = [](int n) -> std::optional<QByteArray> { return QByteArray(n, '\x07'); };
        account = std::make_unique<CloudAccount>(env);
    }

    // Lets queued tasks and replies run until the condition holds.
    bool until(const std::function<bool()>& done, int ms = 5000) { return QTest::qWaitFor(done, ms); }

    // Splits the last opened query on '&' and drops the "state=" prefix with mid(6). It returns an
    // empty string when there is no state, and it must not be called before anything has been
    // opened, because last() needs an element.
    QString pendingState() const
    {
        const QString query = opened.last().query().value_or(QString());
        for (const QString& item : query.split('&'))
            if (item.startsWith("state="))
                return item.mid(6);
        return {};
    }

    // Builds a URL in the app's own scheme and host, the only shape callback acts on. The query is
    // appended as given, so tests decide exactly which parameters appear.
    Url redirect(const QString& query) { return *Url::parse("vantorel://auth?" + query); }
};

} // namespace

TEST(CloudAccount, ChallengeFollowsTheProofKeyMethod)
{
    // The example of RFC 7636, appendix B.
    EXPECT_EQ(CloudAccount::challenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
        "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    // 32 bytes are 256 bits, and 256 / 6 = 42.67, so the encoding is 43 characters once the '='
    // padding is dropped.
    EXPECT_EQ(CloudAccount::base64URL(QByteArray(32, '\xff')).size(), 43);
    // Standard base64 encodes 0xfb 0xfb 0xfb as 111110 111111 101111 111011, which begins with '+'
    // (62). Its absence shows the URL-safe alphabet is in use.
    EXPECT_FALSE(CloudAccount::base64URL(QByteArray(32, '\xfb')).contains('+'));
}

TEST(CloudAccount, SignInOpensTheAccountPage)
{
    // Signed out, the page query starts with desktop=1 and the challenge of the fixed verifier,
    // and it carries no reauth flag.
    Fixture f;
    f.account->signIn();
    ASSERT_TRUE(f.until([&] { return !f.opened.isEmpty(); }));
    const Url page = f.opened.last();
    EXPECT_EQ(page.path(), "/account");
    const QString query = page.query().value_or(QString());
    EXPECT_TRUE(query.startsWith("desktop=1&challenge=" + CloudAccount::challenge(CloudAccount::base64URL(QByteArray(32, '\x07')))));
    EXPECT_FALSE(query.contains("reauth"));
    EXPECT_TRUE(f.account->loading());
    EXPECT_TRUE(f.account->signInPending());

    // When a user already exists, the account appends reauth=1 to the same query.
    Fixture signedIn(IdentityUser { "u1", std::nullopt });
    signedIn.account->signIn();
    ASSERT_TRUE(signedIn.until([&] { return !signedIn.opened.isEmpty(); }));
    EXPECT_TRUE(signedIn.opened.last().query()->endsWith("&reauth=1"));

    Fixture noBrowser;
    noBrowser.browserOpens = false;
    noBrowser.account->signIn();
    ASSERT_TRUE(noBrowser.until([&] { return noBrowser.account->error().has_value(); }));
    EXPECT_EQ(noBrowser.account->error(), "Couldn\u2019t open your browser. Try again after choosing a default browser.");
    EXPECT_FALSE(noBrowser.account->loading());

    // Nothing is built in the constructor. make(false) then marks cloud as unconfigured, and
    // signIn sets its message at once without waiting for any task.
    Fixture unconfigured(std::nullopt, false);
    unconfigured.make(false);
    unconfigured.account->signIn();
    EXPECT_EQ(unconfigured.account->error(),
        "Cloud sign-in is currently unavailable. You can use your desktop calendars and personal reminders.");
}

// A redirect to another host or scheme is ignored with no error. A redirect to the right host with
// no state, a state that does not match, a code with no value or no query at all gives the
// verification error. In every case the attempt stays pending and no redeem request is sent.
TEST(CloudAccount, RedirectsThatDoNotCompleteTheSignIn)
{
    const QString verification = "The sign-in response could not be verified. Please try again.";
    const struct {
        const char* what;
        QString url; // %1 is the pending state
        std::optional<QString> error;
    } cases[] = {
        { "another host", "vantorel://other?state=%1&code=c", std::nullopt },
        { "another scheme", "https://auth?state=%1&code=c", std::nullopt },
        { "no state", "vantorel://auth?code=c", verification },
        { "stale state", "vantorel://auth?state=6BA7B810-9DAD-11D1-80B4-00C04FD430C8&code=c", verification },
        { "code without value", "vantorel://auth?state=%1&code", verification },
        { "no query", "vantorel://auth", verification },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh fixture, so state from one attempt cannot leak into the next.
        Fixture f;
        f.account->signIn();
        ASSERT_TRUE(f.until([&] { return !f.opened.isEmpty(); }));
        // Only URLs that contain %1 receive the real pending state. The stale case keeps a fixed
        // state that cannot match.
        QCoro::waitFor(f.account->callback(*Url::parse(c.url.contains("%1") ? c.url.arg(f.pendingState()) : c.url)));
        EXPECT_EQ(f.account->error(), c.error);
        EXPECT_TRUE(f.account->signInPending()); // the attempt stays pending
        EXPECT_TRUE(f.server.requestsTo("/v1/auth/desktop/redeem").isEmpty());
    }
}

// "code=" with an empty value counts as a code, unlike a bare "code". Delivering the same redirect
// twice still sends only one redeem.
TEST(CloudAccount, ARedirectRedeemsOnceAndSignsIn)
{
    Fixture f;
    f.server.reply("POST", "/v1/auth/desktop/redeem", Reply::json(200, R"({"customToken":"ct-1"})"));
    f.identity.signInResult = IdentityUser { "uid-1", QStringLiteral("a@example.org") };
    f.account->signIn();
    ASSERT_TRUE(f.until([&] { return !f.opened.isEmpty(); }));
    const Url redirect = f.redirect("state=" + f.pendingState() + "&code=");
    QCoro::waitFor(f.account->callback(redirect)); // an empty code is a code
    QCoro::waitFor(f.account->callback(redirect)); // delivered twice
    EXPECT_EQ(f.server.requestsTo("/v1/auth/desktop/redeem").size(), 1);
    EXPECT_EQ(f.identity.customTokens, QStringList { "ct-1" });
    EXPECT_EQ(f.account->userID(), "uid-1");
    EXPECT_EQ(f.account->email(), "a@example.org");
    EXPECT_FALSE(f.account->loading());
    EXPECT_FALSE(f.account->error());
    // The redeem body carries the code and the fixed verifier, and the request has no
    // authorization header.
    const auto body = Json::parseObject(f.server.requestsTo("/v1/auth/desktop/redeem").first().body).value();
    EXPECT_EQ(body.value("code").toString(), "");
    EXPECT_EQ(body.value("verifier").toString(), CloudAccount::base64URL(QByteArray(32, '\x07')));
    EXPECT_FALSE(f.server.requestsTo("/v1/auth/desktop/redeem").first().hasHeader("authorization"));
}

TEST(CloudAccount, RejectedCodeShowsTheServicesMessage)
{
    Fixture f;
    // A 400 reply's message is shown verbatim as the account error.
    f.server.reply("POST", "/v1/auth/desktop/redeem", Reply::json(400, R"({"message":"Code already used."})"));
    f.account->signIn();
    ASSERT_TRUE(f.until([&] { return !f.opened.isEmpty(); }));
    QCoro::waitFor(f.account->callback(f.redirect("state=" + f.pendingState() + "&code=x")));
    EXPECT_EQ(f.account->error(), "Code already used.");
    EXPECT_FALSE(f.account->signedIn());
    EXPECT_FALSE(f.account->loading());
}

TEST(CloudAccount, SignInLimitCountsTimeAsleep)
{
    Fixture f;
    f.account->signIn();
    ASSERT_TRUE(f.until([&] { return !f.opened.isEmpty(); }));
    // The fake monotonic clock is moved past the limit before the redirect arrives. The callback
    // then drops the redirect with no redeem and no error.
    f.clock.advanceMonotonic(600); // the machine slept through the limit
    QCoro::waitFor(f.account->callback(f.redirect("state=" + f.pendingState() + "&code=c")));
    EXPECT_TRUE(f.server.requestsTo("/v1/auth/desktop/redeem").isEmpty());
    EXPECT_FALSE(f.account->error());
}

TEST(CloudAccount, TimeOutEndsThePendingSignIn)
{
    Fixture f;
    // A short limit plus a rebuilt account lets a real timer end the attempt inside the wait
    // below.
    f.signInTimeout = std::chrono::milliseconds(50);
    f.make();
    f.account->signIn();
    ASSERT_TRUE(f.until([&] { return !f.account->signInPending(); }));
    EXPECT_EQ(f.account->error(), "Sign-in timed out. Please try again.");
    EXPECT_FALSE(f.account->loading());
    // A redirect after the time-out is ignored without another message.
    QCoro::waitFor(f.account->callback(f.redirect("state=" + f.pendingState() + "&code=c")));
    EXPECT_TRUE(f.server.requestsTo("/v1/auth/desktop/redeem").isEmpty());
}

TEST(CloudAccount, CancelWhileRedeemingEndsSilently)
{
    Fixture f;
    // held() keeps the redeem reply back, so the callback stays suspended mid-request.
    // waitForRequests on one more than the current count confirms the redeem has reached the
    // server.
    f.server.reply("POST", "/v1/auth/desktop/redeem", Reply::json(200, R"({"customToken":"ct"})").held());
    f.account->signIn();
    ASSERT_TRUE(f.until([&] { return !f.opened.isEmpty(); }));
    auto task = f.account->callback(f.redirect("state=" + f.pendingState() + "&code=c"));
    ASSERT_TRUE(f.server.waitForRequests(f.server.requests().size() + 1));
    f.account->signIn(); // refused while the code is redeemed
    EXPECT_EQ(f.account->error(), "Please wait for the current sign-in to finish.");
    f.account->cancelSignIn();
    f.server.releaseHeld();
    // The redeem finishes after the cancel, and its token is never handed to the identity client.
    QCoro::waitFor(task);
    EXPECT_FALSE(f.account->signedIn());
    EXPECT_TRUE(f.identity.customTokens.isEmpty());
}

TEST(CloudAccount, CancelWhileTheIdentityServiceSignsInUndoesIt)
{
    Fixture f;
    f.server.reply("POST", "/v1/auth/desktop/redeem", Reply::json(200, R"({"customToken":"ct"})"));
    // The fake identity pauses after recording the custom token. Cancelling at that point means
    // the identity sign-in completes afterwards and the account must undo it with exactly one
    // sign-out.
    f.identity.holdSignIn = true;
    f.account->signIn();
    ASSERT_TRUE(f.until([&] { return !f.opened.isEmpty(); }));
    auto task = f.account->callback(f.redirect("state=" + f.pendingState() + "&code=c"));
    ASSERT_TRUE(f.until([&] { return !f.identity.customTokens.isEmpty(); }));
    f.account->cancelSignIn();
    f.identity.releaseSignIn();
    QCoro::waitFor(task);
    EXPECT_EQ(f.identity.signOutCalls, 1);
    EXPECT_FALSE(f.identity.currentUser());
    EXPECT_FALSE(f.account->signedIn());
    EXPECT_FALSE(f.account->loading());
}

TEST(CloudAccount, EventsReplaceCacheAndPartialSyncKeepsFailedProviders)
{
    Fixture f(IdentityUser { "u1", std::nullopt });
    // Waiting for the first refresh to finish keeps it from consuming the replies registered
    // below.
    ASSERT_TRUE(f.until([&] { return f.account->hasRefreshedCalendars(); }));
    const QString soon = "2026-06-01T10:00:00Z", soonEnd = "2026-06-01T11:00:00Z";
    // The clock is placed two hours before both events start.
    f.clock.set(TimePoints::fromDateTime(QDateTime(QDate(2026, 6, 1), QTime(8, 0), QTimeZone::utc())));
    f.server.reply("GET", "/v1/calendar/events",
        Reply::json(200, "{\"events\":[" + event("g1", soon, soonEnd) + "," + event("m1", soon, soonEnd, "microsoft")
                + "],\"calendars\":[{\"id\":\"cal-google\",\"name\":\"G\",\"provider\":\"google\"}]}"));
    QCoro::waitFor(f.account->refresh());
    ASSERT_EQ(f.account->events().size(), 2);
    // Ids are the lowercase provider, a colon and the event id. The source is the provider's
    // capitalised label.
    EXPECT_EQ(f.account->events()[0].id, "google:g1");
    EXPECT_EQ(f.account->events()[0].source, "Google");
    EXPECT_EQ(f.account->events()[1].id, "microsoft:m1"); // same time: reply order
    // The cache is stored under "cloud-cache-" followed by the user id.
    EXPECT_TRUE(f.defaults.data("cloud-cache-u1"));

    // Google fails to sync: its earlier events and calendars stay, after the fresh ones.
    f.server.reply("GET", "/v1/calendar/events",
        Reply::json(200, "{\"events\":[" + event("m2", soon, soonEnd, "microsoft")
                + "],\"calendars\":[],\"errors\":[{\"provider\":\"GOOGLE\",\"message\":\"Token revoked\"}]}"));
    QCoro::waitFor(f.account->refresh());
    QStringList ids;
    for (const auto& o : f.account->events())
        ids << o.id;
    // Fresh events come first, followed by the events kept from the provider that failed.
    EXPECT_EQ(ids, (QStringList { "microsoft:m2", "google:g1" }));
    // The failed provider's earlier calendar is kept even though the reply's calendar list is
    // empty.
    EXPECT_EQ(f.account->calendars().size(), 1);
    EXPECT_EQ(f.account->error(), "Google: Token revoked");

    // A failure keeps everything and says so.
    f.server.reply("GET", "/v1/calendar/events", Reply::json(500, R"({"message":"Down"})"));
    QCoro::waitFor(f.account->refresh());
    EXPECT_EQ(f.account->events().size(), 2);
    // On a 500 reply both events stay, and the server's message follows a fixed prefix.
    EXPECT_EQ(f.account->error(), "Cloud calendars could not refresh. Recent cached events remain available. Down");

    // An expired session signs the user out.
    f.server.reply("GET", "/v1/calendar/events", Reply::json(401, R"({"message":"Expired"})"));
    // A 401 signs out, clears the events and removes the user's cache entry.
    QCoro::waitFor(f.account->refresh());
    EXPECT_FALSE(f.account->signedIn());
    EXPECT_TRUE(f.account->events().isEmpty());
    EXPECT_FALSE(f.defaults.data("cloud-cache-u1"));
    EXPECT_EQ(f.account->error(), "Your session expired. Sign in again to resume cloud calendars.");
}

TEST(CloudAccount, AStaleReplyAfterAUserSwitchChangesNothing)
{
    Fixture f(IdentityUser { "u1", std::nullopt });
    ASSERT_TRUE(f.until([&] { return f.account->hasRefreshedCalendars(); }));
    // u1's refresh is held on a 401. The next events reply is plain, so the refresh that follows
    // the switch to u2 succeeds.
    f.server.reply("GET", "/v1/calendar/events", Reply::json(401, "{}").held());
    auto task = f.account->refresh();
    ASSERT_TRUE(f.until([&] { return f.server.heldCount() > 0; }));
    f.server.reply("GET", "/v1/calendar/events", Reply::json(200, noEvents));
    f.identity.setUser(IdentityUser { "u2", std::nullopt });
    ASSERT_TRUE(f.until([&] { return f.account->userID() == "u2"; }));
    f.server.releaseHeld();
    QCoro::waitFor(task);
    EXPECT_EQ(f.account->userID(), "u2"); // the 401 of u1 did not sign u2 out
    EXPECT_NE(f.account->error(), "Your session expired. Sign in again to resume cloud calendars.");
}

TEST(CloudAccount, UserSwitchClearsTheOldUsersData)
{
    Fixture f;
    // u2's cache holds three occurrences: one matching u2 with a calendar, one for another account
    // and one without a calendar.
    QJsonArray cached;
    AlertOccurrence mine { .id = "google:a", .title = "A", .date = 10, .source = "Google" };
    mine.accountID = "u2";
    mine.calendarID = "c";
    AlertOccurrence other = mine;
    other.accountID = "u9";
    AlertOccurrence noCalendar = mine;
    noCalendar.calendarID.reset();
    for (const auto& o : { mine, other, noCalendar })
        cached.append(o.toJson());
    // Stored under u2's key before u2 signs in, so the account loads it while switching users.
    f.defaults.setData("cloud-cache-u2", Json::compact(cached));
    f.identity.setUser(IdentityUser { "u1", std::nullopt });
    ASSERT_TRUE(f.until([&] { return f.account->userID() == "u1"; }));
    f.defaults.setData("cloud-cache-u1", "[]");
    f.defaults.setList("excludedCloudCalendars", { "x" });
    // Holding the events reply keeps the refresh after the switch from replacing the loaded cache
    // before the checks run.
    f.server.reply("GET", "/v1/calendar/events", Reply::json(200, noEvents).held());
    f.identity.setUser(IdentityUser { "u2", std::nullopt });
    ASSERT_TRUE(f.until([&] { return f.account->userID() == "u2"; }));
    // Switching away from u1 removes u1's cache and the calendar exclusions.
    EXPECT_FALSE(f.defaults.contains("cloud-cache-u1"));
    EXPECT_FALSE(f.defaults.contains("excludedCloudCalendars"));
    ASSERT_EQ(f.account->events().size(), 1); // only u2's cached event with a calendar
    EXPECT_EQ(f.account->events().first(), mine);
    // Released so the fixture's closing refresh can finish.
    f.server.releaseHeld();
}

TEST(CloudAccount, ProvidersAreNormalisedAndStoredOnChange)
{
    Fixture f;
    f.server.clearReplies();
    // Only the providers reply is registered here. The mixed-case "Microsoft" and the unsupported
    // "apple" test normalising.
    f.server.reply("GET", "/v1/calendar/providers", Reply::json(200, R"({"providers":["Microsoft","apple","google"]})"));
    QCoro::waitFor(f.account->refresh());
    // Entries are lowercased and unknown ones are dropped, giving google then microsoft.
    EXPECT_EQ(f.account->cloudProviders(), (QStringList { "google", "microsoft" }));
    EXPECT_EQ(f.defaults.list("cloudCalendarProviders"), (QVariantList { "google", "microsoft" }));
    // With the stored value removed, a refresh that returns the same list writes nothing back,
    // which shows the value is written only when the list changes.
    f.defaults.remove("cloudCalendarProviders");
    QCoro::waitFor(f.account->refresh()); // the same list again: nothing is written
    EXPECT_FALSE(f.defaults.contains("cloudCalendarProviders"));
    // prose puts commas between all items but the last pair, which is joined by the given word. An
    // empty list gives an empty string.
    EXPECT_EQ(CloudAccount::prose({ "Google", "Outlook" }, "and"), "Google and Outlook");
    EXPECT_EQ(CloudAccount::prose({ "A", "B", "C" }, "and"), "A, B and C");
    EXPECT_EQ(CloudAccount::prose({}, "and"), "");
    // An empty first list together with an upper-case entry still yields the lowercase provider.
    EXPECT_EQ(CloudAccount::offered({}, { "MICROSOFT" }), QStringList { "microsoft" });
}

TEST(CloudAccount, PreferencesApplyLeadTimesSoundAndCalendars)
{
    Fixture f(IdentityUser { "u1", std::nullopt });
    f.server.reply("GET", "/v1/calendar/events",
        Reply::json(200, R"({"events":[],"calendars":[{"id":"a","name":"A","provider":"google"},)"
                         R"({"id":"b","name":"B","provider":"google"},{"id":"c","name":"C","provider":"microsoft"}]})"));
    QCoro::waitFor(f.account->refresh());
    ASSERT_EQ(f.account->calendars().size(), 3);
    f.server.reply("GET", "/v1/account",
        Reply::json(200, R"({"settings":{"leadMinutes":[15,2000,5,5],"soundEnabled":false,"selectedCalendars":["b","zz"]}})"));
    QSignalSpy applied(f.account.get(), &CloudAccount::accountAlertPreferencesApplied);
    QCoro::waitFor(f.account->applyAccountPreferences());
    // The applied signal fires once per successful apply.
    EXPECT_EQ(applied.size(), 1);
    EXPECT_EQ(AlertRuleStore(&f.defaults).value().leadMinutes, (QList<qint64> { 5, 15 }));
    EXPECT_EQ(f.defaults.boolValue("soundEnabled"), false);
    EXPECT_EQ(f.defaults.list("excludedCloudCalendars"), (QVariantList { "a", "c" }));
    EXPECT_EQ(f.account->preferenceStatus(),
        "Account timing, sound and calendar selection applied. Work hours remain local to this computer.");

    f.server.reply("GET", "/v1/account", Reply::json(503, R"({"message":"Busy"})"));
    QCoro::waitFor(f.account->applyAccountPreferences());
    // On a 503 reply the server's message is appended after a fixed prefix.
    EXPECT_EQ(f.account->error(), "Account preferences could not be applied: Busy");
}

TEST(CloudAccount, DeletionOpensTheAccountPageForTheUser)
{
    Fixture f(IdentityUser { "u1", QStringLiteral("a@example.org") });
    // For a signed-in user, deletion opens a page whose query names the action and the user id,
    // and it shows the guidance text through error().
    QCoro::waitFor(f.account->deleteAccount());
    ASSERT_EQ(f.opened.size(), 1);
    EXPECT_EQ(f.opened.first().query(), "action=delete&account=u1");
    EXPECT_EQ(f.account->error(),
        "Finish account deletion in your browser. You\u2019ll verify your identity before anything is deleted.");

    Fixture signedOut;
    // A signed-out account opens nothing.
    QCoro::waitFor(signedOut.account->deleteAccount());
    EXPECT_TRUE(signedOut.opened.isEmpty());
}

TEST(CloudEvent, OccurrenceDates)
{
    const QTimeZone utc = QTimeZone::utc();
    // Parses the event and asks for its occurrence for account "u1" at the given hour and zone,
    // with an empty last argument. It yields nullopt if parsing fails.
    const auto occurrence = [&](const QByteArray& json, const QTimeZone& zone = QTimeZone::utc(), qint64 hour = 9) {
        const auto event = CloudEvent::fromJson(QJsonDocument::fromJson(json).object());
        return event ? event->occurrence("u1", hour, zone, {}) : std::nullopt;
    };
    const auto iso = [](std::optional<AlertOccurrence> o, const QTimeZone& zone) {
        // Formats with milliseconds so that fractional seconds in the input can be checked.
        return o ? TimePoints::toDateTime(o->date, zone).toString("yyyy-MM-dd HH:mm:ss.zzz") : QString("none");
    };
    // The .250 fraction of the start survives into the occurrence.
    EXPECT_EQ(iso(occurrence(event("a", "2026-03-01T10:00:00.250Z", "2026-03-01T11:00:00Z")), utc), "2026-03-01 10:00:00.250");
    // The +05:30 offset is applied: 10:00 minus 5:30 gives 04:30 UTC.
    EXPECT_EQ(iso(occurrence(event("a", "2026-03-01T10:00:00+05:30", "2026-03-01T11:00:00+05:30")), utc), "2026-03-01 04:30:00.000");
    EXPECT_EQ(iso(occurrence(event("a", "2026-03-01T10:00:00", "2026-03-01T11:00:00Z")), utc), "none"); // no zone
    EXPECT_EQ(iso(occurrence(event("a", "2026-03-01T10:00:00Z", "2026-03-01T10:00:00Z")), utc), "none"); // no length

    // Passed through event's extra parameter, so the string begins with a comma.
    const QString allDay = R"(,"allDay":true,"allDayDate":"%1","allDayEndDate":"%2")";
    const QTimeZone kiritimati("Pacific/Kiritimati"); // UTC+14
    const QTimeZone santiago("America/Santiago");     // midnight skipped on 2026-09-06
    const auto dayEvent = [&](const char* first, const char* end) {
        return event("d", "2026-03-01T00:00:00Z", "2026-03-02T00:00:00Z", "google", allDay.arg(first, end));
    };
    // An all-day event alerts at the given hour in the given zone on its start date, not at the
    // UTC instant in startAt.
    EXPECT_EQ(iso(occurrence(dayEvent("2026-03-01", "2026-03-02"), kiritimati), kiritimati), "2026-03-01 09:00:00.000");
    // An hour of 30 is clamped to 23.
    EXPECT_EQ(iso(occurrence(dayEvent("2026-03-01", "2026-03-02"), kiritimati, 30), kiritimati), "2026-03-01 23:00:00.000");
    // An hour of -4 is clamped to 0.
    EXPECT_EQ(iso(occurrence(dayEvent("2026-03-01", "2026-03-02"), kiritimati, -4), kiritimati), "2026-03-01 00:00:00.000");
    // When local midnight does not exist in that zone, hour 0 lands on the first valid time,
    // 01:00.
    EXPECT_EQ(iso(occurrence(dayEvent("2026-09-06", "2026-09-07"), santiago, 0), santiago), "2026-09-06 01:00:00.000");
    // An end date equal to the start date gives no occurrence.
    EXPECT_EQ(iso(occurrence(dayEvent("2026-03-01", "2026-03-01"), utc), utc), "none");
    // A start date that is not a real calendar day gives no occurrence.
    EXPECT_EQ(iso(occurrence(dayEvent("2026-02-30", "2026-03-02"), utc), utc), "none");
    EXPECT_FALSE(CloudEvent::day(std::nullopt, utc));
    // day accepts only a two-digit month, and it returns nothing for a missing string.
    EXPECT_FALSE(CloudEvent::day(QString("2026-3-01"), utc));
}

TEST(CloudEvent, OnlyKnownProvidersAndPlainIdentifiersBecomeOccurrences)
{
    // Any provider or id can be tried. occurrence is reached only after fromJson succeeds.
    const auto make = [](const QString& id, const QString& provider) {
        const auto event = CloudEvent::fromJson(
            QJsonDocument::fromJson(::event(id, "2026-03-01T10:00:00Z", "2026-03-01T11:00:00Z", provider)).object());
        return event->occurrence("u1", 9, QTimeZone::utc(), {});
    };
    // Provider matching ignores case, and the id prefix is always the lowercase provider.
    EXPECT_EQ(make("e1", "Google")->id, "google:e1"); // canonical prefix
    EXPECT_EQ(make("e1", "MICROSOFT")->source, "Microsoft");
    // These providers are refused, as are ids like these: with alert or snooze segments, with '|',
    // or 2000 characters long.
    for (const auto& [id, provider] : std::initializer_list<std::pair<QString, QString>> {
             { "e1", "reminder" }, { "e1", "preview" }, { "e1", "apple" }, { "e:alert:5", "google" },
             { "e:snooze:x", "google" }, { "a|b", "google" }, { QString(2000, 'x'), "google" } }) {
        // The id is cut to 20 characters to keep the trace short.
        SCOPED_TRACE(provider.toStdString() + " " + id.left(20).toStdString());
        EXPECT_FALSE(make(id, provider));
    }
}

TEST(CloudEvent, AttendanceAndLinks)
{
    const auto make = [](const QString& extra) {
        const auto event = CloudEvent::fromJson(QJsonDocument::fromJson(
            ::event("e", "2026-03-01T10:00:00Z", "2026-03-01T11:00:00Z", "google", extra)).object());
        return event->occurrence("u1", 9, QTimeZone::utc(), {}).value();
    };
    // accepted false with no attendance becomes "pending".
    EXPECT_EQ(make(R"(,"accepted":false)").attendance, "pending");
    // An explicit attendance wins over accepted.
    EXPECT_EQ(make(R"(,"accepted":true,"attendance":"tentative")").attendance, "tentative");
    EXPECT_FALSE(make("").attendance);
    // joinUrl becomes joinURL. joinURLs collects the two distinct links found, even though the
    // notes repeat the joinUrl link.
    const AlertOccurrence linked = make(
        R"(,"joinUrl":"https://meet.google.com/abc-defg-hij","notes":"Join: https://meet.google.com/abc-defg-hij or https://zoom.us/j/123")");
    ASSERT_TRUE(linked.joinURL);
    EXPECT_EQ(linked.joinURL->text(), "https://meet.google.com/abc-defg-hij");
    ASSERT_TRUE(linked.joinURLs);
    EXPECT_EQ(linked.joinURLs->size(), 2);
    // With no links, joinURLs is present but empty rather than absent.
    EXPECT_TRUE(make("").joinURLs->isEmpty());
}

/*
 * Tests OAuthIdentityClient against a loopback HTTP server that stands at the token endpoint.
 * Sign-in exchanges a custom token for an ID token. The refresh token goes to a fake secret store,
 * and only the user's uid and email go to the settings. Later idToken calls either return the
 * cached ID token or renew it with the refresh-token grant once the fake clock reaches the refresh
 * margin. Each test queues server replies in the order the client will send its requests and
 * drives the coroutines to completion. It then checks the request bodies, the stored state and
 * what the state listeners were told.
 */
#include "platform/linux/OAuthIdentityClient.h"

#include "platform/HttpClient.h"
#include "platform/SettingsKeys.h"
#include "platform/UserDefaults.h"
#include "support/FakeSecretStore.h"
#include "support/LoopbackHttpServer.h"
#include "support/FakeClock.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace vantorel;
using vantorel::test::FakeClock;
using vantorel::test::FakeSecretStore;
using vantorel::test::LoopbackHttpServer;
using Reply = LoopbackHttpServer::Reply;
using Kind = IdentityError::Kind;

namespace {

// Unix seconds at which the fake clock starts; tokens here expire one hour (start + 3600) or two
// hours (start + 7200) after it.
constexpr qint64 start = 1'800'000'000;
const QString idTokenType = "urn:ietf:params:oauth:token-type:id_token";

// Builds a three-part dotted token: a fixed header and the compact claims JSON, each
// base64url-encoded, then a fixed third part. The "payload not base64" case uses a.!!!.c, which
// keeps the outer parts arbitrary.
QString jwt(const QJsonObject& claims)
{
    // Base64url without '=' padding, so the parts contain only letters, digits, '-' and '_'.
    auto part = [](const QByteArray& bytes) {
        return QString::fromLatin1(
            bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    return part(R"({"alg":"RS256","typ":"JWT"})") + '.'
        + part(QJsonDocument(claims).toJson(QJsonDocument::Compact)) + ".c2lnbmF0dXJl";
}

QString idToken(
    const QString& uid, qint64 expiresAt, std::optional<QString> email = QStringLiteral("ann@example.org"))
{
    // iat is set one hour before exp; only sub, exp and email are asserted on in these tests.
    QJsonObject claims { { "sub", uid }, { "exp", expiresAt }, { "iat", expiresAt - 3600 } };
    // A nullopt email leaves the claim out entirely, which is different from an empty string.
    if (email) claims.insert("email", *email);
    return jwt(claims);
}

QByteArray exchangeReply(const QString& token, const QString& refresh = "refresh-1")
{
    // The ID token travels in access_token, and issued_token_type says which kind it is;
    // FailedSignInChangesNothing swaps that type for an access token and expects badResponse.
    return QJsonDocument(QJsonObject { { "access_token", token }, { "issued_token_type", idTokenType },
                             { "token_type", "N_A" }, { "expires_in", 3600 }, { "refresh_token", refresh } })
        .toJson();
}

QByteArray refreshReply(const QString& token, std::optional<QString> rotated = std::nullopt)
{
    // In a refresh reply the ID token sits in id_token, not access_token.
    QJsonObject object { { "id_token", token }, { "access_token", "opaque" }, { "token_type", "Bearer" } };
    // refresh_token appears only when rotated is given; without it the client must keep the old
    // one, as 580 checks.
    if (rotated) object.insert("refresh_token", *rotated);
    return QJsonDocument(object).toJson();
}

// Decodes a form body into a map, e.g. "grant_type=refresh_token&client_id=desktop-app" becomes
// two entries; duplicate keys keep the last value.
QMap<QString, QString> form(const QByteArray& body)
{
    QMap<QString, QString> out;
    for (const QByteArray& pair : body.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        out.insert(QString::fromUtf8(QByteArray::fromPercentEncoding(pair.left(eq))),
            QString::fromUtf8(QByteArray::fromPercentEncoding(pair.mid(eq + 1))));
    }
    return out;
}

// client is initialized by makeClient(), which reads server, http, defaults, clock and secrets. It
// must stay declared after them so they are built first.
struct Fixture {
    LoopbackHttpServer server;
    HttpClient http;
    UserDefaults defaults { QString() };
    // Shared with the client, so tests can change status or read secrets directly, and the store
    // survives restart().
    std::shared_ptr<FakeSecretStore> secrets = std::make_shared<FakeSecretStore>();
    FakeClock clock { TimePoints::fromUnix(start) };
    std::unique_ptr<OAuthIdentityClient> client = makeClient();
    // Every state notification in arrival order; nullopt means the session ended.
    QList<std::optional<IdentityUser>> reported;

    // listen() runs in the body, after client exists, so the Fixture's listener is always
    // registered first.
    Fixture() { listen(); }

    std::unique_ptr<OAuthIdentityClient> makeClient()
    {
        return std::make_unique<OAuthIdentityClient>(
            OAuthIdentityClient::Configuration { server.url("/token"), "desktop-app" }, defaults, clock,
            secrets, &http);
    }

    void listen()
    {
        // The listener captures this; that is sound here because the client is a member and dies
        // with the Fixture.
        client->addStateListener([this](const std::optional<IdentityUser>& user) { reported.append(user); });
    }

    // A client started again over the same settings and keyring.
    void restart()
    {
        // Replaces the client while keeping defaults and secrets, so the new client must rebuild
        // its state from them alone.
        client = makeClient();
        // Cleared so the restart tests see only what the new client reports.
        reported.clear();
        listen();
    }

    std::expected<IdentityUser, IdentityError> signIn(const QString& custom = "custom-token")
    {
        // Blocks until the sign-in task finishes and returns its result.
        return QCoro::waitFor(client->signIn(custom));
    }

    std::expected<QString, IdentityError> token(bool force = false)
    {
        return QCoro::waitFor(client->idToken(force));
    }

    // Processes events for 10 ms, so notifications delivered through the event loop reach reported
    // before a test checks it.
    void settle() { QTest::qWait(10); }
};

} // namespace

// An endpoint is accepted only if it is https with a real host name, no user info and no fragment.
// clientID must be a non-empty string. A query and unknown keys are allowed.
TEST(OAuthIdentityClient, ConfigurationNeedsAnHttpsEndpointAndAClient)
{
    struct Case {
        const char* json;
        bool valid;
    };
    const Case cases[] = {
        { R"({"tokenEndpoint":"https://id.example/token","clientID":"app"})", true },
        { R"({"tokenEndpoint":"https://id.example/token?tenant=1","clientID":"app","x":1})", true },
        { R"({"tokenEndpoint":"http://id.example/token","clientID":"app"})", false },
        { R"({"tokenEndpoint":"https://u:p@id.example/token","clientID":"app"})", false },
        { R"({"tokenEndpoint":"https://id.example/token#f","clientID":"app"})", false },
        { R"({"tokenEndpoint":"https:///token","clientID":"app"})", false },
        // A host that is no host name: no request could ever be sent there.
        { R"({"tokenEndpoint":"https://id.exampl).com/v1/token","clientID":"app"})", false },
        { R"({"tokenEndpoint":"https://id example/token","clientID":"app"})", false },
        { R"({"tokenEndpoint":"https://id.example/token","clientID":""})", false },
        { R"({"tokenEndpoint":"https://id.example/token"})", false },
        { R"({"clientID":"app"})", false },
        { R"({"tokenEndpoint":1,"clientID":"app"})", false },
        { "[]", false },
        { "", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const auto configuration = OAuthIdentityClient::Configuration::parse(c.json);
        EXPECT_EQ(configuration.has_value(), c.valid);
    }
    // The first row is parsed again to check that the fields carry exactly the given values.
    const auto parsed = OAuthIdentityClient::Configuration::parse(cases[0].json);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->tokenEndpoint, QUrl("https://id.example/token"));
    EXPECT_EQ(parsed->clientID, "app");
}

// claims() reads sub, email and exp from the payload; nullopt email stays nullopt.
TEST(OAuthIdentityClient, ReadsUidEmailAndExpiryFromTheIdToken)
{
    using Claims = OAuthIdentityClient::Claims;
    EXPECT_EQ(OAuthIdentityClient::claims(idToken("u1", start)), (Claims { "u1", "ann@example.org", start }));
    EXPECT_EQ(OAuthIdentityClient::claims(idToken("u1", start, std::nullopt)),
        (Claims { "u1", std::nullopt, start }));

    struct Case {
        const char* name;
        QString token;
    };
    // good is the base for several malformed variants below.
    const QString good = idToken("u1", start);
    // Refused: a missing or non-string or empty sub, an exp that is missing, text or fractional, a
    // non-string email, any count of parts other than three, an undecodable or non-object payload,
    // and any whitespace, even at the end.
    const Case bad[] = {
        { "no sub", jwt({ { "exp", start } }) },
        { "empty sub", jwt({ { "sub", "" }, { "exp", start } }) },
        { "numeric sub", jwt({ { "sub", 5 }, { "exp", start } }) },
        { "no exp", jwt({ { "sub", "u1" } }) },
        { "text exp", jwt({ { "sub", "u1" }, { "exp", "1800000000" } }) },
        { "fractional exp", jwt({ { "sub", "u1" }, { "exp", 1.5 } }) },
        { "email of another type", jwt({ { "sub", "u1" }, { "exp", start }, { "email", true } }) },
        { "two parts", good.section('.', 0, 1) },
        { "four parts", good + ".x" },
        { "payload not base64", "a.!!!.c" },
        { "payload not an object",
            "a." + QString::fromLatin1(QByteArray("[1]").toBase64(QByteArray::Base64UrlEncoding)) + ".c" },
        { "line break", good + "\r\nX-Injected: 1" },
        { "blank", good + ' ' },
        { "empty", "" },
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(OAuthIdentityClient::claims(c.token));
    }
}

// One reply is queued, so any second request in this test would get no answer.
TEST(OAuthIdentityClient, SignInExchangesTheCustomTokenAndKeepsTheRefreshTokenInTheKeyring)
{
    Fixture f;
    const QString issued = idToken("user-42", start + 3600);
    f.server.reply("POST", "/token", Reply::json(200, exchangeReply(issued, "refresh-secret")));

    const auto user = f.signIn("custom-from-service");
    ASSERT_TRUE(user.has_value());
    EXPECT_EQ(*user, (IdentityUser { "user-42", "ann@example.org" }));
    EXPECT_EQ(f.client->currentUser(), *user);

    ASSERT_EQ(f.server.requests().size(), 1);
    const auto& request = f.server.requests().first();
    EXPECT_EQ(request.header("content-type"), "application/x-www-form-urlencoded");
    // The exchange body carries the custom token as subject_token together with the requested ID
    // token type and the client id.
    EXPECT_EQ(form(request.body),
        (QMap<QString, QString> { { "grant_type", "urn:ietf:params:oauth:grant-type:token-exchange" },
            { "subject_token", "custom-from-service" },
            { "subject_token_type", "urn:ietf:params:oauth:token-type:jwt" },
            { "requested_token_type", idTokenType }, { "client_id", "desktop-app" } }));

    // The refresh token goes to the keyring under refreshTokenKey.
    EXPECT_EQ(f.secrets->secrets.value(OAuthIdentityClient::refreshTokenKey), "refresh-secret");
    // The settings know who is signed in, never a token.
    const auto stored = f.defaults.dictionary(SettingsKeys::identityUser);
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, (QVariantMap { { "uid", "user-42" }, { "email", "ann@example.org" } }));
    // Each stored dictionary is serialised to JSON and searched for the refresh token and the ID
    // token, so neither may appear anywhere in the settings.
    for (const QString key : { SettingsKeys::identityUser }) {
        const QByteArray all
            = QJsonDocument(QJsonObject::fromVariantMap(*f.defaults.dictionary(key))).toJson();
        EXPECT_FALSE(all.contains("refresh-secret"));
        EXPECT_FALSE(all.contains(issued.toUtf8()));
    }

    // The fresh ID token serves without another request.
    EXPECT_EQ(f.token(), issued);
    // The clock is still at start and the token expires at start + 3600, so the cached token
    // serves and the count stays at 1.
    EXPECT_EQ(f.server.requests().size(), 1);

    f.settle();
    // Exactly one report, the signed-in user.
    EXPECT_EQ(f.reported, (QList<std::optional<IdentityUser>> { *user }));
}

// Each case uses its own Fixture, so nothing carries over between cases.
TEST(OAuthIdentityClient, FailedSignInChangesNothing)
{
    struct Case {
        const char* name;
        Reply reply;
        FakeSecretStore::Status keyring;
        Kind kind;
    };
    const QString issued = idToken("user-42", start + 3600);
    // Each variant changes one field of an otherwise valid exchange reply.
    QJsonObject accessType = QJsonDocument::fromJson(exchangeReply(issued)).object();
    accessType.insert("issued_token_type", "urn:ietf:params:oauth:token-type:access_token");
    QJsonObject noRefresh = QJsonDocument::fromJson(exchangeReply(issued)).object();
    noRefresh.remove("refresh_token");
    QJsonObject badToken = QJsonDocument::fromJson(exchangeReply(issued)).object();
    badToken.insert("access_token", "not-a-jwt");
    // A 400 maps to rejected, a 503 to transport, a malformed 200 to badResponse, and a good reply
    // with an unavailable keyring to keyringUnavailable.
    const Case cases[] = {
        { "refused grant", Reply::json(400, R"({"error":"invalid_grant"})"), FakeSecretStore::Status::ok,
            Kind::rejected },
        { "server error", Reply::json(503, "{}"), FakeSecretStore::Status::ok, Kind::transport },
        { "not an id token", Reply::json(200, QJsonDocument(accessType).toJson()),
            FakeSecretStore::Status::ok, Kind::badResponse },
        { "no refresh token", Reply::json(200, QJsonDocument(noRefresh).toJson()),
            FakeSecretStore::Status::ok, Kind::badResponse },
        { "token without claims", Reply::json(200, QJsonDocument(badToken).toJson()),
            FakeSecretStore::Status::ok, Kind::badResponse },
        { "html", Reply::text(200, "text/html", "<html/>"), FakeSecretStore::Status::ok, Kind::badResponse },
        { "locked keyring", Reply::json(200, exchangeReply(issued)), FakeSecretStore::Status::unavailable,
            Kind::keyringUnavailable },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.secrets->status = c.keyring;
        f.server.reply("POST", "/token", c.reply);
        const auto result = f.signIn();
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().kind, c.kind);
        EXPECT_FALSE(result.error().message.isEmpty());
        // Whatever the failure, no user, settings entry, keyring entry or report may remain.
        EXPECT_FALSE(f.client->currentUser());
        EXPECT_FALSE(f.defaults.contains(SettingsKeys::identityUser));
        EXPECT_TRUE(f.secrets->secrets.isEmpty());
        f.settle();
        EXPECT_TRUE(f.reported.isEmpty());
    }
}

TEST(OAuthIdentityClient, RefreshesWithTheRefreshTokenGrantBeforeExpiry)
{
    Fixture f;
    const QString first = idToken("user-42", start + 3600);
    const QString second = idToken("user-42", start + 7200);
    f.server.reply("POST", "/token", Reply::json(200, exchangeReply(first, "refresh-1")));
    f.server.reply("POST", "/token", Reply::json(200, refreshReply(second, "refresh-2")));
    ASSERT_TRUE(f.signIn().has_value());

    // Still more than the margin left: no request.
    f.clock.set(TimePoints::fromUnix(start + 3600 - OAuthIdentityClient::refreshMargin - 1));
    // At start + 3600 − refreshMargin − 1 the token still has refreshMargin + 1 seconds left, so
    // the cached one serves.
    EXPECT_EQ(f.token(), first);
    EXPECT_EQ(f.server.requests().size(), 1);

    // Within the margin: renewed.
    f.clock.set(TimePoints::fromUnix(start + 3600 - OAuthIdentityClient::refreshMargin));
    // At exactly refreshMargin seconds left a refresh happens, so the boundary is inclusive: a
    // refresh happens when exp − now ≤ refreshMargin.
    EXPECT_EQ(f.token(), second);
    ASSERT_EQ(f.server.requests().size(), 2);
    // The plain refresh-token grant: no code, no verifier, no redirect address.
    EXPECT_EQ(form(f.server.requests()[1].body),
        (QMap<QString, QString> { { "grant_type", "refresh_token" }, { "refresh_token", "refresh-1" },
            { "client_id", "desktop-app" } }));
    // A rotated refresh token replaces the old one in the keyring.
    EXPECT_EQ(f.secrets->secrets.value(OAuthIdentityClient::refreshTokenKey), "refresh-2");
    // The renewed token lasts to start + 7200, so a repeat call sends nothing.
    EXPECT_EQ(f.token(), second);
    EXPECT_EQ(f.server.requests().size(), 2);
}

TEST(OAuthIdentityClient, ForcedRefreshAndConcurrentCallersShareOneRequest)
{
    Fixture f;
    const QString second = idToken("user-42", start + 7200);
    f.server.reply("POST", "/token", Reply::json(200, exchangeReply(idToken("user-42", start + 3600))));
    // held() keeps the refresh reply back until releaseHeld(), so both forced calls start while it
    // is pending.
    f.server.reply("POST", "/token", Reply::json(200, refreshReply(second)).held());
    ASSERT_TRUE(f.signIn().has_value());

    auto a = f.client->idToken(true);
    auto b = f.client->idToken(true);
    // Two requests means the sign-in plus a single refresh. If b had sent its own refresh there
    // would be three, and no third reply is queued.
    ASSERT_TRUE(f.server.waitForRequests(2));
    f.server.releaseHeld();
    // Both callers receive the result of the same shared refresh.
    EXPECT_EQ(QCoro::waitFor(a), second);
    EXPECT_EQ(QCoro::waitFor(b), second);
    EXPECT_EQ(f.server.requests().size(), 2);
    // Without rotation the old refresh token stays.
    EXPECT_EQ(f.secrets->secrets.value(OAuthIdentityClient::refreshTokenKey), "refresh-1");
}

TEST(OAuthIdentityClient, ARestartKnowsTheUserAndReadsTheKeyringOnlyForATokenRequest)
{
    Fixture f;
    f.server.reply(
        "POST", "/token", Reply::json(200, exchangeReply(idToken("user-42", start + 3600), "refresh-1")));
    ASSERT_TRUE(f.signIn().has_value());

    // The new client has only the settings and the keyring to go on.
    f.restart();
    // The user comes back from the settings without any request.
    EXPECT_EQ(f.client->currentUser(), (IdentityUser { "user-42", "ann@example.org" }));
    EXPECT_EQ(f.server.requests().size(), 1);

    const QString renewed = idToken("user-42", start + 7200);
    f.server.reply("POST", "/token", Reply::json(200, refreshReply(renewed)));
    // The new client holds no cached ID token, so the first request refreshes with the refresh
    // token read from the keyring.
    EXPECT_EQ(f.token(), renewed);
    ASSERT_EQ(f.server.requests().size(), 2);
    EXPECT_EQ(form(f.server.requests()[1].body).value("refresh_token"), "refresh-1");
    f.settle();
    // Restoring and refreshing the same user are not state changes, so nothing is reported.
    EXPECT_TRUE(f.reported.isEmpty());
}

TEST(OAuthIdentityClient, ALockedKeyringIsNotASignOut)
{
    Fixture f;
    f.server.reply("POST", "/token", Reply::json(200, exchangeReply(idToken("user-42", start + 3600))));
    ASSERT_TRUE(f.signIn().has_value());
    f.restart();
    f.secrets->status = FakeSecretStore::Status::unavailable;

    const auto token = f.token();
    ASSERT_FALSE(token.has_value());
    // A locked keyring gives keyringUnavailable without any request, and the user and settings
    // stay in place.
    EXPECT_EQ(token.error().kind, Kind::keyringUnavailable);
    EXPECT_EQ(f.client->currentUser()->uid, "user-42");
    EXPECT_TRUE(f.defaults.contains(SettingsKeys::identityUser));
    EXPECT_EQ(f.server.requests().size(), 1);

    // Unlocked again, the same session goes on.
    f.secrets->status = FakeSecretStore::Status::ok;
    // Once the keyring is open again, the refresh uses the refresh token still stored there.
    f.server.reply("POST", "/token", Reply::json(200, refreshReply(idToken("user-42", start + 7200))));
    EXPECT_TRUE(f.token().has_value());
    f.settle();
    EXPECT_TRUE(f.reported.isEmpty());
}

TEST(OAuthIdentityClient, ASessionEndsWhenItsRefreshTokenIsGoneOrRefused)
{
    struct Case {
        const char* name;
        bool removeSecret;
        Reply refresh;
    };
    // One case has no refresh token to send; in the other the server refuses it with
    // invalid_grant.
    const Case cases[] = {
        { "no refresh token in the keyring", true, Reply::json(200, "{}") },
        { "refresh token refused", false,
            Reply::json(400, R"({"error":"invalid_grant","error_description":"revoked"})") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.server.reply("POST", "/token", Reply::json(200, exchangeReply(idToken("user-42", start + 3600))));
        f.server.reply("POST", "/token", c.refresh);
        ASSERT_TRUE(f.signIn().has_value());
        f.restart();
        if (c.removeSecret) f.secrets->secrets.clear();

        const auto token = f.token();
        ASSERT_FALSE(token.has_value());
        // Both cases end as rejected, clearing the user and the settings entry.
        EXPECT_EQ(token.error().kind, Kind::rejected);
        EXPECT_FALSE(f.client->currentUser());
        EXPECT_FALSE(f.defaults.contains(SettingsKeys::identityUser));
        f.settle();
        // The keyring is checked only after settle(), so its entry may be removed after the call
        // returns.
        EXPECT_TRUE(f.secrets->secrets.isEmpty());
        // Exactly one report, nullopt, for the ended session.
        EXPECT_EQ(f.reported, (QList<std::optional<IdentityUser>> { std::nullopt }));
    }
}

TEST(OAuthIdentityClient, TransientRefreshFailuresKeepTheSession)
{
    struct Case {
        const char* name;
        Reply reply;
        Kind kind;
    };
    // Server and connection failures give transport. A token for a different sub, or a reply
    // without id_token, gives badResponse. None of these ends the session.
    const Case cases[] = {
        { "server error", Reply::json(503, R"({"error":"temporarily_unavailable"})"), Kind::transport },
        { "dropped connection", Reply::dropped(), Kind::transport },
        { "token of another user", Reply::json(200, refreshReply(idToken("someone-else", start + 7200))),
            Kind::badResponse },
        { "no id token", Reply::json(200, R"({"access_token":"x","token_type":"Bearer"})"),
            Kind::badResponse },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.server.reply("POST", "/token", Reply::json(200, exchangeReply(idToken("user-42", start + 3600))));
        f.server.reply("POST", "/token", c.reply);
        ASSERT_TRUE(f.signIn().has_value());
        // force makes the refresh happen even though the cached token has not expired.
        const auto token = f.token(true);
        ASSERT_FALSE(token.has_value());
        EXPECT_EQ(token.error().kind, c.kind);
        EXPECT_EQ(f.client->currentUser()->uid, "user-42");
        // "refresh-1" is exchangeReply's default refresh token, which must stay in the keyring
        // after a failure.
        EXPECT_EQ(f.secrets->secrets.value(OAuthIdentityClient::refreshTokenKey), "refresh-1");
    }
}

TEST(OAuthIdentityClient, AChangedEmailIsReported)
{
    Fixture f;
    f.server.reply("POST", "/token", Reply::json(200, exchangeReply(idToken("user-42", start + 3600))));
    // Same sub with a new email: the refresh updates the user, not just the token.
    f.server.reply("POST", "/token",
        Reply::json(200, refreshReply(idToken("user-42", start + 7200, "new@example.org"))));
    ASSERT_TRUE(f.signIn().has_value());
    ASSERT_TRUE(f.token(true).has_value());
    const IdentityUser renamed { "user-42", "new@example.org" };
    EXPECT_EQ(f.client->currentUser(), renamed);
    EXPECT_EQ(f.defaults.dictionary(SettingsKeys::identityUser)->value("email"), "new@example.org");
    f.settle();
    // Two reports: the sign-in and then the changed email.
    ASSERT_EQ(f.reported.size(), 2);
    EXPECT_EQ(f.reported.last(), renamed);
}

TEST(OAuthIdentityClient, SignOutForgetsUserTokensAndKeyringEntry)
{
    Fixture f;
    f.server.reply("POST", "/token", Reply::json(200, exchangeReply(idToken("user-42", start + 3600))));
    ASSERT_TRUE(f.signIn().has_value());
    f.settle();
    // Cleared so that only what follows the sign-out is counted.
    f.reported.clear();

    // signOut returns at once, without waiting on the server.
    EXPECT_TRUE(f.client->signOut().has_value());
    EXPECT_FALSE(f.client->currentUser());
    EXPECT_FALSE(f.defaults.contains(SettingsKeys::identityUser));
    const auto token = f.token();
    ASSERT_FALSE(token.has_value());
    // After sign-out a token request gives notSignedIn and sends nothing, so the count stays at 1.
    EXPECT_EQ(token.error().kind, Kind::notSignedIn);
    f.settle();
    EXPECT_TRUE(f.secrets->secrets.isEmpty());
    EXPECT_EQ(f.reported, (QList<std::optional<IdentityUser>> { std::nullopt }));
    EXPECT_EQ(f.server.requests().size(), 1);
}

TEST(OAuthIdentityClient, ASignOutDuringSignInWins)
{
    Fixture f;
    // The exchange reply is held so the sign-out can happen while sign-in waits on the server.
    f.server.reply(
        "POST", "/token", Reply::json(200, exchangeReply(idToken("user-42", start + 3600))).held());
    auto signIn = f.client->signIn("custom");
    // Waiting for the request makes sure the sign-in is really in flight before signOut is called.
    ASSERT_TRUE(f.server.waitForRequests(1));
    EXPECT_TRUE(f.client->signOut().has_value());
    f.server.releaseHeld();
    const auto result = QCoro::waitFor(signIn);
    // The reply that arrives late must not sign the user back in.
    EXPECT_FALSE(result.has_value());
    EXPECT_FALSE(f.client->currentUser());
}

TEST(OAuthIdentityClient, ListenersCanBeRemoved)
{
    Fixture f;
    int calls = 0;
    // The handle from addStateListener is what removeStateListener takes.
    const auto handle = f.client->addStateListener([&calls](const auto&) { ++calls; });
    f.client->removeStateListener(handle);
    f.server.reply("POST", "/token", Reply::json(200, exchangeReply(idToken("user-42", start + 3600))));
    ASSERT_TRUE(f.signIn().has_value());
    f.settle();
    EXPECT_EQ(calls, 0);
    // The removed listener gets no calls, while the Fixture's own listener still receives the
    // single sign-in report.
    EXPECT_EQ(f.reported.size(), 1);
}

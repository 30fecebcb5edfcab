/*
 * Tests CloudAPIClient against a local HTTP server. Each test gives the server canned replies
 * keyed by method and path, sends a request through rawRequest or the decoding request, and checks
 * either the returned bytes or decoded value, or the kind of CloudRequestFailure. It also checks
 * what the server recorded: target, headers and body. A FakeIdentityClient supplies the signed-in
 * user and the token and records each token request. The client's base address ends in "/api", so
 * every relative path the tests pass is expected to arrive under that prefix.
 */
#include "sources/CloudAPIClient.h"

#include "engine/Text.h"
#include "platform/HttpClient.h"
#include "sources/CalendarProvidersResponse.h"
#include "sources/CalendarResponse.h"
#include "support/FakeIdentityClient.h"
#include "support/LoopbackHttpServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vantorel;
using vantorel::test::FakeIdentityClient;
using vantorel::test::LoopbackHttpServer;
using Reply = LoopbackHttpServer::Reply;
using Kind = CloudRequestFailure::Kind;
using namespace std::chrono_literals;

namespace {

// A client against a loopback server, with the base address holding a path of its own.
struct Fixture {
    // The server, identity and HTTP client are declared before client, so they are constructed
    // first and the client can take the server's address and pointers to the other two.
    LoopbackHttpServer server;
    FakeIdentityClient identity;
    HttpClient http;
    CloudAPIClient client { *Url::parse(server.url("/api").toString()), &identity, &http };

    // A signed-in user by default; the no-user test clears it.
    Fixture() { identity.setUser(IdentityUser { "user-1", QStringLiteral("a@example.org") }); }

    // Blocks until rawRequest finishes. By default it sends a GET with no body and no token.
    std::expected<CloudAPIClient::ReplyBody, CloudRequestFailure> raw(const QString& path,
        const QString& method = "GET", std::optional<CloudAPIClient::Body> body = std::nullopt,
        bool authenticated = false)
    {
        return QCoro::waitFor(client.rawRequest(path, method, std::move(body), authenticated));
    }
};

} // namespace

TEST(CloudAPIClient, TurnsFailedRepliesIntoReadableMessages)
{
    // Longer than the 1500-character cut, so the long-message case checks the truncation.
    const QString longText(2000, u'x');
    struct Case {
        const char* name;
        Reply reply;
        int status;
        QString message;
    };
    // A string message, or a list of strings joined by spaces, is passed through, and an empty one
    // stays empty. Any other body falls back to "Request failed (HTTP n): reason." This covers
    // HTML, a number, a missing key, a mixed list, an array, null and an empty body. An unlisted
    // 499 is named by its class, "Client Error".
    const Case cases[] = {
        { "message text", Reply::json(404, R"({"message":"Calendar not found"})"), 404,
            "Calendar not found" },
        { "message list", Reply::json(400, R"({"message":["code is required","verifier is required"]})"), 400,
            "code is required verifier is required" },
        { "empty message", Reply::json(409, R"({"message":""})"), 409, "" },
        { "empty message list", Reply::json(409, R"({"message":[]})"), 409, "" },
        { "html", Reply::text(502, "text/html", "<html><body>Bad gateway</body></html>"), 502,
            "Request failed (HTTP 502): Bad Gateway." },
        { "numeric message", Reply::json(500, R"({"message":5})"), 500,
            "Request failed (HTTP 500): Internal Server Error." },
        { "no message", Reply::json(403, R"({"error":"nope"})"), 403,
            "Request failed (HTTP 403): Forbidden." },
        { "mixed list", Reply::json(400, R"({"message":["a",1]})"), 400,
            "Request failed (HTTP 400): Bad Request." },
        { "array body", Reply::json(401, R"(["message"])"), 401, "Request failed (HTTP 401): Unauthorized." },
        { "null body", Reply::json(503, "null"), 503, "Request failed (HTTP 503): Service Unavailable." },
        { "empty body", Reply::empty(500), 500, "Request failed (HTTP 500): Internal Server Error." },
        { "unlisted status", Reply::empty(499), 499, "Request failed (HTTP 499): Client Error." },
        { "redirect without location", Reply::empty(304), 304, "Request failed (HTTP 304): Not Modified." },
        { "long message", Reply::json(422, QJsonDocument(QJsonObject { { "message", longText } }).toJson()),
            422, longText.left(1500) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture per case, so replies and recorded requests cannot carry over.
        Fixture f;
        // The server path carries the "/api" prefix while the client is given only "v1/account".
        f.server.reply("GET", "/api/v1/account", c.reply);
        const auto result = f.raw("v1/account");
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().kind, Kind::api);
        ASSERT_TRUE(result.error().api);
        EXPECT_EQ(result.error().api->status, c.status);
        EXPECT_EQ(result.error().api->message, c.message);
        // The failure's description is the same text as its message.
        EXPECT_EQ(result.error().localizedDescription(), c.message);
    }
}

TEST(CloudAPIClient, CutsLongMessagesOnWholeCharacters)
{
    // A family emoji is one character made of seven code points.
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466");
    // 1499 letters and two families make 1501 characters. The cut to 1500 keeps one whole family
    // and never splits its code points.
    const QString message = QString(1499, u'a') + family + family;
    const QString cut
        = CloudAPIClient::failureMessage(400, QJsonDocument(QJsonObject { { "message", message } }).toJson());
    EXPECT_EQ(cut, QString(1499, u'a') + family);
    EXPECT_EQ(Text::characterCount(cut), 1500);
    // 1500 "e" plus a combining accent is still 1500 characters, since the accent joins the last
    // "e". The string comes back whole rather than losing the accent at 1500 code units.
    const QString accents = QString(1500, u'e') + QStringLiteral("\u0301");
    EXPECT_EQ(
        CloudAPIClient::failureMessage(400, QJsonDocument(QJsonObject { { "message", accents } }).toJson()),
        QString(1499, u'e') + QStringLiteral("e\u0301"));
}

TEST(CloudAPIClient, ReturnsSuccessfulBodiesAsSent)
{
    Fixture f;
    f.server.reply("GET", "/api/v1/calendar/providers", Reply::json(200, R"({"providers":["google"]})"));
    // A 204 with no body is a success with empty bytes, not a failure.
    f.server.reply("POST", "/api/v1/auth/desktop/redeem", Reply::empty(204));
    const auto providers = f.raw("v1/calendar/providers");
    ASSERT_TRUE(providers.has_value());
    EXPECT_EQ(providers->bytes, QByteArray(R"({"providers":["google"]})"));
    const auto redeemed = f.raw("v1/auth/desktop/redeem", "POST", CloudAPIClient::Body { { "code", "c" } });
    ASSERT_TRUE(redeemed.has_value());
    EXPECT_TRUE(redeemed->bytes.isEmpty());
}

TEST(CloudAPIClient, AppendsThePathToTheBaseAndAddsNoQuery)
{
    Fixture f;
    f.server.reply("GET", "/api/v1/calendar/events", Reply::json(200, "{}"));
    ASSERT_TRUE(f.raw("v1/calendar/events").has_value());
    ASSERT_EQ(f.server.requests().size(), 1);
    // The target is exactly the base path plus the relative path, with nothing appended.
    EXPECT_EQ(f.server.requests().first().target, "/api/v1/calendar/events");
}

TEST(CloudAPIClient, SendsTheBearerTokenOnlyWhenAsked)
{
    Fixture f;
    f.identity.token = QStringLiteral("id.token.value");
    f.server.reply("GET", "/api/v1/calendar/events", Reply::json(200, "{}"));
    f.server.reply("GET", "/api/v1/calendar/providers", Reply::json(200, "null"));

    // Only the first call asks for authentication.
    ASSERT_TRUE(f.raw("v1/calendar/events", "GET", std::nullopt, true).has_value());
    ASSERT_TRUE(f.raw("v1/calendar/providers", "GET", std::nullopt, false).has_value());

    const auto events = f.server.requestsTo("/api/v1/calendar/events");
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.first().method, "GET");
    EXPECT_EQ(events.first().header("authorization"), "Bearer id.token.value");
    // A GET without a body carries no content type.
    EXPECT_FALSE(events.first().hasHeader("content-type"));
    const auto providers = f.server.requestsTo("/api/v1/calendar/providers");
    ASSERT_EQ(providers.size(), 1);
    EXPECT_FALSE(providers.first().hasHeader("authorization"));
    EXPECT_FALSE(providers.first().hasHeader("content-type"));
    // The token is fetched once, for the authenticated call, without forcing a refresh.
    EXPECT_EQ(f.identity.tokenRequests, QList<bool> { false });
}

TEST(CloudAPIClient, PostsTheBodyAsAJsonObjectOfTexts)
{
    Fixture f;
    f.server.reply("POST", "/api/v1/auth/desktop/redeem", Reply::json(200, R"({"customToken":"t"})"));
    const auto result = f.raw("v1/auth/desktop/redeem", "POST",
        CloudAPIClient::Body { { "code", "the \"code\"" }, { "verifier", "v-é" } }, false);
    ASSERT_TRUE(result.has_value());
    ASSERT_EQ(f.server.requests().size(), 1);
    const auto& request = f.server.requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.header("content-type"), "application/json");
    EXPECT_FALSE(request.hasHeader("authorization"));
    const QJsonDocument sent = QJsonDocument::fromJson(request.body);
    EXPECT_EQ(sent.object(), (QJsonObject { { "code", "the \"code\"" }, { "verifier", "v-é" } }));
}

TEST(CloudAPIClient, AuthenticatedRequestWithoutUserSendsNothing)
{
    Fixture f;
    // Without a user, authentication is refused before any token is asked for.
    f.identity.setUser(std::nullopt);
    const auto result = f.raw("v1/account", "GET", std::nullopt, true);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, Kind::authenticationRequired);
    EXPECT_TRUE(f.identity.tokenRequests.isEmpty());

    // Passing no identity client at all gives the same failure.
    CloudAPIClient withoutIdentity(*Url::parse(f.server.url("/api").toString()), nullptr, &f.http);
    const auto none = QCoro::waitFor(withoutIdentity.rawRequest("v1/account", "GET", std::nullopt, true));
    ASSERT_FALSE(none.has_value());
    EXPECT_EQ(none.error().kind, Kind::authenticationRequired);

    // A short wait so a stray request would have reached the server before it is checked.
    QTest::qWait(20);
    EXPECT_TRUE(f.server.requests().isEmpty());
}

TEST(CloudAPIClient, PassesOnTheIdentityClientsFailure)
{
    Fixture f;
    f.identity.token
        = std::unexpected(IdentityError { IdentityError::Kind::keyringUnavailable, "Keyring locked." });
    const auto result = f.raw("v1/account", "GET", std::nullopt, true);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, Kind::identity);
    EXPECT_EQ(result.error().localizedDescription(), "Keyring locked.");
    EXPECT_TRUE(f.server.requests().isEmpty());
}

TEST(CloudAPIClient, NeverFollowsARedirectToAnotherOriginWithTheToken)
{
    Fixture f;
    LoopbackHttpServer elsewhere;
    elsewhere.reply("GET", "/collect", Reply::json(200, "{}"));
    f.identity.token = QStringLiteral("secret.id.token");
    // A 307 pointing at a different server; the client must report a transport failure instead of
    // going there.
    f.server.reply("GET", "/api/v1/account", Reply::redirect(elsewhere.url("/collect"), 307));

    const auto result = f.raw("v1/account", "GET", std::nullopt, true);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, Kind::transport);
    // Gives any forwarded request time to arrive before checking the other server saw none.
    QTest::qWait(50);
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

TEST(CloudAPIClient, PassesOnTransportFailures)
{
    Fixture f;
    // A 200 ms timeout and a 1024-byte body cap. The held reply never answers, so it times out;
    // the 4096-plus-byte reply exceeds the cap.
    f.http.setTimeout(200ms);
    f.http.setMaximumBodyBytes(1024);
    f.server.reply("GET", "/api/held", Reply::json(200, "{}").held());
    f.server.reply("GET", "/api/big", Reply::json(200, QByteArray(4096, ' ') + "{}"));

    const auto held = f.raw("held");
    ASSERT_FALSE(held.has_value());
    EXPECT_EQ(held.error().kind, Kind::transport);
    EXPECT_EQ(held.error().localizedDescription(), "The request timed out.");

    const auto big = f.raw("big");
    ASSERT_FALSE(big.has_value());
    EXPECT_EQ(big.error().kind, Kind::transport);
}

TEST(CloudAPIClient, RunsRequestsSideBySide)
{
    Fixture f;
    f.server.reply(
        "GET", "/api/v1/calendar/events", Reply::json(200, R"({"events":[],"calendars":[]})").held());
    f.server.reply("GET", "/api/v1/calendar/providers", Reply::json(200, "null"));

    // Started but not awaited; the server holds its reply until released.
    auto events
        = f.client.request("v1/calendar/events", "GET", std::nullopt, true, CalendarResponse::decoded);
    ASSERT_TRUE(f.server.waitForRequests(1));
    // The providers request completes while the events request is still held.
    const auto providers = QCoro::waitFor(f.client.request(
        "v1/calendar/providers", "GET", std::nullopt, false, CalendarProvidersResponse::decoded));
    ASSERT_TRUE(providers.has_value());
    // "null" decodes to a successful reply holding no provider list.
    EXPECT_FALSE(providers->has_value());
    EXPECT_EQ(f.server.heldCount(), 1);

    // Only once released does the held events request finish, with an empty event list.
    f.server.releaseHeld();
    const auto response = QCoro::waitFor(events);
    ASSERT_TRUE(response.has_value());
    EXPECT_TRUE(response->events.isEmpty());
}

TEST(CloudAPIClient, DecodesRepliesStrictly)
{
    Fixture f;
    f.server.reply("GET", "/api/empty", Reply::empty(204));
    f.server.reply("GET", "/api/malformed", Reply::json(200, R"({"events":[)"));
    f.server.reply("GET", "/api/null", Reply::json(200, "null"));
    f.server.reply("GET", "/api/good",
        Reply::json(200, R"({"events":[],"calendars":[{"id":"c","name":"Work","provider":"google"}]})"));

    // An empty 204, truncated JSON and null are each decoding failures for a calendar response,
    // although null decodes fine for providers.
    for (const char* path : { "empty", "malformed", "null" }) {
        SCOPED_TRACE(path);
        const auto result
            = QCoro::waitFor(f.client.request(path, "GET", std::nullopt, false, CalendarResponse::decoded));
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().kind, Kind::decoding);
    }
    const auto good
        = QCoro::waitFor(f.client.request("good", "GET", std::nullopt, false, CalendarResponse::decoded));
    ASSERT_TRUE(good.has_value());
    // A well-formed body decodes into its calendar list.
    EXPECT_EQ(good->calendars, (QList<CloudCalendar> { { "c", "Work", "google" } }));
    // A failed status is reported as such, not as a decoding failure.
    f.server.reply("GET", "/api/gone", Reply::json(410, R"({"message":"Gone for good"})"));
    const auto gone
        = QCoro::waitFor(f.client.request("gone", "GET", std::nullopt, false, CalendarResponse::decoded));
    ASSERT_FALSE(gone.has_value());
    EXPECT_EQ(gone.error().kind, Kind::api);
}

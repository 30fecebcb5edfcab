#include "platform/HttpClient.h"

#include "support/LoopbackHttpServer.h"

#include <QCoroTask>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vantorel;
using vantorel::test::LoopbackHttpServer;
using Reply = LoopbackHttpServer::Reply;
using namespace std::chrono_literals;

namespace {

std::expected<HttpReply, HttpFailure> run(HttpClient& client, HttpRequest request)
{
    return QCoro::waitFor(client.send(std::move(request)));
}

HttpRequest get(const QUrl& url, QList<QPair<QByteArray, QByteArray>> headers = {})
{
    return HttpRequest { url, "GET", std::move(headers), std::nullopt };
}

} // namespace

TEST(HttpClient, ReturnsStatusAndBodyOfEveryHttpReply)
{
    LoopbackHttpServer server;
    server.reply("GET", "/ok", Reply::json(200, R"({"a":1})"));
    server.reply("GET", "/missing", Reply::text(404, "text/html", "<html>no</html>"));
    server.reply("GET", "/none", Reply::empty(204));
    HttpClient client;

    struct Case {
        QString path;
        int status;
        QByteArray body;
    };
    for (const Case& c : { Case { "/ok", 200, R"({"a":1})" }, Case { "/missing", 404, "<html>no</html>" },
             Case { "/none", 204, "" } }) {
        SCOPED_TRACE(c.path.toStdString());
        const auto result = run(client, get(server.url(c.path)));
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->status, c.status);
        EXPECT_EQ(result->body, c.body);
    }
}

TEST(HttpClient, SendsMethodHeadersAndBody)
{
    LoopbackHttpServer server;
    server.reply("POST", "/post", Reply::json(200, "{}"));
    HttpClient client;
    const auto result = run(client,
        HttpRequest { server.url("/post"), "POST",
            { { "Content-Type", "application/json" }, { "X-Probe", "1" } }, QByteArray(R"({"k":"v"})") });
    ASSERT_TRUE(result.has_value());
    ASSERT_EQ(server.requests().size(), 1);
    const auto& request = server.requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.header("content-type"), "application/json");
    EXPECT_EQ(request.header("x-probe"), "1");
    EXPECT_EQ(request.body, R"({"k":"v"})");
}

TEST(HttpClient, FollowsRedirectWithinTheSameOriginKeepingHeaders)
{
    LoopbackHttpServer server;
    server.reply("GET", "/old", Reply::redirect(server.url("/new")));
    server.reply("GET", "/new", Reply::json(200, "moved"));
    HttpClient client;
    const auto result = run(client, get(server.url("/old"), { { "Authorization", "Bearer T" } }));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->body, "moved");
    ASSERT_EQ(server.requestsTo("/new").size(), 1);
    EXPECT_EQ(server.requestsTo("/new").first().header("authorization"), "Bearer T");
}

TEST(HttpClient, RefusesRedirectToAnotherOriginAndSendsNothingThere)
{
    LoopbackHttpServer server;
    LoopbackHttpServer other; // another port is another origin
    other.reply("GET", "/steal", Reply::json(200, "stolen"));
    for (int status : { 301, 302, 307, 308 }) {
        SCOPED_TRACE(status);
        server.clearReplies();
        server.reply("GET", "/away", Reply::redirect(other.url("/steal"), status));
        HttpClient client;
        const auto result = run(client, get(server.url("/away"), { { "Authorization", "Bearer SECRET" } }));
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().kind, HttpFailure::Kind::redirectRefused);
        EXPECT_FALSE(result.error().description.contains(u"127.0.0.1"));
    }
    QTest::qWait(50);
    EXPECT_TRUE(other.requests().isEmpty());
}

TEST(HttpClient, CapsTheBodyWhileReading)
{
    LoopbackHttpServer server;
    server.reply("GET", "/exact", Reply::text(200, "text/plain", QByteArray(1000, 'a')));
    server.reply("GET", "/over", Reply::text(200, "text/plain", QByteArray(1001, 'a')));
    server.reply("GET", "/huge", Reply::text(200, "text/plain", QByteArray(3 * 1024 * 1024, 'a')));
    HttpClient client;
    client.setMaximumBodyBytes(1000);

    const auto exact = run(client, get(server.url("/exact")));
    ASSERT_TRUE(exact.has_value());
    EXPECT_EQ(exact->body.size(), 1000);
    for (const char* path : { "/over", "/huge" }) {
        SCOPED_TRACE(path);
        const auto result = run(client, get(server.url(path)));
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().kind, HttpFailure::Kind::bodyTooLarge);
    }
}

TEST(HttpClient, TimesOutOnAStalledReplyButNotOnOneThatArrivesInTime)
{
    LoopbackHttpServer server;
    server.reply("GET", "/held", Reply::json(200, "late").held());
    HttpClient client;
    client.setTimeout(300ms);

    const auto timedOut = run(client, get(server.url("/held")));
    ASSERT_FALSE(timedOut.has_value());
    EXPECT_EQ(timedOut.error().kind, HttpFailure::Kind::timedOut);
    EXPECT_EQ(timedOut.error().description, "The request timed out.");

    auto task = client.send(get(server.url("/held")));
    ASSERT_TRUE(server.waitForRequests(2));
    QTimer::singleShot(100ms, &server, [&server] { server.releaseHeld(); });
    const auto released = QCoro::waitFor(task);
    ASSERT_TRUE(released.has_value());
    EXPECT_EQ(released->body, "late");
}

TEST(HttpClient, TellsTransportFailuresFromReplies)
{
    LoopbackHttpServer server;
    server.reply("GET", "/garbage", Reply::garbage("SSH-2.0-nothttp\r\n\r\n"));
    server.reply("GET", "/drop", Reply::dropped());
    HttpClient client;

    const auto garbage = run(client, get(server.url("/garbage")));
    ASSERT_FALSE(garbage.has_value());
    // Qt reports a peer that does not speak HTTP as a broken connection or a protocol failure.
    EXPECT_TRUE(garbage.error().kind == HttpFailure::Kind::badServerResponse
        || garbage.error().kind == HttpFailure::Kind::transport);

    const auto dropped = run(client, get(server.url("/drop")));
    ASSERT_FALSE(dropped.has_value());
    EXPECT_EQ(dropped.error().kind, HttpFailure::Kind::transport);

    QTcpServer closed; // a port nobody listens on once closed
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 port = closed.serverPort();
    closed.close();
    const auto refused = run(client, get(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port))));
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().kind, HttpFailure::Kind::transport);
    EXPECT_EQ(refused.error().description, "Could not connect to the server.");
}

TEST(HttpClient, SameOriginComparesSchemeHostAndPort)
{
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        { "https://h.example/a", "https://h.example/b?q", true },
        { "https://h.example/a", "https://H.EXAMPLE:443/b", true },
        { "http://h.example/a", "http://h.example:80/", true },
        { "https://h.example/a", "http://h.example/a", false },
        { "https://h.example/a", "https://h.example:8443/a", false },
        { "https://h.example/a", "https://other.example/a", false },
        { "https://h.example/a", "https://sub.h.example/a", false },
        { "https://h.example/a", "/relative", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " " + c.b);
        EXPECT_EQ(HttpClient::sameOrigin(QUrl(c.a), QUrl(c.b)), c.same);
    }
}

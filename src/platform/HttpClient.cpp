/*
 * Sends each request through one QNetworkAccessManager and turns what comes back into an HttpReply
 * or an HttpFailure. send connects a shared State to the reply's signals: an idle timer, a body
 * reader that enforces the cap, and a redirect check. Each of these aborts the reply and records
 * why in State. The checks after the await can then tell these aborts from transport errors, in a
 * fixed order: a refused redirect, an oversized body, a timeout, and only then the status.
 */
#include "platform/HttpClient.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace vantorel {

namespace {

int defaultPort(const QString& scheme)
{
    if (scheme == u"https") return 443;
    if (scheme == u"http") return 80;
    return -1;
}

QString transportDescription(QNetworkReply::NetworkError code)
{
    switch (code) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("Could not connect to the server.");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("A server with the specified hostname could not be found.");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("The request timed out.");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("The network connection was lost.");
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("The request was cancelled.");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("A secure connection to the server could not be made.");
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
        return QStringLiteral("The Internet connection appears to be offline.");
    default:
        return QStringLiteral("A network error occurred.");
    }
}

// Transport errors are below 200 in Qt's numbering; from 200 on they restate an HTTP status.
bool isTransportError(QNetworkReply::NetworkError code)
{
    return code != QNetworkReply::NoError && int(code) < 200;
}

struct ReplyDeleter {
    // Deletes the reply from the event loop rather than at once, so ending the coroutine never
    // deletes it inside one of its own signals.
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

} // namespace

HttpClient::HttpClient(QObject* parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
{
}

HttpClient::~HttpClient() = default;

HttpClient& HttpClient::shared()
{
    // Never destroyed: requests may still be in flight while the application winds down.
    static HttpClient* client = new HttpClient();
    return *client;
}

bool HttpClient::sameOrigin(const QUrl& a, const QUrl& b)
{
    const QString schemeA = a.scheme().toLower();
    const QString schemeB = b.scheme().toLower();
    return !schemeA.isEmpty() && schemeA == schemeB && a.host().toLower() == b.host().toLower()
        && a.port(defaultPort(schemeA)) == b.port(defaultPort(schemeB));
}

QCoro::Task<std::expected<HttpReply, HttpFailure>> HttpClient::send(HttpRequest request)
{
    QNetworkRequest networkRequest(request.url);
    networkRequest.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    networkRequest.setMaximumRedirectsAllowed(10);
    networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    for (const auto& [name, value] : std::as_const(request.headers))
        networkRequest.setRawHeader(name, value);

    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(request.body
            ? m_manager->sendCustomRequest(networkRequest, request.method, *request.body)
            : m_manager->sendCustomRequest(networkRequest, request.method));
    QNetworkReply* const raw = reply.get();

    struct State {
        QByteArray body;
        bool tooLarge = false;
        bool timedOut = false;
        bool redirectRefused = false;
    };
    // Held by shared pointer because the connected lambdas may run for as long as the reply lives.
    auto state = std::make_shared<State>();
    const qint64 cap = m_maximumBodyBytes;

    // The timeout is on a stalled transfer: any progress starts it again.
    auto* idle = new QTimer(raw);
    idle->setSingleShot(true);
    idle->setInterval(m_timeout);
    connect(idle, &QTimer::timeout, raw, [raw, state] {
        state->timedOut = true;
        raw->abort();
    });
    connect(raw, &QNetworkReply::uploadProgress, idle, [idle] { idle->start(); });
    connect(raw, &QNetworkReply::downloadProgress, idle, [idle] { idle->start(); });
    connect(raw, &QNetworkReply::readyRead, raw, [raw, state, cap] {
        state->body += raw->readAll();
        // Checked as data arrives, so a reply is cut as soon as it passes the cap; clearing the
        // body drops what was read at once.
        if (state->body.size() > cap) {
            state->tooLarge = true;
            state->body.clear();
            raw->abort();
        }
    });
    connect(raw, &QNetworkReply::redirected, raw, [raw, state, origin = request.url](const QUrl& target) {
        // Resolving first lets a relative target such as /next count as the same origin.
        if (sameOrigin(origin, origin.resolved(target))) {
            emit raw->redirectAllowed();
        } else {
            state->redirectRefused = true;
            raw->abort();
        }
    });
    idle->start();

    if (!raw->isFinished()) co_await raw;
    idle->stop();

    auto fail = [&](HttpFailure::Kind kind, QString description) {
        return std::unexpected(HttpFailure { kind, raw->error(), std::move(description) });
    };
    if (state->redirectRefused)
        co_return fail(HttpFailure::Kind::redirectRefused,
            QStringLiteral("The server redirected the request to another address."));
    // Reads what arrived after the last readyRead; skipped after a size abort, whose body was
    // already cleared.
    if (!state->tooLarge && raw->isOpen()) {
        state->body += raw->readAll();
        state->tooLarge = state->body.size() > cap;
    }
    if (state->tooLarge)
        co_return fail(HttpFailure::Kind::bodyTooLarge, QStringLiteral("The server’s reply was too large."));
    if (state->timedOut)
        co_return fail(HttpFailure::Kind::timedOut, transportDescription(QNetworkReply::TimeoutError));

    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Example: a 404 carries a status and an error numbered 200 or higher, so it is returned as a
    // reply; a transport error wins even when a status arrived.
    if (status.isValid() && !isTransportError(raw->error()))
        co_return HttpReply { status.toInt(), std::move(state->body) };
    // Neither a status nor an error, or a protocol failure, means the peer did not answer with
    // HTTP.
    if (raw->error() == QNetworkReply::ProtocolFailure || raw->error() == QNetworkReply::NoError)
        co_return fail(
            HttpFailure::Kind::badServerResponse, QStringLiteral("The server’s response could not be read."));
    co_return fail(HttpFailure::Kind::transport, transportDescription(raw->error()));
}

} // namespace vantorel

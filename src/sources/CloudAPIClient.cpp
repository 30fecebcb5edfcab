/*
 * Sends JSON requests to a web API under a base URL and turns every outcome into either the reply
 * body or a classified failure. rawRequest builds the URL and method, and for authenticated calls
 * adds a bearer token from the identity client. It serializes an optional body as compact JSON,
 * sends through the HTTP client, and keeps only 2xx replies as success. Other statuses become API
 * errors whose text comes from failureMessage, which falls back to reasonPhrase when the body
 * gives no usable message.
 */
#include "sources/CloudAPIClient.h"

#include "engine/Text.h"
#include "platform/HttpClient.h"
#include "platform/IdentityClient.h"
#include "sources/AppConfiguration.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vantorel {

// rawRequest checks both the identity client and the HTTP client for null before using them.
CloudAPIClient::CloudAPIClient(Url baseURL, IdentityClient* identity, HttpClient* http, QObject* parent)
    : QObject(parent)
    , m_baseURL(std::move(baseURL))
    , m_identity(identity)
    , m_http(http)
{
}

// Known codes get their exact phrase; any other code is named only by its class, e.g. 418 is not
// listed, so it falls through and reads "Client Error".
QString CloudAPIClient::reasonPhrase(int status)
{
    switch (status) {
    case 100:
        return QStringLiteral("Continue");
    case 101:
        return QStringLiteral("Switching Protocols");
    case 200:
        return QStringLiteral("OK");
    case 201:
        return QStringLiteral("Created");
    case 202:
        return QStringLiteral("Accepted");
    case 203:
        return QStringLiteral("Non-Authoritative Information");
    case 204:
        return QStringLiteral("No Content");
    case 205:
        return QStringLiteral("Reset Content");
    case 206:
        return QStringLiteral("Partial Content");
    case 300:
        return QStringLiteral("Multiple Choices");
    case 301:
        return QStringLiteral("Moved Permanently");
    case 302:
        return QStringLiteral("Found");
    case 303:
        return QStringLiteral("See Other");
    case 304:
        return QStringLiteral("Not Modified");
    case 305:
        return QStringLiteral("Use Proxy");
    case 307:
        return QStringLiteral("Temporary Redirect");
    case 308:
        return QStringLiteral("Permanent Redirect");
    case 400:
        return QStringLiteral("Bad Request");
    case 401:
        return QStringLiteral("Unauthorized");
    case 402:
        return QStringLiteral("Payment Required");
    case 403:
        return QStringLiteral("Forbidden");
    case 404:
        return QStringLiteral("Not Found");
    case 405:
        return QStringLiteral("Method Not Allowed");
    case 406:
        return QStringLiteral("Not Acceptable");
    case 407:
        return QStringLiteral("Proxy Authentication Required");
    case 408:
        return QStringLiteral("Request Timeout");
    case 409:
        return QStringLiteral("Conflict");
    case 410:
        return QStringLiteral("Gone");
    case 411:
        return QStringLiteral("Length Required");
    case 412:
        return QStringLiteral("Precondition Failed");
    case 413:
        return QStringLiteral("Content Too Large");
    case 414:
        return QStringLiteral("URI Too Long");
    case 415:
        return QStringLiteral("Unsupported Media Type");
    case 416:
        return QStringLiteral("Range Not Satisfiable");
    case 417:
        return QStringLiteral("Expectation Failed");
    case 421:
        return QStringLiteral("Misdirected Request");
    case 422:
        return QStringLiteral("Unprocessable Content");
    case 426:
        return QStringLiteral("Upgrade Required");
    case 428:
        return QStringLiteral("Precondition Required");
    case 429:
        return QStringLiteral("Too Many Requests");
    case 431:
        return QStringLiteral("Request Header Fields Too Large");
    case 451:
        return QStringLiteral("Unavailable For Legal Reasons");
    case 500:
        return QStringLiteral("Internal Server Error");
    case 501:
        return QStringLiteral("Not Implemented");
    case 502:
        return QStringLiteral("Bad Gateway");
    case 503:
        return QStringLiteral("Service Unavailable");
    case 504:
        return QStringLiteral("Gateway Timeout");
    case 505:
        return QStringLiteral("HTTP Version Not Supported");
    case 511:
        return QStringLiteral("Network Authentication Required");
    default:
        break;
    }
    // Integer division picks the class from the hundreds digit: 599 gives 5 and "Server Error",
    // while 600, 99 or a negative status give "Unknown Status".
    switch (status / 100) {
    case 1:
        return QStringLiteral("Informational");
    case 2:
        return QStringLiteral("Success");
    case 3:
        return QStringLiteral("Redirection");
    case 4:
        return QStringLiteral("Client Error");
    case 5:
        return QStringLiteral("Server Error");
    default:
        return QStringLiteral("Unknown Status");
    }
}

// Prefers the server's own "message" field: a string is used as is, and an array is joined with
// single spaces, e.g. ["a","b"] gives "a b".
QString CloudAPIClient::failureMessage(int status, const QByteArray& body)
{
    std::optional<QString> message;
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (document.isObject()) {
        const QJsonValue value = document.object().value(u"message");
        if (value.isString()) {
            message = value.toString();
        } else if (value.isArray()) {
            QStringList texts;
            bool allTexts = true;
            for (const QJsonValue& element : value.toArray()) {
                // Non-string elements are still appended (as empty text), but one of them makes
                // the whole array unusable and the fallback is taken.
                allTexts = allTexts && element.isString();
                texts.append(element.toString());
            }
            if (allTexts) message = texts.join(u' ');
        }
    }
    // Reached for non-JSON bodies, non-object JSON, or a missing or unusable message, e.g. 503
    // gives "Request failed (HTTP 503): Service Unavailable.".
    if (!message)
        message = QStringLiteral("Request failed (HTTP %1): %2.").arg(status).arg(reasonPhrase(status));
    // The result is cut to the API error's maximum length, whichever source the text came from.
    return Text::prefixCharacters(*message, CloudAPIError::maximumMessageCharacters);
}

// The path is appended to the base URL and parsed strictly; the method is sent as Latin-1 bytes.
QCoro::Task<std::expected<CloudAPIClient::ReplyBody, CloudRequestFailure>> CloudAPIClient::rawRequest(
    QString path, QString method, std::optional<Body> body, bool authenticated)
{
    using Kind = CloudRequestFailure::Kind;
    HttpRequest request;
    request.url = QUrl(AppConfiguration::appendingPath(m_baseURL, path).text(), QUrl::StrictMode);
    request.method = method.toLatin1();
    HttpClient* http = m_http.data();

    if (authenticated) {
        // With no identity client or no signed-in user the call fails as authenticationRequired
        // before any token or network work.
        QPointer<IdentityClient> identity(m_identity);
        if (!identity || !identity->currentUser())
            co_return std::unexpected(CloudRequestFailure { Kind::authenticationRequired,
                QStringLiteral("You need to sign in for this request."), std::nullopt });
        // A token failure is reported as an identity failure carrying the error's localized
        // description.
        const auto token = co_await identity->idToken(false);
        if (!token)
            co_return std::unexpected(
                CloudRequestFailure { Kind::identity, token.error().localizedDescription(), std::nullopt });
        request.headers.append(qMakePair(QByteArray("Authorization"), "Bearer " + token->toUtf8()));
    }
    // Each body entry becomes a top-level field of one JSON object, and the JSON content type is
    // only declared when a body is sent.
    if (body) {
        QJsonObject object;
        for (auto it = body->cbegin(); it != body->cend(); ++it)
            object.insert(it.key(), it.value());
        request.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
        request.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    }
    // A missing HTTP client is reported as a transport failure saying the request was cancelled.
    if (!http)
        co_return std::unexpected(CloudRequestFailure {
            Kind::transport, QStringLiteral("The request was cancelled."), std::nullopt });

    const auto reply = co_await http->send(std::move(request));
    // Only a bad server response keeps its own kind; every other HTTP failure becomes a transport
    // failure with the client's description.
    if (!reply) {
        const Kind kind = reply.error().kind == HttpFailure::Kind::badServerResponse ? Kind::badServerResponse
                                                                                     : Kind::transport;
        co_return std::unexpected(CloudRequestFailure { kind, reply.error().description, std::nullopt });
    }
    // Success is any status from 200 to 299 inclusive, and the body is handed back unparsed.
    if (reply->status >= 200 && reply->status <= 299) co_return ReplyBody { reply->body };
    co_return std::unexpected(CloudRequestFailure::fromAPI(
        CloudAPIError { reply->status, failureMessage(reply->status, reply->body) }));
}

} // namespace vantorel

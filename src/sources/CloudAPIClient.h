#pragma once

#include "engine/Url.h"
#include "sources/CloudRequestFailure.h"

#include <QByteArray>
#include <QCoroTask>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <expected>
#include <functional>
#include <optional>
#include <type_traits>

namespace vantorel {

class HttpClient;
class IdentityClient;

// The one way to the application's web service: builds each request under the configured base
// address, attaches the signed-in user's ID token when asked, sends it through the shared HTTP
// client and turns every reply outside 200 to 299 into a `CloudAPIError` with a readable message.
// It keeps no state between calls; several requests may be in flight at once.
class CloudAPIClient : public QObject {
    Q_OBJECT
public:
    // A request body: one JSON object whose values are all texts.
    using Body = QMap<QString, QString>;
    // A successful reply's body. (Wrapped: an expected of a bare QByteArray does not compile
    // as a QCoro task result with GCC 12.)
    struct ReplyBody {
        QByteArray bytes;
    };

    // `identity` may be null: then every authenticated request fails as signed out.
    CloudAPIClient(Url baseURL, IdentityClient* identity, HttpClient* http, QObject* parent = nullptr);

    // The reply body of a request that succeeded (empty for an empty reply).
    QCoro::Task<std::expected<ReplyBody, CloudRequestFailure>> rawRequest(
        QString path, QString method, std::optional<Body> body, bool authenticated);

    // `rawRequest`, then the whole body decoded by `decode` (bytes -> optional record); a body that
    // does not decode is a failure of kind `decoding`.
    template <class Decode>
    auto request(QString path, QString method, std::optional<Body> body, bool authenticated, Decode decode)
        -> QCoro::Task<std::expected<typename std::invoke_result_t<Decode, const QByteArray&>::value_type,
            CloudRequestFailure>>
    {
        auto bytes = co_await rawRequest(std::move(path), std::move(method), std::move(body), authenticated);
        if (!bytes) co_return std::unexpected(bytes.error());
        auto record = decode(bytes->bytes);
        if (!record) co_return std::unexpected(CloudRequestFailure::decodingFailed());
        co_return std::move(*record);
    }

    // The message of a failed reply: the body's "message" text, or its list of texts joined by
    // one blank; otherwise "Request failed (HTTP <status>): <reason phrase>.". Cut to the first
    // `CloudAPIError::maximumMessageCharacters` characters.
    static QString failureMessage(int status, const QByteArray& body);
    // The standard reason phrase of a status code.
    static QString reasonPhrase(int status);

private:
    Url m_baseURL;
    QPointer<IdentityClient> m_identity;
    QPointer<HttpClient> m_http;
};

} // namespace vantorel

#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <chrono>
#include <expected>
#include <optional>

class QNetworkAccessManager;

namespace vantorel {

struct HttpRequest {
    QUrl url;
    QByteArray method = "GET";
    QList<QPair<QByteArray, QByteArray>> headers;
    std::optional<QByteArray> body;
};

// A reply that came back over HTTP, whatever its status.
struct HttpReply {
    int status = 0;
    QByteArray body;
};

struct HttpFailure {
    enum class Kind {
        transport, // no connection, reset, TLS failure, cancelled
        timedOut, // nothing moved for the whole timeout
        redirectRefused, // a redirect pointed at another origin
        bodyTooLarge, // the reply body passed the cap
        badServerResponse, // the peer did not answer with HTTP
    };
    Kind kind = Kind::transport;
    QNetworkReply::NetworkError code = QNetworkReply::UnknownNetworkError;
    // One plain sentence, fit to show to the user; never holds the address or a header.
    QString description;
};

// The one HTTP client of the application. Every request it sends follows the same rules:
// a timeout on a stalled transfer, redirects followed only within the request's own origin
// (so a bearer token never reaches another host), and a cap on the reply body, counted while
// reading, past which the request is aborted.
class HttpClient : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultTimeout { 20'000 };
    static constexpr qint64 defaultMaximumBodyBytes = 4 * 1024 * 1024;

    explicit HttpClient(QObject* parent = nullptr);
    ~HttpClient() override;

    // The process-wide client.
    static HttpClient& shared();

    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }
    std::chrono::milliseconds timeout() const { return m_timeout; }
    void setMaximumBodyBytes(qint64 bytes) { m_maximumBodyBytes = bytes; }

    QCoro::Task<std::expected<HttpReply, HttpFailure>> send(HttpRequest request);

    // Scheme, host and port (with the scheme's default port filled in) are all equal.
    static bool sameOrigin(const QUrl& a, const QUrl& b);

private:
    QNetworkAccessManager* m_manager;
    std::chrono::milliseconds m_timeout = defaultTimeout;
    qint64 m_maximumBodyBytes = defaultMaximumBodyBytes;
};

} // namespace vantorel

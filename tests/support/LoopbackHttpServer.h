#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <chrono>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace vantorel::test {

// A small HTTP/1.1 server on 127.0.0.1 for tests that talk to a web service. It listens on a
// free port from construction, records every request it receives and answers each one from a
// script of replies. Nothing leaves the loopback interface.
//
// Scripting: `reply(method, path, ...)` queues replies for one method and path (the path
// without its query, e.g. "/v1/account"). Queued replies are served in order, one per request;
// once all have been served, the last one answers every later request until another is queued.
// A request with no script gets 404 with an empty body.
//
//     LoopbackHttpServer server;
//     server.reply("GET", "/v1/account", LoopbackHttpServer::Reply::json(200, R"({"a":1})"));
//     server.reply("GET", "/slow", LoopbackHttpServer::Reply::json(200, "{}").held());
//     server.reply("GET", "/away", LoopbackHttpServer::Reply::redirect(other.url("/x")));
//     ... run the code under test against server.url("/") ...
//     server.requests()       // everything received, in arrival order
//     server.releaseHeld()    // answers the held requests now
//
// Every reply closes its connection ("Connection: close"), so each request is self-contained.
class LoopbackHttpServer : public QObject {
    Q_OBJECT
public:
    struct Reply {
        int status = 200;
        QByteArray reason; // empty: a standard phrase for the status
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        // Raw bytes written instead of an HTTP response (for a peer that does not speak HTTP).
        std::optional<QByteArray> raw;
        // Close the connection without writing anything.
        bool dropConnection = false;
        // Keep the request waiting until releaseHeld().
        bool hold = false;

        static Reply json(int status, QByteArray body);
        static Reply text(int status, QByteArray contentType, QByteArray body);
        static Reply empty(int status);
        static Reply redirect(const QUrl& location, int status = 302);
        static Reply garbage(QByteArray bytes);
        static Reply dropped();
        Reply held() const;
        Reply withHeader(QByteArray name, QByteArray value) const;
    };

    struct Request {
        QByteArray method;
        QByteArray target; // as sent: path and query
        QString path; // decoded path without the query
        QByteArray query; // raw query text, empty when none
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;

        bool hasHeader(const QByteArray& name) const { return headers.contains(name.toLower()); }
        QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    };

    explicit LoopbackHttpServer(QObject* parent = nullptr);
    ~LoopbackHttpServer() override;

    quint16 port() const;
    // "http://127.0.0.1:<port>" followed by `path`.
    QUrl url(const QString& path = QStringLiteral("/")) const;

    void reply(const QByteArray& method, const QString& path, Reply reply);
    void clearReplies();

    const QList<Request>& requests() const { return m_requests; }
    // The requests received for one path (any method).
    QList<Request> requestsTo(const QString& path) const;
    void clearRequests() { m_requests.clear(); }

    // Runs the event loop until `count` requests have arrived in total, or the timeout passed.
    bool waitForRequests(qsizetype count, std::chrono::milliseconds timeout = std::chrono::seconds(5));

    qsizetype heldCount() const;
    void releaseHeld();

signals:
    void requestReceived();

private:
    void onConnection();
    void onReadable(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const Reply& reply);

    QTcpServer* m_server;
    struct Script {
        QList<Reply> replies;
        qsizetype next = 0;
    };
    QHash<QByteArray, Script> m_script; // "METHOD path" -> replies
    QList<Request> m_requests;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QList<QPair<QPointer<QTcpSocket>, Reply>> m_held;
};

} // namespace vantorel::test

/*
 * Serves scripted HTTP/1.1 replies on a loopback port. A test queues replies by method and path
 * with reply(). onConnection wires up each socket, and onReadable parses one request per
 * connection, records it and picks the next scripted reply, or 404 when there is none. answer then
 * writes that reply and closes the connection. A reply can also be held until releaseHeld,
 * dropped, or sent as raw bytes.
 */
#include "support/LoopbackHttpServer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace vantorel::test {

namespace {

// The reason phrase for the status line when a reply gives none; unlisted codes get a generic
// word.
QByteArray standardReason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Requests are small in tests; a larger head means the client misbehaves.
constexpr qsizetype maximumHeadBytes = 64 * 1024;

} // namespace

LoopbackHttpServer::Reply LoopbackHttpServer::Reply::json(int status, QByteArray body)
{
    return text(status, "application/json", std::move(body));
}

LoopbackHttpServer::Reply LoopbackHttpServer::Reply::text(int status, QByteArray contentType, QByteArray body)
{
    Reply r;
    r.status = status;
    // Content-Length is not added here; answer writes it from the body.
    r.headers.append({ "Content-Type", std::move(contentType) });
    r.body = std::move(body);
    return r;
}

LoopbackHttpServer::Reply LoopbackHttpServer::Reply::empty(int status)
{
    Reply r;
    r.status = status;
    return r;
}

LoopbackHttpServer::Reply LoopbackHttpServer::Reply::redirect(const QUrl& location, int status)
{
    Reply r;
    r.status = status;
    // The target is written percent-encoded as the Location header.
    r.headers.append({ "Location", location.toEncoded() });
    return r;
}

LoopbackHttpServer::Reply LoopbackHttpServer::Reply::garbage(QByteArray bytes)
{
    Reply r;
    // With raw set, answer writes these bytes as they are, with no status line or headers.
    r.raw = std::move(bytes);
    return r;
}

LoopbackHttpServer::Reply LoopbackHttpServer::Reply::dropped()
{
    Reply r;
    r.dropConnection = true;
    return r;
}

// Returns a copy marked to wait in m_held until releaseHeld; the reply it was called on is
// unchanged.
LoopbackHttpServer::Reply LoopbackHttpServer::Reply::held() const
{
    Reply r = *this;
    r.hold = true;
    return r;
}

LoopbackHttpServer::Reply LoopbackHttpServer::Reply::withHeader(QByteArray name, QByteArray value) const
{
    Reply r = *this;
    r.headers.append({ std::move(name), std::move(value) });
    return r;
}

LoopbackHttpServer::LoopbackHttpServer(QObject* parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    // Port 0 lets the system pick a free port, which port() reads back.
    m_server->listen(QHostAddress::LocalHost, 0);
    connect(m_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::onConnection);
}

LoopbackHttpServer::~LoopbackHttpServer() = default;

quint16 LoopbackHttpServer::port() const
{
    return m_server->serverPort();
}

QUrl LoopbackHttpServer::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

void LoopbackHttpServer::reply(const QByteArray& method, const QString& path, Reply reply)
{
    // The key is method, a space, then the path, as onReadable looks it up; replies under one key
    // are served in the order queued.
    m_script[method + ' ' + path.toUtf8()].replies.append(std::move(reply));
}

void LoopbackHttpServer::clearReplies()
{
    m_script.clear();
}

QList<LoopbackHttpServer::Request> LoopbackHttpServer::requestsTo(const QString& path) const
{
    QList<Request> out;
    for (const Request& r : m_requests)
        if (r.path == path) out.append(r);
    return out;
}

bool LoopbackHttpServer::waitForRequests(qsizetype count, std::chrono::milliseconds timeout)
{
    // Runs the event loop until that many requests have been recorded in all or the timeout
    // passes, and returns whether the count was reached.
    return QTest::qWaitFor([&] { return m_requests.size() >= count; }, int(timeout.count()));
}

qsizetype LoopbackHttpServer::heldCount() const
{
    qsizetype n = 0;
    // A socket that has been destroyed leaves its QPointer null and is not counted.
    for (const auto& [socket, reply] : m_held)
        if (socket) ++n;
    return n;
}

void LoopbackHttpServer::releaseHeld()
{
    // m_held is emptied first, and its old entries are answered from the copy.
    const auto held = std::exchange(m_held, {});
    for (const auto& [socket, reply] : held) {
        if (!socket) continue;
        Reply now = reply;
        now.hold = false;
        answer(socket, now);
    }
}

void LoopbackHttpServer::onConnection()
{
    // Takes every pending connection. Each socket is owned by the server, deletes itself once
    // disconnected, and drops its buffer when destroyed.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QObject::destroyed, this, [this, socket] { m_buffers.remove(socket); });
    }
}

void LoopbackHttpServer::onReadable(QTcpSocket* socket)
{
    // Bytes collect for each socket until the blank line that ends the head.
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        // With more than 64 KiB buffered and still no end of head, the connection is aborted.
        if (buffer.size() > maximumHeadBytes) socket->abort();
        return;
    }
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    Request request;
    // The request line is split on spaces into method and target; the protocol version is not
    // read.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        // Header names are stored lower-cased, so lookups must use lower case.
        if (colon > 0)
            request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    bool lengthOk = true;
    // With no Content-Length the body is empty; a length that is not a number, or is negative,
    // aborts the connection.
    const qsizetype length = request.headers.value("content-length", "0").toLongLong(&lengthOk);
    if (!lengthOk || length < 0) {
        socket->abort();
        return;
    }
    // With the head ending at 100 and a length of 20, at least 124 bytes must be buffered, 4 of
    // them the blank line.
    if (buffer.size() < headEnd + 4 + length) return; // the body is still arriving
    request.body = buffer.mid(headEnd + 4, length);
    buffer.clear();
    // Only one request is read per connection; later bytes on it are not handled.
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);

    const qsizetype question = request.target.indexOf('?');
    const QByteArray rawPath = question < 0 ? request.target : request.target.left(question);
    request.query = question < 0 ? QByteArray() : request.target.mid(question + 1);
    // The query stays raw, while the path is percent-decoded, so /a%20b matches a script for "/a
    // b".
    request.path = QString::fromUtf8(QByteArray::fromPercentEncoding(rawPath));
    m_requests.append(request);

    Reply reply = Reply::empty(404);
    auto script = m_script.find(request.method + ' ' + request.path.toUtf8());
    if (script != m_script.end() && !script->replies.isEmpty()) {
        // Scripted replies are used in order and the last one repeats: with replies A and B
        // queued, the third request gets B.
        reply = script->replies[std::min(script->next, script->replies.size() - 1)];
        ++script->next;
    }

    // Emitted after the request is recorded and before it is answered, so a handler already finds
    // it in m_requests.
    emit requestReceived();
    if (reply.hold)
        m_held.append({ QPointer<QTcpSocket>(socket), reply });
    else
        answer(socket, reply);
}

void LoopbackHttpServer::answer(QTcpSocket* socket, const Reply& reply)
{
    if (reply.dropConnection) {
        // Aborting resets the connection without any reply.
        socket->abort();
        return;
    }
    if (reply.raw) {
        socket->write(*reply.raw);
    } else {
        // A status line and the given headers, followed by a Content-Length and a Connection:
        // close that are added to every reply.
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' '
            + (reply.reason.isEmpty() ? standardReason(reply.status) : reply.reason) + "\r\n";
        for (const auto& [name, value] : reply.headers)
            out += name + ": " + value + "\r\n";
        out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        out += "Connection: close\r\n\r\n";
        out += reply.body;
        socket->write(out);
    }
    // Every answered connection is closed after its one reply, raw replies included.
    socket->disconnectFromHost();
}

} // namespace vantorel::test

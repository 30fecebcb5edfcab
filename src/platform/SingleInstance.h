#pragma once

#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <expected>

class QIODevice;
class QLocalSocket;
class QSocketNotifier;

namespace vantorel {

// One running application per user: the first process listens on a socket only its user can
// reach; a later one hands its arguments over and learns that it should exit, and whether the
// running one took them (it answers each message with one byte).
//
// Whoever connects is outside input: a few connections are served at a time, each closed unless
// its whole message arrives within a second of being taken up, and the rest wait in the
// socket's queue. Running out of descriptors delays the next connection; it never ends the
// listening.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `name` is the socket's name (a per-user name by default).
    explicit SingleInstance(QString name = defaultName(), QObject* parent = nullptr);
    ~SingleInstance() override;

    static QString defaultName();

    // The longest argument (a link) a running instance takes, counted in UTF-8 bytes.
    static constexpr qint64 maximumArgumentBytes = 64 * 1024;
    // The largest message on the socket: the longest argument in UTF-16, with room for the
    // list's counts and a short second argument such as the desktop's activation token.
    static constexpr qint64 maximumMessageBytes = 2 * maximumArgumentBytes + 4096;
    // Connections served at once, and how long each may take to send its message.
    static constexpr int maximumConnections = 8;
    static constexpr int messageWaitMs = 1000;
    // How long a later process waits for a running one that is busy: five minutes.
    static constexpr int handoverLimitMs = 5 * 60 * 1000;

    enum class Handover {
        noneRunning, // nobody listens: this process may become the one that does
        taken,
        refused, // too large, not understood, or not answered within the limit
    };
    // Hands `arguments` to the running instance and waits for its answer, running the event
    // loop, for as long as the instance lives, up to `limitMs` (-1: no limit). A connection the
    // instance closes unanswered is made again, so one that ended meanwhile leaves this process
    // to take over.
    Handover forwardToRunning(const QStringList& arguments, int limitMs = handoverLimitMs);
    bool listen();

    // The connections open now (tests).
    qsizetype connectionCount() const { return m_connections.size(); }

    enum class MessageError {
        incomplete, // nothing taken: more bytes are needed
        corrupt, // not a list of texts: the connection is of no further use
    };
    // The next message as a later process sends it: its arguments.
    static std::expected<QStringList, MessageError> readMessage(QIODevice& device);

signals:
    void argumentsReceived(const QStringList& arguments);

private:
    void acceptWaiting();
    void serve(int descriptor);
    void readFrom(QLocalSocket* socket);
    void drop(QLocalSocket* socket);

    QString m_name;
    QString m_path;
    int m_listener = -1;
    QSocketNotifier* m_waiting = nullptr;
    // Taking up connections again after the system had no descriptor or memory for one.
    QTimer m_retry;
    bool m_exhaustionSaid = false;
    QSet<QLocalSocket*> m_connections;
};

} // namespace vantorel

#pragma once

#include <QObject>
#include <QStringList>
#include <expected>

class QIODevice;
class QLocalServer;

namespace vantorel {

// One running application per user: the first process listens on a socket only its user can
// reach; a later one hands its arguments over and learns that it should exit, and whether the
// running one took them (it answers each message with one byte).
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `name` is the socket's name (a per-user name by default).
    explicit SingleInstance(QString name = defaultName(), QObject* parent = nullptr);
    ~SingleInstance() override;

    static QString defaultName();

    // The largest message a running instance takes.
    static constexpr qint64 maximumMessageBytes = 64 * 1024;

    enum class Handover {
        noneRunning, // nobody listens: this process may become the one that does
        taken,
        refused, // too large, not understood, or not answered in time
    };
    // Hands `arguments` to the running instance and waits for its answer, running the event loop.
    Handover forwardToRunning(const QStringList& arguments, int timeoutMs = 2000);
    bool listen();

    enum class MessageError {
        incomplete, // nothing taken: more bytes are needed
        corrupt, // not a list of texts: the connection is of no further use
    };
    // The next message as a later process sends it: its arguments.
    static std::expected<QStringList, MessageError> readMessage(QIODevice& device);

signals:
    void argumentsReceived(const QStringList& arguments);

private:
    QString m_name;
    QLocalServer* m_server = nullptr;
};

} // namespace vantorel

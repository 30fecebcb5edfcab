#include "platform/SingleInstance.h"

#include <QDataStream>
#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>
#include <unistd.h>

namespace vantorel {

namespace {
constexpr qint64 maximumMessageBytes = SingleInstance::maximumMessageBytes;
constexpr char takenByte = '1';
constexpr char refusedByte = '0';
// Each text takes at least the four bytes of its length, so no message that fits the limit
// holds more texts than this.
constexpr quint32 maximumArguments = maximumMessageBytes / 4;
}

SingleInstance::SingleInstance(QString name, QObject* parent)
    : QObject(parent)
    , m_name(std::move(name))
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultName()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        return QStringLiteral("vantorel-%1").arg(::getuid());
    return dir + QStringLiteral("/vantorel.socket");
}

SingleInstance::Handover SingleInstance::forwardToRunning(const QStringList& arguments, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(timeoutMs))
        return Handover::noneRunning;
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out << arguments;
    // It would be refused unread.
    if (message.size() > maximumMessageBytes) return Handover::refused;
    // The answer is awaited in an event loop, so that a listener in this very thread answers too.
    QEventLoop loop;
    QObject::connect(&socket, &QLocalSocket::readyRead, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    socket.write(message);
    socket.flush();
    if (socket.bytesAvailable() == 0 && socket.state() == QLocalSocket::ConnectedState) loop.exec();
    char answer = refusedByte;
    const bool answered = socket.getChar(&answer);
    socket.disconnectFromServer();
    return answered && answer == takenByte ? Handover::taken : Handover::refused;
}

bool SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name)) {
        // A socket left behind by a process that died: nobody answered on it, so take it over.
        QLocalServer::removeServer(m_name);
        if (!m_server->listen(m_name))
            return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // A refusal is said before the connection closes, so the sender can tell its user.
                const auto refuse = [socket] {
                    socket->readAll();
                    socket->putChar(refusedByte);
                    socket->flush();
                    socket->disconnectFromServer();
                };
                if (socket->bytesAvailable() > maximumMessageBytes) {
                    refuse();
                    return;
                }
                const auto arguments = readMessage(*socket);
                if (arguments) {
                    socket->putChar(takenByte);
                    socket->flush();
                    emit argumentsReceived(*arguments);
                } else if (arguments.error() == MessageError::corrupt) {
                    refuse();
                }
            });
        }
    });
    return true;
}

std::expected<QStringList, SingleInstance::MessageError> SingleInstance::readMessage(QIODevice& device)
{
    QDataStream stream(&device);
    stream.startTransaction();
    // Read text by text rather than as one list: the stream's list reader sets memory aside for
    // as many texts as the count claims before it reads the first one.
    quint32 count = 0;
    stream >> count;
    if (stream.status() == QDataStream::Ok && count > maximumArguments) {
        stream.abortTransaction();
        return std::unexpected(MessageError::corrupt);
    }
    QStringList arguments;
    for (quint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        QString argument;
        stream >> argument;
        arguments.append(argument);
    }
    if (stream.commitTransaction()) return arguments;
    return std::unexpected(stream.status() == QDataStream::ReadPastEnd ? MessageError::incomplete : MessageError::corrupt);
}

} // namespace vantorel

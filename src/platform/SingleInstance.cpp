#include "platform/SingleInstance.h"

#include "platform/PlatformLog.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileSystemWatcher>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace vantorel {

namespace {
constexpr qint64 maximumMessageBytes = SingleInstance::maximumMessageBytes;
constexpr char takenByte = '1';
constexpr char refusedByte = '0';
// Followed by the running instance's settings folder in UTF-8, up to the end of the connection.
constexpr char otherFolderByte = 'F';
// A folder's name is far shorter; what comes beyond is not read.
constexpr qint64 maximumFolderBytes = 16 * 1024;
// Each text takes at least the four bytes of its length, so no message that fits the limit
// holds more texts than this.
constexpr quint32 maximumArguments = maximumMessageBytes / 4;
// Connections the system holds for the instance while it serves others.
constexpr int queueLength = 32;
// Between two attempts to reach a busy instance.
constexpr int attemptPauseMs = 100;

// Where the socket lies: a relative name is in the temporary folder, as the local socket that
// connects to it reads it.
QString socketPath(const QString& name)
{
    return name.startsWith(u'/') ? name : QDir::tempPath() + u'/' + name;
}

// The first text of a message that carries the sender's settings folder: a NUL character, which
// no argument of a command line can hold, then a name.
QString folderMark()
{
    return QString(QChar(u'\0')) + QStringLiteral("settings-folder:");
}

// The result of trying one advisory lock.
struct LockAttempt {
    int descriptor = -1; // held by this process when not negative
    bool heldByAnother = false;
    int error = 0; // why it could not be taken at all
};

// Takes an exclusive lock on `descriptor` (a file opened for it, or -1 with errno set).
LockAttempt lockOn(int descriptor)
{
    if (descriptor < 0) return { .error = errno };
    if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) return { .descriptor = descriptor };
    const int error = errno;
    ::close(descriptor);
    if (error == EWOULDBLOCK) return { .heldByAnother = true };
    return { .error = error };
}

QString reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Runs the event loop for `ms`, so that a listener in this very thread is served meanwhile.
void pause(qint64 ms)
{
    QEventLoop loop;
    QTimer::singleShot(int(ms), &loop, &QEventLoop::quit);
    loop.exec();
}

// Sends `message` on `socket` and waits for the answer until `deadline`: its byte, and the
// running instance's folder after the byte that announces one. None when the connection closed
// or the deadline passed before the byte.
std::optional<QByteArray> exchange(QLocalSocket& socket, const QByteArray& message, const QDeadlineTimer& deadline)
{
    QByteArray answer;
    QEventLoop loop;
    // A folder is complete once the instance closed the connection.
    const auto complete = [&] {
        return !answer.isEmpty() && (answer.front() != otherFolderByte || socket.state() != QLocalSocket::ConnectedState);
    };
    const auto take = [&] {
        if (answer.size() <= maximumFolderBytes) answer += socket.read(maximumFolderBytes + 1 - answer.size());
        if (complete()) loop.quit();
    };
    QObject::connect(&socket, &QLocalSocket::readyRead, &loop, take);
    QObject::connect(&socket, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QLocalSocket::errorOccurred, &loop, &QEventLoop::quit);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    if (!deadline.isForever()) limit.start(int(qMax<qint64>(0, deadline.remainingTime())));
    socket.write(message);
    socket.flush();
    take();
    if (!complete() && socket.state() == QLocalSocket::ConnectedState && !deadline.hasExpired()) loop.exec();
    take();
    if (answer.isEmpty()) return std::nullopt;
    return answer;
}
} // namespace

SingleInstance::SingleInstance(QString name, QObject* parent)
    : QObject(parent)
    , m_name(std::move(name))
{
    m_retry.setSingleShot(true);
    m_retry.setInterval(1000);
    connect(&m_retry, &QTimer::timeout, this, &SingleInstance::acceptWaiting);
    m_socketLook.setSingleShot(true);
    m_socketLook.setInterval(1000);
    connect(&m_socketLook, &QTimer::timeout, this, &SingleInstance::socketFileChanged);
}

SingleInstance::~SingleInstance()
{
    if (m_folderLock >= 0) ::close(m_folderLock);
    if (m_directoryLock >= 0) ::close(m_directoryLock);
    if (m_listener < 0) return;
    delete m_waiting;
    ::close(m_listener);
    ::unlink(QFile::encodeName(m_path).constData());
}

SingleInstance::FolderHold SingleInstance::holdFolder(const QString& folder)
{
    if (m_folderLock >= 0 || m_directoryLock >= 0) return FolderHold::held;
    const QString lockPath = folder + QStringLiteral("/instance.lock");
    const auto sayOnce = [this](const QString& sentence) {
        if (!m_lockTroubleSaid) qCWarning(platformLog).noquote() << sentence;
        m_lockTroubleSaid = true;
    };
    if (!QDir().mkpath(folder)) {
        sayOnce(QStringLiteral("The settings folder %1 cannot be made, so it cannot be locked").arg(folder));
        return FolderHold::unavailable;
    }
    // The folder itself stands in where the file cannot be used (something else by its name, a
    // file of another owner or without permissions). Both are taken whenever they can be, so that
    // whichever one a process could take, another one that runs on the folder is seen.
    const LockAttempt file = lockOn(::open(QFile::encodeName(lockPath).constData(),
        O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR));
    const LockAttempt directory
        = lockOn(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (file.heldByAnother || directory.heldByAnother) {
        for (const LockAttempt& attempt : { file, directory })
            if (attempt.descriptor >= 0) ::close(attempt.descriptor);
        return FolderHold::heldByAnother;
    }
    if (file.descriptor < 0 && directory.descriptor < 0) {
        sayOnce(QStringLiteral("Neither the lock file %1 (%2) nor the settings folder (%3) can be locked: another "
                               "Vantorel on these settings cannot be told, and what unfinished writes left there stays")
                    .arg(lockPath, reason(file.error), reason(directory.error)));
        return FolderHold::unavailable;
    }
    if (file.descriptor < 0)
        sayOnce(QStringLiteral("The lock file %1 cannot be used (%2); the settings folder itself is locked instead")
                    .arg(lockPath, reason(file.error)));
    m_folderLock = file.descriptor;
    m_directoryLock = directory.descriptor;
    return FolderHold::held;
}

bool SingleInstance::sameFolder(const QString& a, const QString& b)
{
    struct stat first { };
    struct stat second { };
    if (::stat(QFile::encodeName(a).constData(), &first) == 0 && ::stat(QFile::encodeName(b).constData(), &second) == 0)
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    const auto named = [](const QString& folder) {
        const QFileInfo info(folder);
        const QString canonical = info.canonicalFilePath();
        return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
    };
    return named(a) == named(b);
}

bool SingleInstance::heldByAnother(const QString& folder)
{
    // A shared lock is refused only while another process holds the exclusive one, and is let go
    // at once: a process that starts meanwhile and finds the folder taken looks again a moment
    // later (`forwardToRunning`), by when it is free.
    const auto held = [](int descriptor) {
        if (descriptor < 0) return false;
        const bool refused = ::flock(descriptor, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(descriptor);
        return refused;
    };
    const QByteArray lockPath = QFile::encodeName(folder + QStringLiteral("/instance.lock"));
    return held(::open(lockPath.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK))
        || held(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

bool SingleInstance::listening(const QString& name)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    // Connecting: its queue is full, so it lives.
    const bool connected
        = socket.state() == QLocalSocket::ConnectedState || socket.state() == QLocalSocket::ConnectingState;
    socket.abort();
    return connected;
}

QString SingleInstance::defaultName()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) return QStringLiteral("vantorel-%1").arg(::getuid());
    return dir + QStringLiteral("/vantorel.socket");
}

SingleInstance::Handover SingleInstance::forwardToRunning(const QStringList& arguments, int limitMs)
{
    const QStringList sent
        = m_settingsFolder.isEmpty() ? arguments : QStringList { folderMark() + m_settingsFolder } + arguments;
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out << sent;
    const bool fits = withinBounds(sent);

    const QDeadlineTimer deadline(limitMs);
    // While the socket of one that runs is gone, until it is made again.
    std::optional<QDeadlineTimer> reappearing;
    bool triedOtherWay = false;
    m_unreachableReason.clear();
    for (;;) {
        QLocalSocket socket;
        socket.connectToServer(m_name);
        if (socket.state() == QLocalSocket::ConnectingState) {
            // The instance's queue is full: it lives, but takes no one up just now.
            socket.abort();
        } else if (socket.state() != QLocalSocket::ConnectedState) {
            if (!m_anotherRuns || !m_anotherRuns()) return Handover::noneRunning;
            // One with other settings has no socket for this launch to wait for.
            if (const QString folder = m_folderOfAnother ? m_folderOfAnother() : QString();
                !folder.isEmpty() && !m_settingsFolder.isEmpty() && !sameFolder(folder, m_settingsFolder)) {
                m_runningFolder = folder;
                return Handover::otherFolder;
            }
            // Reached another way, it need not wait for the socket to come back.
            if (m_otherWay && !triedOtherWay) {
                triedOtherWay = true;
                if (!fits) return Handover::refused;
                if (const auto handed = m_otherWay(arguments)) return *handed;
            }
            // Where no socket can be made, none comes back: said as soon as the other one is seen
            // to run on.
            const QString unusable = unusableName(m_name);
            if (!reappearing) reappearing = QDeadlineTimer(unusable.isEmpty() ? reappearLimitMs : settleLimitMs);
            if (reappearing->hasExpired()) {
                if (!unusable.isEmpty())
                    m_unreachableReason
                        = QStringLiteral("its launch socket %1 cannot be made (%2)").arg(socketPath(m_name), unusable);
                return Handover::unreachable;
            }
        } else {
            // It would be refused unread.
            if (!fits) return Handover::refused;
            if (const auto answer = exchange(socket, message, deadline)) {
                if (answer->front() != otherFolderByte) return answer->front() == takenByte ? Handover::taken : Handover::refused;
                m_runningFolder = QString::fromUtf8(answer->mid(1, maximumFolderBytes));
                return Handover::otherFolder;
            }
            // Closed unanswered: not sent in time while the instance was busy, or the instance
            // ended, in which case nobody listens now and this process takes over.
        }
        if (deadline.hasExpired()) return Handover::refused;
        pause(deadline.isForever() ? attemptPauseMs : qMin<qint64>(attemptPauseMs, deadline.remainingTime()));
    }
}

bool SingleInstance::withinBounds(const QStringList& arguments)
{
    // As the stream writes them: a count, then each text's length and its UTF-16.
    qint64 bytes = 4;
    for (const QString& argument : arguments) {
        if (argument.toUtf8().size() > maximumArgumentBytes) return false;
        bytes += 4 + 2 * qint64(argument.size());
    }
    return bytes <= maximumMessageBytes;
}

QString SingleInstance::unusableName(const QString& name)
{
    constexpr qsizetype longest = sizeof sockaddr_un::sun_path - 1;
    if (QFile::encodeName(socketPath(name)).size() > longest)
        return QStringLiteral("its path is longer than %1 bytes").arg(longest);
    return {};
}

bool SingleInstance::listen()
{
    if (m_listener >= 0) return true;
    const QString path = socketPath(m_name);
    // Without the socket a later launch reaches this process only on the session bus: why is told
    // here, once until the socket is made.
    const auto fail = [&](const QString& why) {
        if (!m_listenTroubleSaid)
            qCWarning(platformLog).noquote()
                << QStringLiteral("The launch socket %1 could not be made (%2); a later launch can hand "
                                  "its link to this process only on the session bus")
                       .arg(path, why);
        m_listenTroubleSaid = true;
        return false;
    };
    if (const QString why = unusableName(m_name); !why.isEmpty()) return fail(why);
    const QByteArray encoded = QFile::encodeName(path);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()) + 1);

    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (descriptor < 0) return fail(reason(errno));
    const auto bind = [&] { return ::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0; };
    // A socket left behind by a process that died: nobody answered on it, so take it over.
    const bool bound = bind() || (errno == EADDRINUSE && ::unlink(encoded.constData()) == 0 && bind());
    // Only its user may connect, and nobody can before it listens.
    if (!bound || ::chmod(encoded.constData(), S_IRUSR | S_IWUSR) != 0 || ::listen(descriptor, queueLength) != 0) {
        const int error = errno;
        ::close(descriptor);
        if (bound) ::unlink(encoded.constData());
        return fail(reason(error));
    }
    m_listenTroubleSaid = false;
    m_listener = descriptor;
    m_path = path;
    m_waiting = new QSocketNotifier(qintptr(descriptor), QSocketNotifier::Read, this);
    connect(m_waiting, &QSocketNotifier::activated, this, &SingleInstance::acceptWaiting);
    if (!m_socketFile) {
        m_socketFile = new QFileSystemWatcher(this);
        connect(m_socketFile, &QFileSystemWatcher::fileChanged, this, &SingleInstance::socketFileChanged);
    }
    m_socketFile->addPath(path);
    // Removed between its making and its watch, or no watch to be had: looked at until it is
    // watched, so that its removal is never missed.
    socketFileChanged();
    return true;
}

void SingleInstance::socketFileChanged()
{
    if (m_listener < 0) {
        // Made again after a removal, but that failed: tried on.
        if (!m_path.isEmpty() && !listen()) m_socketLook.start();
        return;
    }
    struct stat info { };
    if (::lstat(QFile::encodeName(m_path).constData(), &info) == 0) {
        // Still there (its times or mode changed): watched on.
        if (!m_socketFile->files().contains(m_path) && !m_socketFile->addPath(m_path)) m_socketLook.start();
        return;
    }
    // Gone: nobody can reach this process until the socket is made again. Connections taken up
    // are served on.
    qCWarning(platformLog).noquote() << "The launch socket" << m_path << "was removed; it is made again";
    delete m_waiting;
    m_waiting = nullptr;
    ::close(m_listener);
    m_listener = -1;
    m_socketFile->removePath(m_path);
    if (!listen()) m_socketLook.start();
}

void SingleInstance::acceptWaiting()
{
    if (m_listener < 0) return;
    while (m_connections.size() < maximumConnections) {
        const int descriptor = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (descriptor >= 0) {
            m_exhaustionSaid = false;
            serve(descriptor);
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) break;
        // Out of descriptors or memory: the connection stays queued, and is taken up once there
        // is room again. The socket keeps listening all the while.
        if (!m_exhaustionSaid)
            qCWarning(platformLog).noquote() << "A launch's connection waits:" << QString::fromLocal8Bit(std::strerror(errno));
        m_exhaustionSaid = true;
        m_waiting->setEnabled(false);
        m_retry.start();
        return;
    }
    m_waiting->setEnabled(m_connections.size() < maximumConnections);
}

void SingleInstance::serve(int descriptor)
{
    auto* socket = new QLocalSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        ::close(descriptor);
        delete socket;
        return;
    }
    m_connections.insert(socket);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] { drop(socket); });
    auto* deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, this, [this, socket] {
        if (!m_connections.contains(socket)) return;
        // What came while the thread was busy elsewhere is read before the connection goes.
        socket->waitForReadyRead(0);
        drop(socket);
    });
    deadline->start(messageWaitMs);
}

void SingleInstance::readFrom(QLocalSocket* socket)
{
    if (!m_connections.contains(socket)) return;
    // The answer is written before the connection closes, so the sender can tell its user.
    const auto answer = [this, socket](char byte, const QByteArray& more = {}) {
        socket->readAll();
        socket->putChar(byte);
        socket->write(more);
        socket->flush();
        drop(socket);
    };
    if (socket->bytesAvailable() > maximumMessageBytes) return answer(refusedByte);
    auto arguments = readMessage(*socket);
    if (!arguments) {
        if (arguments.error() == MessageError::corrupt) answer(refusedByte);
        return;
    }
    if (!withinBounds(*arguments)) return answer(refusedByte);
    // A launch with other settings than ours takes nothing from here: it learns our folder.
    if (!arguments->isEmpty() && arguments->first().startsWith(folderMark())) {
        const QString folder = arguments->takeFirst().mid(folderMark().size());
        if (!m_settingsFolder.isEmpty() && !sameFolder(folder, m_settingsFolder))
            return answer(otherFolderByte, m_settingsFolder.toUtf8().left(maximumFolderBytes));
    }
    answer(takenByte);
    emit argumentsReceived(*arguments);
}

void SingleInstance::drop(QLocalSocket* socket)
{
    if (!m_connections.remove(socket)) return;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    acceptWaiting();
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

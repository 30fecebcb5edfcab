#pragma once

#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <expected>
#include <functional>
#include <optional>

class QFileSystemWatcher;
class QIODevice;
class QLocalSocket;
class QSocketNotifier;

namespace vantorel {

// One running application per user: the first process listens on a socket only its user can
// reach; a later one hands its arguments over and learns that it should exit, and whether the
// running one took them (it answers each message with one byte). A later process with another
// settings folder is told the running one's folder instead, and hands nothing over.
//
// The socket's file can go (a cleaner of the temporary folder, a user): the running process
// makes it again as soon as it is gone. A later process that finds nobody on the socket while
// another one holds the settings folder (`holdFolder`) or otherwise runs waits for the socket to
// come back rather than become a second instance, unless it reaches that one another way
// (`setOtherWay`) at once.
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
    // Whether `arguments` are within both bounds: each argument, and the message they make.
    static bool withinBounds(const QStringList& arguments);
    // Connections served at once, and how long each may take to send its message.
    static constexpr int maximumConnections = 8;
    static constexpr int messageWaitMs = 1000;
    // How long a later process waits for a running one that is busy: five minutes.
    static constexpr int handoverLimitMs = 5 * 60 * 1000;
    // How long a later process waits for the socket of one that runs to come back.
    static constexpr int reappearLimitMs = 10 * 1000;
    // Where no socket can be made, how long a later process looks again before it takes the
    // settings folder for held by one that runs: a command's look at the folder holds it a moment.
    static constexpr int settleLimitMs = 1000;

    enum class Handover {
        noneRunning, // nobody listens: this process may become the one that does
        taken,
        refused, // too large, not understood, or not answered within the limit
        unreachable, // another process runs, but its socket did not come back in time, or cannot
                     // be made at all (`unreachableReason`)
        otherFolder, // one runs with another settings folder (`runningFolder`): nothing handed over
    };

    enum class FolderHold {
        held, // by this process, until it ends
        heldByAnother,
        unavailable, // no lock could be taken there (a folder that cannot be made, no locks)
    };
    // Holds `folder` (the settings folder) for this process with advisory locks on its file
    // `instance.lock` and on the folder itself, which the system releases however the process
    // ends. Either one held by another process means the folder is held; a lock that cannot be
    // taken at all is logged once.
    FolderHold holdFolder(const QString& folder);
    // Asked when nobody is on the socket: whether another process runs all the same (it holds
    // the settings folder, or the application's name on the bus), whose socket is gone for now.
    void setAnotherRuns(std::function<bool()> runs) { m_anotherRuns = std::move(runs); }
    // Asked when another process runs but nobody is on the socket: the settings folder it runs
    // with, empty when it cannot tell.
    void setFolderOfAnother(std::function<QString()> folder) { m_folderOfAnother = std::move(folder); }
    // Asked once when another process with these settings runs but nobody is on the socket: hands
    // the arguments to it another way (the session bus), and says how that ended; none when that
    // way does not reach it either.
    using OtherWay = std::function<std::optional<Handover>(const QStringList& arguments)>;
    void setOtherWay(OtherWay way) { m_otherWay = std::move(way); }

    // The settings folder this process runs with: sent with a launch's arguments, and compared
    // with the folder a later launch sends. Empty: none is sent, and any launch is taken.
    void setSettingsFolder(const QString& folder) { m_settingsFolder = folder; }
    // The running instance's settings folder, once a handover ended with `otherFolder`.
    const QString& runningFolder() const { return m_runningFolder; }
    // Why a handover ended with `unreachable` at once: the socket cannot be made where this
    // process looks for it, so no running instance listens there. Empty when it was waited for.
    const QString& unreachableReason() const { return m_unreachableReason; }
    // Why no socket can be made at `name` whatever the folder holds (a path too long for one);
    // empty when one can.
    static QString unusableName(const QString& name);
    // Whether `a` and `b` name one folder: the same folder itself (device and inode) where both
    // exist, so that a bind mount or a link reaches it too; else the same canonical path.
    static bool sameFolder(const QString& a, const QString& b);
    // Whether another process holds `folder` (`holdFolder`) now. Only looks: takes no lock that
    // lasts and makes nothing.
    static bool heldByAnother(const QString& folder);
    // Whether a process listens on the launch socket `name` (a relative name in the temporary
    // folder), as a running instance does.
    static bool listening(const QString& name);

    // Hands `arguments` to the running instance and waits for its answer, running the event
    // loop, for as long as the instance lives, up to `limitMs` (-1: no limit). A connection the
    // instance closes unanswered is made again, so one that ended meanwhile leaves this process
    // to take over.
    Handover forwardToRunning(const QStringList& arguments, int limitMs = handoverLimitMs);
    // Listens on the socket, and makes it again whenever its file goes. A socket that cannot be
    // made is logged, with why.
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
    // The socket's file changed: made again when it is gone.
    void socketFileChanged();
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
    bool m_listenTroubleSaid = false;
    QSet<QLocalSocket*> m_connections;
    QFileSystemWatcher* m_socketFile = nullptr;
    // Looks at the socket's file where its watch could not be taken up, or where it was removed
    // before its watch was; and makes it again where that failed.
    QTimer m_socketLook;
    int m_folderLock = -1;
    int m_directoryLock = -1;
    bool m_lockTroubleSaid = false;
    std::function<bool()> m_anotherRuns;
    std::function<QString()> m_folderOfAnother;
    OtherWay m_otherWay;
    QString m_unreachableReason;
    QString m_settingsFolder;
    QString m_runningFolder;
};

} // namespace vantorel

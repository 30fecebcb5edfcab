#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <mutex>

namespace vantorel {

// Watches the way to a calendar folder that does not exist yet, or cannot be opened: the nearest
// folder above it that can be opened, for the next name on the way. The way goes through the
// symbolic links on it as the system follows them (a link that points at nothing leads on to
// the nearest folder above what it points at), and the folder that holds each link is watched
// for the link's name too, also once the calendar folder is there: a link is never changed in
// place, only replaced (as sync tools switch versions) or removed, and the watch on the folder it
// pointed at would go on telling of the old one. Those folders are mostly the home folder or the
// one where desktop programs keep their state, written to many times a second, and inotify cannot
// be told which names to report: their notices are read on a thread of its own, in batches while
// they keep coming, and only those that may lead to the calendar folder (the next name on the way
// or a link on it made, moved in or out, removed or changed in its permissions or owner, a
// watched folder itself changed or gone, notices lost) reach the main thread.
class CalendarFolderWayWatch : public QObject {
    Q_OBJECT
public:
    // A name in a folder.
    struct Name {
        QString folder;
        QByteArray name;
        bool operator==(const Name&) const = default;
    };
    // The way to a calendar folder: the links on it, and while it cannot be opened, where the way
    // stops. All empty for a folder that can be opened and lies behind no link.
    struct Way {
        QString folder; // the nearest folder above it that can be opened, past the links
        QByteArray next; // the name in `folder` that leads on
        QList<Name> links; // the links followed on the way, as far as it goes
        // The highest folder on the way, the calendar folder included, that is there but cannot
        // be opened, and why the calendar folder cannot be read, as the end of a sentence about
        // it ("it could not be opened (Permission denied)"); empty while every folder there can be.
        QString blocked;
        QString why;
        bool operator==(const Way&) const = default;
        // Whether the calendar folder can be opened: nothing on the way is waited for.
        bool reached() const { return folder.isEmpty() && blocked.isEmpty(); }
    };
    // The way to `root` as it is now.
    static Way to(const QString& root);

    explicit CalendarFolderWayWatch(QString root, QObject* parent = nullptr);
    ~CalendarFolderWayWatch() override;

    // Watches `way.folder` for `way.next`, and the folder of each link on the way for its name; an
    // empty way watches nothing. False when a folder could not be watched.
    bool follow(const Way& way);
    // The error of the call that refused to watch the way as last followed; 0 while it is watched.
    int refusal() const { return m_refusal; }
    // The folder watched for the next name on the way: none while it could not be.
    const QString& folder() const { return m_folder; }
    // How long the thread waits after a notice for those that follow it, to read them together.
    void setBatchWait(int milliseconds) { m_batchWaitMs = milliseconds; }

signals:
    // Something on the way may have changed. Sent on the main thread, once for the notices read
    // until it is received.
    void wayChanged();

private:
    bool start();
    void waitForNotices();
    // Whether any of the notices read may lead to the calendar folder.
    bool leadsOn(const char* buffer, ssize_t length);
    void lookAgain();

    QString m_root;
    Way m_way; // as last followed
    QString m_folder;
    int m_notify = -1;
    int m_refusal = 0;
    int m_stop = -1; // an event counter that ends the thread
    QThreadPool m_thread;
    std::atomic_int m_batchWaitMs { 1000 };
    std::mutex m_mutex; // guards the names watched, which the thread reads
    QHash<int, QList<QByteArray>> m_names; // by watch descriptor
    std::atomic_bool m_posted { false };
    // While a folder on the way cannot be opened, or the way cannot be watched: looked at again
    // after a pause that grows, since no notice tells of every way a folder opens (a folder
    // beyond the watched one, a file system that reports nothing).
    QTimer m_retry;
    int m_retryMs = 0;
};

} // namespace vantorel

#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <atomic>
#include <mutex>

namespace vantorel {

// Watches the nearest folder above a calendar folder that does not exist yet for the way to it.
// That folder is mostly the home folder or the one where desktop programs keep their state,
// written to many times a second, and inotify cannot be told which names to report: its notices
// are read on a thread of its own, and only those that may lead to the calendar folder (the next
// name on the way made or moved in, the watched folder itself changed or gone, notices lost)
// reach the main thread.
class CalendarFolderWayWatch : public QObject {
    Q_OBJECT
public:
    explicit CalendarFolderWayWatch(QObject* parent = nullptr);
    ~CalendarFolderWayWatch() override;

    // Watches `folder` for the name `next` in it; an empty folder watches nothing. False when
    // the folder could not be watched.
    bool follow(const QString& folder, const QByteArray& next);
    const QString& folder() const { return m_folder; }

signals:
    // Something on the way may have changed. Sent on the main thread, once for the notices read
    // until it is received.
    void wayChanged();

private:
    bool start();
    void waitForNotices();
    // Whether any of the notices read may lead to the calendar folder.
    bool leadsOn(const char* buffer, ssize_t length);

    int m_notify = -1;
    int m_stop = -1; // an event counter that ends the thread
    QThreadPool m_thread;
    QString m_folder;
    std::mutex m_mutex; // guards the two below, which the thread reads
    int m_watch = -1;
    QByteArray m_next;
    std::atomic_bool m_posted { false };
};

} // namespace vantorel

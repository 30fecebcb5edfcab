#include "calendar/CalendarFolderWayWatch.h"

#include <QFile>
#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace vantorel {

CalendarFolderWayWatch::CalendarFolderWayWatch(QObject* parent)
    : QObject(parent)
{
    m_thread.setMaxThreadCount(1);
}

CalendarFolderWayWatch::~CalendarFolderWayWatch()
{
    if (m_stop >= 0) {
        const quint64 one = 1;
        // An event counter takes eight bytes at once, unless it would overflow.
        [[maybe_unused]] const ssize_t written = ::write(m_stop, &one, sizeof one);
    }
    m_thread.waitForDone();
    if (m_notify >= 0) ::close(m_notify);
    if (m_stop >= 0) ::close(m_stop);
}

bool CalendarFolderWayWatch::start()
{
    if (m_notify >= 0) return true;
    m_notify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    m_stop = ::eventfd(0, EFD_CLOEXEC);
    if (m_notify < 0 || m_stop < 0) {
        if (m_notify >= 0) ::close(m_notify);
        if (m_stop >= 0) ::close(m_stop);
        m_notify = m_stop = -1;
        return false;
    }
    m_thread.start([this] { waitForNotices(); });
    return true;
}

bool CalendarFolderWayWatch::follow(const QString& folder, const QByteArray& next)
{
    if (folder.isEmpty() && m_folder.isEmpty()) return true;
    if (!folder.isEmpty() && !start()) return false;
    // The next folder on the way made or moved in, and the watched folder changed or gone.
    constexpr uint32_t events = IN_CREATE | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
    // Watching the same folder again gives its descriptor again; another folder gets a new one.
    const int watch = folder.isEmpty() ? -1 : ::inotify_add_watch(m_notify, QFile::encodeName(folder).constData(), events);
    int before = -1;
    {
        const std::lock_guard lock(m_mutex);
        before = std::exchange(m_watch, watch);
        m_next = next;
    }
    if (before >= 0 && before != watch) ::inotify_rm_watch(m_notify, before);
    m_folder = watch >= 0 ? folder : QString();
    return watch >= 0 || folder.isEmpty();
}

// Runs on the thread until the watch goes.
void CalendarFolderWayWatch::waitForNotices()
{
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        pollfd waited[2] = { { m_notify, POLLIN, 0 }, { m_stop, POLLIN, 0 } };
        if (::poll(waited, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (waited[1].revents) return;
        bool leads = false;
        for (;;) {
            const ssize_t n = ::read(m_notify, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            leads = leadsOn(buffer, n) || leads;
        }
        // One report at a time: notices that come while one is on its way are covered by it.
        if (!leads || m_posted.exchange(true)) continue;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_posted = false;
                emit wayChanged();
            },
            Qt::QueuedConnection);
    }
}

bool CalendarFolderWayWatch::leadsOn(const char* buffer, ssize_t length)
{
    const std::lock_guard lock(m_mutex);
    for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= length;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += ssize_t(sizeof(inotify_event)) + event->len;
        if (event->mask & IN_Q_OVERFLOW) return true;
        // A folder watched before, or a name beside the way (which may be a link, so made
        // files count as well as folders when they bear the name).
        if (event->wd != m_watch) continue;
        if (event->len == 0 || m_next == event->name) return true;
    }
    return false;
}

} // namespace vantorel

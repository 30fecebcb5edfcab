#include "calendar/CalendarFolderWayWatch.h"

#include "calendar/FolderWatchCalls.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantorel {

namespace {

// Looks again at a way that cannot be opened after one second at first, at most every eight.
constexpr int firstRetryMs = 1000;
constexpr int lastRetryMs = 8000;
// The most links followed on a way, as many as the system follows: a loop ends there.
constexpr int mostLinks = 40;

// `path` (absolute) with the links on it followed as the system follows them, for as long as its
// names are there; the rest as written. The links followed are added to `links`.
QString followLinks(const QString& path, QList<CalendarFolderWayWatch::Name>& links)
{
    QStringList ahead = path.split(u'/', Qt::SkipEmptyParts);
    QString at; // the names followed, none of them a link; empty: the top folder
    int followed = 0;
    while (!ahead.isEmpty()) {
        const QString name = ahead.takeFirst();
        if (name == u'.') continue;
        // Lexically: no name in `at` is a link.
        if (name == QLatin1String("..")) {
            at.truncate(std::max<qsizetype>(at.lastIndexOf(u'/'), 0));
            continue;
        }
        const QString here = at + u'/' + name;
        const QByteArray native = QFile::encodeName(here);
        struct stat info { };
        if (::lstat(native.constData(), &info) != 0) return (QStringList(here) + ahead).join(u'/');
        if (!S_ISLNK(info.st_mode)) {
            at = here;
            continue;
        }
        const CalendarFolderWayWatch::Name link { at.isEmpty() ? QStringLiteral("/") : at, QFile::encodeName(name) };
        if (!links.contains(link)) links.append(link);
        char target[PATH_MAX];
        const ssize_t length = ++followed > mostLinks ? -1 : ::readlink(native.constData(), target, sizeof target);
        if (length <= 0 || size_t(length) == sizeof target) return (QStringList(here) + ahead).join(u'/');
        const QString to = QFile::decodeName(QByteArray(target, length));
        if (to.startsWith(u'/')) at.clear();
        ahead = to.split(u'/', Qt::SkipEmptyParts) + ahead;
    }
    return at.isEmpty() ? QStringLiteral("/") : at;
}

} // namespace

CalendarFolderWayWatch::Way CalendarFolderWayWatch::to(const QString& root)
{
    Way way;
    // Past the links: a link that points at nothing is followed to the nearest folder on the way
    // to what it points at.
    QString at = followLinks(QFileInfo(root).absoluteFilePath(), way.links);
    QString below;
    for (;;) {
        const QByteArray native = QFile::encodeName(at);
        struct stat info { };
        // A folder there (else missing, a file in its place, or behind a folder that cannot be
        // searched: the way goes on above).
        if (::stat(native.constData(), &info) == 0 && S_ISDIR(info.st_mode)) {
            if (::access(native.constData(), R_OK | X_OK) == 0) {
                // There: only the links on the way are watched.
                if (below.isEmpty()) return way;
                way.folder = at;
                way.next = QFile::encodeName(QFileInfo(below).fileName());
                return way;
            }
            const QString error = qt_error_string(errno);
            way.blocked = at;
            way.why = below.isEmpty()
                ? QStringLiteral("it could not be opened (%1)").arg(error)
                : QStringLiteral("%1, on the way to it, could not be opened (%2)").arg(at, error);
        }
        const QString above = QFileInfo(at).absolutePath();
        if (above == at) return way;
        below = std::exchange(at, above);
    }
}

CalendarFolderWayWatch::CalendarFolderWayWatch(QString root, QObject* parent)
    : QObject(parent)
    , m_root(std::move(root))
{
    m_thread.setMaxThreadCount(1);
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &CalendarFolderWayWatch::lookAgain);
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
    m_notify = FolderWatchCalls::open();
    m_refusal = m_notify < 0 ? errno : 0;
    m_stop = m_notify < 0 ? -1 : ::eventfd(0, EFD_CLOEXEC);
    if (m_notify >= 0 && m_stop < 0) m_refusal = errno;
    if (m_notify < 0 || m_stop < 0) {
        if (m_notify >= 0) ::close(m_notify);
        if (m_stop >= 0) ::close(m_stop);
        m_notify = m_stop = -1;
        return false;
    }
    m_thread.start([this] { waitForNotices(); });
    return true;
}

bool CalendarFolderWayWatch::follow(const Way& way)
{
    const bool moved = !(way == m_way);
    m_way = way;
    QHash<QString, QList<QByteArray>> wanted; // the names, by folder
    if (!way.folder.isEmpty()) wanted[way.folder].append(way.next);
    for (const Name& link : way.links)
        wanted[link.folder].append(link.name);
    m_refusal = 0;
    bool watched = wanted.isEmpty() || start();
    QHash<int, QList<QByteArray>> names;
    m_folder.clear();
    for (auto it = wanted.cbegin(); watched && it != wanted.cend(); ++it) {
        // The next folder on the way or a link made, moved in or out, removed or changed in its
        // permissions or owner, and the watched folder changed or gone.
        constexpr uint32_t events = IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_ATTRIB | IN_DELETE_SELF
            | IN_MOVE_SELF;
        // Watching the same folder again gives its descriptor again; another folder gets a new one.
        const int watch = FolderWatchCalls::add(m_notify, QFile::encodeName(it.key()), events);
        if (watch < 0) {
            m_refusal = errno;
            watched = false;
            break;
        }
        names[watch] += it.value();
        if (it.key() == way.folder) m_folder = way.folder;
    }
    QHash<int, QList<QByteArray>> before;
    {
        const std::lock_guard lock(m_mutex);
        before = std::exchange(m_names, names);
    }
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (!names.contains(it.key())) ::inotify_rm_watch(m_notify, it.key());
    if (way.blocked.isEmpty() && watched) {
        m_retry.stop();
    } else if (moved || !m_retry.isActive()) {
        m_retryMs = firstRetryMs;
        m_retry.start(m_retryMs);
    }
    return watched;
}

void CalendarFolderWayWatch::lookAgain()
{
    const bool moved = !(to(m_root) == m_way);
    m_retryMs = moved ? firstRetryMs : std::min(2 * m_retryMs, lastRetryMs);
    m_retry.start(m_retryMs);
    if (moved) emit wayChanged();
}

// Runs on the thread until the watch goes.
void CalendarFolderWayWatch::waitForNotices()
{
    // Named for whoever lists the process's threads.
    ::pthread_setname_np(::pthread_self(), "way watch");
    // The wait may end a quarter of a second late, with another wake-up of the processor.
    ::prctl(PR_SET_TIMERSLACK, 250'000'000UL);
    alignas(inotify_event) char buffer[16 * 1024];
    // While notices keep coming (a busy folder), they are read together after a wait: the thread
    // wakes about once a second however often the folder is written to. A first notice after a
    // quiet time is read at once.
    bool quiet = true;
    for (;;) {
        pollfd waited[2] = { { m_stop, POLLIN, 0 }, { m_notify, POLLIN, 0 } };
        if (::poll(waited, quiet ? 2 : 1, quiet ? -1 : m_batchWaitMs.load()) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (waited[0].revents) return;
        bool leads = false;
        quiet = true;
        for (;;) {
            const ssize_t n = ::read(m_notify, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            quiet = false;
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
        const auto names = m_names.constFind(event->wd);
        if (names == m_names.cend()) continue;
        if (event->len == 0) return true;
        if (std::any_of(names->cbegin(), names->cend(), [&](const QByteArray& n) { return n == event->name; }))
            return true;
    }
    return false;
}

} // namespace vantorel

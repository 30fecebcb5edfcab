/*
 * Reads calendars from a folder tree. Each subfolder of the root, or a symlink that resolves
 * inside it, is a collection, and each .ics file in it is one item parsed by CalendarItemParser.
 * scan() rebuilds the collections and the index of item identifiers, reusing parsed records for
 * files whose size, times and inode are unchanged. ensureScanned() rescans when the store is dirty
 * or the last scan is too old. A QFileSystemWatcher marks the store dirty and, after 300 ms of
 * quiet, emits changed(). Completing a reminder rereads its file, checks it is the version last
 * handed out, and replaces it in one rename.
 */
#include "platform/linux/LinuxCalendarStore.h"

#include "platform/linux/CalendarItemParser.h"
#include "platform/linux/ReminderCompletion.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantorel {

namespace {

// A calendar identifier is one of these prefixes followed by the folder name, so one folder can be
// listed both as an event calendar and as a task calendar.
const QString eventPrefix = QStringLiteral("events/");
const QString taskPrefix = QStringLiteral("tasks/");
// Bounds for a displayname file: the bytes read and the characters kept from its first line.
constexpr qsizetype maximumTitleBytes = 4096;
constexpr qsizetype maximumTitleCharacters = 256;

struct ReadOutcome {
    // retry, the default, means the file could not be read this time. skip means a file that is
    // looked at but not parsed (not a regular file, or too large). ok carries the bytes.
    enum Kind { ok, skip, retry } kind = retry;
    QByteArray data;
    struct stat info { };
};

// Two stats describe the same unchanged file when size, inode and modification time, to the
// nanosecond, all match.
bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_size == b.st_size && a.st_ino == b.st_ino && a.st_mtim.tv_sec == b.st_mtim.tv_sec
        && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Reads a regular file of at most `limit` bytes; a file that changes while it is read is read
// once more before it is given up for this time.
ReadOutcome readFile(const QString& path, qsizetype limit)
{
    const QByteArray native = QFile::encodeName(path);
    for (int attempt = 0; attempt < 2; ++attempt) {
        ReadOutcome out;
        // O_NONBLOCK keeps the open from waiting on a FIFO, which the check below then skips as
        // not regular; O_NOCTTY keeps a terminal from becoming the controlling terminal.
        const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) return out;
        struct stat before { };
        if (::fstat(fd, &before) != 0) {
            ::close(fd);
            return out;
        }
        out.info = before;
        if (!S_ISREG(before.st_mode) || before.st_size > limit) {
            ::close(fd);
            out.kind = ReadOutcome::skip;
            return out;
        }
        QByteArray data;
        // One byte more than the stated size, so the loop can see that the file grew while it was
        // read.
        data.resize(qsizetype(before.st_size) + 1);
        qsizetype used = 0;
        bool failed = false;
        // Reads until end of file or until more than `limit` bytes arrive; the buffer never grows
        // past limit + 1. Example: limit 4096 and a stated size of 100 give a 101-byte buffer. If
        // the file grew, the buffer becomes min(101 * 2 + 4096, 4097), which is 4097.
        while (used <= limit) {
            if (used == data.size()) data.resize(std::min<qsizetype>(data.size() * 2 + 4096, limit + 1));
            const ssize_t n = ::read(fd, data.data() + used, size_t(data.size() - used));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                failed = true;
                break;
            }
            if (n == 0) break;
            used += n;
        }
        struct stat after { };
        const bool statted = ::fstat(fd, &after) == 0;
        ::close(fd);
        // A read error or a failed stat gives retry.
        if (failed || !statted) return out;
        if (used > limit) {
            out.kind = ReadOutcome::skip;
            return out;
        }
        // The file changed during the read (its stat differs, or the byte count is not the size
        // stated first), so it is read once more. If the second attempt also sees a change, the
        // result is retry.
        if (!sameFile(before, after) || used != before.st_size) continue;
        data.resize(used);
        out.kind = ReadOutcome::ok;
        out.data = std::move(data);
        return out;
    }
    return {};
}

// Writes a new version of a file through a temporary file in the same folder and a rename, so
// that the file is whole either way. Every write is checked (a buffered writer can report a
// short write as success). Refuses, with an empty reason, when the file is no longer `expected`.
std::expected<void, QString> replaceFile(
    const QString& path, const QByteArray& data, const struct stat& expected)
{
    const QFileInfo info(path);
    QByteArray pattern
        = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName()) + ".XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return std::unexpected(QString::fromLocal8Bit(std::strerror(errno)));
    auto fail = [&](int error) {
        ::close(fd);
        ::unlink(pattern.constData());
        return std::unexpected(QString::fromLocal8Bit(std::strerror(error)));
    };
    // The new version keeps the permission bits of the version it replaces.
    if (::fchmod(fd, expected.st_mode & 07777) != 0) return fail(errno);
    // Only root can give a file to another owner; a failed chown is ignored and the file keeps the
    // writer's ownership.
    if (::geteuid() == 0) (void)!::fchown(fd, expected.st_uid, expected.st_gid);
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes is treated as EIO, so the loop cannot spin forever.
        if (n <= 0) return fail(n < 0 ? errno : EIO);
        done += n;
    }
    // The data reaches the disk before the rename makes it visible.
    if (::fsync(fd) != 0) return fail(errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(pattern.constData());
        return std::unexpected(QString::fromLocal8Bit(std::strerror(error)));
    }
    struct stat now { };
    const QByteArray target = QFile::encodeName(path);
    // Checked just before the rename. If the target no longer matches the stat the caller read,
    // the new version is dropped, and the empty reason tells the caller the file changed.
    if (::stat(target.constData(), &now) != 0 || !sameFile(now, expected)) {
        ::unlink(pattern.constData());
        return std::unexpected(QString());
    }
    if (::rename(pattern.constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(pattern.constData());
        return std::unexpected(QString::fromLocal8Bit(std::strerror(error)));
    }
    return {};
}

QString displayName(const QString& folder)
{
    const ReadOutcome read = readFile(folder + QStringLiteral("/displayname"), maximumTitleBytes);
    if (read.kind != ReadOutcome::ok) return {};
    const QString text = QString::fromUtf8(read.data);
    QString line;
    for (QChar c : text) {
        // Only the first line counts, whichever line break ends it.
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) break;
        const auto category = c.category();
        // Control and format characters, such as direction marks, are dropped from the title.
        if (category == QChar::Other_Control || category == QChar::Other_Format) continue;
        line.append(c);
    }
    line = line.trimmed();
    if (line.size() > maximumTitleCharacters) line = line.left(maximumTitleCharacters);
    // Cutting at 256 UTF-16 units can split a surrogate pair, so a trailing high surrogate is
    // removed.
    if (!line.isEmpty() && line.back().isHighSurrogate()) line.chop(1);
    return line;
}

QStringList entriesOf(const QString& folder)
{
    QStringList names;
    const QByteArray native = QFile::encodeName(folder);
    DIR* dir = ::opendir(native.constData());
    if (!dir) return names;
    while (const dirent* d = ::readdir(dir)) {
        // Hidden entries, which include "." and "..", are never listed.
        if (d->d_name[0] == '.') continue;
        names.append(QFile::decodeName(d->d_name));
    }
    ::closedir(dir);
    // Sorted by name; scan() relies on this to walk the old and new listings side by side.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

LinuxCalendarStore::LinuxCalendarStore(QString root, QObject* parent)
    : CalendarStore(parent)
    , m_root(QDir::cleanPath(root))
{
    // The root folder's own name is shown as the source title of every calendar.
    m_sourceTitle = QFileInfo(m_root).fileName();
    setUserAddresses(addressesFromEnvironment());
    m_debounce.setSingleShot(true);
    // Changes that arrive within 300 ms of one another produce a single changed().
    m_debounce.setInterval(300);
    // After the quiet period the store is marked dirty again, because a query may have scanned
    // during the wait. Watches are renewed in case folders came or went, and then listeners are
    // told.
    connect(&m_debounce, &QTimer::timeout, this, [this] {
        m_dirty = true;
        watch();
        emit changed();
    });
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &LinuxCalendarStore::onDiskChange);
    watch();
}

LinuxCalendarStore::~LinuxCalendarStore() = default;

QString LinuxCalendarStore::defaultRoot()
{
    // VANTOREL_CALENDAR_DIR wins when set; otherwise the folder is vantorel/calendars under the
    // user's generic data location.
    const QString chosen = qEnvironmentVariable("VANTOREL_CALENDAR_DIR");
    if (!chosen.isEmpty()) return chosen;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/vantorel/calendars");
}

QStringList LinuxCalendarStore::addressesFromEnvironment()
{
    // A comma-separated list; empty parts are dropped and the rest are normalized by
    // setUserAddresses.
    return qEnvironmentVariable("VANTOREL_USER_EMAILS").split(u',', Qt::SkipEmptyParts);
}

void LinuxCalendarStore::setUserAddresses(const QStringList& addresses)
{
    QSet<QString> normalized;
    for (const QString& a : addresses) {
        const QString n = CalendarItemParser::normalizedAddress(a);
        if (!n.isEmpty()) normalized.insert(n);
    }
    // The same set after normalization needs no rereading; addresses that normalize to empty are
    // ignored.
    if (normalized == m_user) return;
    m_user = normalized;
    // Records hold who the user is; read everything again.
    m_collections.clear();
    // The index holds positions into m_collections, so it is cleared along with them.
    m_index.clear();
    m_dirty = true;
}

int LinuxCalendarStore::authorizationStatus(CalendarEntityType) const
{
    const QByteArray native = QFile::encodeName(m_root);
    struct stat info { };
    // A missing root is notDetermined, because requestFullAccess can create it; any other stat
    // failure is denied.
    if (::stat(native.constData(), &info) != 0)
        return errno == ENOENT ? CalendarAuthorizationStatus::notDetermined
                               : CalendarAuthorizationStatus::denied;
    // The root must be a folder that can be listed and entered.
    if (!S_ISDIR(info.st_mode) || ::access(native.constData(), R_OK | X_OK) != 0)
        return CalendarAuthorizationStatus::denied;
    return CalendarAuthorizationStatus::fullAccess;
}

QCoro::Task<CalendarAccessResult> LinuxCalendarStore::requestFullAccess(CalendarEntityType type)
{
    const int status = authorizationStatus(type);
    if (status == CalendarAuthorizationStatus::fullAccess)
        co_return CalendarAccessResult { true, std::nullopt };
    // Only a missing root is created; a denied root stays denied.
    if (status != CalendarAuthorizationStatus::notDetermined)
        co_return CalendarAccessResult { false, std::nullopt };
    const QString parent = QFileInfo(m_root).absolutePath();
    const QByteArray native = QFile::encodeName(m_root);
    // mkpath creates the parent folders. The root itself is made with mode 0700, so only its owner
    // can read it, and EEXIST (created in the meantime) is accepted.
    if (!QDir().mkpath(parent) || (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)) {
        const int error = errno;
        co_return CalendarAccessResult { false,
            QStringLiteral("The calendar folder %1 could not be created: %2")
                .arg(m_root, QString::fromLocal8Bit(std::strerror(error))) };
    }
    // Dirty so the next query scans the new folder; watch() starts watching it now.
    m_dirty = true;
    watch();
    co_return CalendarAccessResult { authorizationStatus(type) == CalendarAuthorizationStatus::fullAccess,
        std::nullopt };
}

std::optional<QString> LinuxCalendarStore::resolveInside(const QString& path) const
{
    // Both paths are canonical, with symlinks and ".." resolved; a path that does not exist gives
    // an empty string.
    const QString canonicalRoot = QFileInfo(m_root).canonicalFilePath();
    const QString resolved = QFileInfo(path).canonicalFilePath();
    if (canonicalRoot.isEmpty() || resolved.isEmpty()) return std::nullopt;
    // The added slash keeps a sibling such as "calendars2" from passing as inside "calendars".
    if (!resolved.startsWith(canonicalRoot + u'/')) return std::nullopt;
    return resolved;
}

void LinuxCalendarStore::ensureScanned()
{
    // When every folder is watched, changes reach the store through the watcher, so the longer of
    // the two lifetimes applies.
    const int lifetime = m_watchComplete ? std::max(m_scanLifetime, m_watchedScanLifetime) : m_scanLifetime;
    if (m_dirty || !m_lastScan.isValid() || m_lastScan.elapsed() >= lifetime) scan();
}

bool LinuxCalendarStore::load(FileEntry& entry)
{
    const ReadOutcome read = readFile(entry.path, CalendarItemParser::maximumFileBytes);
    // On retry the key and record are cleared, so the next scan sees a changed key and loads the
    // file again; the caller gets false.
    if (read.kind == ReadOutcome::retry) {
        entry.key = {};
        entry.record.reset();
        return false;
    }
    // The key comes from the stat of the bytes just read: size, modification and change times in
    // nanoseconds, and inode. A skipped file keeps its key with no record, so it is not read again
    // until it changes.
    entry.key = { qint64(read.info.st_size),
        qint64(read.info.st_mtim.tv_sec) * 1'000'000'000 + read.info.st_mtim.tv_nsec,
        qint64(read.info.st_ctim.tv_sec) * 1'000'000'000 + read.info.st_ctim.tv_nsec,
        quint64(read.info.st_ino) };
    entry.record.reset();
    if (read.kind == ReadOutcome::ok) {
        // A file that does not parse keeps its key but has no record, and it is not parsed again
        // until it changes.
        if (auto record = CalendarItemParser::parse(read.data, m_zones, m_user))
            entry.record = std::make_shared<const CalendarItemRecord>(std::move(*record));
    }
    return true;
}

void LinuxCalendarStore::scan()
{
    // The old collections are moved aside. previousByName points into `previous`, which stays
    // unchanged until scan() returns.
    std::vector<Collection> previous = std::move(m_collections);
    QHash<QString, Collection*> previousByName;
    for (Collection& c : previous)
        previousByName.insert(c.name, &c);
    m_collections.clear();
    m_index.clear();
    // Cleared before reading, so a change noticed during the scan marks the store dirty again.
    m_dirty = false;
    m_lastScan.start();

    // Without access the store is left empty, and the watched folders are brought in line with the
    // disk.
    if (authorizationStatus(CalendarEntityType::event) != CalendarAuthorizationStatus::fullAccess) {
        watch();
        return;
    }
    for (const QString& name : entriesOf(m_root)) {
        const QString path = m_root + u'/' + name;
        struct stat link { };
        if (::lstat(QFile::encodeName(path).constData(), &link) != 0) continue;
        QString folder = path;
        // A symlinked collection counts only when it resolves inside the root, and its resolved
        // path is then used.
        if (S_ISLNK(link.st_mode)) {
            auto inside = resolveInside(path);
            if (!inside) continue;
            folder = *inside;
        }
        if (!QFileInfo(folder).isDir()) continue;
        Collection c;
        c.name = name;
        c.path = folder;
        c.title = displayName(folder);
        if (c.title.isEmpty()) c.title = name;
        // The collection is writable when its folder allows both writing and entering.
        c.writable = ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;

        const QByteArray nativeFolder = QFile::encodeName(folder);
        // The files are statted relative to this descriptor; a folder that cannot be opened is
        // left out of the scan.
        const int dirFd = ::open(nativeFolder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd < 0) continue;
        QSet<QString> uids;
        // Both listings are sorted by name: walk the old one alongside to find unchanged files.
        Collection* old = previousByName.value(name);
        size_t oldIndex = 0;
        for (const QString& fileName : entriesOf(folder)) {
            if (!fileName.endsWith(QLatin1String(".ics"), Qt::CaseInsensitive)) continue;
            const QByteArray nativeName = QFile::encodeName(fileName);
            struct stat info { };
            // Symlinks are not followed here, so each one can be checked against the root first.
            if (::fstatat(dirFd, nativeName.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
            QString filePath = folder + u'/' + fileName;
            if (S_ISLNK(info.st_mode)) {
                auto inside = resolveInside(filePath);
                if (!inside || ::stat(QFile::encodeName(*inside).constData(), &info) != 0) continue;
                filePath = *inside;
            }
            if (!S_ISREG(info.st_mode)) continue;
            const FileKey key { qint64(info.st_size),
                qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec,
                qint64(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec, quint64(info.st_ino) };
            FileEntry entry;
            // The old position advances while its names sort before this one. Both lists come from
            // entriesOf in the same order, so the whole walk is linear.
            while (old && oldIndex < old->files.size() && old->files[oldIndex].name < fileName)
                ++oldIndex;
            FileEntry* same = old && oldIndex < old->files.size() ? &old->files[oldIndex] : nullptr;
            // A file is reused only when its name, stat key and resolved path all match; its
            // parsed record moves over without being read again.
            if (same && same->name == fileName && same->key == key && same->path == filePath) {
                entry = std::move(*same);
            } else {
                entry.name = fileName;
                entry.path = filePath;
                // A file over the limit gets its key but no record, so it stays unread until its
                // key changes.
                if (key.size > CalendarItemParser::maximumFileBytes)
                    entry.key = key; // kept as skipped until it changes
                else
                    load(entry);
            }
            // Duplicate marks are worked out again on every scan.
            entry.duplicate = false;
            if (entry.record) {
                const QString& uid = entry.record->uid;
                // Within one collection, the first file in name order keeps a uid; a later file
                // with the same uid is hidden. Example: a.ics and b.ics both with uid X make b.ics
                // the duplicate. Files with an empty uid are never duplicates.
                if (!uid.isEmpty() && uids.contains(uid))
                    entry.duplicate = true;
                else if (!uid.isEmpty())
                    uids.insert(uid);
                if (!entry.duplicate) (entry.record->isTodo ? c.hasTodos : c.hasEvents) = true;
            }
            c.files.push_back(std::move(entry));
        }
        ::close(dirFd);
        m_collections.push_back(std::move(c));
    }
    // The index maps "folder/file", the same form as item identifiers, to positions in
    // m_collections rather than to pointers.
    for (size_t ci = 0; ci < m_collections.size(); ++ci) {
        const Collection& c = m_collections[ci];
        for (size_t fi = 0; fi < c.files.size(); ++fi)
            m_index.insert(c.name + u'/' + c.files[fi].name, { ci, fi });
    }
    watch();
}

QList<CalendarStoreCalendar> LinuxCalendarStore::calendars(CalendarEntityType type)
{
    ensureScanned();
    QList<CalendarStoreCalendar> result;
    for (const Collection& c : m_collections) {
        // A collection without items is offered as a calendar.
        const bool listed = type == CalendarEntityType::event ? (c.hasEvents || !c.hasTodos) : c.hasTodos;
        if (!listed) continue;
        result.append({ (type == CalendarEntityType::event ? eventPrefix : taskPrefix) + c.name, c.title,
            m_sourceTitle, false, c.writable });
    }
    return result;
}

QList<CalendarStoreEvent> LinuxCalendarStore::events(
    TimePoint start, TimePoint end, const QStringList& calendarIdentifiers, const QTimeZone& localZone)
{
    ensureScanned();
    const QSet<QString> wanted(calendarIdentifiers.cbegin(), calendarIdentifiers.cend());
    QList<CalendarStoreEvent> result;
    // At least one instance per file as a rule: growing a list of thousands costs more.
    qsizetype files = 0;
    for (const Collection& c : m_collections)
        if (wanted.contains(eventPrefix + c.name)) files += qsizetype(c.files.size());
    result.reserve(files);
    for (const Collection& c : m_collections) {
        const QString calendarID = eventPrefix + c.name;
        if (!wanted.contains(calendarID)) continue;
        for (const FileEntry& f : c.files) {
            if (!f.record || f.record->isTodo || f.duplicate) continue;
            const CalendarItemRecord& r = *f.record;
            const QString itemID = c.name + u'/' + f.name;
            for (const ItemInstance& i : r.instances(start, end, localZone)) {
                // A negative entry stands for the main entry; any other value indexes the
                // overrides.
                const CalendarEntry& e = i.entry < 0 ? *r.main : r.overrides[i.entry];
                CalendarStoreEvent ev;
                ev.eventIdentifier = itemID;
                ev.calendarItemIdentifier = itemID;
                ev.calendarIdentifier = calendarID;
                ev.calendarTitle = c.title;
                ev.title = e.summary;
                ev.startDate = i.start;
                ev.endDate = i.end;
                const std::optional<ItemTime>& startTime
                    = e.start ? e.start : (r.main ? r.main->start : e.recurrenceId);
                ev.isAllDay = startTime && startTime->isDate;
                ev.status = e.status;
                ev.availability = e.availability;
                ev.url = e.url;
                ev.location = e.location;
                ev.notes = e.description;
                ev.hasAlarms = e.hasAlarms;
                ev.organizerIsCurrentUser = e.organizerIsCurrentUser;
                ev.currentUserAttendeeStatuses = e.currentUserStatuses;
                result.append(std::move(ev));
            }
        }
    }
    return result;
}

CalendarStoreReminder LinuxCalendarStore::reminderOf(const Collection& c, const FileEntry& f) const
{
    const CalendarEntry& e = *f.record->main;
    CalendarStoreReminder r;
    r.calendarItemIdentifier = c.name + u'/' + f.name;
    r.calendarIdentifier = taskPrefix + c.name;
    r.calendarTitle = c.title;
    r.calendarAllowsContentModifications = c.writable;
    r.title = e.summary.value_or(QString());
    if (e.due) {
        // A due date without a time carries neither a time nor a zone.
        DueDateComponents due { e.due->date, std::nullopt, std::nullopt };
        if (!e.due->isDate) {
            due.time = e.due->time;
            // A zone the system knows is passed on unchanged.
            if (e.due->zone && e.due->zone->system.isValid()) {
                due.timeZone = e.due->zone->system;
            } else if (e.due->zone) {
                // A zone only the file defines: the same moment, written in UTC.
                if (auto moment = e.due->zone->moment(e.due->date, e.due->time)) {
                    const QDateTime utc = TimePoints::toDateTime(*moment, QTimeZone::utc());
                    due = { utc.date(), utc.time(), QTimeZone::utc() };
                }
            }
        }
        r.dueDateComponents = due;
    }
    r.location = e.location;
    r.notes = e.description;
    r.isCompleted = e.completed;
    return r;
}

QCoro::Task<QList<CalendarStoreReminder>> LinuxCalendarStore::incompleteReminders(
    TimePoint start, TimePoint end, const QStringList& calendarIdentifiers, const QTimeZone& localZone)
{
    ensureScanned();
    const QSet<QString> wanted(calendarIdentifiers.cbegin(), calendarIdentifiers.cend());
    QList<CalendarStoreReminder> result;
    for (const Collection& c : m_collections) {
        if (!wanted.contains(taskPrefix + c.name)) continue;
        for (const FileEntry& f : c.files) {
            if (!f.record || !f.record->isTodo || f.duplicate || !f.record->main) continue;
            const CalendarEntry& e = *f.record->main;
            if (e.completed || e.cancelled || !e.due) continue;
            const auto due = e.due->moment(localZone);
            // Both ends of the range are inclusive; a due time that gives no moment in the local
            // zone is left out.
            if (due && *due >= start && *due <= end) result.append(reminderOf(c, f));
        }
    }
    co_return result;
}

std::optional<LinuxCalendarStore::Located> LinuxCalendarStore::locate(const QString& identifier)
{
    ensureScanned();
    const auto it = m_index.constFind(identifier);
    if (it == m_index.constEnd()) return std::nullopt;
    Collection& c = m_collections[it->first];
    // The pointers stay valid only until the next scan, which replaces m_collections.
    return Located { &c, &c.files[it->second] };
}

std::optional<CalendarStoreReminder> LinuxCalendarStore::reminder(const QString& identifier)
{
    const auto found = locate(identifier);
    if (!found) return std::nullopt;
    FileEntry& f = *found->file;
    const FileKey before = f.key;
    // The file is read again, so the reminder matches the disk. If it cannot be read now, the
    // store is marked dirty and nothing is returned.
    if (!load(f)) {
        m_dirty = true;
        return std::nullopt;
    }
    // The file changed since the last scan, so the next query rescans.
    if (!(f.key == before)) m_dirty = true;
    if (!f.record || !f.record->isTodo || !f.record->main || f.duplicate) return std::nullopt;
    // The key of the version handed out; saveCompletedReminder refuses to write over any other
    // version.
    m_handedOut.insert(identifier, f.key);
    return reminderOf(*found->collection, f);
}

std::expected<void, QString> LinuxCalendarStore::saveCompletedReminder(
    const QString& identifier, TimePoint completionDate)
{
    const QString changedText = QStringLiteral("The reminder’s file changed since it was read.");
    const auto found = locate(identifier);
    if (!found) return std::unexpected(QStringLiteral("The reminder is no longer in the calendar folder."));
    FileEntry& f = *found->file;
    // The reminder must still be the one the caller last read, not merely the one last scanned.
    const FileKey expected = m_handedOut.value(identifier, f.key);
    const ReadOutcome read = readFile(f.path, CalendarItemParser::maximumFileBytes);
    if (read.kind != ReadOutcome::ok)
        return std::unexpected(QStringLiteral("The reminder’s file could not be read."));
    const FileKey current { qint64(read.info.st_size),
        qint64(read.info.st_mtim.tv_sec) * 1'000'000'000 + read.info.st_mtim.tv_nsec,
        qint64(read.info.st_ctim.tv_sec) * 1'000'000'000 + read.info.st_ctim.tv_nsec,
        quint64(read.info.st_ino) };
    // Any difference in size, times or inode since the version was handed out refuses the save.
    if (!(current == expected)) return std::unexpected(changedText);
    auto text = ReminderCompletion::completed(read.data, completionDate);
    if (!text) return std::unexpected(text.error());

    // read.info is the stat of the bytes just changed, so the replace fails if the file is
    // modified after this read.
    if (auto written = replaceFile(f.path, *text, read.info); !written) {
        // An empty reason means the target changed before the rename.
        if (written.error().isEmpty()) return std::unexpected(changedText);
        return std::unexpected(
            QStringLiteral("The reminder’s file could not be written: %1").arg(written.error()));
    }
    // Reloaded so the entry's key and record match the new file; the recorded handed-out key no
    // longer applies.
    load(f);
    m_handedOut.remove(identifier);
    m_dirty = true;
    return {};
}

void LinuxCalendarStore::watch()
{
    QStringList wanted;
    // The root and each folder directly inside it are watched, symlinked folders included because
    // QFileInfo follows links; files are not watched one by one.
    if (QFileInfo(m_root).isDir()) {
        wanted.append(m_root);
        for (const QString& name : entriesOf(m_root)) {
            const QString path = m_root + u'/' + name;
            if (QFileInfo(path).isDir()) wanted.append(path);
        }
    }
    // Only the difference is removed or added, so existing watches stay in place.
    const QStringList watched = m_watcher.directories();
    QStringList gone;
    for (const QString& w : watched) {
        if (!wanted.contains(w)) gone.append(w);
    }
    if (!gone.isEmpty()) m_watcher.removePaths(gone);
    QStringList added;
    for (const QString& w : wanted) {
        if (!watched.contains(w)) added.append(w);
    }
    const QStringList failed = added.isEmpty() ? QStringList() : m_watcher.addPaths(added);
    // Complete only when something is watched and every newly added path was accepted;
    // ensureScanned uses this to pick the scan lifetime.
    m_watchComplete = !wanted.isEmpty() && failed.isEmpty();
}

void LinuxCalendarStore::onDiskChange()
{
    // Anything read from now on looks at the folder again; the notice waits for quiet.
    m_dirty = true;
    // Restarting the single-shot timer pushes the notice back with every further change.
    m_debounce.start();
}

} // namespace vantorel

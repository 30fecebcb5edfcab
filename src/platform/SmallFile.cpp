#include "platform/SmallFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantorel::SmallFile {

namespace {

// Closes the descriptor when leaving the scope.
struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0) ::close(fd);
    }
    // Closes now and reports the close's own error, which can be a write's delayed one.
    bool close()
    {
        const int result = ::close(fd);
        fd = -1;
        return result == 0 || errno == EINTR;
    }
};

QString systemError(const QString& what, const QString& path, int error)
{
    return what + u' ' + path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
}

bool writeAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

// The file a write replaces: the target of a link to an existing regular file, else the path.
QString writeTarget(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isSymLink()) return path;
    const QString target = info.canonicalFilePath();
    if (target.isEmpty()) return path;
    struct stat st { };
    if (::stat(QFile::encodeName(target).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return path;
    return target;
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_size == b.st_size && a.st_ino == b.st_ino && a.st_mtim.tv_sec == b.st_mtim.tv_sec
        && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// One read of a regular file: its bytes, and its status when opened. `steady`, when given, tells
// whether the file was still the same after the read.
Fallible<Snapshot, ReadFailure> readOnce(const QString& path, qint64 maximumBytes, bool* steady)
{
    // Opened without blocking and tested on the open descriptor, so that what is read is what
    // was tested: opening a FIFO for reading would otherwise wait for a writer.
    Descriptor file { ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY) };
    if (file.fd < 0) {
        return std::unexpected(
            ReadFailure { errno == ENOENT ? ReadError::missing : ReadError::unreadable, errno });
    }
    Snapshot out;
    if (::fstat(file.fd, &out.status) != 0) {
        return std::unexpected(ReadFailure { ReadError::unreadable, errno });
    }
    if (!S_ISREG(out.status.st_mode)) return std::unexpected(ReadFailure { ReadError::unreadable });
    if (out.status.st_size > maximumBytes) return std::unexpected(ReadFailure { ReadError::tooLarge });

    // One byte past the limit tells a file that grew since it was measured.
    QByteArray& bytes = out.bytes;
    bytes = QByteArray(qsizetype(out.status.st_size) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled > maximumBytes) return std::unexpected(ReadFailure { ReadError::tooLarge });
            bytes.resize(std::min<qsizetype>(maximumBytes + 1, filled * 2 + 4096));
        }
        const ssize_t got = ::read(file.fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(ReadFailure { ReadError::unreadable, errno });
        }
        if (got == 0) break;
        filled += got;
    }
    if (filled > maximumBytes) return std::unexpected(ReadFailure { ReadError::tooLarge });
    bytes.truncate(filled);
    if (steady) {
        struct stat after { };
        if (::fstat(file.fd, &after) != 0) {
            return std::unexpected(ReadFailure { ReadError::unreadable, errno });
        }
        *steady = sameFile(out.status, after) && filled == out.status.st_size;
    }
    return out;
}

// Writes `bytes` to a new file beside `target` with `mode` (and `owner`'s owner when given and
// run by the superuser), and renames it over `target` once every write and the sync to the disk
// succeeded; with `unchangedSince`, only while `target` is still that file.
Fallible<void, ReplaceFailure> writeThrough(
    const QString& target, const QByteArray& bytes, mode_t mode, const struct stat* unchangedSince)
{
    const QFileInfo info(target);
    const QByteArray finalName = QFile::encodeName(target);
    const QByteArray folder = QFile::encodeName(info.absolutePath());

    // A new name in the same folder, so that the rename below replaces the file in one step.
    QByteArray temporary = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName()) + ".XXXXXX";
    Descriptor file { ::mkostemp(temporary.data(), O_CLOEXEC) };
    if (file.fd < 0) {
        return std::unexpected(ReplaceFailure { .reason
            = systemError(QStringLiteral("could not create a file in"), info.absolutePath(), errno) });
    }
    auto fail = [&](const char* what) -> Fallible<void, ReplaceFailure> {
        const int error = errno;
        if (file.fd >= 0) file.close();
        ::unlink(temporary.constData());
        return std::unexpected(
            ReplaceFailure { .reason = systemError(QString::fromLatin1(what), target, error) });
    };
    // Set before the first byte is in it (mkostemp already makes 0600; the umask cannot widen it).
    if (::fchmod(file.fd, mode) != 0) return fail("could not restrict");
    if (unchangedSince && ::geteuid() == 0)
        (void)!::fchown(file.fd, unchangedSince->st_uid, unchangedSince->st_gid);
    if (!writeAll(file.fd, bytes.constData(), bytes.size())) return fail("could not write");
    // A full disk or a failing device can report the loss only here: the old file must stay.
    if (::fsync(file.fd) != 0) return fail("could not sync");
    if (!file.close()) return fail("could not close");
    if (unchangedSince) {
        struct stat now { };
        if (::stat(finalName.constData(), &now) != 0 || !sameFile(now, *unchangedSince)) {
            ::unlink(temporary.constData());
            return std::unexpected(ReplaceFailure { .changed = true });
        }
    }
    if (::rename(temporary.constData(), finalName.constData()) != 0) return fail("could not replace");

    // The rename itself reaches the disk with the folder; the new content is in place either way.
    Descriptor directory { ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) };
    if (directory.fd >= 0) ::fsync(directory.fd);
    return {};
}

} // namespace

Fallible<QByteArray, ReadFailure> read(const QString& path, qint64 maximumBytes)
{
    if (path.startsWith(u':')) { // a Qt resource: always a plain, finite file
        QFile file(path);
        if (!file.exists()) return std::unexpected(ReadFailure { ReadError::missing });
        if (file.size() > maximumBytes) return std::unexpected(ReadFailure { ReadError::tooLarge });
        if (!file.open(QIODevice::ReadOnly)) return std::unexpected(ReadFailure { ReadError::unreadable });
        return file.read(maximumBytes);
    }
    auto read = readOnce(path, maximumBytes, nullptr);
    if (!read) return std::unexpected(read.error());
    return std::move(read->bytes);
}

Fallible<Snapshot, ReadFailure> readSnapshot(const QString& path, qint64 maximumBytes)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool steady = false;
        auto read = readOnce(path, maximumBytes, &steady);
        if (!read || steady) return read;
    }
    return std::unexpected(ReadFailure { ReadError::changing });
}

Fallible<> writeAtomically(const QString& path, const QByteArray& bytes)
{
    // Private to the user.
    const auto written = writeThrough(writeTarget(path), bytes, S_IRUSR | S_IWUSR, nullptr);
    if (!written) return std::unexpected(written.error().reason);
    return {};
}

Fallible<void, ReplaceFailure> replaceAsRead(
    const QString& path, const QByteArray& bytes, const Snapshot& read)
{
    return writeThrough(path, bytes, read.status.st_mode & 07777, &read.status);
}

qsizetype removeLeftovers(const QString& folder, const std::function<bool(const QString& name)>& ours)
{
    // mkostemp's six letters and digits.
    constexpr qsizetype suffix = 6;
    qsizetype removed = 0;
    for (const QString& entry : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!entry.startsWith(u'.') || entry.size() < suffix + 3 || entry[entry.size() - suffix - 1] != u'.') continue;
        const QStringView random = QStringView(entry).last(suffix);
        if (!std::all_of(random.begin(), random.end(), [](QChar c) { return c.unicode() < 128 && c.isLetterOrNumber(); }))
            continue;
        if (!ours(entry.mid(1, entry.size() - suffix - 2))) continue;
        const QByteArray path = QFile::encodeName(folder + u'/' + entry);
        struct stat st { };
        if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
        if (::unlink(path.constData()) == 0) ++removed;
    }
    return removed;
}

Fallible<std::optional<QString>> keepAside(const QString& path, const QDateTime& time)
{
    const QByteArray from = QFile::encodeName(path);
    struct stat st { };
    if (::lstat(from.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return std::optional<QString>();

    const QString stem = path + QStringLiteral(".unreadable-") + time.toUTC().toString(u"yyyyMMdd'T'HHmmss'Z'");
    for (int attempt = 1; attempt < 100; ++attempt) {
        const QString aside = attempt == 1 ? stem : stem + u'-' + QString::number(attempt);
        const QByteArray to = QFile::encodeName(aside);
        // Never replaces a file kept aside earlier.
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) != 0) {
            if (errno == EEXIST) continue;
            return std::unexpected(systemError(QStringLiteral("could not move aside"), path, errno));
        }
        Descriptor moved { ::open(to.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC) };
        if (moved.fd >= 0) ::fchmod(moved.fd, S_IRUSR | S_IWUSR);
        return std::optional<QString>(aside);
    }
    return std::unexpected(systemError(QStringLiteral("could not move aside"), path, EEXIST));
}

} // namespace vantorel::SmallFile

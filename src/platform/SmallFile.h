#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <expected>
#include <optional>
#include <sys/stat.h>

namespace vantorel::SmallFile {

enum class ReadError {
    unreadable, // not a regular file, or not readable
    tooLarge,
    missing,
    changing, // changed while it was read, twice
};

// The whole of a small regular file (a Qt resource path works too), never more than
// `maximumBytes`: larger files, also ones that grew while being read, are refused. Never
// blocks: a FIFO or a device in the file's place is refused without reading from it.
// `systemError`, when given, receives the system's error number when the file could not be
// opened or read, and 0 otherwise (also for a file of the wrong kind or size).
std::expected<QByteArray, ReadError> read(const QString& path, qint64 maximumBytes, int* systemError = nullptr);

// A file read whole, with what the system said of it as it was read (size, inode, times, mode
// and owner): enough to tell later whether the file changed since.
struct Snapshot {
    QByteArray bytes;
    struct stat status { };
};

// Reads as `read` does (not for Qt resources), and reads once more a file that changed while it
// was read; one that changed again is `changing`.
std::expected<Snapshot, ReadError> readSnapshot(const QString& path, qint64 maximumBytes, int* systemError = nullptr);

// Replaces the file's contents at once: a reader sees the old bytes or the new, never a mix.
// The new file is readable by the user only. Every write and the sync to the disk are checked
// before the new file takes the old one's place, so a full disk leaves the old file as it was
// and returns false; `failure`, when given, then says what went wrong (a path and the system's
// error). A link to a regular file is followed; anything else in the file's place is replaced.
bool writeAtomically(const QString& path, const QByteArray& bytes, QString* failure = nullptr);

enum class ReplaceOutcome {
    replaced,
    changed, // the file is no longer the one read: nothing was written
    failed,
};

// Replaces the file read as `read` at once, as `writeAtomically` does, but only while it is still
// the file read (same inode, size and modification time); the new file keeps the old one's
// permissions, and its owner when run by the superuser. Links are not followed: `path` is the
// file itself. `failure` says why when the outcome is `failed`.
ReplaceOutcome replaceAsRead(const QString& path, const QByteArray& bytes, const Snapshot& read, QString* failure = nullptr);

// Moves a regular file that could not be used out of the way, next to it, under a name that
// holds `time` ("settings.json.unreadable-20260301T101500Z"), readable by the user only, so
// that nothing written later replaces it. The new path, or none when there was no regular file
// to move or it could not be moved (then `failure` says why).
std::optional<QString> keepAside(const QString& path, const QDateTime& time, QString* failure = nullptr);

} // namespace vantorel::SmallFile

#pragma once

#include "platform/Fallible.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>
#include <sys/stat.h>

namespace vantorel::SmallFile {

enum class ReadError {
    unreadable, // not a regular file, or not readable
    tooLarge,
    missing,
    changing, // changed while it was read, twice
};

// Why a file could not be read, with the system's error number when the system refused to open
// or read it (0 for a file of the wrong kind or size).
struct ReadFailure {
    ReadError kind;
    int systemError = 0;
};

// The whole of a small regular file (a Qt resource path works too), never more than
// `maximumBytes`: larger files, also ones that grew while being read, are refused. Never
// blocks: a FIFO or a device in the file's place is refused without reading from it.
Fallible<QByteArray, ReadFailure> read(const QString& path, qint64 maximumBytes);

// A file read whole, with what the system said of it as it was read (size, inode, times, mode
// and owner): enough to tell later whether the file changed since.
struct Snapshot {
    QByteArray bytes;
    struct stat status { };
};

// Reads as `read` does (not for Qt resources), and reads once more a file that changed while it
// was read; one that changed again is `changing`.
Fallible<Snapshot, ReadFailure> readSnapshot(const QString& path, qint64 maximumBytes);

// Replaces the file's contents at once: a reader sees the old bytes or the new, never a mix.
// The new file is readable by the user only. Every write and the sync to the disk are checked
// before the new file takes the old one's place, so a full disk leaves the old file as it was
// and says what went wrong (a path and the system's error). A link to a regular file is
// followed; anything else in the file's place is replaced.
Fallible<> writeAtomically(const QString& path, const QByteArray& bytes);

// Why a file read earlier was not replaced.
struct ReplaceFailure {
    bool changed = false; // the file is no longer the one read: nothing was written
    QString reason; // else what went wrong writing
};

// Replaces the file read as `read` at once, as `writeAtomically` does, but only while it is still
// the file read (same inode, size and modification time); the new file keeps the old one's
// permissions, and its owner when run by the superuser. Links are not followed: `path` is the
// file itself.
Fallible<void, ReplaceFailure> replaceAsRead(
    const QString& path, const QByteArray& bytes, const Snapshot& read);

// Removes from `folder` the temporary files that a replacement cut short by the end of its
// process left behind: regular files named as `writeAtomically` names them beside a file
// ".<name>.XXXXXX", for the names `ours` accepts. Only while no other process writes there.
// How many were removed.
qsizetype removeLeftovers(const QString& folder, const std::function<bool(const QString& name)>& ours);

// Moves a regular file that could not be used out of the way, next to it, under a name that
// holds `time` ("settings.json.unreadable-20260301T101500Z"), readable by the user only, so
// that nothing written later replaces it. The new path, or none when there was no regular file
// to move.
Fallible<std::optional<QString>> keepAside(const QString& path, const QDateTime& time);

} // namespace vantorel::SmallFile

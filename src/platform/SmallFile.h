#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <expected>

namespace vantorel::SmallFile {

enum class ReadError {
    unreadable, // missing, not a regular file, or not readable
    tooLarge,
};

// The whole of a small file (a Qt resource path works too), never more than `maximumBytes`:
// larger files, also ones that grew while being read, are refused.
std::expected<QByteArray, ReadError> read(const QString& path, qint64 maximumBytes);

// Replaces the file's contents at once: a reader sees the old bytes or the new, never a mix.
bool writeAtomically(const QString& path, const QByteArray& bytes);

} // namespace vantorel::SmallFile

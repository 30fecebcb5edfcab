#include "platform/SmallFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace vantorel::SmallFile {

std::expected<QByteArray, ReadError> read(const QString& path, qint64 maximumBytes)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) return std::unexpected(ReadError::unreadable);
    if (info.size() > maximumBytes) return std::unexpected(ReadError::tooLarge);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::unexpected(ReadError::unreadable);
    // One byte past the limit tells a file that grew since it was measured.
    QByteArray bytes = file.read(maximumBytes + 1);
    if (bytes.size() > maximumBytes) return std::unexpected(ReadError::tooLarge);
    return bytes;
}

bool writeAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return false;
    return file.commit();
}

} // namespace vantorel::SmallFile

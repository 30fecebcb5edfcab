#include "alert/AlertThemeDocument.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace vantorel {

std::expected<AlertThemeDocument, AlertThemeDocument::ValidationError> AlertThemeDocument::read(
    const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) return std::unexpected(ValidationError::schema);
    if (info.size() > AlertThemeDefinition::maximumBytes) return std::unexpected(ValidationError::size);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::unexpected(ValidationError::schema);
    // One byte past the limit, in case the file grew since it was measured: decoding rejects it.
    const QByteArray bytes = file.read(AlertThemeDefinition::maximumBytes + 1);
    auto definition = AlertThemeDefinition::decode(bytes);
    if (!definition) return std::unexpected(definition.error());
    return AlertThemeDocument(std::move(*definition));
}

std::expected<bool, AlertThemeDocument::ValidationError> AlertThemeDocument::write(const QString& path) const
{
    const auto bytes = fileContents();
    if (!bytes) return std::unexpected(bytes.error());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size()) return false;
    return file.commit();
}

} // namespace vantorel

/*
 * Reads a theme file through a size-capped read and decodes it, and writes its encoding
 * atomically, turning file errors into the definition's own validation errors.
 */
#include "alert/AlertThemeDocument.h"

#include "platform/SmallFile.h"

namespace vantorel {

std::expected<AlertThemeDocument, AlertThemeDocument::ValidationError> AlertThemeDocument::read(
    const QString& path)
{
    const auto bytes = SmallFile::read(path, AlertThemeDefinition::maximumBytes);
    // Only an oversized file reports a size error; every other read failure counts as a schema
    // error.
    if (!bytes)
        return std::unexpected(bytes.error().kind == SmallFile::ReadError::tooLarge
                ? ValidationError::size
                : ValidationError::schema);
    auto definition = AlertThemeDefinition::decode(*bytes);
    if (!definition) return std::unexpected(definition.error());
    return AlertThemeDocument(std::move(*definition));
}

std::expected<bool, AlertThemeDocument::ValidationError> AlertThemeDocument::write(const QString& path) const
{
    const auto bytes = fileContents();
    if (!bytes) return std::unexpected(bytes.error());
    return SmallFile::writeAtomically(path, *bytes).has_value();
}

} // namespace vantorel

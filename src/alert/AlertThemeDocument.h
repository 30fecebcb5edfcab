#pragma once

#include "engine/AlertThemeDefinition.h"

#include <QByteArray>
#include <QString>
#include <expected>

namespace vantorel {

// A theme file as the settings import and export it: JSON only, at most 4096 bytes.
class AlertThemeDocument {
public:
    using ValidationError = AlertThemeDefinition::ValidationError;

    explicit AlertThemeDocument(AlertThemeDefinition definition)
        : m_definition(std::move(definition))
    {
    }

    // The file type a theme is read from and written as, for file dialogs.
    static QString filterName() { return QStringLiteral("Theme"); }
    static QString filterPattern() { return QStringLiteral("*.json"); }

    // Reads the file at `path`. Anything but a regular file is a schema error; a file larger than
    // the limit fails on its size before any of it is read.
    static std::expected<AlertThemeDocument, ValidationError> read(const QString& path);

    // The bytes of the file; a definition that is not valid gives its error.
    std::expected<QByteArray, ValidationError> fileContents() const { return m_definition.encoded(); }
    // Writes the file atomically; nothing is written when the definition is not valid or the write
    // fails (then the result is false).
    std::expected<bool, ValidationError> write(const QString& path) const;

    const AlertThemeDefinition& definition() const { return m_definition; }

private:
    AlertThemeDefinition m_definition;
};

} // namespace vantorel

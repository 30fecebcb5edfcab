#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <expected>
#include <optional>

namespace vantorel {

// A user's colour theme for the full-screen alert, as it travels in a theme file and in the
// "alertThemeData" setting. Colours are kept as the text they were written as.
struct AlertThemeDefinition {
    enum class ValidationError { size, schema, version, name, color, textContrast, accentContrast };

    static constexpr qsizetype maximumBytes = 4096;

    qint64 version = 1;
    QString name;
    QString background;
    QString text;
    QString accent;

    bool operator==(const AlertThemeDefinition&) const = default;

    static const QList<AlertThemeDefinition>& presets();

    // The validated theme read from file bytes.
    static std::expected<AlertThemeDefinition, ValidationError> decode(const QByteArray& bytes);
    // This theme when every rule holds, else the first rule that fails.
    std::expected<AlertThemeDefinition, ValidationError> validated() const;
    // The theme file: pretty-printed JSON with sorted member names; refused (`name`) when it would
    // be larger than `maximumBytes`.
    std::expected<QByteArray, ValidationError> encoded() const;

    static QString message(ValidationError error);
    static std::optional<ValidationError> errorFromMessage(QStringView message);
};

} // namespace vantorel

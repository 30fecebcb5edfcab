/*
 * Reads, checks and writes alert colour themes. Decoding runs through the size limit, the JSON
 * object parse, the exact member set, the typed reads through Json::Reader and then validated(),
 * so a file passes only when every later rule holds too. encoded() runs validated() first and then
 * measures the written bytes against the same limit decode applies. message and errorFromMessage
 * map each ValidationError to its user-facing sentence and back, so that sentence can stand for
 * the error.
 */
#include "engine/AlertThemeDefinition.h"

#include "engine/Json.h"
#include "engine/Text.h"
#include "engine/ThemeRGB.h"

#include <QSet>

namespace vantorel {

namespace {
using Error = AlertThemeDefinition::ValidationError;

// Counted with Text::characterCount rather than UTF-16 units in validated(); message() quotes the
// same limit to the user.
constexpr qsizetype maximumNameCharacters = 60;

// Indented JSON of the five members as they are; nothing is checked here, so callers validate
// first.
QByteArray encode(const AlertThemeDefinition& theme)
{
    // QJsonObject keeps its members sorted by name: accent, background, name, text, version.
    QJsonObject o;
    o.insert(u"version", theme.version);
    o.insert(u"name", theme.name);
    o.insert(u"background", theme.background);
    o.insert(u"text", theme.text);
    o.insert(u"accent", theme.accent);
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}
} // namespace

const QList<AlertThemeDefinition>& AlertThemeDefinition::presets()
{
    // Built on the first call and kept for the rest of the process; each preset is version 1 and
    // is not passed through validated() here.
    static const QList<AlertThemeDefinition> list {
        { 1, QStringLiteral("Midnight"), QStringLiteral("#101820"), QStringLiteral("#F5F7FA"), QStringLiteral("#FFC400") },
        { 1, QStringLiteral("Daylight"), QStringLiteral("#F5F3ED"), QStringLiteral("#202020"), QStringLiteral("#0E5FB0") },
        { 1, QStringLiteral("Forest"), QStringLiteral("#102B28"), QStringLiteral("#F4FFF6"), QStringLiteral("#85D4B6") },
    };
    return list;
}

std::expected<AlertThemeDefinition, Error> AlertThemeDefinition::decode(const QByteArray& bytes)
{
    // Checked before parsing, so oversized input is never parsed; a file of exactly maximumBytes
    // still passes.
    if (bytes.size() > maximumBytes)
        return std::unexpected(Error::size);
    const auto object = Json::parseObject(bytes);
    if (!object)
        return std::unexpected(Error::schema);
    static const QSet<QString> members { QStringLiteral("version"), QStringLiteral("name"),
        QStringLiteral("background"), QStringLiteral("text"), QStringLiteral("accent") };
    const QStringList keys = object->keys();
    // Any missing or extra member fails as schema before any member's type is read.
    if (QSet<QString>(keys.begin(), keys.end()) != members)
        return std::unexpected(Error::schema);
    Json::Reader r(*object);
    AlertThemeDefinition theme;
    theme.version = r.required(u"version", Json::toInteger);
    theme.name = r.required(u"name", Json::toString);
    theme.background = r.required(u"background", Json::toString);
    theme.text = r.required(u"text", Json::toString);
    theme.accent = r.required(u"accent", Json::toString);
    // ok() is asked once, after all five reads, so one missing or mistyped member rejects the
    // whole file.
    if (!r.ok())
        return std::unexpected(Error::schema);
    // Passing the schema still leaves the version, name and colour rules; the first of them that
    // fails is the error returned.
    return theme.validated();
}

std::expected<AlertThemeDefinition, Error> AlertThemeDefinition::validated() const
{
    // The order of the checks sets which error the user sees: version, name, colours, text
    // contrast, then accent contrast.
    if (version != 1)
        return std::unexpected(Error::version);
    // Trimmed first, so a name made only of spaces counts as empty even though its length is not
    // zero.
    if (Text::trimmed(name).isEmpty() || Text::characterCount(name) > maximumNameCharacters
        || Text::containsControl(name))
        return std::unexpected(Error::name);
    const auto backgroundColor = ThemeRGB::fromHex(background);
    const auto textColor = ThemeRGB::fromHex(text);
    const auto accentColor = ThemeRGB::fromHex(accent);
    // Any one unreadable colour fails as color; contrast is worked out only once all three parse.
    if (!backgroundColor || !textColor || !accentColor)
        return std::unexpected(Error::color);
    // Text against the background needs at least 4.5, and the accent against the background only
    // 3.0; the accent is never tested against the text.
    if (textColor->contrast(*backgroundColor) < 4.5)
        return std::unexpected(Error::textContrast);
    if (accentColor->contrast(*backgroundColor) < 3.0)
        return std::unexpected(Error::accentContrast);
    return *this;
}

std::expected<QByteArray, Error> AlertThemeDefinition::encoded() const
{
    const auto valid = validated();
    if (!valid)
        return std::unexpected(valid.error());
    // A name of 60 characters can still be long in bytes (characters made of many code points):
    // a file that could not be read back is not written, and the name is what made it too long.
    // Only here: a compact file that was read may grow past the limit once indented.
    QByteArray bytes = encode(*this);
    if (bytes.size() > maximumBytes)
        return std::unexpected(Error::name);
    return bytes;
}

QString AlertThemeDefinition::message(ValidationError error)
{
    // Each case returns its own fixed sentence; the empty string after the switch is reached only
    // by a value outside the enum.
    switch (error) {
    case Error::size: return QStringLiteral("Choose a theme JSON file no larger than 4 KB.");
    case Error::schema: return QStringLiteral("Theme files must contain only version, name, background, text, and accent.");
    case Error::version: return QStringLiteral("This theme version isn\u2019t supported. Use version 1.");
    case Error::name:
        return QStringLiteral("Enter a theme name of 1 to 60 characters without line breaks or control characters.");
    case Error::color: return QStringLiteral("Use opaque colors in #RRGGBB format.");
    case Error::textContrast: return QStringLiteral("Text must have at least 4.5:1 contrast against the background.");
    case Error::accentContrast:
        return QStringLiteral("The accent must have at least 3:1 contrast against the background.");
    }
    return {};
}

std::optional<AlertThemeDefinition::ValidationError> AlertThemeDefinition::errorFromMessage(QStringView text)
{
    // Tries all seven cases in order with an exact comparison, so a sentence reworded in message()
    // no longer maps back, and any other text gives none.
    for (Error e : { Error::size, Error::schema, Error::version, Error::name, Error::color, Error::textContrast,
             Error::accentContrast })
        if (text == message(e))
            return e;
    return std::nullopt;
}

} // namespace vantorel

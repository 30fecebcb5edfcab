/*
 * Decodes the provider list reply into three outcomes: a bad body, a JSON null body, or a decoded
 * list.
 */
#include "sources/CalendarProvidersResponse.h"

#include "engine/Json.h"

namespace vantorel {

std::optional<std::optional<CalendarProvidersResponse>> CalendarProvidersResponse::decoded(
    const QByteArray& body)
{
    QJsonParseError error;
    // Wrapped, so that a top-level null parses with Qt's object-or-array reader.
    const QJsonDocument document = QJsonDocument::fromJson("[" + body + "]", &error);
    // The wrapped text must hold exactly one value: a body such as "1,2" parses as a two-element
    // array and is rejected as a bad body.
    if (error.error != QJsonParseError::NoError || document.array().size() != 1) return std::nullopt;
    const QJsonValue value = document.array().first();
    // JSON null gives a present outer value with an empty inner one.
    if (value.isNull()) return std::optional<CalendarProvidersResponse>();
    const auto object = Json::toObject(value);
    // A value that is neither null nor an object, such as a number, is a bad body.
    if (!object) return std::nullopt;
    Json::Reader reader(*object);
    CalendarProvidersResponse response;
    response.providers = QStringList(reader.required(u"providers", Json::listOf(Json::toString)));
    if (!reader.ok()) return std::nullopt;
    return std::optional<CalendarProvidersResponse>(std::move(response));
}

} // namespace vantorel

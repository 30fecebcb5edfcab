/*
 * Turns the account reply body into an AccountResponse. It returns nothing when the body is not a
 * JSON object or a required field fails to read.
 */
#include "sources/AccountResponse.h"

#include "engine/Json.h"

namespace vantorel {

std::optional<AccountResponse> AccountResponse::decoded(const QByteArray& body)
{
    const auto object = Json::parseObject(body);
    if (!object)
        return std::nullopt;
    Json::Reader reader(*object);
    AccountResponse response;
    const QJsonObject settings = reader.required(u"settings", Json::toObject);
    if (const auto providers = reader.optional(u"providers", Json::listOf(Json::toString)))
        response.providers = QStringList(*providers);
    // The outer reader is checked before the inner one reads. This means a missing settings object
    // stops here, and providers stays unset when the reply has none.
    if (!reader.ok())
        return std::nullopt;
    Json::Reader inner(settings);
    response.settings.leadMinutes = inner.required(u"leadMinutes", Json::listOf(Json::toInteger));
    response.settings.soundEnabled = inner.required(u"soundEnabled", Json::toBool);
    response.settings.selectedCalendars = QStringList(inner.required(u"selectedCalendars", Json::listOf(Json::toString)));
    // If any of the three settings fields fails to read, the whole reply is discarded instead of
    // being filled with defaults.
    if (!inner.ok())
        return std::nullopt;
    return response;
}

} // namespace vantorel

/*
 * Reads one sync failure from a JSON object whose provider and message fields are both required.
 */
#include "sources/CalendarSyncError.h"

#include "engine/Json.h"

namespace vantorel {

std::optional<CalendarSyncError> CalendarSyncError::fromJson(const QJsonValue& value)
{
    const auto object = Json::toObject(value);
    if (!object) return std::nullopt;
    Json::Reader reader(*object);
    CalendarSyncError error;
    error.provider = reader.required(u"provider", Json::toString);
    error.message = reader.required(u"message", Json::toString);
    // Either required field failing leaves ok() false, so no half-filled error is returned.
    if (!reader.ok()) return std::nullopt;
    return error;
}

} // namespace vantorel

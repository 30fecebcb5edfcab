/*
 * Builds the events reply from JSON: decoded parses the body as an object and hands it to
 * fromJson.
 */
#include "sources/CalendarResponse.h"

#include "engine/Json.h"

namespace vantorel {

std::optional<CalendarResponse> CalendarResponse::fromJson(const QJsonValue& value)
{
    const auto object = Json::toObject(value);
    if (!object) return std::nullopt;
    Json::Reader reader(*object);
    CalendarResponse response;
    response.events = reader.required(u"events", Json::listOf(CloudEvent::fromJson));
    response.calendars = reader.required(u"calendars", Json::listOf(CloudCalendar::fromJson));
    // The errors key may be absent, which leaves errors empty without failing the reply.
    response.errors = reader.optional(u"errors", Json::listOf(CalendarSyncError::fromJson));
    // A missing or malformed required list makes the reader not ok, so the reply fails.
    if (!reader.ok()) return std::nullopt;
    return response;
}

std::optional<CalendarResponse> CalendarResponse::decoded(const QByteArray& body)
{
    const auto object = Json::parseObject(body);
    if (!object) return std::nullopt;
    return fromJson(*object);
}

} // namespace vantorel

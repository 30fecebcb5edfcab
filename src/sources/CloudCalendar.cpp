/*
 * Builds a calendar from a JSON value, which must be an object with string id, name and provider
 * keys.
 */
#include "sources/CloudCalendar.h"

#include "engine/Json.h"

namespace vantorel {

std::optional<CloudCalendar> CloudCalendar::fromJson(const QJsonValue& value)
{
    const auto object = Json::toObject(value);
    if (!object) return std::nullopt;
    Json::Reader reader(*object);
    CloudCalendar calendar;
    calendar.id = reader.required(u"id", Json::toString);
    calendar.name = reader.required(u"name", Json::toString);
    calendar.provider = reader.required(u"provider", Json::toString);
    // Any failed key read discards the calendar rather than returning it partly filled.
    if (!reader.ok()) return std::nullopt;
    return calendar;
}

} // namespace vantorel

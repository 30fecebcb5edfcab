#include "sources/CloudEvent.h"

#include "engine/Json.h"

namespace vantorel {

std::optional<CloudEvent> CloudEvent::fromJson(const QJsonValue& value)
{
    const auto object = Json::toObject(value);
    if (!object) return std::nullopt;
    Json::Reader reader(*object);
    CloudEvent event;
    event.id = reader.required(u"id", Json::toString);
    event.title = reader.required(u"title", Json::toString);
    event.startAt = reader.required(u"startAt", Json::toString);
    event.endAt = reader.required(u"endAt", Json::toString);
    event.joinUrl = reader.optional(u"joinUrl", Json::toString);
    if (const auto urls = reader.optional(u"joinUrls", Json::listOf(Json::toString)))
        event.joinUrls = QStringList(*urls);
    event.calendarId = reader.required(u"calendarId", Json::toString);
    event.provider = reader.required(u"provider", Json::toString);
    event.allDay = reader.optional(u"allDay", Json::toBool);
    event.accepted = reader.optional(u"accepted", Json::toBool);
    event.attendance = reader.optional(u"attendance", Json::toString);
    event.availability = reader.optional(u"availability", Json::toString);
    event.hasAlarms = reader.optional(u"hasAlarms", Json::toBool);
    event.location = reader.optional(u"location", Json::toString);
    event.notes = reader.optional(u"notes", Json::toString);
    event.allDayDate = reader.optional(u"allDayDate", Json::toString);
    event.allDayEndDate = reader.optional(u"allDayEndDate", Json::toString);
    if (!reader.ok()) return std::nullopt;
    return event;
}

} // namespace vantorel

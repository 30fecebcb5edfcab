/*
 * Converts an override to and from a JSON object; reading is strict, so one bad member discards
 * the whole override instead of defaulting it.
 */
#include "engine/EventAlertOverride.h"

#include "engine/Json.h"

namespace vantorel {

QJsonObject EventAlertOverride::toJson() const
{
    QJsonObject o;
    // "hidden" is always written, since reading requires it; absent optionals are left out and
    // read back as absent.
    o.insert(u"hidden", hidden);
    Json::putOptional(o, QStringLiteral("leadMinutes"), leadMinutes, Json::fromIntegers);
    Json::putOptional(o, QStringLiteral("preferredMeetingURL"), preferredMeetingURL, Json::fromUrl);
    Json::putOptional(o, QStringLiteral("priority"), priority, [](AlertPriority p) { return rawValue(p); });
    return o;
}

std::optional<EventAlertOverride> EventAlertOverride::fromJson(const QJsonObject& object)
{
    auto toPriority = [](const QJsonValue& v) -> std::optional<AlertPriority> {
        // An unknown priority name yields none, which fails the reader rather than meaning
        // automatic.
        return v.isString() ? alertPriorityFromRawValue(v.toString()) : std::nullopt;
    };
    Json::Reader r(object);
    EventAlertOverride o;
    o.hidden = r.required(u"hidden", Json::toBool);
    o.leadMinutes = r.optional(u"leadMinutes", Json::listOf(Json::toInteger));
    o.preferredMeetingURL = r.optional(u"preferredMeetingURL", Json::toUrl);
    o.priority = r.optional(u"priority", toPriority);
    if (!r.ok()) return std::nullopt;
    return o;
}

} // namespace vantorel

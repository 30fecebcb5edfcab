#pragma once

#include "engine/AlertPriority.h"
#include "engine/Url.h"

#include <QJsonObject>
#include <QList>
#include <optional>

namespace vantorel {

// One user decision about one event occurrence, shared by every delivery copy of that event.
struct EventAlertOverride {
    bool hidden = false;
    std::optional<QList<qint64>> leadMinutes; // absent: the rules' lead times apply
    std::optional<Url> preferredMeetingURL;
    std::optional<AlertPriority> priority; // absent: automatic

    bool operator==(const EventAlertOverride&) const = default;

    QJsonObject toJson() const;
    // Values come back exactly as stored; none when "hidden" is missing or any member has the wrong type.
    static std::optional<EventAlertOverride> fromJson(const QJsonObject& object);
};

} // namespace vantorel

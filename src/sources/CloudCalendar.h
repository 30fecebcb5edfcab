#pragma once

#include <QJsonValue>
#include <QString>
#include <optional>

namespace vantorel {

// A calendar connected to the account, as the web service sends it.
struct CloudCalendar {
    QString id;
    QString name;
    QString provider;

    static std::optional<CloudCalendar> fromJson(const QJsonValue& value);

    bool operator==(const CloudCalendar&) const = default;
};

} // namespace vantorel

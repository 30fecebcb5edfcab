#pragma once

#include "engine/AlertOccurrence.h"
#include "engine/TimePoint.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace vantorel {

// A reminder made in the application: a title, a due time, an optional repeat period in days.
struct CustomReminder {
    QString id; // upper-case UUID text
    QString title;
    TimePoint date = 0;
    qint64 repeatDays = 0; // 0 or below: does not repeat
    std::optional<QString> notes;

    bool operator==(const CustomReminder&) const = default;

    // The occurrence due next: a repeating reminder shows its latest due time for 300 s, then
    // the following one. Calendar arithmetic in `zone`, wall-clock time kept across clock changes.
    AlertOccurrence occurrence(TimePoint now, const QTimeZone& zone = QTimeZone::systemTimeZone()) const;

    QJsonObject toJson() const;
    // None when a member is missing or of the wrong type, or when the date or repeat period is
    // outside the range the arithmetic can handle.
    static std::optional<CustomReminder> fromJson(const QJsonObject& object);

    // The stored list under "customReminders": a JSON array, read whole or not at all.
    static QByteArray encodeList(const QList<CustomReminder>& reminders);
    static std::optional<QList<CustomReminder>> decodeList(const QByteArray& data);
};

} // namespace vantorel

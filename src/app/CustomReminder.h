#pragma once

#include "engine/AlertOccurrence.h"
#include "engine/TimePoint.h"

#include <QByteArray>
#include <QJsonArray>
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

    // A repeating reminder's due time stays current this long after it passes.
    static constexpr double lateness = 300;

    bool operator==(const CustomReminder&) const = default;

    // The occurrence due next: a repeating reminder shows its latest due time for `lateness`,
    // then the following one. Calendar arithmetic in `zone`, wall-clock time kept across clock
    // changes.
    AlertOccurrence occurrence(TimePoint now, const QTimeZone& zone = QTimeZone::systemTimeZone()) const;

    QJsonObject toJson() const;
    // None when a member is missing or of the wrong type, or when the date or repeat period is
    // outside the range the arithmetic can handle.
    static std::optional<CustomReminder> fromJson(const QJsonObject& object);

    // The stored list under "customReminders", a JSON array read one reminder at a time: one
    // that cannot be read costs only itself, and is kept as it was stored.
    struct StoredList;
    // `unreadable` is written back after the reminders, so that saving never drops an entry that
    // a later version, or a mended file, could still read.
    static QByteArray encodeList(const QList<CustomReminder>& reminders, const QJsonArray& unreadable);
    // None when the data is not a JSON array at all.
    static std::optional<StoredList> decodeList(const QByteArray& data);
};

// Defined once the reminder is complete: its defaulted comparison needs the reminder's.
struct CustomReminder::StoredList {
    QList<CustomReminder> reminders;
    QJsonArray unreadable; // the entries that could not be read, as stored
    bool operator==(const StoredList&) const = default;
};

} // namespace vantorel

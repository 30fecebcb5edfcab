#pragma once

#include "engine/AlertOccurrence.h"
#include "engine/TimePoint.h"
#include "engine/WorkHours.h"

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QTimeZone>
#include <QUuid>
#include <array>
#include <optional>

namespace vantorel {

// A recurring chime or break reminder: every so many minutes from an anchor, or at set minutes
// past each hour, optionally only inside a weekly window. Values are stored as given; the
// expansion ignores what makes no sense and the store refuses it on saving.
struct ChimeSchedule {
    enum class Mode { interval, hourly };
    static constexpr std::array allModes { Mode::interval, Mode::hourly };
    enum class Presentation { fullscreen, notification };
    static constexpr std::array allPresentations { Presentation::fullscreen, Presentation::notification };

    QUuid id;
    QString title;
    bool enabled = true;
    Mode mode = Mode::interval;
    qint64 intervalMinutes = 60;
    TimePoint anchor = 0;
    QSet<qint64> minutesOfHour;
    WorkHours hours;
    std::optional<qint64> breakDurationSeconds;
    std::optional<Presentation> presentation; // absent reads as full screen
    // A stored presentation that names none of the above, kept so that it is written back as it
    // was: the chime shows full screen and the store refuses it on saving.
    std::optional<QString> unknownPresentation;

    bool operator==(const ChimeSchedule&) const = default;

    // "break:chime:" and the id in upper case: the id of every occurrence of this schedule.
    QString occurrenceID() const;

    // The chimes from five minutes before now to 48 hours after it, in time order.
    QList<AlertOccurrence> occurrences(TimePoint now, const QTimeZone& zone) const;
    // The same chimes as bare times, and the record of one chime: lets a caller merge many
    // schedules by time before it builds the (large) records.
    QList<TimePoint> times(TimePoint now, const QTimeZone& zone) const;
    AlertOccurrence occurrence(TimePoint t) const;

    // None when the anchor has no stored form (not a finite, representable time).
    std::optional<QJsonObject> toJson() const;
    // None when a required member is missing or any member has the wrong type or an unknown mode.
    static std::optional<ChimeSchedule> fromJson(const QJsonObject& object);

    static QString rawValue(Mode mode);
    static std::optional<Mode> modeFromRawValue(QStringView text);
    static QString rawValue(Presentation presentation);
    static std::optional<Presentation> presentationFromRawValue(QStringView text);
};

} // namespace vantorel

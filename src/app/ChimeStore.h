#pragma once

#include "engine/AlertOccurrence.h"
#include "engine/ChimeSchedule.h"
#include "engine/TimePoint.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>

namespace vantorel {

class UserDefaults;

// The user's chime schedules, stored under "chimeSchedules": validated on every change, and
// expanded into occurrences at most every 30 seconds (sooner after a change, a change of time
// zone or a clock set back). Main thread only.
class ChimeStore : public QObject {
    Q_OBJECT
public:
    explicit ChimeStore(UserDefaults& defaults, QObject* parent = nullptr);

    const QList<ChimeSchedule>& schedules() const { return m_schedules; }
    // The sentence for the last failed load or save; cleared by every successful store.
    const std::optional<QString>& error() const { return m_error; }
    void setError(const std::optional<QString>& error);

    // The occurrence ids of the enabled schedules.
    QSet<QString> enabledOccurrenceIDs() const;

    // Trims the title, validates, then replaces the schedule with the same id in place or
    // appends it. False, with the reason in `error`, when nothing was stored.
    bool save(ChimeSchedule schedule);
    // Switching on validates like `save`; switching off stores the schedule as it is.
    void setEnabled(const QUuid& id, bool enabled);
    void remove(const QUuid& id);

    // The occurrences of every schedule in the current time zone, by date.
    QList<AlertOccurrence> occurrences(TimePoint now);

signals:
    void schedulesChanged();
    void errorChanged();

private:
    void load();
    bool persist(const QList<ChimeSchedule>& list);

    UserDefaults& m_defaults;
    QList<ChimeSchedule> m_schedules;
    std::optional<QString> m_error;
    TimePoint m_cacheDate;
    QString m_cacheTimeZone;
    QList<AlertOccurrence> m_cachedOccurrences;
};

} // namespace vantorel

#pragma once

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QTime>
#include <QTimeZone>
#include <memory>
#include <optional>
#include <vector>

struct icalcomponent_impl;
struct _icaltimezone;
struct icaltimetype;

namespace vantorel {

// A zone named by a TZID: a system zone when the name is one, else the definition a file gave.
struct CalendarZone {
    QTimeZone system; // valid when the TZID names a system zone (or UTC)
    struct _icaltimezone* defined = nullptr; // the file's own definition otherwise

    // The moment a wall time occurs in this zone, as seconds since 2001.
    std::optional<double> moment(QDate date, QTime time) const;
    // The wall time of a moment in this zone.
    std::pair<QDate, QTime> wallTime(double moment) const;
};

// A wall time as libical holds it, in no zone: the date alone when `isDate`.
icaltimetype icalWall(QDate date, QTime time, bool isDate = false);

// Zones keyed by TZID for the items read with them (a store's, or one batch of files'), so that
// the files naming one zone build it once; a system zone's data is shared by the whole process.
// Zones are never freed before the cache; items keep pointers to them.
class CalendarTimeZones {
public:
    CalendarTimeZones();
    ~CalendarTimeZones();
    CalendarTimeZones(const CalendarTimeZones&) = delete;
    CalendarTimeZones& operator=(const CalendarTimeZones&) = delete;

    // Whether a TZID names a zone of the system: a name of its database, current or older, a
    // Windows name, or one of those behind a writer's own path. Such a name needs no definition.
    static bool isSystemZone(const QByteArray& tzid);

    const CalendarZone* utc() const { return m_utc.get(); }
    // The zone a TZID names; `definition` is the file's VTIMEZONE of that TZID, if any. A name
    // that is neither a system zone nor defined gives none: its times are floating.
    const CalendarZone* zone(const QByteArray& tzid, struct icalcomponent_impl* definition);
    // Frees what finding zones by name takes, once nothing more is read with these zones; the
    // zones stay for the items that point into them. A later `zone` builds its zone anew.
    void dropIndex();

private:
    const CalendarZone* add(const QByteArray& tzid, std::unique_ptr<CalendarZone> zone);

    std::unique_ptr<CalendarZone> m_utc;
    QHash<QByteArray, const CalendarZone*> m_byName;
    QHash<QByteArray, bool> m_fallback; // names not known yet that may still get a definition
    std::vector<std::unique_ptr<CalendarZone>> m_owned;
};

} // namespace vantorel

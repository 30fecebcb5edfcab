#include "calendar/CalendarTimeZones.h"

#include "engine/TimePoint.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <libical/ical.h>

namespace vantorel {

icaltimetype icalWall(QDate date, QTime time, bool isDate)
{
    icaltimetype t = icaltime_null_time();
    t.year = date.year();
    t.month = date.month();
    t.day = date.day();
    t.is_date = isDate ? 1 : 0;
    if (!isDate) {
        t.hour = time.hour();
        t.minute = time.minute();
        t.second = time.second();
    }
    return t;
}

std::optional<double> CalendarZone::moment(QDate date, QTime time) const
{
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    if (system.isValid()) return TimePoints::wallTime(date, time, system);
    if (!defined) return std::nullopt;
    icaltimetype t = icalWall(date, time);
    t.zone = defined;
    return TimePoints::fromUnix(double(icaltime_as_timet_with_zone(t, defined)));
}

std::pair<QDate, QTime> CalendarZone::wallTime(double moment) const
{
    if (system.isValid()) {
        const QDateTime dt = TimePoints::toDateTime(moment, system);
        return { dt.date(), dt.time() };
    }
    const icaltimetype t = icaltime_from_timet_with_zone(
        static_cast<time_t>(TimePoints::unixSecondsClamped(moment)), 0, defined);
    return { QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second) };
}

CalendarTimeZones::CalendarTimeZones()
    : m_utc(std::make_unique<CalendarZone>(CalendarZone { QTimeZone::utc(), nullptr }))
{
}

CalendarTimeZones::~CalendarTimeZones()
{
    for (auto& zone : m_owned) {
        if (zone->defined) icaltimezone_free(zone->defined, 1);
    }
}

namespace {

// Whether the system's zone database holds a zone by that exact name: its current names and the
// older ones it keeps as links ("US/Eastern", "Asia/Calcutta", "GMT"), which Qt reads but does
// not list. Only a name whose file is a compiled zone passes: QTimeZone alone would also read any
// text as a POSIX rule, so "Office" would become a zone without offset.
bool inZoneDatabase(const QByteArray& id)
{
    static constexpr char directory[] = "/usr/share/zoneinfo/"; // where Qt reads zones by name
    // The database's names are words of letters, digits and "_+-" between slashes; a dot (and so
    // any way out of the folder) never stands in one. "localtime" is the machine's zone, no name.
    if (id.isEmpty() || id.startsWith('/') || id.endsWith('/') || id.contains("//") || id == "localtime")
        return false;
    for (const char c : id) {
        const bool word = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
            || c == '_' || c == '+' || c == '-' || c == '/';
        if (!word) return false;
    }
    QFile file(QLatin1String(directory) + QLatin1String(id));
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly)) return false;
    return file.read(4) == "TZif";
}

// A zone of the system's database by that exact name. Every file of a calendar names the same
// few zones: one zone object per name serves the whole process, its copies share it. Only names
// of the database are kept, so the files cannot make the table grow past it.
QTimeZone named(const QByteArray& id)
{
    static QMutex mutex;
    static QHash<QByteArray, QTimeZone> known;
    const QMutexLocker lock(&mutex);
    if (const auto it = known.constFind(id); it != known.constEnd()) return *it;
    if (!QTimeZone::isTimeZoneIdAvailable(id) && !inZoneDatabase(id)) return {};
    QTimeZone zone(id);
    if (!zone.isValid()) return {};
    return *known.insert(id, zone);
}

QTimeZone systemZone(const QByteArray& tzid)
{
    if (tzid.isEmpty() || tzid.size() > 200) return {};
    if (QTimeZone zone = named(tzid); zone.isValid()) return zone;
    // Some writers prefix the zone name with their own path ("/example.org/2005_1/Europe/Berlin").
    if (tzid.startsWith('/')) {
        const QList<QByteArray> parts = tzid.split('/');
        for (qsizetype take = std::min<qsizetype>(3, parts.size() - 1); take >= 1; --take) {
            if (QTimeZone zone = named(parts.mid(parts.size() - take).join('/')); zone.isValid()) return zone;
        }
    }
    const QByteArray iana = QTimeZone::windowsIdToDefaultIanaId(tzid);
    if (!iana.isEmpty()) return named(iana);
    return {};
}

} // namespace

bool CalendarTimeZones::isSystemZone(const QByteArray& tzid)
{
    return systemZone(tzid).isValid();
}

void CalendarTimeZones::dropIndex()
{
    m_byName = {};
    m_fallback = {};
}

const CalendarZone* CalendarTimeZones::add(const QByteArray& tzid, std::unique_ptr<CalendarZone> zone)
{
    const CalendarZone* result = zone.get();
    m_owned.push_back(std::move(zone));
    m_byName.insert(tzid, result);
    return result;
}

const CalendarZone* CalendarTimeZones::zone(const QByteArray& tzid, icalcomponent* definition)
{
    if (auto it = m_byName.constFind(tzid); it != m_byName.constEnd()) {
        if (!definition || !m_fallback.contains(tzid)) return *it;
    }
    if (!m_fallback.contains(tzid)) {
        if (QTimeZone system = systemZone(tzid); system.isValid())
            return add(tzid, std::make_unique<CalendarZone>(CalendarZone { system, nullptr }));
    }
    if (definition) {
        icaltimezone* defined = icaltimezone_new();
        icalcomponent* copy = icalcomponent_new_clone(definition);
        if (defined && copy && icaltimezone_set_component(defined, copy)) {
            m_fallback.remove(tzid);
            return add(tzid, std::make_unique<CalendarZone>(CalendarZone { {}, defined }));
        }
        if (copy) icalcomponent_free(copy);
        if (defined) icaltimezone_free(defined, 1);
    }
    m_fallback.insert(tzid, true);
    m_byName.insert(tzid, nullptr);
    return nullptr;
}

} // namespace vantorel

#include "app/ChimeStore.h"

#include "app/AppLog.h"
#include "engine/Json.h"
#include "engine/Text.h"
#include "platform/UserDefaults.h"
#include "platform/SettingsKeys.h"

#include <QJsonArray>
#include <QTimeZone>
#include <algorithm>
#include <vector>

namespace vantorel {

namespace {

// 0001-01-01 00:00:00 UTC: older than any cache.
constexpr TimePoint distantPast = -63114076800.0;
constexpr double cacheSeconds = 30;
constexpr qsizetype maximumTitleCharacters = 200;

QString unreadableMessage()
{
    return QStringLiteral("Saved chimes couldn\u2019t be read. Your saved data hasn\u2019t been changed.");
}
QString titleMessage()
{
    return QStringLiteral("Enter a chime title of up to 200 characters.");
}
QString scheduleMessage()
{
    return QStringLiteral(
        "Choose a valid schedule, at least one workday, and different start and end hours.");
}
QString saveFailedMessage()
{
    return QStringLiteral("Your chimes couldn\u2019t be saved. Please try again.");
}
QString notStoredMessage(const QString& reason)
{
    return QStringLiteral("Your chimes couldn\u2019t be saved: %1.").arg(reason);
}

bool inRange(qint64 v, qint64 low, qint64 high)
{
    return v >= low && v <= high;
}

bool isValid(const ChimeSchedule& s)
{
    if (s.unknownPresentation) return false;
    if (!inRange(s.intervalMinutes, 1, 1440)) return false;
    if (s.mode == ChimeSchedule::Mode::hourly) {
        if (s.minutesOfHour.isEmpty()) return false;
        for (qint64 m : s.minutesOfHour)
            if (!inRange(m, 0, 59)) return false;
    }
    if (s.hours.enabled && !s.hours.isValidSchedule()) return false;
    // Checked even for a window that is off, so that switching it on later cannot reach a
    // nonsensical hour or weekday.
    if (!inRange(s.hours.startHour, 0, 23) || !inRange(s.hours.endHour, 0, 23)) return false;
    for (qint64 day : s.hours.weekdays)
        if (!inRange(day, 1, 7)) return false;
    return !s.breakDurationSeconds || inRange(*s.breakDurationSeconds, 5, 3600);
}

std::optional<QList<ChimeSchedule>> decode(const QByteArray& data)
{
    const auto array = Json::parseArray(data);
    if (!array) return std::nullopt;
    QList<ChimeSchedule> list;
    list.reserve(array->size());
    for (const QJsonValue& value : *array) {
        const auto object = Json::toObject(value);
        const auto schedule = object ? ChimeSchedule::fromJson(*object) : std::nullopt;
        if (!schedule) return std::nullopt;
        list.append(*schedule);
    }
    return list;
}

std::optional<QByteArray> encode(const QList<ChimeSchedule>& list)
{
    QJsonArray array;
    for (const ChimeSchedule& schedule : list) {
        const auto object = schedule.toJson();
        if (!object) return std::nullopt;
        array.append(*object);
    }
    return Json::compact(array);
}

// Fills `out` with the occurrences of all schedules by date, equal dates in schedule order. The
// times of each schedule are already in order, so they are merged first and every record is
// built once. `out` keeps its storage when nobody else holds it: the list can be large, and
// memory already in use is cheaper to write than fresh pages.
void mergeOccurrences(
    const QList<ChimeSchedule>& schedules, TimePoint now, const QTimeZone& zone, QList<AlertOccurrence>& out)
{
    struct Head {
        TimePoint date;
        qsizetype schedule;
        qsizetype index;
    };
    // The heap keeps its largest on top: "later" means a later date, then a later schedule.
    auto later = [](const Head& a, const Head& b) {
        return a.date > b.date || (a.date == b.date && a.schedule > b.schedule);
    };
    QList<QList<TimePoint>> times;
    QList<AlertOccurrence> records;
    std::vector<Head> heads;
    qsizetype total = 0;
    for (qsizetype i = 0; i < schedules.size(); ++i) {
        times.append(schedules[i].times(now, zone));
        records.append(schedules[i].occurrence(0));
        total += times[i].size();
        if (!times[i].isEmpty()) heads.push_back({ times[i].first(), i, 0 });
    }
    std::make_heap(heads.begin(), heads.end(), later);
    out.clear();
    if (total > out.capacity())
        out.reserve(total + total / 16); // the count varies a little from call to call
    while (!heads.empty()) {
        std::pop_heap(heads.begin(), heads.end(), later);
        Head& head = heads.back();
        out.emplace_back(records[head.schedule]).date = head.date;
        const QList<TimePoint>& list = times[head.schedule];
        if (++head.index < list.size()) {
            head.date = list[head.index];
            std::push_heap(heads.begin(), heads.end(), later);
        } else {
            heads.pop_back();
        }
    }
}

} // namespace

ChimeStore::ChimeStore(UserDefaults& defaults, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_cacheDate(distantPast)
{
    load();
}

void ChimeStore::load()
{
    if (!m_defaults.contains(UserSettings::chimeSchedules)) return;
    if (auto list = decode(m_defaults.value(UserSettings::chimeSchedules))) {
        m_schedules = std::move(*list);
        return;
    }
    // What was stored is kept aside by the next successful save.
    m_error = unreadableMessage();
    qCWarning(appLog) << "Stored chime schedules could not be read; none apply until they are changed";
    m_defaults.markUnreadable(UserSettings::chimeSchedules);
}

void ChimeStore::setError(const std::optional<QString>& error)
{
    if (m_error == error) return;
    m_error = error;
    emit errorChanged();
}

QSet<QString> ChimeStore::enabledOccurrenceIDs() const
{
    QSet<QString> ids;
    for (const ChimeSchedule& s : m_schedules)
        if (s.enabled) ids.insert(s.occurrenceID());
    return ids;
}

bool ChimeStore::save(ChimeSchedule schedule)
{
    schedule.title = Text::trimmed(schedule.title);
    if (schedule.title.isEmpty() || Text::characterCount(schedule.title) > maximumTitleCharacters) {
        setError(titleMessage());
        return false;
    }
    if (!isValid(schedule)) {
        setError(scheduleMessage());
        return false;
    }
    QList<ChimeSchedule> list = m_schedules;
    const auto same
        = std::find_if(list.begin(), list.end(), [&](const ChimeSchedule& s) { return s.id == schedule.id; });
    if (same != list.end())
        *same = schedule;
    else
        list.append(schedule);
    return persist(list);
}

void ChimeStore::setEnabled(const QUuid& id, bool enabled)
{
    const auto found = std::find_if(
        m_schedules.cbegin(), m_schedules.cend(), [&](const ChimeSchedule& s) { return s.id == id; });
    if (found == m_schedules.cend()) return;
    ChimeSchedule copy = *found;
    copy.enabled = enabled;
    if (enabled) {
        save(copy);
        return;
    }
    // Switching off is never checked again: a schedule stored before today's checks may fail
    // them, and it must not keep chiming against the user's will.
    QList<ChimeSchedule> list = m_schedules;
    list[found - m_schedules.cbegin()] = copy;
    persist(list);
}

void ChimeStore::remove(const QUuid& id)
{
    QList<ChimeSchedule> list = m_schedules;
    list.removeIf([&](const ChimeSchedule& s) { return s.id == id; });
    persist(list);
}

bool ChimeStore::persist(const QList<ChimeSchedule>& list)
{
    const auto data = encode(list);
    if (!data) {
        setError(saveFailedMessage());
        return false;
    }
    // Not on disk: the store has taken it back, and the schedules stay as they were.
    if (const auto saved = m_defaults.set(UserSettings::chimeSchedules, *data); !saved) {
        setError(notStoredMessage(saved.error()));
        return false;
    }
    m_schedules = list;
    emit schedulesChanged();
    m_cacheDate = distantPast;
    setError(std::nullopt);
    return true;
}

QList<AlertOccurrence> ChimeStore::occurrences(TimePoint now)
{
    // Read at every call, so that a change of the system's zone is seen at once.
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QString zoneId = QString::fromUtf8(zone.id());
    if (now - m_cacheDate < cacheSeconds && now >= m_cacheDate && zoneId == m_cacheTimeZone)
        return m_cachedOccurrences;
    mergeOccurrences(m_schedules, now, zone, m_cachedOccurrences);
    m_cacheDate = now;
    m_cacheTimeZone = zoneId;
    return m_cachedOccurrences;
}

} // namespace vantorel

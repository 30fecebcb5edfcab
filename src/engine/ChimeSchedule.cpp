/*
 * Expands a chime schedule into concrete times inside a window from five minutes before now to 48
 * hours after it, and reads and writes its stored form. times() picks the interval or the hourly
 * walk by mode; each walk appends increasing candidates, and the weekly work-hours filter then
 * drops those outside it. occurrences() builds one record and copies it for each time. fromJson
 * reads every member before checking any, then parses mode, hours and presentation, keeping an
 * unknown presentation text so that toJson writes it back.
 */
#include "engine/ChimeSchedule.h"

#include "engine/Json.h"
#include "engine/Text.h"

#include <QJsonArray>
#include <algorithm>
#include <cmath>

namespace vantorel {

namespace {

// In seconds: five minutes before now.
constexpr double lookBack = 300;
// In seconds: 48 hours after now.
constexpr double lookAhead = 172800;

void intervalCandidates(const ChimeSchedule& s, TimePoint start, TimePoint end, QList<TimePoint>& out)
{
    // An interval outside 1 to 1440 minutes gives no chimes rather than an error.
    if (s.intervalMinutes < 1 || s.intervalMinutes > 1440)
        return;
    const double step = double(s.intervalMinutes) * 60.0;
    // Both times are representable, so the count of steps between them fits 64 bits.
    const qint64 first = std::max<qint64>(1, qint64(std::ceil((start - s.anchor) / step)));
    for (qint64 k = first;; ++k) {
        const TimePoint t = s.anchor + double(k) * step;
        if (t > end)
            break;
        // Far anchors round; keep the list inside the window and strictly increasing.
        if (t < start || (!out.isEmpty() && t <= out.last()))
            continue;
        out.append(t);
    }
}

void hourlyCandidates(
    const ChimeSchedule& s, TimePoint start, TimePoint end, const QTimeZone& zone, QList<TimePoint>& out)
{
    // Only minutes 0 to 59 count; repeats collapse in the set, and with none left there are no
    // chimes.
    QSet<int> minutes;
    for (qint64 m : s.minutesOfHour)
        if (m >= 0 && m <= 59)
            minutes.insert(int(m));
    if (minutes.isEmpty())
        return;
    // The walk begins at neither the anchor nor the window start, whichever is later.
    const TimePoint lower = std::max(s.anchor, start);
    const QDateTime local = TimePoints::toDateTime(lower, zone);
    if (!local.isValid())
        return;
    // The start of the local minute that holds `lower`.
    const double offset = local.offsetFromUtc();
    TimePoint first
        = TimePoints::fromUnix(std::floor((TimePoints::toUnix(lower) + offset) / 60.0) * 60.0 - offset);
    // For example, a lower bound at 10:07:30 local floors to 10:07:00, which lies before that
    // bound and so moves on to 10:08:00; a bound exactly on a minute stays as it is.
    if (first < start || first < s.anchor)
        first += 60;
    // Counted in whole steps so that the walk ends whatever the rounding.
    for (qint64 i = 0;; ++i) {
        const TimePoint t = first + double(i) * 60.0;
        if (t > end)
            break;
        // Each candidate is turned back into local time on its own, so the offset in force at that
        // minute decides, not the one used to find `first`.
        if (minutes.contains(TimePoints::toDateTime(t, zone).time().minute()))
            out.append(t);
    }
}

// The case whose stored text is the given one.
template <typename Case, std::size_t count>
std::optional<Case> caseOf(const std::array<Case, count>& cases, QStringView text)
{
    for (Case c : cases)
        if (ChimeSchedule::rawValue(c) == text)
            return c;
    return std::nullopt;
}

} // namespace

QString ChimeSchedule::occurrenceID() const
{
    return QStringLiteral("break:chime:") + Text::uuidText(id);
}

QList<TimePoint> ChimeSchedule::times(TimePoint now, const QTimeZone& zone) const
{
    QList<TimePoint> candidates;
    // A time with no place on the calendar counts as not finite.
    if (!enabled || !TimePoints::isRepresentable(anchor) || !TimePoints::isRepresentable(now))
        return candidates;
    // Both walks bound their output by this start and end.
    const TimePoint start = now - lookBack;
    const TimePoint end = now + lookAhead;
    if (mode == Mode::interval)
        intervalCandidates(*this, start, end, candidates);
    else
        hourlyCandidates(*this, start, end, zone, candidates);
    // Every candidate from either mode passes through the weekly window; removing some keeps the
    // rest in time order.
    candidates.removeIf([&](TimePoint t) { return !hours.includes(t, zone); });
    return candidates;
}

AlertOccurrence ChimeSchedule::occurrence(TimePoint t) const
{
    AlertOccurrence o;
    o.id = occurrenceID();
    o.title = title;
    o.date = t;
    o.source = QStringLiteral("Chime");
    // A break duration outside 5 to 3600 seconds is left off the occurrence, not clamped.
    if (breakDurationSeconds && *breakDurationSeconds >= 5 && *breakDurationSeconds <= 3600)
        o.breakDurationSeconds = breakDurationSeconds;
    return o;
}

QList<AlertOccurrence> ChimeSchedule::occurrences(TimePoint now, const QTimeZone& zone) const
{
    const QList<TimePoint> chimes = times(now, zone);
    QList<AlertOccurrence> result;
    if (chimes.isEmpty())
        return result;
    // Built once with a placeholder time and then copied for each chime with only the date
    // replaced, so the records differ in nothing else.
    const AlertOccurrence first = occurrence(0);
    result.reserve(chimes.size());
    for (TimePoint t : chimes)
        result.emplace_back(first).date = t;
    return result;
}

std::optional<QJsonObject> ChimeSchedule::toJson() const
{
    // Refused before any member is written, so no partial object is returned.
    if (!TimePoints::isRepresentable(anchor))
        return std::nullopt;
    QJsonObject o;
    o.insert(u"id", Text::uuidText(id));
    o.insert(u"title", title);
    o.insert(u"enabled", enabled);
    o.insert(u"mode", rawValue(mode));
    o.insert(u"intervalMinutes", intervalMinutes);
    o.insert(u"anchor", Json::fromTime(anchor));
    QList<qint64> minutes(minutesOfHour.begin(), minutesOfHour.end());
    // Sorted so that the set, whose iteration order is unspecified, writes the same array each
    // time.
    std::sort(minutes.begin(), minutes.end());
    QJsonArray array;
    for (qint64 m : minutes)
        array.append(m);
    o.insert(u"minutesOfHour", array);
    o.insert(u"hours", hours.toJson());
    Json::putOptional(o, QStringLiteral("breakDurationSeconds"), breakDurationSeconds);
    // A known presentation is written as its raw text, otherwise the kept unknown text, otherwise
    // nothing.
    Json::putOptional(o, QStringLiteral("presentation"),
        presentation ? std::optional(rawValue(*presentation)) : unknownPresentation);
    return o;
}

std::optional<ChimeSchedule> ChimeSchedule::fromJson(const QJsonObject& object)
{
    Json::Reader r(object);
    ChimeSchedule s;
    const QString id = r.required(u"id", Json::toString);
    s.title = r.required(u"title", Json::toString);
    s.enabled = r.required(u"enabled", Json::toBool);
    const QString mode = r.required(u"mode", Json::toString);
    s.intervalMinutes = r.required(u"intervalMinutes", Json::toInteger);
    s.anchor = r.required(u"anchor", Json::toTime);
    const QList<qint64> minutes = r.required(u"minutesOfHour", Json::listOf(Json::toInteger));
    const QJsonObject hours = r.required(u"hours", Json::toObject);
    s.breakDurationSeconds = r.optional(u"breakDurationSeconds", Json::toInteger);
    const auto presentation = r.optional(u"presentation", Json::toString);
    // Every member is read first; one failed read, or an id that is not UUID text, rejects the
    // whole object.
    if (!r.ok() || !Text::isUuidText(id))
        return std::nullopt;
    const auto parsedMode = modeFromRawValue(mode);
    const auto parsedHours = WorkHours::fromJson(hours);
    if (!parsedMode || !parsedHours)
        return std::nullopt;
    s.id = QUuid::fromString(id);
    s.mode = *parsedMode;
    // Repeated minutes in the array collapse; out-of-range ones are kept and only ignored by the
    // expansion.
    s.minutesOfHour = QSet<qint64>(minutes.begin(), minutes.end());
    s.hours = *parsedHours;
    s.presentation = presentation ? presentationFromRawValue(*presentation) : std::nullopt;
    // An unknown presentation leaves presentation empty, which shows full screen, but keeps the
    // text for writing back.
    if (presentation && !s.presentation) s.unknownPresentation = presentation;
    return s;
}

QString ChimeSchedule::rawValue(Mode mode)
{
    return mode == Mode::interval ? QStringLiteral("interval") : QStringLiteral("hourly");
}

std::optional<ChimeSchedule::Mode> ChimeSchedule::modeFromRawValue(QStringView text)
{
    // Exact match against each mode's raw text.
    return caseOf(allModes, text);
}

QString ChimeSchedule::rawValue(Presentation presentation)
{
    return presentation == Presentation::fullscreen ? QStringLiteral("fullscreen") : QStringLiteral("notification");
}

std::optional<ChimeSchedule::Presentation> ChimeSchedule::presentationFromRawValue(QStringView text)
{
    return caseOf(allPresentations, text);
}

} // namespace vantorel

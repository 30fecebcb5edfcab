/*
 * Turns one event record from the web service into an alert occurrence. fromJson reads the record
 * and leaves its dates as texts. occurrence then checks the provider and the id, and parses the
 * start and end with internetDateTime. For an all-day event it replaces them with an alert at a
 * chosen hour on the first day and midnight of the end day, both found with day. Meeting links
 * come from the explicit join fields and from links found in the location and notes, and
 * ConferenceLinks filters and deduplicates them.
 */
#include "sources/CloudEvent.h"

#include "engine/ConferenceLinks.h"
#include "engine/Text.h"
#include "platform/LinkDetector.h"

#include <algorithm>

#include "engine/Json.h"

namespace vantorel {

std::optional<CloudEvent> CloudEvent::fromJson(const QJsonValue& value)
{
    const auto object = Json::toObject(value);
    if (!object) return std::nullopt;
    Json::Reader reader(*object);
    CloudEvent event;
    event.id = reader.required(u"id", Json::toString);
    event.title = reader.required(u"title", Json::toString);
    event.startAt = reader.required(u"startAt", Json::toString);
    event.endAt = reader.required(u"endAt", Json::toString);
    event.joinUrl = reader.optional(u"joinUrl", Json::toString);
    // A present joinUrls is copied into the field; a missing one leaves it empty.
    if (const auto urls = reader.optional(u"joinUrls", Json::listOf(Json::toString)))
        event.joinUrls = QStringList(*urls);
    event.calendarId = reader.required(u"calendarId", Json::toString);
    event.provider = reader.required(u"provider", Json::toString);
    event.allDay = reader.optional(u"allDay", Json::toBool);
    event.accepted = reader.optional(u"accepted", Json::toBool);
    event.attendance = reader.optional(u"attendance", Json::toString);
    event.availability = reader.optional(u"availability", Json::toString);
    event.hasAlarms = reader.optional(u"hasAlarms", Json::toBool);
    event.location = reader.optional(u"location", Json::toString);
    event.notes = reader.optional(u"notes", Json::toString);
    event.allDayDate = reader.optional(u"allDayDate", Json::toString);
    event.allDayEndDate = reader.optional(u"allDayEndDate", Json::toString);
    // A failed read of any key, required or optional, drops the whole event.
    if (!reader.ok()) return std::nullopt;
    return event;
}

namespace {

// Identifiers longer than this are treated as unusable.
constexpr qsizetype maximumEventIDLength = 1024;

// Reads `count` decimal digits from `at` as one number. It returns -1 if they run past the end or
// any character is not 0 to 9, so callers treat every negative result as a bad field. For example,
// digits("12:34", 3, 2) gives 34.
int digits(QStringView text, qsizetype at, qsizetype count)
{
    if (at + count > text.size())
        return -1;
    int value = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const QChar c = text[i];
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

// An identifier that could be mistaken for the delivery suffixes or key separators the
// application appends, or that no real service sends.
bool isUsableEventID(const QString& id)
{
    return !id.isEmpty() && id.size() <= maximumEventIDLength && !id.contains(u":alert:")
        && !id.contains(u":snooze:") && !id.contains(u'|') && !Text::containsControl(id);
}

} // namespace

const QStringList& CloudEvent::knownProviders()
{
    static const QStringList providers { QStringLiteral("google"), QStringLiteral("microsoft") };
    return providers;
}

std::optional<TimePoint> CloudEvent::internetDateTime(const QString& text)
{
    // yyyy-MM-ddTHH:mm:ss[.fraction](Z|+HH:MM|-HH:MM)
    const int year = digits(text, 0, 4), month = digits(text, 5, 2), dayOfMonth = digits(text, 8, 2);
    // Every field sits at a fixed offset, so a text with unpadded fields fails.
    const int hour = digits(text, 11, 2), minute = digits(text, 14, 2), second = digits(text, 17, 2);
    // The length of at least 20 makes index 19 readable for the fraction or zone check below.
    if (year < 0 || month < 0 || dayOfMonth < 0 || hour < 0 || minute < 0 || second < 0 || text.size() < 20
        || text[4] != u'-' || text[7] != u'-' || (text[10] != u'T' && text[10] != u't') || text[13] != u':'
        || text[16] != u':')
        return std::nullopt;
    qsizetype i = 19;
    double fraction = 0;
    if (text[i] == u'.') {
        // Each digit counts a tenth less than the one before, so .25 adds 0.25 seconds.
        double scale = 0.1;
        const qsizetype start = ++i;
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
            fraction += (text[i].unicode() - '0') * scale;
            scale /= 10;
            ++i;
        }
        // A dot with no digits after it is rejected.
        if (i == start)
            return std::nullopt;
    }
    if (i >= text.size())
        return std::nullopt; // a zone designator is required
    int offsetSeconds = 0;
    if (text[i] == u'Z' || text[i] == u'z') {
        ++i;
    } else if (text[i] == u'+' || text[i] == u'-') {
        // An offset must be exactly ±HH:MM with hours up to 23 and minutes up to 59. For example,
        // +02:30 gives 9000 seconds, and a minus sign negates it.
        const int offsetHours = digits(text, i + 1, 2), offsetMinutes = digits(text, i + 4, 2);
        if (offsetHours < 0 || offsetMinutes < 0 || text.size() < i + 6 || text[i + 3] != u':' || offsetHours > 23
            || offsetMinutes > 59)
            return std::nullopt;
        offsetSeconds = (offsetHours * 3600 + offsetMinutes * 60) * (text[i] == u'-' ? -1 : 1);
        i += 6;
    } else {
        return std::nullopt;
    }
    // Any characters after the zone designator reject the whole text.
    if (i != text.size())
        return std::nullopt;
    const QDate date(year, month, dayOfMonth);
    const QTime time(hour, minute, second);
    // An impossible date or time, such as day 31 of a 30-day month or hour 24, fails here.
    if (!date.isValid() || !time.isValid() || date.month() != month || date.day() != dayOfMonth)
        return std::nullopt;
    // The wall time is read as UTC and the offset is subtracted, so 10:00+02:00 becomes 08:00 UTC.
    const qint64 utcSeconds = QDateTime(date, time, QTimeZone::utc()).toSecsSinceEpoch() - offsetSeconds;
    // The fraction is added back after the whole-second conversion.
    return TimePoints::fromUnix(double(utcSeconds) + fraction);
}

// Reads a yyyy-MM-dd text as midnight of that day in `zone`. An absent text, another length or
// misplaced dashes give nothing.
std::optional<TimePoint> CloudEvent::day(const std::optional<QString>& text, const QTimeZone& zone)
{
    if (!text || text->size() != 10 || (*text)[4] != u'-' || (*text)[7] != u'-')
        return std::nullopt;
    const int year = digits(*text, 0, 4), month = digits(*text, 5, 2), dayOfMonth = digits(*text, 8, 2);
    if (year < 0 || month < 0 || dayOfMonth < 0)
        return std::nullopt;
    const QDate date(year, month, dayOfMonth);
    if (!date.isValid() || date.year() != year || date.month() != month || date.day() != dayOfMonth)
        return std::nullopt;
    return TimePoints::wallTime(date, QTime(0, 0), zone);
}

std::optional<AlertOccurrence> CloudEvent::occurrence(
    const QString& accountID, qint64 allDayHour, const QTimeZone& zone, const LinkSearch& links) const
{
    // The provider names the identifier's prefix, which decides how the whole application
    // treats the item: only the known providers, in their canonical spelling, may set it.
    const QString canonicalProvider = provider.toLower();
    if (!knownProviders().contains(canonicalProvider) || !isUsableEventID(id))
        return std::nullopt;

    const auto start = internetDateTime(startAt);
    const auto end = internetDateTime(endAt);
    // An end equal to or before the start rejects the event.
    if (!start || !end || !(*end > *start))
        return std::nullopt;
    TimePoint date = *start;
    TimePoint endDate = *end;
    // Only an explicit true takes this path, so an event with no allDay flag is handled as timed.
    if (allDay == true) {
        const auto firstDay = day(allDayDate, zone);
        const auto endDay = day(allDayEndDate, zone);
        if (!firstDay || !endDay || !(*endDay > *firstDay))
            return std::nullopt;
        // The hour is clamped, so an allDayHour of 30 alerts at 23:00 and one of -1 at midnight.
        const int hour = int(std::clamp<qint64>(allDayHour, 0, 23));
        // The alert falls at that hour on the first day's local date in `zone`. If that wall time
        // cannot be formed, the event is dropped.
        const auto alertTime = TimePoints::wallTime(TimePoints::localDate(*firstDay, zone), QTime(hour, 0), zone);
        if (!alertTime)
            return std::nullopt;
        date = *alertTime;
        // For all-day events the end is midnight of the end day, not endAt.
        endDate = *endDay;
    }

    // Explicit join links are appended before the links found in the text.
    QList<Url> candidates;
    if (joinUrl)
        if (auto url = Url::parse(*joinUrl))
            candidates.append(*url);
    for (const QString& text : joinUrls.value_or(QStringList()))
        if (auto url = Url::parse(text))
            candidates.append(*url);
    // Location and notes are searched as one text, with a newline keeping their ends apart.
    const QString searchText = location.value_or(QString()) + u'\n' + notes.value_or(QString());
    candidates += ConferenceLinks::allURLs(
        std::nullopt, searchText, links.customDomains, links.customPatterns, LinkDetector::links);
    const QList<Url> meetingLinks = ConferenceLinks::uniqueSafeURLs(candidates);

    // The id joins the lower-cased provider and the event id with a colon, so provider Google and
    // id abc give google:abc.
    AlertOccurrence o { .id = canonicalProvider + u':' + id, .title = title, .date = date,
        .source = Text::capitalized(canonicalProvider) };
    o.endDate = endDate;
    if (!meetingLinks.isEmpty())
        o.joinURL = meetingLinks.first();
    o.joinURLs = meetingLinks;
    o.calendarID = calendarId;
    o.accountID = accountID;
    o.isAllDay = allDay;
    // An explicit attendance wins. Otherwise accepted true maps to accepted and false to pending,
    // and with neither the attendance stays unset.
    if (attendance)
        o.attendance = attendance;
    else if (accepted)
        o.attendance = *accepted ? QStringLiteral("accepted") : QStringLiteral("pending");
    o.availability = availability;
    o.location = location;
    // Notes are converted with CompactText::from only when present.
    o.notes = notes.transform(&CompactText::from);
    o.hasAlarms = hasAlarms;
    return o;
}

} // namespace vantorel

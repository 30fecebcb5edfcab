/*
 * Derives identity keys, kind tests, tone and priority for the shared alert record, and converts
 * it to and from JSON. The kind is read only from id prefixes such as "google:" or "reminder:".
 * Delivery and snoozing append ":alert:N" and ":snooze:X" to the id, and originalID strips them
 * again. occurrenceKey identifies one delivery time, eventKey the underlying event across all its
 * deliveries and snoozes, and uidKey one delivery under the calendar's UID. fromJson reads the
 * same member names that toJson writes.
 */
#include "engine/AlertOccurrence.h"

#include "engine/AlertPriorityRules.h"
#include "engine/ConferenceLinks.h"
#include "engine/Json.h"

#include <QCryptographicHash>

namespace vantorel {

namespace {

// Returns at the first prefix that matches; an empty list gives false.
bool startsWithAny(const QString& text, std::initializer_list<QStringView> prefixes)
{
    for (QStringView prefix : prefixes)
        if (text.startsWith(prefix))
            return true;
    return false;
}

// Renders the time as the whole Unix seconds that TimePoints gives, so two times that map to the
// same second produce the same key text.
QString keySeconds(TimePoint t) { return QString::number(TimePoints::unixSecondsClamped(t)); }

} // namespace

QString AlertOccurrence::originalID() const
{
    QString base = id;
    // Cuts at the first ":snooze:" and then at the first ":alert:"; for example
    // "apple:x:alert:10:snooze:7" becomes "apple:x:alert:10" and then "apple:x".
    if (const qsizetype snooze = base.indexOf(u":snooze:"); snooze >= 0)
        base.truncate(snooze);
    if (const qsizetype alert = base.indexOf(u":alert:"); alert >= 0)
        base.truncate(alert);
    return base;
}

QString AlertOccurrence::occurrenceKey() const
{
    QString key;
    // Without an account the key starts directly with the id, unlike eventKey, which puts "local"
    // there; for example id "apple:x:alert:10" with date 1000 gives "apple:x:alert:10|1000".
    if (accountID)
        key = *accountID + u'|';
    return key + id + u'|' + keySeconds(date);
}

QString AlertOccurrence::eventKey() const
{
    // Because it uses originalID and eventDate, every lead-time delivery and every snooze of one
    // event share this key; AlertRules looks up per-event overrides under it.
    return accountID.value_or(QStringLiteral("local")) + u'|' + originalID() + u'|' + keySeconds(eventDate());
}

std::optional<QString> AlertOccurrence::uidKey() const
{
    if (!uid || uid->isEmpty()) return std::nullopt;
    // "uid:" begins no identifier, so the key is never an occurrence key. The source's kind
    // ("apple:") keeps an event apart from a to-do; a digest keeps a long UID out of the ledger.
    const QString original = originalID();
    // The index of the first colon, so the kind prefix is kept with its colon; "apple:cal/file"
    // contributes "apple:". With no colon the index is -1, left(0) adds nothing, and the digest
    // follows "uid:" directly.
    const qsizetype kind = original.indexOf(u':');
    // The first 16 bytes of the SHA-256 of the UTF-8 UID, written as 32 hex characters.
    const QByteArray digest = QCryptographicHash::hash(uid->toUtf8(), QCryptographicHash::Sha256).left(16).toHex();
    QString key;
    if (accountID) key = *accountID + u'|';
    key += QStringLiteral("uid:");
    key += QStringView(original).left(kind + 1);
    key += QLatin1String(digest);
    // Re-appends whatever the id carries beyond originalID (its ":alert:N" and ":snooze:X" parts),
    // so each delivery and snooze keeps its own uid key, as it does its own occurrenceKey.
    key += QStringView(id).mid(original.size());
    return key + u'|' + keySeconds(date);
}

// The kind tests go by id prefix alone; no other field is consulted.
bool AlertOccurrence::isPreview() const { return startsWithAny(id, { u"preview:", u"break:preview:" }); }

bool AlertOccurrence::isCloud() const { return startsWithAny(id, { u"google:", u"microsoft:" }); }

bool AlertOccurrence::isCalendarBacked() const
{
    return startsWithAny(id, { u"google:", u"microsoft:", u"apple:", u"reminder:" });
}

bool AlertOccurrence::isMeeting() const
{
    return startsWithAny(id, { u"google:", u"microsoft:", u"apple:", u"preview:meeting:" });
}

QList<Url> AlertOccurrence::meetingLinks() const
{
    QList<Url> links;
    // joinURL comes first so that it leads the list; uniqueSafeURLs then removes repeats and
    // unsafe entries, keeping that order.
    if (joinURL)
        links.append(*joinURL);
    if (joinURLs)
        links.append(*joinURLs);
    return ConferenceLinks::uniqueSafeURLs(links);
}

AlertTone AlertOccurrence::tone(TimePoint now) const
{
    // Breaks are tested first, so an id beginning "break:preview:" gets breakTime even though
    // isPreview is also true for it.
    if (id == u"break" || id.startsWith(u"break:"))
        return AlertTone::breakTime;
    if (startsWithAny(id, { u"apple:", u"google:", u"microsoft:", u"preview:meeting:" }))
        return eventDate() > now ? AlertTone::upcoming : AlertTone::startingNow;
    return AlertTone::reminder;
}

AlertPriority AlertOccurrence::resolvedPriority() const
{
    // A set priority, for example one copied from an override, wins over inference from the title.
    if (priority)
        return *priority;
    return AlertPriorityRules::infer(title, isMeeting(), originalID().startsWith(u"break"));
}

AlertOccurrence AlertOccurrence::snoozed(TimePoint until, const QString& identifier) const
{
    AlertOccurrence copy = *this;
    // Each snooze appends to the current id, so repeated snoozes stack their suffixes; originalID
    // still recovers the source because it cuts at the first ":snooze:".
    copy.id = id + QStringLiteral(":snooze:") + identifier;
    // The event time is pinned in scheduledDate before date moves to the snooze time, so eventKey
    // and tone still see when the event starts.
    copy.scheduledDate = eventDate();
    copy.date = until;
    return copy;
}

QJsonObject AlertOccurrence::toJson() const
{
    QJsonObject o;
    // Writes the member names that fromJson reads; optional members go through putOptional.
    o.insert(u"id", id);
    o.insert(u"title", title);
    o.insert(u"date", Json::fromTime(date));
    Json::putOptional(o, QStringLiteral("endDate"), endDate);
    Json::putOptional(o, QStringLiteral("joinURL"), joinURL, Json::fromUrl);
    Json::putOptional(o, QStringLiteral("joinURLs"), joinURLs, Json::fromUrls);
    Json::putOptional(o, QStringLiteral("priority"), priority, [](AlertPriority p) { return rawValue(p); });
    o.insert(u"source", source);
    Json::putOptional(o, QStringLiteral("scheduledDate"), scheduledDate);
    Json::putOptional(o, QStringLiteral("calendarID"), calendarID);
    Json::putOptional(o, QStringLiteral("accountID"), accountID);
    Json::putOptional(o, QStringLiteral("isAllDay"), isAllDay);
    Json::putOptional(o, QStringLiteral("attendance"), attendance);
    Json::putOptional(o, QStringLiteral("availability"), availability);
    Json::putOptional(o, QStringLiteral("location"), location);
    // Notes are stored as plain text and are made compact again by CompactText::from when read
    // back.
    Json::putOptional(o, QStringLiteral("notes"), notes, [](const CompactText& t) { return t.text(); });
    Json::putOptional(o, QStringLiteral("hasAlarms"), hasAlarms);
    Json::putOptional(o, QStringLiteral("travelTime"), travelTime);
    Json::putOptional(o, QStringLiteral("breakDurationSeconds"), breakDurationSeconds);
    Json::putOptional(o, QStringLiteral("uid"), uid);
    return o;
}

std::optional<AlertOccurrence> AlertOccurrence::fromJson(const QJsonObject& object)
{
    // Only string members are converted, through the raw values that AlertPriority defines.
    auto toPriority = [](const QJsonValue& v) -> std::optional<AlertPriority> {
        return v.isString() ? alertPriorityFromRawValue(v.toString()) : std::nullopt;
    };
    // Every member is read before the single ok check, so the reader can record a failure from any
    // one of them.
    Json::Reader r(object);
    AlertOccurrence o;
    o.id = r.required(u"id", Json::toString);
    o.title = r.required(u"title", Json::toString);
    o.date = r.required(u"date", Json::toTime);
    o.endDate = r.optional(u"endDate", Json::toTime);
    o.joinURL = r.optional(u"joinURL", Json::toUrl);
    o.joinURLs = r.optional(u"joinURLs", Json::listOf(Json::toUrl));
    o.priority = r.optional(u"priority", toPriority);
    o.source = r.required(u"source", Json::toString);
    o.scheduledDate = r.optional(u"scheduledDate", Json::toTime);
    o.calendarID = r.optional(u"calendarID", Json::toString);
    o.accountID = r.optional(u"accountID", Json::toString);
    o.isAllDay = r.optional(u"isAllDay", Json::toBool);
    o.attendance = r.optional(u"attendance", Json::toString);
    o.availability = r.optional(u"availability", Json::toString);
    o.location = r.optional(u"location", Json::toString);
    o.notes = r.optional(u"notes", Json::toString).transform(&CompactText::from);
    o.hasAlarms = r.optional(u"hasAlarms", Json::toBool);
    o.travelTime = r.optional(u"travelTime", Json::toNumber);
    o.breakDurationSeconds = r.optional(u"breakDurationSeconds", Json::toInteger);
    o.uid = r.optional(u"uid", Json::toString);
    // One check after all the reads: any missing or mistyped member makes the whole result none.
    if (!r.ok())
        return std::nullopt;
    return o;
}

} // namespace vantorel

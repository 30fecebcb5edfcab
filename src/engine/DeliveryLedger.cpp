#include "engine/DeliveryLedger.h"

#include "engine/AlertRules.h"
#include "engine/Json.h"
#include "engine/Text.h"

#include <QJsonArray>
#include <algorithm>

namespace vantorel {

namespace {

void sortByDate(QList<AlertOccurrence>& list)
{
    std::stable_sort(list.begin(), list.end(),
        [](const AlertOccurrence& a, const AlertOccurrence& b) { return a.date < b.date; });
}

QJsonArray toArray(const QList<AlertOccurrence>& occurrences)
{
    QJsonArray array;
    for (const AlertOccurrence& o : occurrences)
        array.append(o.toJson());
    return array;
}

std::optional<AlertOccurrence> toOccurrence(const QJsonValue& value)
{
    if (!value.isObject()) return std::nullopt;
    return AlertOccurrence::fromJson(value.toObject());
}

std::optional<QMap<QString, TimePoint>> toStamps(const QJsonValue& value)
{
    if (!value.isObject()) return std::nullopt;
    const QJsonObject object = value.toObject();
    QMap<QString, TimePoint> stamps;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const auto time = Json::toTime(it.value());
        if (!time) return std::nullopt;
        stamps.insert(it.key(), *time);
    }
    return stamps;
}

} // namespace

void DeliveryLedger::stage(const QList<AlertOccurrence>& occurrences, TimePoint at)
{
    for (const AlertOccurrence& o : occurrences) {
        if (o.isPreview()) continue;
        const QString key = o.occurrenceKey();
        if (fired.contains(key)) continue;
        fired.insert(key, at);
        pending.append(o);
    }
}

void DeliveryLedger::stageLatest(const QList<AlertOccurrence>& occurrences, TimePoint at)
{
    // The latest candidate of each event, events in order of first appearance.
    QHash<QString, qsizetype> groupOf;
    QList<AlertOccurrence> latest;
    QList<QString> keys;
    for (const AlertOccurrence& o : occurrences) {
        if (o.isPreview()) continue;
        const QString key = o.occurrenceKey();
        if (fired.contains(key)) continue;
        keys.append(key);
        const QString event = o.eventKey();
        const auto group = groupOf.constFind(event);
        if (group == groupOf.constEnd()) {
            groupOf.insert(event, latest.size());
            latest.append(o);
        } else if (o.date > latest[*group].date) {
            latest[*group] = o;
        }
    }
    if (latest.isEmpty()) return;

    // Stamped only after grouping: the same delivery given twice is still one candidate.
    for (const QString& key : std::as_const(keys))
        fired.insert(key, at);
    pending.removeIf([&](const AlertOccurrence& item) {
        const auto group = groupOf.constFind(item.eventKey());
        return group != groupOf.constEnd() && item.date <= latest[*group].date;
    });
    pending.append(latest);
    sortByDate(pending);
}

void DeliveryLedger::acknowledge(const AlertOccurrence& occurrence)
{
    const QString key = occurrence.occurrenceKey();
    pending.removeIf([&](const AlertOccurrence& item) { return item.occurrenceKey() == key; });
}

void DeliveryLedger::snooze(const AlertOccurrence& occurrence, TimePoint until)
{
    acknowledge(occurrence);
    if (occurrence.isPreview()) return;
    snoozed.append(occurrence.snoozed(until, Text::newUuidText()));
}

void DeliveryLedger::prune(TimePoint now, double grace, std::optional<TimePoint> steady)
{
    pruneDeliveries(now, grace, steady);
    forgetStamps(steady ? std::min(now, *steady) : now);
}

void DeliveryLedger::pruneDeliveries(TimePoint now, double grace, std::optional<TimePoint> steady)
{
    // What keeps the user's answer (a stamp, a snoozed copy) goes only once both clocks have
    // passed it.
    const TimePoint agedTo = steady ? std::min(now, *steady) : now;
    auto endedBy = [](const AlertOccurrence& o, TimePoint time) { return o.endDate && *o.endDate <= time; };
    pending.removeIf([&](const AlertOccurrence& item) {
        const auto stamp = fired.constFind(item.occurrenceKey());
        return stamp == fired.constEnd() || now - *stamp > grace || endedBy(item, now);
    });
    snoozed.removeIf([&](const AlertOccurrence& item) {
        return item.date < agedTo - grace || fired.contains(item.occurrenceKey()) || endedBy(item, agedTo);
    });
}

std::optional<TimePoint> DeliveryLedger::forgetStamps(TimePoint agedTo)
{
    // Look before removing: removal copies a shared map, and most calls have nothing to forget.
    auto expired = [&](TimePoint stamp) { return agedTo - stamp >= firedRetention; };
    std::optional<TimePoint> oldestKept;
    bool any = false;
    for (const TimePoint stamp : std::as_const(fired)) {
        if (expired(stamp))
            any = true;
        else if (!oldestKept || stamp < *oldestKept)
            oldestKept = stamp;
    }
    if (any) fired.removeIf([&](const QMap<QString, TimePoint>::iterator& it) { return expired(it.value()); });
    return oldestKept ? std::optional<TimePoint>(*oldestKept + firedRetention) : std::nullopt;
}

std::optional<TimePoint> DeliveryLedger::latestStamp() const
{
    if (fired.isEmpty()) return std::nullopt;
    return *std::max_element(fired.cbegin(), fired.cend());
}

void DeliveryLedger::remove(const std::function<bool(const AlertOccurrence&)>& predicate)
{
    pending.removeIf(predicate);
    snoozed.removeIf(predicate);
}

void DeliveryLedger::reconcileBreaks(bool enabled)
{
    if (!enabled) remove([](const AlertOccurrence& o) { return o.originalID() == u"break"; });
}

void DeliveryLedger::reconcileLocalRules(const AlertRules& rules,
    const std::function<AlertPriority(const AlertOccurrence&)>& automaticPriority, const QTimeZone& zone)
{
    auto isCustom = [](const AlertOccurrence& o) { return o.originalID().startsWith(u"custom:"); };
    remove([&](const AlertOccurrence& item) {
        if (!isCustom(item)) return false;
        if (rules.exclusionReason(item)) return true;
        if (item.id.contains(u":snooze:")) return false;
        AlertOccurrence source = item;
        source.id = item.originalID();
        source.date = item.eventDate();
        source.scheduledDate.reset();
        const QString key = item.occurrenceKey();
        const QList<AlertOccurrence> deliveries = rules.deliveries({ source }, zone);
        return std::none_of(deliveries.begin(), deliveries.end(),
            [&](const AlertOccurrence& d) { return d.occurrenceKey() == key; });
    });
    for (QList<AlertOccurrence>* list : { &pending, &snoozed }) {
        for (AlertOccurrence& item : *list) {
            if (!isCustom(item)) continue;
            AlertOccurrence updated = item;
            if (automaticPriority) updated.priority = automaticPriority(item);
            item = rules.applyingOverrides(updated);
        }
    }
}

void DeliveryLedger::reconcile(
    const QList<AlertOccurrence>& fresh, const std::function<bool(const AlertOccurrence&)>& predicate)
{
    QHash<QString, QList<qsizetype>> byID; // positions in the fresh list, in order
    for (qsizetype i = 0; i < fresh.size(); ++i)
        byID[fresh[i].id].append(i);
    auto rebuild = [&](QList<AlertOccurrence>& list) {
        QList<AlertOccurrence> out;
        out.reserve(list.size());
        for (const AlertOccurrence& item : std::as_const(list)) {
            if (!predicate(item)) {
                out.append(item);
                continue;
            }
            const TimePoint eventDate = item.eventDate();
            for (const qsizetype index : byID.value(item.originalID())) {
                const AlertOccurrence& source = fresh[index];
                if (source.eventDate() != eventDate || source.accountID != item.accountID) continue;
                AlertOccurrence refreshed = source;
                refreshed.id = item.id;
                refreshed.date = item.date;
                refreshed.scheduledDate = item.scheduledDate;
                out.append(refreshed);
                break;
            }
        }
        list = std::move(out);
    };
    rebuild(pending);
    rebuild(snoozed);
}

qsizetype DeliveryLedger::dropFutureStamps(TimePoint now)
{
    // Written so that a stamp that is not a number (NaN) goes too.
    return fired.removeIf([&](const QMap<QString, TimePoint>::iterator& it) {
        return !(it.value() <= now + futureStampTolerance);
    });
}

QJsonObject DeliveryLedger::toJson() const
{
    QJsonObject stamps;
    for (auto it = fired.begin(); it != fired.end(); ++it)
        stamps.insert(it.key(), Json::fromTime(it.value()));
    QJsonObject o;
    o.insert(u"fired", stamps);
    o.insert(u"pending", toArray(pending));
    o.insert(u"snoozed", toArray(snoozed));
    return o;
}

QByteArray DeliveryLedger::encoded() const
{
    return Json::compact(toJson());
}

std::optional<DeliveryLedger> DeliveryLedger::fromJson(const QJsonObject& object)
{
    Json::Reader r(object);
    DeliveryLedger ledger;
    ledger.fired = r.required(u"fired", toStamps);
    ledger.pending = r.required(u"pending", Json::listOf(toOccurrence));
    ledger.snoozed = r.required(u"snoozed", Json::listOf(toOccurrence));
    if (!r.ok()) return std::nullopt;
    return ledger;
}

std::optional<DeliveryLedger> DeliveryLedger::decode(const QByteArray& bytes)
{
    const auto object = Json::parseObject(bytes);
    if (!object) return std::nullopt;
    return fromJson(*object);
}

} // namespace vantorel

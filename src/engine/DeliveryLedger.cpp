#include "engine/DeliveryLedger.h"

#include "engine/AlertRules.h"
#include "engine/Json.h"
#include "engine/Text.h"

#include <QHash>
#include <QSet>
#include <QJsonArray>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <type_traits>
#include <utility>

namespace vantorel {

namespace {

// The occurrence keys of the deliveries waiting in `list`.
QSet<QString> keysOf(const QList<AlertOccurrence>& list)
{
    QSet<QString> keys;
    for (const AlertOccurrence& item : list)
        keys.insert(item.occurrenceKey());
    return keys;
}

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

// Reads the entries of a member one by one, counting those `read` refuses; a member that is
// not of the container's type counts as one.
template <class Read>
void readEach(const QJsonObject& object, QStringView member, qsizetype& unreadable, Read read)
{
    const QJsonValue value = object.value(member);
    bool ok = false;
    if constexpr (std::is_invocable_v<Read, const QJsonValue&>) {
        ok = value.isArray();
        for (const QJsonValue& entry : value.toArray())
            if (!read(entry)) ++unreadable;
    } else {
        ok = value.isObject();
        const QJsonObject entries = value.toObject();
        for (auto it = entries.begin(); it != entries.end(); ++it)
            if (!read(it.key(), it.value())) ++unreadable;
    }
    if (!ok) ++unreadable;
}

// An occurrence key's item part and its time in seconds; none for a key that has no time.
std::optional<std::pair<QStringView, qint64>> splitKey(QStringView key)
{
    const qsizetype bar = key.lastIndexOf(u'|');
    if (bar < 0) return std::nullopt;
    bool ok = false;
    const qint64 seconds = key.mid(bar + 1).toLongLong(&ok);
    if (!ok) return std::nullopt;
    return std::pair { key.left(bar), seconds };
}

// A run as stored: [from, to, stamp], whole seconds within the keys' range, in order.
std::optional<DeliveryLedger::FiredRun> toRun(const QJsonValue& entry)
{
    const QJsonArray triple = entry.toArray();
    if (!entry.isArray() || triple.size() != 3 || !triple[0].isDouble() || !triple[1].isDouble()) return std::nullopt;
    const double from = triple[0].toDouble();
    const double to = triple[1].toDouble();
    const auto stamp = Json::toTime(triple[2]);
    if (!stamp || from != std::trunc(from) || to != std::trunc(to) || !(from <= to) || std::abs(from) > 1e15
        || std::abs(to) > 1e15)
        return std::nullopt;
    return DeliveryLedger::FiredRun { qint64(from), qint64(to), *stamp };
}

constexpr qint64 keyRange = 1'000'000'000'000'000; // keeps sums of key seconds from overflowing

// The lead in minutes that the text after an item's identifier names in the id of one of the
// rules' deliveries (none, or ":alert:<minutes>"); none for another item.
std::optional<qint64> leadOf(QStringView suffix)
{
    if (suffix.isEmpty()) return 0;
    constexpr QStringView mark = u":alert:";
    if (!suffix.startsWith(mark)) return std::nullopt;
    bool ok = false;
    const qint64 minutes = suffix.mid(mark.size()).toLongLong(&ok);
    if (!ok || minutes < 0 || minutes > keyRange / 60) return std::nullopt;
    return minutes;
}

} // namespace

bool DeliveryLedger::hasFired(const AlertOccurrence& delivery) const
{
    if (hasFired(delivery.occurrenceKey())) return true;
    const auto uidKey = delivery.uidKey();
    return uidKey && hasFired(*uidKey);
}

void DeliveryLedger::stamp(const AlertOccurrence& delivery, TimePoint at)
{
    fired.insert(delivery.occurrenceKey(), at);
    if (auto uidKey = delivery.uidKey()) fired.insert(std::move(*uidKey), at);
}

bool DeliveryLedger::carryStampToUid(const AlertOccurrence& delivery)
{
    auto uidKey = delivery.uidKey();
    if (!uidKey || fired.contains(*uidKey)) return false;
    const auto own = fired.constFind(delivery.occurrenceKey());
    if (own == fired.constEnd()) return false;
    fired.insert(std::move(*uidKey), *own);
    return true;
}

bool DeliveryLedger::answeredBySnooze(const AlertOccurrence& delivery) const
{
    if (delivery.id.contains(u":snooze:")) return false;
    const QString event = delivery.eventKey();
    const auto answers = [&](const AlertOccurrence& copy) {
        const qsizetype mark = copy.id.indexOf(u":snooze:");
        if (mark < 0 || copy.eventKey() != event) return false;
        // The delivery the copy was made from came at the occurrence's time less its lead.
        const auto minutes = leadOf(QStringView(copy.id).left(mark).mid(copy.originalID().size()));
        return minutes && delivery.date <= copy.eventDate() - double(*minutes) * 60.0;
    };
    return std::any_of(snoozed.cbegin(), snoozed.cend(), answers)
        || std::any_of(pending.cbegin(), pending.cend(), answers)
        || std::any_of(withdrawn.cbegin(), withdrawn.cend(), [&](const Withdrawn& away) { return answers(away.delivery); });
}

bool DeliveryLedger::hasFired(const QString& key) const
{
    if (fired.contains(key)) return true;
    if (firedRuns.isEmpty()) return false;
    const auto split = splitKey(key);
    if (!split) return false;
    const auto runs = firedRuns.constFind(split->first.toString());
    if (runs == firedRuns.constEnd()) return false;
    return std::any_of(runs->cbegin(), runs->cend(),
        [&](const FiredRun& run) { return run.from <= split->second && split->second <= run.to; });
}

bool DeliveryLedger::firedLaterForItsOccurrence(const AlertOccurrence& delivery) const
{
    // The rules key an occurrence's deliveries "[account|]<item>|<seconds>" at its time, and
    // "[account|]<item>:alert:<minutes>|<seconds>" for each lead time, the seconds being the
    // occurrence's less the lead: the keys of one item sort together, and the seconds and the
    // lead of each tell its occurrence. Snoozed copies carry neither and are passed over.
    const QString item = (delivery.accountID ? *delivery.accountID + u'|' : QString()) + delivery.originalID();
    const qint64 occurrenceSeconds = TimePoints::unixSecondsClamped(delivery.eventDate());
    const qint64 ownSeconds = TimePoints::unixSecondsClamped(delivery.date);
    if (std::abs(occurrenceSeconds) > keyRange) return false;
    for (auto it = fired.lowerBound(item); it != fired.cend() && it.key().startsWith(item); ++it) {
        const auto split = splitKey(it.key());
        if (!split) continue;
        const auto minutes = leadOf(split->first.mid(item.size()));
        const qint64 seconds = split->second;
        if (minutes && std::abs(seconds) <= keyRange && seconds > ownSeconds && seconds + *minutes * 60 == occurrenceSeconds)
            return true;
    }
    for (auto it = firedRuns.lowerBound(item); it != firedRuns.cend() && it.key().startsWith(item); ++it) {
        const auto minutes = leadOf(QStringView(it.key()).mid(item.size()));
        if (!minutes) continue;
        const qint64 seconds = occurrenceSeconds - *minutes * 60;
        if (seconds > ownSeconds
            && std::any_of(it->cbegin(), it->cend(), [&](const FiredRun& run) { return run.from <= seconds && seconds <= run.to; }))
            return true;
    }
    return false;
}

qsizetype DeliveryLedger::compactStamps(TimePoint agedTo, double grace)
{
    // The stamps past their grace, by item; keys of one item sort together, so a run of equal
    // item parts is one item.
    struct Stamp {
        qint64 seconds;
        TimePoint stamp;
        QString key;
    };
    QHash<QString, QList<Stamp>> byItem;
    for (auto it = fired.cbegin(); it != fired.cend(); ++it) {
        if (!(it.value() < agedTo - grace)) continue;
        if (const auto split = splitKey(it.key()))
            byItem[split->first.toString()].append({ split->second, it.value(), it.key() });
    }
    qsizetype taken = 0;
    for (auto item = byItem.begin(); item != byItem.end(); ++item) {
        QList<Stamp>& stamps = item.value();
        if (stamps.size() < runFrom) continue;
        std::sort(stamps.begin(), stamps.end(), [](const Stamp& a, const Stamp& b) { return a.seconds < b.seconds; });
        // The stamps and the item's runs, merged where they lie within the gap of each other.
        QList<FiredRun> spans;
        QList<qsizetype> members; // how many stamps each span took
        for (const FiredRun& run : firedRuns.value(item.key())) {
            spans.append(run);
            members.append(0);
        }
        for (const Stamp& stamp : std::as_const(stamps)) {
            spans.append({ stamp.seconds, stamp.seconds, stamp.stamp });
            members.append(1);
        }
        QList<qsizetype> order(spans.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return spans[a].from < spans[b].from; });
        QList<FiredRun> runs;
        QList<qsizetype> runMembers;
        QList<bool> isRun;
        for (const qsizetype i : std::as_const(order)) {
            const FiredRun& span = spans[i];
            if (!runs.isEmpty() && span.from - runs.last().to <= runGap) {
                runs.last().to = std::max(runs.last().to, span.to);
                runs.last().stamp = std::max(runs.last().stamp, span.stamp);
                runMembers.last() += members[i];
                isRun.last() = true;
            } else {
                runs.append(span);
                runMembers.append(members[i]);
                isRun.append(members[i] == 0); // a run already, or a lone stamp
            }
        }
        QList<FiredRun> kept;
        for (qsizetype r = 0; r < runs.size(); ++r)
            if (isRun[r]) kept.append(runs[r]);
        // Lone stamps stay stamps; the others are now in a run.
        for (const Stamp& stamp : std::as_const(stamps)) {
            const bool inRun = std::any_of(kept.cbegin(), kept.cend(),
                [&](const FiredRun& run) { return run.from <= stamp.seconds && stamp.seconds <= run.to; });
            if (!inRun) continue;
            fired.remove(stamp.key);
            ++taken;
        }
        if (!kept.isEmpty()) firedRuns.insert(item.key(), kept);
    }
    return taken;
}

void DeliveryLedger::stage(const QList<AlertOccurrence>& occurrences, TimePoint at)
{
    for (const AlertOccurrence& o : occurrences) {
        if (o.isPreview() || hasFired(o)) continue;
        stamp(o, at);
        pending.append(o);
    }
}

void DeliveryLedger::stageLatest(const QList<AlertOccurrence>& occurrences, TimePoint at)
{
    // The latest candidate of each event, events in order of first appearance.
    QHash<QString, qsizetype> groupOf;
    QList<AlertOccurrence> latest;
    QList<const AlertOccurrence*> candidates;
    for (const AlertOccurrence& o : occurrences) {
        if (o.isPreview() || hasFired(o)) continue;
        candidates.append(&o);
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
    for (const AlertOccurrence* o : std::as_const(candidates))
        stamp(*o, at);
    pending.removeIf([&](const AlertOccurrence& item) {
        const auto group = groupOf.constFind(item.eventKey());
        return group != groupOf.constEnd() && item.date <= latest[*group].date;
    });
    pending.append(latest);
    sortByDate(pending);
}

void DeliveryLedger::markShown(const AlertOccurrence& occurrence, TimePoint at)
{
    const QString key = occurrence.occurrenceKey();
    if (shown.contains(key)) return;
    if (std::any_of(pending.cbegin(), pending.cend(), [&](const AlertOccurrence& item) { return item.occurrenceKey() == key; }))
        shown.insert(key, at);
}

void DeliveryLedger::acknowledge(const AlertOccurrence& occurrence)
{
    const QString key = occurrence.occurrenceKey();
    pending.removeIf([&](const AlertOccurrence& item) { return item.occurrenceKey() == key; });
    shown.remove(key);
}

void DeliveryLedger::snooze(const AlertOccurrence& occurrence, TimePoint until)
{
    // Copied first: `occurrence` may be the very pending item that acknowledging removes.
    std::optional<AlertOccurrence> copy;
    if (!occurrence.isPreview()) copy = occurrence.snoozed(until, Text::newUuidText());
    acknowledge(occurrence);
    if (copy) snoozed.append(std::move(*copy));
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
    // An alert waiting behind another, or held while the screens slept, is still the user's to
    // answer however long that took; only one that was on screen and left goes after the grace.
    // Breaks and chimes come again soon: a later one stands for one that waited too long.
    auto isBreakOrChime = [](const AlertOccurrence& o) { return o.originalID().startsWith(u"break"); };
    pending.removeIf([&](const AlertOccurrence& item) {
        const QString key = item.occurrenceKey();
        const auto stamp = fired.constFind(key);
        if (!hasFired(key) || endedBy(item, now)) return true;
        if (isBreakOrChime(item)) return stamp == fired.constEnd() || now - *stamp > grace;
        const auto seen = shown.constFind(key);
        return seen != shown.constEnd() && now - *seen > grace;
    });
    if (!shown.isEmpty()) {
        const QSet<QString> waiting = keysOf(pending);
        shown.removeIf([&](const QMap<QString, TimePoint>::iterator& it) { return !waiting.contains(it.key()); });
    }
    snoozed.removeIf([&](const AlertOccurrence& item) {
        return item.date < agedTo - grace || hasFired(item.occurrenceKey()) || endedBy(item, agedTo);
    });
    // A withdrawn snoozed copy is kept as the snoozed copies are.
    withdrawn.removeIf([&](const Withdrawn& away) {
        const TimePoint by = away.snoozed ? agedTo : now;
        return !(by <= away.until) || endedBy(away.delivery, by);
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
    // A run goes with its newest stamp.
    bool anyRun = false;
    for (const auto& runs : std::as_const(firedRuns))
        for (const FiredRun& run : runs) {
            if (expired(run.stamp))
                anyRun = true;
            else if (!oldestKept || run.stamp < *oldestKept)
                oldestKept = run.stamp;
        }
    if (anyRun) {
        for (auto& runs : firedRuns)
            runs.removeIf([&](const FiredRun& run) { return expired(run.stamp); });
        firedRuns.removeIf([](const QMap<QString, QList<FiredRun>>::iterator& it) { return it.value().isEmpty(); });
    }
    return oldestKept ? std::optional<TimePoint>(*oldestKept + firedRetention) : std::nullopt;
}

std::optional<TimePoint> DeliveryLedger::latestStamp() const
{
    std::optional<TimePoint> latest;
    if (!fired.isEmpty()) latest = *std::max_element(fired.cbegin(), fired.cend());
    for (const auto& runs : firedRuns)
        for (const FiredRun& run : runs)
            if (!latest || run.stamp > *latest) latest = run.stamp;
    return latest;
}

void DeliveryLedger::remove(const std::function<bool(const AlertOccurrence&)>& predicate)
{
    pending.removeIf(predicate);
    snoozed.removeIf(predicate);
    withdrawn.removeIf([&](const Withdrawn& away) { return predicate(away.delivery); });
}

void DeliveryLedger::withdraw(const QList<AlertOccurrence>& gone, TimePoint now, double grace)
{
    for (const AlertOccurrence& delivery : gone) {
        const QString key = delivery.occurrenceKey();
        const std::optional<TimePoint> seen
            = shown.contains(key) ? std::optional(shown.take(key)) : std::nullopt;
        // Its grace runs from when the user could first see it.
        const TimePoint from = std::max(delivery.date, seen.value_or(now));
        withdrawn.removeIf([&](const Withdrawn& away) { return away.delivery.occurrenceKey() == key; });
        withdrawn.append({ delivery, from + grace, seen });
    }
}

void DeliveryLedger::withdrawSnoozed(const QList<AlertOccurrence>& gone, double grace)
{
    for (const AlertOccurrence& copy : gone) {
        const QString key = copy.occurrenceKey();
        withdrawn.removeIf([&](const Withdrawn& away) { return away.delivery.occurrenceKey() == key; });
        withdrawn.append({ copy, copy.date + grace, std::nullopt, true });
    }
}

QList<DeliveryLedger::Withdrawn> DeliveryLedger::takeBackWithdrawn(TimePoint now,
    const std::function<bool(const AlertOccurrence&)>& ready, std::optional<TimePoint> steady)
{
    QList<Withdrawn> taken;
    if (withdrawn.isEmpty()) return taken;
    const TimePoint agedTo = steady ? std::min(now, *steady) : now;
    const QSet<QString> waiting = keysOf(pending);
    const QSet<QString> waitingSnoozed = keysOf(snoozed);
    withdrawn.removeIf([&](const Withdrawn& away) {
        const QString key = away.delivery.occurrenceKey();
        if (!((away.snoozed ? agedTo : now) <= away.until) || (away.snoozed ? waitingSnoozed : waiting).contains(key)) return true;
        if (!ready(away.delivery)) return false;
        taken.append(away);
        if (away.snoozed) {
            snoozed.append(away.delivery);
            return true;
        }
        pending.append(away.delivery);
        if (away.shown) shown.insert(key, *away.shown);
        return true;
    });
    return taken;
}

void DeliveryLedger::keepWithdrawn(const QList<Withdrawn>& taken)
{
    if (taken.isEmpty()) return;
    const QSet<QString> waiting = keysOf(pending);
    const QSet<QString> waitingSnoozed = keysOf(snoozed);
    for (const Withdrawn& away : taken) {
        const QString key = away.delivery.occurrenceKey();
        if ((away.snoozed ? waitingSnoozed : waiting).contains(key)) continue;
        if (!away.snoozed) shown.remove(key);
        withdrawn.append(away);
    }
}

qsizetype DeliveryLedger::stampWaiting(TimePoint at)
{
    qsizetype stamped = 0;
    auto stamp = [&](const AlertOccurrence& delivery) {
        const QString key = delivery.occurrenceKey();
        if (hasFired(key)) return;
        fired.insert(key, at);
        ++stamped;
    };
    for (const AlertOccurrence& item : std::as_const(pending))
        stamp(item);
    // A snoozed copy has not fired: a stamp would answer it.
    for (const Withdrawn& away : std::as_const(withdrawn))
        if (!away.snoozed) stamp(away.delivery);
    return stamped;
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
    // The same by UID, made only when an item is not found by its identifier.
    std::optional<QHash<QString, QList<qsizetype>>> byUid;
    auto rebuild = [&](QList<AlertOccurrence>& list) {
        QList<AlertOccurrence> out;
        out.reserve(list.size());
        for (const AlertOccurrence& item : std::as_const(list)) {
            if (!predicate(item)) {
                out.append(item);
                continue;
            }
            const TimePoint eventDate = item.eventDate();
            // The first of `candidates` that is the item's instance, of its account.
            const auto sameInstance = [&](const QList<qsizetype>& candidates) -> std::optional<qsizetype> {
                for (const qsizetype index : candidates)
                    if (fresh[index].eventDate() == eventDate && fresh[index].accountID == item.accountID) return index;
                return std::nullopt;
            };
            std::optional<qsizetype> found = sameInstance(byID.value(item.originalID()));
            if (!found && item.uid && !item.uid->isEmpty()) {
                if (!byUid) {
                    byUid.emplace();
                    for (qsizetype i = 0; i < fresh.size(); ++i)
                        if (fresh[i].uid && !fresh[i].uid->isEmpty()) (*byUid)[*fresh[i].uid].append(i);
                }
                found = sameInstance(byUid->value(*item.uid));
            }
            if (!found) continue;
            AlertOccurrence refreshed = fresh[*found];
            refreshed.id = item.id;
            refreshed.date = item.date;
            refreshed.scheduledDate = item.scheduledDate;
            out.append(std::move(refreshed));
        }
        list = std::move(out);
    };
    rebuild(pending);
    rebuild(snoozed);
}

qsizetype DeliveryLedger::dropFutureStamps(TimePoint now)
{
    // Written so that a stamp that is not a number (NaN) goes too.
    const auto ahead = [&](TimePoint stamp) { return !(stamp <= now + futureStampTolerance); };
    // A delivery's stamp under its UID's key goes with its own, and is not counted again.
    const auto underUid = [](QStringView key) { return key.startsWith(u"uid:") || key.contains(u"|uid:"); };
    qsizetype dropped = 0;
    fired.removeIf([&](const QMap<QString, TimePoint>::iterator& it) {
        if (!ahead(it.value())) return false;
        if (!underUid(it.key())) ++dropped;
        return true;
    });
    for (auto it = firedRuns.begin(); it != firedRuns.end(); ++it) {
        const qsizetype gone = it->removeIf([&](const FiredRun& run) { return ahead(run.stamp); });
        if (!underUid(it.key())) dropped += gone;
    }
    firedRuns.removeIf([](const QMap<QString, QList<FiredRun>>::iterator& it) { return it.value().isEmpty(); });
    // Shown under the same wrong clock: the alert counts as not yet seen.
    shown.removeIf([&](const QMap<QString, TimePoint>::iterator& it) { return ahead(it.value()); });
    // Withdrawn under it: its grace is not to be believed. A snoozed copy's grace runs from the
    // time the user chose, which may lie ahead, as the snoozed copies themselves do.
    withdrawn.removeIf([&](const Withdrawn& away) { return !away.snoozed && ahead(away.until); });
    return dropped;
}

QJsonObject DeliveryLedger::toJson() const
{
    QJsonObject stamps;
    for (auto it = fired.begin(); it != fired.end(); ++it)
        stamps.insert(it.key(), Json::fromTime(it.value()));
    QJsonObject o;
    o.insert(u"fired", stamps);
    // Left out when empty: the stored form stays the one every earlier version reads.
    if (!firedRuns.isEmpty()) {
        QJsonObject runs;
        for (auto it = firedRuns.begin(); it != firedRuns.end(); ++it) {
            QJsonArray list;
            for (const FiredRun& run : it.value())
                list.append(QJsonArray { double(run.from), double(run.to), Json::fromTime(run.stamp) });
            runs.insert(it.key(), list);
        }
        o.insert(u"firedRuns", runs);
    }
    o.insert(u"pending", toArray(pending));
    o.insert(u"snoozed", toArray(snoozed));
    if (!shown.isEmpty()) {
        QJsonObject seen;
        for (auto it = shown.begin(); it != shown.end(); ++it)
            seen.insert(it.key(), Json::fromTime(it.value()));
        o.insert(u"shown", seen);
    }
    if (!withdrawn.isEmpty()) {
        QJsonArray away;
        for (const Withdrawn& entry : withdrawn) {
            QJsonObject record { { u"delivery"_qs, entry.delivery.toJson() },
                { u"until"_qs, Json::fromTime(entry.until) } };
            if (entry.shown) record.insert(u"shown", Json::fromTime(*entry.shown));
            if (entry.snoozed) record.insert(u"snoozed", true);
            away.append(record);
        }
        o.insert(u"withdrawn", away);
    }
    return o;
}

QByteArray DeliveryLedger::encoded() const
{
    return Json::compact(toJson());
}

DeliveryLedger DeliveryLedger::fromJson(const QJsonObject& object, qsizetype& unreadable)
{
    DeliveryLedger ledger;
    auto stampsInto = [](QMap<QString, TimePoint>& stamps) {
        return [&stamps](const QString& key, const QJsonValue& value) {
            const auto time = Json::toTime(value);
            if (time) stamps.insert(key, *time);
            return time.has_value();
        };
    };
    auto deliveriesInto = [](QList<AlertOccurrence>& list) {
        return [&list](const QJsonValue& value) {
            auto occurrence = value.isObject() ? AlertOccurrence::fromJson(value.toObject()) : std::nullopt;
            if (occurrence) list.append(std::move(*occurrence));
            return occurrence.has_value();
        };
    };
    readEach(object, u"fired", unreadable, stampsInto(ledger.fired));
    readEach(object, u"pending", unreadable, deliveriesInto(ledger.pending));
    readEach(object, u"snoozed", unreadable, deliveriesInto(ledger.snoozed));
    // Written only when there are some.
    if (const QJsonValue runs = object.value(u"firedRuns"); !runs.isUndefined() && !runs.isNull()) {
        readEach(object, u"firedRuns", unreadable, [&](const QString& key, const QJsonValue& value) {
            if (!value.isArray()) return false;
            QList<FiredRun>& list = ledger.firedRuns[key];
            for (const QJsonValue& entry : value.toArray()) {
                if (const auto run = toRun(entry))
                    list.append(*run);
                else
                    ++unreadable;
            }
            return true;
        });
    }
    if (const QJsonValue shown = object.value(u"shown"); !shown.isUndefined() && !shown.isNull())
        readEach(object, u"shown", unreadable, stampsInto(ledger.shown));
    if (const QJsonValue away = object.value(u"withdrawn"); !away.isUndefined() && !away.isNull())
        readEach(object, u"withdrawn", unreadable, [&](const QJsonValue& value) {
            const QJsonObject entry = value.toObject();
            const QJsonValue delivery = entry.value(u"delivery");
            auto occurrence
                = delivery.isObject() ? AlertOccurrence::fromJson(delivery.toObject()) : std::nullopt;
            const auto until = Json::toTime(entry.value(u"until"));
            const QJsonValue seen = entry.value(u"shown");
            const auto shownAt = seen.isUndefined() ? std::nullopt : Json::toTime(seen);
            const QJsonValue snoozed = entry.value(u"snoozed"); // written only when true
            if (!value.isObject() || !occurrence || !until || (!seen.isUndefined() && !shownAt)
                || !(snoozed.isUndefined() || snoozed.isBool()))
                return false;
            ledger.withdrawn.append({ std::move(*occurrence), *until, shownAt, snoozed.toBool() });
            return true;
        });
    return ledger;
}

std::optional<DeliveryLedger> DeliveryLedger::decode(const QByteArray& bytes, qsizetype& unreadable)
{
    const auto object = Json::parseObject(bytes);
    if (!object) return std::nullopt;
    return fromJson(*object, unreadable);
}

std::optional<DeliveryLedger> DeliveryLedger::decode(const QByteArray& bytes)
{
    qsizetype unreadable = 0;
    auto ledger = decode(bytes, unreadable);
    if (unreadable > 0) return std::nullopt;
    return ledger;
}

} // namespace vantorel

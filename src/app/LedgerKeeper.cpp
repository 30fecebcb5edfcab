#include "app/LedgerKeeper.h"

#include "app/AppLog.h"
#include "app/SourceVerdicts.h"
#include "engine/AlertRules.h"
#include "platform/Clock.h"
#include "platform/SettingsKeys.h"
#include "platform/UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <algorithm>

namespace vantorel {

namespace {

std::optional<QMap<QString, TimePoint>> decodeFiredMap(const QByteArray& data)
{
    QJsonParseError error;
    const auto document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    QMap<QString, TimePoint> fired;
    const auto object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isDouble()) return std::nullopt;
        fired.insert(it.key(), it.value().toDouble());
    }
    return fired;
}

std::optional<QList<AlertOccurrence>> decodeOccurrences(const QByteArray& data)
{
    QJsonParseError error;
    const auto document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) return std::nullopt;
    QList<AlertOccurrence> list;
    for (const auto& value : document.array()) {
        if (!value.isObject()) return std::nullopt;
        auto occurrence = AlertOccurrence::fromJson(value.toObject());
        if (!occurrence) return std::nullopt;
        list.append(std::move(*occurrence));
    }
    return list;
}

bool containsKey(const QList<AlertOccurrence>& list, const QString& key)
{
    return std::any_of(list.begin(), list.end(), [&](const auto& o) { return o.occurrenceKey() == key; });
}

} // namespace

LedgerKeeper::LedgerKeeper(UserDefaults& defaults, const Clock& clock, double graceSeconds)
    : m_defaults(defaults)
    , m_clock(clock)
    , m_grace(graceSeconds)
{
}

void LedgerKeeper::restore()
{
    // What could not be decoded is ignored; the log says so, since deliveries may then repeat.
    auto undecodable = [this](const Setting<QByteArray>& setting) {
        if (m_defaults.contains(setting))
            qCWarning(appLog).noquote() << "Stored" << setting.key << "could not be decoded and is ignored";
    };
    if (const auto data = m_defaults.stored(UserSettings::legacyFiredOccurrences); auto fired = data ? decodeFiredMap(*data) : std::nullopt)
        m_ledger.fired = std::move(*fired);
    else
        undecodable(UserSettings::legacyFiredOccurrences);
    if (const auto data = m_defaults.stored(UserSettings::legacySnoozedOccurrences); auto snoozed = data ? decodeOccurrences(*data) : std::nullopt)
        m_ledger.snoozed = std::move(*snoozed);
    else
        undecodable(UserSettings::legacySnoozedOccurrences);
    // Read record by record: a record that cannot be read costs only itself, not every alert
    // that waits for the user. The stored text is kept aside at the next write, so that nothing
    // of it is lost.
    qsizetype unreadable = 0;
    if (const auto data = m_defaults.stored(UserSettings::deliveryLedger);
        auto ledger = data ? DeliveryLedger::decode(*data, unreadable) : std::nullopt) {
        m_ledger = std::move(*ledger);
        if (unreadable > 0) {
            qCWarning(appLog).noquote() << "Records of the stored" << UserSettings::deliveryLedger.key
                                        << "that could not be read are left out:" << unreadable;
            m_defaults.markUnreadable(UserSettings::deliveryLedger);
        }
    } else {
        undecodable(UserSettings::deliveryLedger);
        m_defaults.markUnreadable(UserSettings::deliveryLedger);
    }
    const TimePoint now = m_clock.now();
    if (const qsizetype dropped = m_ledger.dropFutureStamps(now))
        qCWarning(appLog).noquote() << "Forgot" << dropped << "delivery stamps dated more than a day ahead";
    // An alert that waits for the user is not lost with its own stamp: it counts as fired now.
    if (const qsizetype stamped = m_ledger.stampWaiting(now))
        qCWarning(appLog).noquote() << "Stamped" << stamped
                                    << "waiting deliveries afresh, their own stamp lost";
    // Stamps age from the newest one kept, on the monotonic clock: a clock that is ahead at
    // start cannot make them old at once, and time spent with the application closed does not
    // count.
    m_stampsAgeFrom = { std::min(now, m_ledger.latestStamp().value_or(now)), m_clock.monotonic() };
    // Saved with the next change.
    m_ledger.prune(now, m_grace, stampAge());
}

TimePoint LedgerKeeper::stampAge() const
{
    return m_stampsAgeFrom.first + (m_clock.monotonic() - m_stampsAgeFrom.second);
}

void LedgerKeeper::prune(TimePoint now)
{
    const TimePoint steady = stampAge();
    m_ledger.pruneDeliveries(now, m_grace, steady);
    // New stamps are made at the time of staging, so none ages before the oldest held or, with
    // none held, before the retention from now (a clock set back keeps them a little longer).
    const TimePoint agedTo = std::min(now, steady);
    if (agedTo >= m_stampsExpireAt)
        m_stampsExpireAt = m_ledger.forgetStamps(agedTo).value_or(agedTo + DeliveryLedger::firedRetention);
    // An item that comes due every second stamps a delivery every tick: its stamps go into runs
    // now and then, so that the ledger, written at each change, stays small.
    if (m_ledger.fired.size() >= m_compactStampsAt) {
        m_ledger.compactStamps(agedTo, m_grace);
        m_compactStampsAt = m_ledger.fired.size() + compactStampsEvery;
    }
}

void LedgerKeeper::persist()
{
    m_defaults.set(UserSettings::deliveryLedger, m_ledger.encoded());
    m_defaults.remove(UserSettings::legacyFiredOccurrences);
    m_defaults.remove(UserSettings::legacySnoozedOccurrences);
}

void LedgerKeeper::acknowledge(const AlertOccurrence& occurrence)
{
    m_ledger.acknowledge(occurrence);
    persist();
}

void LedgerKeeper::snooze(const AlertOccurrence& occurrence, TimePoint until)
{
    m_ledger.snooze(occurrence, until);
    persist();
}

void LedgerKeeper::remove(const std::function<bool(const AlertOccurrence&)>& predicate)
{
    m_ledger.remove(predicate);
    persist();
}

void LedgerKeeper::clearPending()
{
    m_ledger.pending.clear();
    persist();
}

bool LedgerKeeper::isPending(const QString& occurrenceKey) const
{
    return containsKey(m_ledger.pending, occurrenceKey);
}

QSet<QString> LedgerKeeper::firedAmong(const QList<AlertOccurrence>& items, TimePoint now, double grace)
{
    QSet<QString> keys;
    bool carried = false;
    for (const auto& o : items) {
        if (!(now >= o.date && now - o.date <= grace)) continue;
        if (!m_ledger.hasFired(o)) continue;
        keys.insert(o.occurrenceKey());
        carried = m_ledger.carryStampToUid(o) || carried;
    }
    if (carried) persist();
    return keys;
}

void LedgerKeeper::rulesChanged(const AlertRules& before, TimePoint at, const QTimeZone& zone)
{
    m_rulesChanges.append({ at, std::make_shared<const AlertRules>(before), zone });
}

bool LedgerKeeper::madeByTheRules(const AlertOccurrence& delivery)
{
    // Snoozed copies, breaks, chimes and sample alerts are not.
    return !delivery.isPreview() && !delivery.id.contains(u":snooze:") && !delivery.originalID().startsWith(u"break");
}

bool LedgerKeeper::madeAfterTheFact(const AlertOccurrence& delivery) const
{
    if (m_rulesChanges.isEmpty() || !madeByTheRules(delivery)) return false;
    const QString key = delivery.occurrenceKey();
    AlertOccurrence source = delivery;
    source.id = delivery.originalID();
    source.date = delivery.eventDate();
    source.scheduledDate.reset();
    // From the latest change back to the one that made the delivery, if one did.
    for (auto change = m_rulesChanges.crbegin(); change != m_rulesChanges.crend(); ++change) {
        const QList<AlertOccurrence> madeBefore = change->before->deliveries({ source }, change->zone);
        if (std::any_of(madeBefore.cbegin(), madeBefore.cend(), [&](const AlertOccurrence& d) { return d.occurrenceKey() == key; }))
            continue;
        if (delivery.date < change->at) return true;
        return std::any_of(madeBefore.cbegin(), madeBefore.cend(), [&](const AlertOccurrence& d) {
            const auto stamp = m_ledger.fired.constFind(d.occurrenceKey());
            return stamp != m_ledger.fired.constEnd() ? *stamp <= change->at : m_ledger.hasFired(d.occurrenceKey());
        });
    }
    return false;
}

void LedgerKeeper::stage(const QList<AlertOccurrence>& due, TimePoint now, const std::optional<AlertOccurrence>& current)
{
    const DeliveryLedger before = m_ledger;
    // A change past its reach can make nothing due any more.
    m_rulesChanges.removeIf([&](const RulesChange& change) { return now - change.at > rulesChangeReach; });
    QList<AlertOccurrence> staging;
    staging.reserve(due.size());
    for (const AlertOccurrence& delivery : due) {
        // Stamped, so that it is never due again, and never shown. A later alert time of its
        // occurrence fired before this tick: the rules changed since, maybe before a restart
        // that forgot the change. Or the user snoozed it, and its stamp was lost.
        if (madeAfterTheFact(delivery)
            || (madeByTheRules(delivery)
                && (before.firedLaterForItsOccurrence(delivery) || before.answeredBySnooze(delivery))))
            m_ledger.stamp(delivery, now);
        else
            staging.append(delivery);
    }
    m_ledger.stageLatest(staging, now);
    if (current && !current->isPreview()) m_ledger.markShown(*current, now);
    // Compared after staging: a copy that staging itself replaced must not come back.
    const QList<AlertOccurrence> staged = m_ledger.pending;
    prune(now);
    if (current && !current->isPreview() && (!current->endDate || *current->endDate > now)) {
        const auto key = current->occurrenceKey();
        if (containsKey(staged, key) && !containsKey(m_ledger.pending, key)) m_ledger.pending.prepend(*current);
    }
    if (!(m_ledger == before)) persist();
}

QHash<QString, qsizetype> LedgerKeeper::renamedItems(
    const SourceVerdicts& verdicts, const std::function<bool(const AlertOccurrence&)>& sourceReady) const
{
    // The held deliveries with a UID that their source, read, no longer reports by identifier.
    QList<const AlertOccurrence*> unnamed;
    for (const auto* list : { &m_ledger.pending, &m_ledger.snoozed })
        for (const AlertOccurrence& o : *list) {
            if (!o.uid || o.uid->isEmpty() || !sourceReady(o)) continue;
            const TimePoint eventDate = o.eventDate();
            const QList<qsizetype> items = verdicts.itemsOf(o.originalID());
            if (std::none_of(items.cbegin(), items.cend(), [&](qsizetype i) {
                    const AlertOccurrence& item = verdicts.occurrence(i);
                    return item.eventDate() == eventDate && item.accountID == o.accountID;
                }))
                unnamed.append(&o);
        }
    QHash<QString, qsizetype> renamed;
    if (unnamed.isEmpty()) return renamed;
    // Seldom: a look at every item, and only at the UIDs of those at the same time.
    for (qsizetype i = 0; i < verdicts.size(); ++i) {
        const AlertOccurrence& item = verdicts.occurrence(i);
        if (!item.uid) continue;
        const TimePoint eventDate = item.eventDate();
        for (const AlertOccurrence* o : std::as_const(unnamed)) {
            if (o->eventDate() != eventDate || o->accountID != item.accountID || o->uid != item.uid) continue;
            const QString event = o->eventKey();
            if (!renamed.contains(event)) renamed.insert(event, i); // the first in the sources' order
        }
    }
    return renamed;
}

void LedgerKeeper::reconcile(const Sources& sources)
{
    const DeliveryLedger before = m_ledger;
    const TimePoint now = m_clock.now();
    // What left a source unanswered a moment ago is tried as if still pending: the sources decide
    // below, as for any pending delivery, whether it is back.
    const QList<DeliveryLedger::Withdrawn> away = m_ledger.takeBackWithdrawn(now, sources.sourceReady, stampAge());

    m_ledger.remove([&](const AlertOccurrence& o) {
        const auto originalID = o.originalID();
        return originalID.startsWith(u"break:chime:") && !sources.enabledChimes.contains(originalID);
    });
    m_ledger.reconcileBreaks(sources.breaksEnabled);

    const AlertRules& rules = sources.rules;
    const SourceVerdicts& verdicts = sources.verdicts;
    m_ledger.reconcileLocalRules(
        rules, [&](const AlertOccurrence& o) { return sources.grade(o).resolvedPriority(); }, sources.zone);

    // A held delivery whose item its source no longer reports under its identifier may be the
    // same meeting under another (its file renamed, or moved to another calendar): its UID and
    // instance find the item that stands for it, by the held delivery's event key.
    const QHash<QString, qsizetype> renamed = renamedItems(verdicts, sources.sourceReady);
    m_ledger.remove([&](const AlertOccurrence& o) {
        if (!sources.sourceReady(o) || o.id.contains(u":snooze:") || verdicts.delivers(o)) return false;
        const auto item = renamed.constFind(o.eventKey());
        if (item == renamed.cend()) return true;
        // The same delivery of the item under its new identifier.
        AlertOccurrence named = o;
        named.id = verdicts.occurrence(*item).id + o.id.mid(o.originalID().size());
        return !verdicts.delivers(named);
    });

    // Fresh copies only of the items the ledger holds: the reconciliation looks for no others.
    QSet<QString> held;
    for (const auto* list : { &m_ledger.pending, &m_ledger.snoozed })
        for (const auto& o : *list)
            if (sources.sourceReady(o)) held.insert(o.originalID());
    for (const qsizetype item : renamed)
        held.insert(verdicts.occurrence(item).id);
    QList<qsizetype> heldItems;
    for (const QString& original : std::as_const(held))
        for (const qsizetype i : verdicts.itemsOf(original))
            if (!verdicts.exclusionReason(i) && verdicts.occurrence(i).id == original) heldItems.append(i);
    std::sort(heldItems.begin(), heldItems.end()); // in the sources' order
    QList<AlertOccurrence> eligible;
    for (const qsizetype i : std::as_const(heldItems))
        eligible.append(rules.applyingOverrides(sources.grade(verdicts.occurrence(i))));
    // The snoozed copies as the sources' reconciliation finds them, less those just taken back.
    QList<AlertOccurrence> snoozedBefore = m_ledger.snoozed;
    snoozedBefore.removeIf([&](const AlertOccurrence& copy) {
        return std::any_of(away.begin(), away.end(),
            [&](const auto& taken) { return taken.delivery.occurrenceKey() == copy.occurrenceKey(); });
    });
    m_ledger.reconcile(eligible, sources.sourceReady);

    // A pending delivery or snoozed copy its source no longer reports was not answered by the
    // user: withdrawn, so that it waits again should it come back within its grace. Only the
    // sources' own deliveries: the others above went by the user's choices. Those just taken back
    // were not pending or snoozed before: `keepWithdrawn` withdraws them again as they were.
    const auto goneOf = [&](const QList<AlertOccurrence>& was, const QList<AlertOccurrence>& is) {
        QSet<QString> still;
        for (const AlertOccurrence& item : is)
            still.insert(item.occurrenceKey());
        QList<AlertOccurrence> gone;
        for (const AlertOccurrence& item : was)
            if (!still.contains(item.occurrenceKey()) && sources.sourceReady(item)) gone.append(item);
        return gone;
    };
    m_ledger.withdraw(goneOf(before.pending, m_ledger.pending), now, m_grace);
    m_ledger.withdrawSnoozed(goneOf(snoozedBefore, m_ledger.snoozed), m_grace);
    m_ledger.keepWithdrawn(away);

    if (!(m_ledger == before)) persist();
}

} // namespace vantorel

#pragma once

#include "engine/AlertOccurrence.h"
#include "engine/DeliveryLedger.h"
#include "engine/TimePoint.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QTimeZone>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

namespace vantorel {

class Clock;
class SourceVerdicts;
class UserDefaults;
struct AlertRules;

// The delivery ledger as the model keeps it: read back at start, stored after every change,
// staged each tick, pruned as deliveries pass and stamps age, and reconciled with the sources.
// Main thread only.
class LedgerKeeper {
public:
    // A delivery stays due for `graceSeconds` after its time.
    LedgerKeeper(UserDefaults& defaults, const Clock& clock, double graceSeconds);

    const DeliveryLedger& ledger() const { return m_ledger; }

    // Reads the stored ledger, or what the keys before it hold; records that cannot be decoded
    // are left out, and the stored text is kept aside at the next write.
    void restore();
    // Stores the ledger, and forgets the keys before it.
    void persist();

    // The user's answers to a delivery, and what the model lets go; each stored at once.
    void acknowledge(const AlertOccurrence& occurrence);
    void snooze(const AlertOccurrence& occurrence, TimePoint until);
    void remove(const std::function<bool(const AlertOccurrence&)>& predicate);
    void clearPending();
    // Whether a delivery of this occurrence key waits for the user.
    bool isPending(const QString& occurrenceKey) const;

    // The fired keys among the items that `Scheduler::due` with lead 0 and this grace asks about:
    // only those whose time has come, so that no set of every fired key is built each tick. A
    // stamp that an earlier version kept under the delivery's own key alone is carried to its
    // UID's key meanwhile, and stored: a meeting answered before keeps its answer once renamed.
    QSet<QString> firedAmong(const QList<AlertOccurrence>& items, TimePoint now, double grace);

    // Stages the deliveries due now and prunes; the alert on screen (`current`) is noted as shown
    // and stays pending while it lasts. A delivery that only a later change of the rules made is
    // stamped without being staged when its moment had passed before the change, or when its
    // instance had alerted by then, or when a later delivery of its occurrence had fired (which
    // the stored ledger tells across a restart): an added alert time never brings back what the
    // user saw or answered. Stored when it changed.
    void stage(const QList<AlertOccurrence>& due, TimePoint now, const std::optional<AlertOccurrence>& current);

    // The alert rules changed at `at`; `before` were the rules until then, in `zone`.
    void rulesChanged(const AlertRules& before, TimePoint at, const QTimeZone& zone);

    // What the pending and snoozed deliveries are reconciled with.
    struct Sources {
        QSet<QString> enabledChimes;
        bool breaksEnabled = false;
        const AlertRules& rules;
        const SourceVerdicts& verdicts;
        QTimeZone zone;
        std::function<AlertOccurrence(const AlertOccurrence&)> grade;
        // Whether the source of an occurrence has been read, so that its absence there counts.
        std::function<bool(const AlertOccurrence&)> sourceReady;
    };
    // Whether there is anything to reconcile: with no pending, snoozed or withdrawn delivery
    // there is not.
    bool holdsDeliveries() const
    {
        return !m_ledger.pending.isEmpty() || !m_ledger.snoozed.isEmpty() || !m_ledger.withdrawn.isEmpty();
    }
    // Drops what the sources no longer deliver and takes up their fresh copies. A pending delivery
    // of a source that stopped reporting it is withdrawn, not answered: back within its grace, it
    // is pending again, once, as the same delivery. Stored when it changed.
    void reconcile(const Sources& sources);

private:
    struct RulesChange {
        TimePoint at;
        std::shared_ptr<const AlertRules> before;
        QTimeZone zone;
    };
    // The items of the sources that stand for the held deliveries their sources no longer report
    // under their identifiers: the same UID and instance under another identifier (a file renamed
    // or moved to another calendar), by the held delivery's event key.
    QHash<QString, qsizetype> renamedItems(
        const SourceVerdicts& verdicts, const std::function<bool(const AlertOccurrence&)>& sourceReady) const;
    // Whether the alert rules made `delivery` (not the user's snooze, a break, a chime or a sample).
    static bool madeByTheRules(const AlertOccurrence& delivery);
    // Whether a change of the rules made `delivery` after its moment, or for an instance that had
    // alerted before the change.
    bool madeAfterTheFact(const AlertOccurrence& delivery) const;
    // A change can make a delivery due as long as its lead times reach: the longest lead time,
    // and the grace, after it.
    static constexpr double rulesChangeReach = 1440 * 60 + 300;

    // The wall time that fired stamps have aged to, counted on the monotonic clock: a wall clock
    // set ahead for a while must not forget deliveries that come due again once it is back.
    TimePoint stampAge() const;
    // Drops what can no longer come due, and the stamps that have aged beyond their retention.
    void prune(TimePoint now);

    UserDefaults& m_defaults;
    const Clock& m_clock;
    double m_grace;
    DeliveryLedger m_ledger;
    // A wall time and the monotonic reading at which stamps had aged to it.
    std::pair<TimePoint, double> m_stampsAgeFrom {};
    // The age at which the oldest stamp held is forgotten: until stamps have aged so far, a tick
    // does not look at them.
    TimePoint m_stampsExpireAt = -std::numeric_limits<TimePoint>::infinity();
    // The ledger's stamps are looked at for runs once it holds so many more than after the last look.
    static constexpr qsizetype compactStampsEvery = 256;
    qsizetype m_compactStampsAt = 0;
    // The changes of the rules within their reach, oldest first.
    QList<RulesChange> m_rulesChanges;
};

} // namespace vantorel

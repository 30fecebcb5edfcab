#pragma once

#include "engine/AlertOccurrence.h"
#include "engine/AlertPriority.h"
#include "engine/TimePoint.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QStringView>
#include <QString>
#include <QTimeZone>
#include <functional>
#include <optional>

namespace vantorel {

struct AlertRules;

// What has been delivered: every delivery that fired (so none alerts twice), the fired ones
// still waiting for the user, and the snoozed copies waiting for their new time. A value with
// no clock of its own; the application keeps one and stores it when it changes.
struct DeliveryLedger {
    // How long a fired stamp is remembered.
    static constexpr double firedRetention = 1209600; // 14 days
    // How far ahead of now a stored stamp may lie. A later one was made under a clock that was
    // wrong: kept, it would hold its delivery pending, past every grace, until that date.
    static constexpr double futureStampTolerance = 86400; // a day

    // Deliveries of one item that fired close after one another (a rule repeating every second or
    // minute), kept as one span once they are past their grace: a stamp each would grow the
    // ledger by one every time the item comes due. The span stands for every delivery of the
    // item whose time, in key seconds, lies in it.
    struct FiredRun {
        qint64 from = 0;
        qint64 to = 0;
        TimePoint stamp = 0; // the newest of the stamps it took over
        bool operator==(const FiredRun&) const = default;
    };
    // Deliveries further apart than this make separate runs.
    static constexpr qint64 runGap = 60;
    // An item's stamps are taken into runs only from so many past their grace: a few stamps cost less.
    static constexpr qsizetype runFrom = 32;

    QMap<QString, TimePoint> fired; // by occurrenceKey: when the delivery was staged
    // By the occurrence key without its time, ascending and apart by more than `runGap`.
    QMap<QString, QList<FiredRun>> firedRuns;
    QList<AlertOccurrence> pending; // ascending by date after each staging
    QList<AlertOccurrence> snoozed;
    // By occurrenceKey: when a pending delivery first came on screen. One that has not (it waits
    // behind another alert, or was held while the screens slept) is not dropped for its age.
    QMap<QString, TimePoint> shown;

    // A pending delivery or snoozed copy that its source stopped reporting before it was answered:
    // a file moved out and back by a sync tool, a folder unreadable for a moment. It is not
    // answered: should the source report it again by `until`, it waits for the user again (a
    // snoozed copy for its time, or at once when that has passed). A key is never both withdrawn
    // and pending or snoozed.
    struct Withdrawn {
        AlertOccurrence delivery;
        TimePoint until = 0;
        std::optional<TimePoint> shown; // when it first came on screen, if it did
        bool snoozed = false; // a snoozed copy, which goes back to `snoozed`
        bool operator==(const Withdrawn&) const = default;
    };
    QList<Withdrawn> withdrawn;

    bool operator==(const DeliveryLedger&) const = default;

    // Whether the delivery of this occurrence key fired: stamped, or inside a run.
    bool hasFired(const QString& key) const;
    // Whether the delivery fired under its own key or, as the same meeting under another file
    // name or in another calendar, under its UID's (`AlertOccurrence::uidKey`).
    bool hasFired(const AlertOccurrence& delivery) const;
    // Stamps the delivery as fired at `at`, under its own key and its UID's.
    void stamp(const AlertOccurrence& delivery, TimePoint at);
    // A delivery stamped under its own key alone (by a version that did not key UIDs) gets the
    // same stamp under its UID's key, so that it keeps its answer under another name too. Whether
    // it did.
    bool carryStampToUid(const AlertOccurrence& delivery);
    // Whether a delivery the alert rules made for the same occurrence of the same item as
    // `delivery`, at a later time, fired. The rules' deliveries of an occurrence come due in the
    // order of their times, so an earlier one not yet fired is due only because the rules (or
    // the clock) changed since.
    bool firedLaterForItsOccurrence(const AlertOccurrence& delivery) const;
    // Whether the user snoozed this delivery, or a later one of the same occurrence of the same
    // item, and the snoozed copy still waits (snoozed, withdrawn, or staged and pending). The
    // snooze is the user's answer, also when the delivery's own stamp was lost (forgotten as
    // dated ahead under a clock that was behind).
    bool answeredBySnooze(const AlertOccurrence& delivery) const;

    // Stages every delivery that is not a preview and has not fired, in the given order.
    void stage(const QList<AlertOccurrence>& occurrences, TimePoint at);
    // Stamps every due delivery that has not fired, but makes only the latest of each event
    // pending, in place of the event's pending deliveries that are not later.
    void stageLatest(const QList<AlertOccurrence>& occurrences, TimePoint at);
    // Notes that the pending delivery came on screen at `at`, unless it had before.
    void markShown(const AlertOccurrence& occurrence, TimePoint at);
    // Removes the delivery from the pending list.
    void acknowledge(const AlertOccurrence& occurrence);
    // Acknowledges the delivery and, unless it is a preview, keeps a copy due at `until`.
    void snooze(const AlertOccurrence& occurrence, TimePoint until);
    // Drops pending deliveries whose event ended, those on screen more than `grace` ago and left
    // unanswered, breaks and chimes staged more than `grace` ago (a later one stands for them),
    // snoozed copies that were staged, ended or missed by more than `grace`, and stamps older
    // than the retention. A meeting or reminder that has not been on screen waits for the user.
    // Stamps and snoozed copies (withdrawn ones too) are read against `now` and, when given,
    // `steady` too, and go only when both have passed them: `steady` is a wall time that does not
    // follow the clock being set, so that a clock set ahead for a while loses no answer of the
    // user's once it is set back.
    void prune(TimePoint now, double grace, std::optional<TimePoint> steady = std::nullopt);
    // The two halves of `prune`, for a caller that forgets stamps only when one can have aged:
    // the stamps are many and most ticks have none to forget.
    void pruneDeliveries(TimePoint now, double grace, std::optional<TimePoint> steady = std::nullopt);
    // Forgets the stamps aged beyond the retention at `agedTo`; returns the `agedTo` at which the
    // oldest stamp kept will have aged so far, none without stamps.
    std::optional<TimePoint> forgetStamps(TimePoint agedTo);
    // Takes the stamps made before `agedTo` less `grace` into runs, for the items that hold
    // `runFrom` or more of them; returns how many stamps were taken. Their deliveries can come
    // due again only under a clock set back, and the runs keep them answered then too.
    qsizetype compactStamps(TimePoint agedTo, double grace);
    // The time of the newest stamp; none without stamps.
    std::optional<TimePoint> latestStamp() const;
    // Forgets the stamps dated later than `now` plus the tolerance, as a stored ledger is read;
    // returns how many deliveries lost theirs. A pending delivery left without a stamp leaves at the next prune, unless
    // stamped again (`stampWaiting`).
    qsizetype dropFutureStamps(TimePoint now);
    // Stamps at `at` every pending or withdrawn delivery that has no stamp (its own could not be
    // read, or was forgotten as dated ahead); returns how many. A waiting delivery is the user's
    // unanswered alert: kept as if it fired now rather than lost with its stamp.
    qsizetype stampWaiting(TimePoint at);
    // Removes the matching deliveries from `pending`, `snoozed` and `withdrawn`.
    void remove(const std::function<bool(const AlertOccurrence&)>& predicate);
    // Notes the deliveries just taken from `pending` because their source no longer reports them
    // as withdrawn, each until `grace` after the later of its alert time and when it first came
    // on screen (or now, when it never did).
    void withdraw(const QList<AlertOccurrence>& gone, TimePoint now, double grace);
    // The same for snoozed copies just taken from `snoozed`: each until `grace` after its time,
    // as long as a snoozed copy stays due.
    void withdrawSnoozed(const QList<AlertOccurrence>& gone, double grace);
    // Forgets the withdrawn deliveries whose `until` has passed, and moves those that `ready`
    // selects (their source has been read) back to `pending`, with their time on screen, so that
    // a return does not lengthen the grace, or back to `snoozed`; returns them as they were
    // withdrawn. The caller reconciles them with the sources like any pending or snoozed
    // delivery, and hands back (`keepWithdrawn`) those the sources still do not report. A
    // snoozed copy's `until` is read as `prune` reads the snoozed copies: against `steady` too.
    QList<Withdrawn> takeBackWithdrawn(TimePoint now, const std::function<bool(const AlertOccurrence&)>& ready,
        std::optional<TimePoint> steady = std::nullopt);
    // Of `taken` (from `takeBackWithdrawn`), withdraws again, as they were, those no longer
    // pending or snoozed.
    void keepWithdrawn(const QList<Withdrawn>& taken);
    // With breaks switched off, forgets the recurring break's deliveries.
    void reconcileBreaks(bool enabled);
    // Re-tests the user's own reminders against the current rules: drops those the rules now
    // exclude and, unless snoozed, those whose alert time the rules no longer produce (the zone
    // decides work hours); the rest get the automatic priority, when given, and their overrides.
    void reconcileLocalRules(const AlertRules& rules,
        const std::function<AlertPriority(const AlertOccurrence&)>& automaticPriority, const QTimeZone& zone);
    // Replaces the selected deliveries by the source's current details, keeping each one's id,
    // alert time and event time; drops those the source no longer reports at that time. An item
    // reported under another identifier with the same UID (its file renamed or moved to another
    // calendar) is still the same: its delivery keeps its own identity and takes its details.
    void reconcile(
        const QList<AlertOccurrence>& fresh, const std::function<bool(const AlertOccurrence&)>& predicate);

    QJsonObject toJson() const;
    QByteArray encoded() const;
    // Reads a stored ledger record by record (a stamp, a run, a delivery; a member as a whole
    // when it is missing or not of its type): what cannot be read is left out and counted in
    // `unreadable`, so that one bad record loses nothing else.
    static DeliveryLedger fromJson(const QJsonObject& object, qsizetype& unreadable);
    // None when the text is not a JSON object; otherwise as `fromJson`.
    static std::optional<DeliveryLedger> decode(const QByteArray& bytes, qsizetype& unreadable);
    // None unless every record can be read: the form `encoded` writes.
    static std::optional<DeliveryLedger> decode(const QByteArray& bytes);
};

} // namespace vantorel

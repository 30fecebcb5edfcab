/*
 * Exercises DeliveryLedger, which records which alert occurrences have fired and which wait on
 * screen (pending) or as snoozed copies. It also records which were withdrawn by their source and
 * when each came on screen (shown). Deliveries enter through stage or stageLatest, which stamp
 * fired by occurrence key. After that, acknowledge, snooze, remove, reconcile, reconcileBreaks and
 * reconcileLocalRules change the lists. prune, forgetStamps, dropFutureStamps and compactStamps
 * age entries out against a wall clock and an optional steady clock. The later tests cover the
 * JSON form: strict decode, lenient fromJson that counts unreadable records, and the runs that
 * keep an every-second item's stamps small.
 */
#include "engine/DeliveryLedger.h"

#include "engine/AlertRules.h"
#include "engine/Json.h"
#include "engine/Text.h"

#include <QJsonArray>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace vantorel;

namespace {

constexpr TimePoint T = 800000000; // an event's start

// Builds a minimal occurrence with a fixed title and source. scheduledDate, when set, holds the
// event's own time for a delivery that alerts at another date. accountID makes the same identifier
// a different event, as the account cases below rely on.
AlertOccurrence item(const QString& id, TimePoint date, std::optional<TimePoint> scheduledDate = std::nullopt,
    std::optional<QString> accountID = std::nullopt)
{
    AlertOccurrence o;
    o.id = id;
    o.title = u"Standup"_qs;
    o.date = date;
    o.source = u"Work"_qs;
    o.scheduledDate = scheduledDate;
    o.accountID = accountID;
    return o;
}

// The lead-time copy of the local event "apple:E" for `minutes` before T.
AlertOccurrence lead(int minutes, const QString& event = u"apple:E"_qs)
{
    // Zero minutes is the delivery at the start itself: plain id, no scheduledDate. Otherwise
    // lead(10) is "apple:E:alert:10" at T - 600, scheduled for T.
    if (minutes == 0) return item(event, T);
    return item(event + u":alert:"_qs + QString::number(minutes), T - minutes * 60, T);
}

// Ids are turned into std::string so a failing EXPECT_EQ prints them readably.
std::vector<std::string> ids(const QList<AlertOccurrence>& list)
{
    std::vector<std::string> out;
    for (const AlertOccurrence& o : list)
        out.push_back(o.id.toStdString());
    return out;
}

using Ids = std::vector<std::string>;

// Spoils a stored ledger's list `list`: its first record changed by `change`.
std::function<void(QJsonObject&)> firstRecordOf(const QString& list, std::function<void(QJsonObject&)> change)
{
    // list and change are captured by value so the returned function outlives this call. toArray
    // and toObject return copies, so the record and the array are written back after the change.
    // The named list must hold at least one record.
    return [list, change](QJsonObject& o) {
        QJsonArray records = o[list].toArray();
        QJsonObject first = records[0].toObject();
        change(first);
        records[0] = first;
        o[list] = records;
    };
}

} // namespace

TEST(DeliveryLedgerTest, StageLatestShowsOnlyTheLatestDeliveryOfAnEventAndStampsThemAll)
{
    DeliveryLedger ledger;
    const QList<AlertOccurrence> due { lead(10), lead(0), lead(5) };
    // The dates are T - 600, T and T - 300; the start's T is the latest, so only it is pending,
    // while all three are stamped with the staging time T + 1.
    ledger.stageLatest(due, T + 1);
    EXPECT_EQ(ids(ledger.pending), Ids { "apple:E" });
    ASSERT_EQ(ledger.fired.size(), 3);
    for (const AlertOccurrence& o : due)
        EXPECT_EQ(ledger.fired.value(o.occurrenceKey(), -1), T + 1);

    // A second staging of the same batch finds all three stamped and leaves the ledger equal; the
    // stamps stay at T + 1, not T + 2.
    const DeliveryLedger before = ledger;
    ledger.stageLatest(due, T + 2);
    EXPECT_EQ(ledger, before);
}

TEST(DeliveryLedgerTest, StageLatestKeepsTheFirstOfEqualDatesAndSkipsPreviews)
{
    DeliveryLedger ledger;
    const AlertOccurrence first = item(u"apple:E:alert:5"_qs, T - 300, T);
    const AlertOccurrence second = item(u"apple:E:snooze:A"_qs, T - 300, T);
    const AlertOccurrence preview = item(u"preview:meeting:X"_qs, T);
    // first and second share the date T - 300: the first given is the one pending and the other is
    // only stamped. The preview is neither pending nor stamped, which leaves two stamps.
    ledger.stageLatest({ first, preview, second }, T);
    EXPECT_EQ(ids(ledger.pending), Ids { "apple:E:alert:5" });
    EXPECT_TRUE(ledger.fired.contains(second.occurrenceKey()));
    EXPECT_FALSE(ledger.fired.contains(preview.occurrenceKey()));
    EXPECT_EQ(ledger.fired.size(), 2);
}

TEST(DeliveryLedgerTest, StageLatestReplacesEarlierPendingDeliveriesOfTheSameEventOnly)
{
    DeliveryLedger ledger;
    const AlertOccurrence later = item(u"apple:E:snooze:B"_qs, T + 600, T); // snoozed past the start
    // An earlier delivery of apple:E at T - 600, a snoozed copy of it at T + 600 and another
    // event's delivery.
    ledger.pending = { lead(10), later, lead(10, u"apple:Other"_qs) };
    ledger.stageLatest({ lead(5) }, T);
    // lead(5) at T - 300 replaces lead(10) at T - 600 but not the later snooze. The result is
    // sorted by date: Other at T - 600, lead(5) at T - 300, the snooze at T + 600.
    EXPECT_EQ(ids(ledger.pending), (Ids { "apple:Other:alert:10", "apple:E:alert:5", "apple:E:snooze:B" }));

    // An equal alert time is replaced too.
    ledger.pending = { lead(5) };
    ledger.fired.clear();
    // Same date, T - 300, as the pending lead(5); the newly staged one takes its place.
    ledger.stageLatest({ item(u"apple:E:snooze:C"_qs, T - 300, T) }, T);
    EXPECT_EQ(ids(ledger.pending), Ids { "apple:E:snooze:C" });

    // Another account's event of the same identifier is another event.
    ledger.pending = { lead(5) };
    // Same id and date T but with an accountID: a different event, so lead(5) stays ahead of it by
    // date.
    ledger.stageLatest({ item(u"apple:E"_qs, T, std::nullopt, u"acct"_qs) }, T);
    EXPECT_EQ(ids(ledger.pending), (Ids { "apple:E:alert:5", "apple:E" }));
}

TEST(DeliveryLedgerTest, StageLatestSortsPendingByDateKeepingTheOrderOfEqualDates)
{
    DeliveryLedger ledger;
    ledger.pending = { item(u"apple:Late"_qs, T + 100) };
    ledger.stageLatest(
        { item(u"apple:B"_qs, T), item(u"apple:Early"_qs, T - 100), item(u"apple:A"_qs, T) }, T);
    EXPECT_EQ(ids(ledger.pending), (Ids { "apple:Early", "apple:B", "apple:A", "apple:Late" }));
}

TEST(DeliveryLedgerTest, StageKeepsTheGivenOrderAndSkipsFiredAndPreviews)
{
    DeliveryLedger ledger;
    ledger.fired.insert(lead(5).occurrenceKey(), T - 10);
    // Unlike stageLatest, stage keeps every unfired delivery in the given order, even several of
    // one event. lead(5) was stamped at T - 10, so it is skipped and keeps that stamp. The preview
    // gets neither place nor stamp, so there are three stamps: the old one plus lead(0) and
    // lead(10) at T.
    ledger.stage({ lead(0), lead(10), lead(5), item(u"break:preview:X"_qs, T) }, T);
    EXPECT_EQ(ids(ledger.pending), (Ids { "apple:E", "apple:E:alert:10" }));
    EXPECT_EQ(ledger.fired.value(lead(5).occurrenceKey()), T - 10);
    EXPECT_EQ(ledger.fired.value(lead(10).occurrenceKey()), T);
    EXPECT_EQ(ledger.fired.size(), 3);
}

TEST(DeliveryLedgerTest, Prune)
{
    const TimePoint now = T;
    const double grace = 300;
    auto ending = [](AlertOccurrence o, TimePoint end) {
        o.endDate = end;
        return o;
    };
    DeliveryLedger ledger;
    // On screen since the grace, and a thousandth of a second longer.
    const AlertOccurrence atGrace = item(u"apple:A"_qs, now - 400);
    // Staged like atGrace but on screen a thousandth of a second earlier, so the grace limit is
    // inclusive: shown exactly grace ago stays, anything earlier goes.
    const AlertOccurrence pastGrace = item(u"apple:B"_qs, now - 400);
    // No stamp in fired, and it is dropped from pending.
    const AlertOccurrence unstamped = item(u"apple:C"_qs, now);
    // An end equal to now counts as ended; running, ending one second later, stays.
    const AlertOccurrence endedNow = ending(item(u"apple:D"_qs, now - 10), now);
    const AlertOccurrence running = ending(item(u"apple:E"_qs, now - 10), now + 1);
    // Staged long ago behind another alert and never on screen: it waits for the user.
    const AlertOccurrence waiting = ending(item(u"apple:W"_qs, now - 900), now + 1800);
    const AlertOccurrence waitingReminder = item(u"custom:R"_qs, now - 3600);
    // Breaks and chimes go with the grace from their staging, shown or not.
    const AlertOccurrence oldBreak = item(u"break"_qs, now - 400);
    const AlertOccurrence oldChime = item(u"break:chime:C"_qs, now - 400);
    const AlertOccurrence freshChime = item(u"break:chime:C"_qs, now - 5);
    ledger.pending = { atGrace, pastGrace, unstamped, endedNow, running, waiting, waitingReminder, oldBreak, oldChime,
        freshChime };
    // The break and chime stamps lie either side of the grace, now - 300.001 going and now - 5
    // staying. old|1 and young|1 lie one second apart around the retention age.
    ledger.fired = {
        { atGrace.occurrenceKey(), now - 400 },
        { pastGrace.occurrenceKey(), now - 400 },
        { endedNow.occurrenceKey(), now - 10 },
        { running.occurrenceKey(), now - 10 },
        { waiting.occurrenceKey(), now - 900 },
        { waitingReminder.occurrenceKey(), now - 3600 },
        { oldBreak.occurrenceKey(), now - 300.001 },
        { oldChime.occurrenceKey(), now - 300.001 },
        { freshChime.occurrenceKey(), now - 5 },
        { u"old|1"_qs, now - 1209600 },
        { u"young|1"_qs, now - 1209599 },
    };
    ledger.shown = {
        { atGrace.occurrenceKey(), now - 300 },
        { pastGrace.occurrenceKey(), now - 300.001 },
        { u"apple:gone|1"_qs, now }, // answered: no longer pending
    };
    // Snoozed copies are due at their date. One due exactly grace ago stays; one due a thousandth
    // of a second earlier was missed and goes.
    const AlertOccurrence snoozeAtGrace = item(u"apple:S:snooze:1"_qs, now - 300, now - 900);
    const AlertOccurrence snoozeMissed = item(u"apple:S:snooze:2"_qs, now - 300.001, now - 900);
    const AlertOccurrence snoozeStaged = item(u"apple:S:snooze:3"_qs, now + 60, now - 900);
    const AlertOccurrence snoozeEnded = ending(item(u"apple:S:snooze:4"_qs, now + 60, now - 900), now);
    const AlertOccurrence snoozeWaiting = ending(item(u"apple:S:snooze:5"_qs, now + 60, now - 900), now + 1);
    ledger.snoozed = { snoozeAtGrace, snoozeMissed, snoozeStaged, snoozeEnded, snoozeWaiting };
    // snoozeStaged has a stamp, so it has fired and leaves the snoozed list although its date is
    // still ahead.
    ledger.fired.insert(snoozeStaged.occurrenceKey(), now);

    ledger.prune(now, grace);
    EXPECT_EQ(ids(ledger.pending), (Ids { "apple:A", "apple:E", "apple:W", "custom:R", "break:chime:C" }));
    EXPECT_EQ(ids(ledger.snoozed), (Ids { "apple:S:snooze:1", "apple:S:snooze:5" }));
    EXPECT_FALSE(ledger.fired.contains(u"old|1"_qs));
    EXPECT_TRUE(ledger.fired.contains(u"young|1"_qs));
    // 11 stamps given plus snoozeStaged's make 12; only old|1 ages out. The stamps of entries
    // pruned from pending and snoozed stay.
    EXPECT_EQ(ledger.fired.size(), 11);
    // Only what is still pending keeps its time on screen.
    EXPECT_EQ(ledger.shown.keys(), QStringList { atGrace.occurrenceKey() });
}

TEST(DeliveryLedgerTest, StampsAndSnoozedCopiesGoOnlyOnceBothClocksHavePassedThem)
{
    constexpr double retention = DeliveryLedger::firedRetention;
    const QString stamped = u"apple:E|800000000"_qs;
    AlertOccurrence snoozedCopy = item(u"apple:S:snooze:1"_qs, T + 300, T);
    snoozedCopy.endDate = T + 500;
    struct Case {
        const char* name;
        TimePoint now;
        std::optional<TimePoint> steady;
        bool stampKept;
        bool snoozeKept;
    };
    // The stamp at T goes once both clocks reach T + retention, exactly at it sufficing. The
    // snoozed copy ending at T + 500 goes once both clocks reach that end. Without a steady time,
    // the wall clock alone decides.
    const Case cases[] = {
        { "wall clock alone, far on", T + retention, std::nullopt, false, false },
        { "wall clock set ahead, steady just after the alert", T + retention + 86400, T + 60, true, true },
        { "wall clock set back, steady far on", T + 60, T + retention + 86400, true, true },
        { "both far on", T + retention, T + retention, false, false },
        { "steady at the snoozed event's end", T + retention + 86400, T + 500, true, false },
        { "steady a second short of the retention", T + retention + 86400, T + retention - 1, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeliveryLedger ledger;
        ledger.fired.insert(stamped, T);
        ledger.snoozed = { snoozedCopy };
        // The same copy, its item away for a moment, is kept as long.
        AlertOccurrence away = snoozedCopy;
        away.id = u"apple:W:snooze:2"_qs;
        // The copy under another id goes to withdrawn, and the third check expects it kept and
        // dropped under the same clocks as the snoozed one.
        ledger.withdrawSnoozed({ away }, 300);
        ledger.prune(c.now, 300, c.steady);
        EXPECT_EQ(ledger.fired.contains(stamped), c.stampKept);
        EXPECT_EQ(!ledger.snoozed.isEmpty(), c.snoozeKept);
        EXPECT_EQ(!ledger.withdrawn.isEmpty(), c.snoozeKept);
    }
}

// A caller that forgets stamps only when one can have aged relies on the time it is told.
TEST(DeliveryLedgerTest, ForgettingStampsTellsWhenTheOldestKeptAges)
{
    constexpr double retention = DeliveryLedger::firedRetention;
    DeliveryLedger ledger;
    // An empty ledger has nothing that will age, so there is no time to tell.
    EXPECT_EQ(ledger.forgetStamps(T), std::nullopt);
    ledger.fired = { { u"old|1"_qs, T - retention }, { u"a|1"_qs, T - 10 }, { u"b|1"_qs, T + 5 } };
    // old|1 is exactly retention old and goes. The time returned is when the oldest kept stamp, a
    // at T - 10, reaches the retention.
    EXPECT_EQ(ledger.forgetStamps(T), T - 10 + retention);
    EXPECT_EQ(ledger.fired.keys(), (QStringList { u"a|1"_qs, u"b|1"_qs }));
    // One second short of that time nothing goes, and the same time comes back.
    EXPECT_EQ(ledger.forgetStamps(T - 10 + retention - 1), T - 10 + retention);
    // At that time a goes, and the next is b's, though b was stamped after the first call's now.
    EXPECT_EQ(ledger.forgetStamps(T - 10 + retention), T + 5 + retention);
    EXPECT_EQ(ledger.fired.keys(), QStringList { u"b|1"_qs });
}

TEST(DeliveryLedgerTest, LatestStampIsTheNewestOfAny)
{
    DeliveryLedger ledger;
    EXPECT_EQ(ledger.latestStamp(), std::nullopt);
    ledger.fired = { { u"a|1"_qs, T + 5 }, { u"b|1"_qs, T + 60 }, { u"c|1"_qs, T - 600 } };
    // The maximum, T + 60, whatever the key order.
    EXPECT_EQ(ledger.latestStamp(), T + 60);
}

TEST(DeliveryLedgerTest, AcknowledgeRemovesOnlyThatPendingDelivery)
{
    DeliveryLedger ledger;
    ledger.stage({ lead(10), lead(5) }, T);
    ledger.snoozed = { item(u"apple:E:snooze:1"_qs, T + 60, T) };
    const DeliveryLedger before = ledger;
    ledger.acknowledge(lead(0)); // not pending: nothing happens
    EXPECT_EQ(ledger, before);
    ledger.acknowledge(lead(10));
    EXPECT_EQ(ids(ledger.pending), Ids { "apple:E:alert:5" });
    // Only the pending entry goes; the stamps and the snoozed copy stay.
    EXPECT_EQ(ledger.fired, before.fired);
    EXPECT_EQ(ledger.snoozed, before.snoozed);
}

TEST(DeliveryLedgerTest, SnoozeKeepsACopyDueAtTheNewTime)
{
    DeliveryLedger ledger;
    ledger.stage({ lead(10) }, T - 600);
    // The copy's id appends ":snooze:" and an upper-case UUID. It is dated at the new time T +
    // 300, keeps scheduledDate T from lead(10) and keeps the original's eventKey.
    ledger.snooze(lead(10), T + 300);
    EXPECT_TRUE(ledger.pending.isEmpty());
    ASSERT_EQ(ledger.snoozed.size(), 1);
    const AlertOccurrence copy = ledger.snoozed[0];
    const QString prefix = u"apple:E:alert:10:snooze:"_qs;
    ASSERT_TRUE(copy.id.startsWith(prefix));
    const QString uuid = copy.id.sliced(prefix.size());
    EXPECT_TRUE(Text::isUuidText(uuid));
    EXPECT_EQ(uuid, uuid.toUpper());
    EXPECT_EQ(copy.date, T + 300);
    EXPECT_EQ(copy.scheduledDate, T);
    EXPECT_EQ(copy.eventKey(), lead(10).eventKey());

    // A copy of a copy carries two suffixes and a fresh identifier; the original need not be pending.
    ledger.snooze(copy, T + 900);
    ASSERT_EQ(ledger.snoozed.size(), 2);
    EXPECT_TRUE(ledger.snoozed[1].id.startsWith(copy.id + u":snooze:"_qs));
    // scheduledDate stays the event's T through both copies, not the first copy's T + 300.
    EXPECT_EQ(ledger.snoozed[1].scheduledDate, T);

    // Given the pending item itself, which snoozing takes off the list, it keeps all of it.
    DeliveryLedger waiting;
    AlertOccurrence last = item(u"apple:L"_qs, T);
    last.uid = u"last@example.com"_qs;
    last.location = u"Room 4"_qs;
    waiting.pending = { lead(10), last };
    waiting.snooze(waiting.pending.last(), T + 60);
    // Only the snoozed entry leaves pending; lead(10) before it stays.
    EXPECT_EQ(ids(waiting.pending), Ids { "apple:E:alert:10" });
    ASSERT_EQ(waiting.snoozed.size(), 1);
    EXPECT_EQ(waiting.snoozed[0].uid, last.uid);
    EXPECT_EQ(waiting.snoozed[0].location, last.location);
    EXPECT_EQ(waiting.snoozed[0].eventKey(), last.eventKey());

    // A preview leaves the screen and is not kept.
    const AlertOccurrence preview = item(u"preview:reminder:X"_qs, T);
    ledger.pending = { preview };
    ledger.snooze(preview, T + 300);
    EXPECT_TRUE(ledger.pending.isEmpty());
    // Still the two copies from above; the preview added none.
    EXPECT_EQ(ledger.snoozed.size(), 2);
}

TEST(DeliveryLedgerTest, RemoveAndReconcileBreaks)
{
    DeliveryLedger ledger;
    ledger.pending = { item(u"break"_qs, T), item(u"break:chime:C"_qs, T), item(u"break:preview:P"_qs, T),
        item(u"apple:E"_qs, T) };
    ledger.snoozed = { item(u"break:snooze:S"_qs, T + 60, T), item(u"breakfast"_qs, T) };
    ledger.fired.insert(u"break|1"_qs, T);
    const DeliveryLedger before = ledger;
    // With breaks enabled nothing changes.
    ledger.reconcileBreaks(true);
    EXPECT_EQ(ledger, before);
    // With breaks disabled, the break and its snoozed copy go. Its chime and preview stay, and
    // "breakfast", which only shares the letters, is kept. The stamps are untouched.
    ledger.reconcileBreaks(false);
    EXPECT_EQ(ids(ledger.pending), (Ids { "break:chime:C", "break:preview:P", "apple:E" }));
    EXPECT_EQ(ids(ledger.snoozed), Ids { "breakfast" });
    EXPECT_EQ(ledger.fired, before.fired);

    // remove applies the predicate to pending and snoozed alike. Here it is a plain prefix test,
    // so "breakfast" goes too, and fired is left as it was.
    ledger.remove([](const AlertOccurrence& o) { return o.id.startsWith(u"break"); });
    EXPECT_EQ(ids(ledger.pending), Ids { "apple:E" });
    EXPECT_TRUE(ledger.snoozed.isEmpty());
    EXPECT_EQ(ledger.fired, before.fired);
}

TEST(DeliveryLedgerTest, ReconcileShowsTheSourcesCurrentDetails)
{
    const QString account = u"acct-1"_qs;
    AlertOccurrence delivery = item(u"google:E:alert:10"_qs, T - 600, T, account);
    AlertOccurrence snoozedCopy = item(u"google:E:alert:10:snooze:S"_qs, T + 60, T, account);
    const AlertOccurrence moved = item(u"google:M:alert:10"_qs, T - 600, T, account);
    const AlertOccurrence gone = item(u"google:G"_qs, T, std::nullopt, account);
    const AlertOccurrence otherAccount = item(u"google:A"_qs, T, std::nullopt, account);
    const AlertOccurrence local = item(u"apple:L"_qs, T);

    AlertOccurrence fresh = item(u"google:E"_qs, T, std::nullopt, account);
    fresh.title = u"Standup (moved room)"_qs;
    fresh.endDate = T + 900;
    fresh.location = u"Room 4"_qs;
    fresh.joinURL = Url::parse(u"https://meet.google.com/abc-defg-hij"_qs);
    AlertOccurrence duplicate = fresh;
    duplicate.title = u"Second copy"_qs;

    DeliveryLedger ledger;
    ledger.fired.insert(u"k"_qs, T);
    ledger.pending = { delivery, moved, gone, otherAccount, local };
    ledger.snoozed = { snoozedCopy };
    // The source: M at T + 3600 instead of T, A without the account, and E twice, the duplicate
    // differing only in title.
    const QList<AlertOccurrence> source { item(u"google:M"_qs, T + 3600, std::nullopt, account),
        item(u"google:A"_qs, T), fresh, duplicate };
    // The predicate limits which entries the source answers for: apple:L is not cloud and stays
    // untouched. Of the cloud entries, moved (wrong time), gone (absent) and otherAccount (account
    // differs) are dropped.
    ledger.reconcile(source, [](const AlertOccurrence& o) { return o.isCloud(); });

    ASSERT_EQ(ids(ledger.pending), (Ids { "google:E:alert:10", "apple:L" }));
    // The delivery takes the first matching source item's details but keeps its own id, alert date
    // and scheduledDate.
    AlertOccurrence expected = fresh;
    expected.id = delivery.id;
    expected.date = delivery.date;
    expected.scheduledDate = delivery.scheduledDate;
    EXPECT_EQ(ledger.pending[0], expected);
    EXPECT_EQ(ledger.pending[1], local);
    ASSERT_EQ(ledger.snoozed.size(), 1);
    EXPECT_EQ(ledger.snoozed[0].id, snoozedCopy.id);
    EXPECT_EQ(ledger.snoozed[0].date, T + 60);
    EXPECT_EQ(ledger.snoozed[0].scheduledDate, T);
    EXPECT_EQ(ledger.snoozed[0].title, fresh.title);
    // Reconciling never touches the stamps.
    EXPECT_EQ(ledger.fired.size(), 1);
}

// A meeting whose file is renamed, or moved to another calendar, is another item by name but the
// same by its UID: what was answered under the old name stays answered under the new one, and
// what waits keeps waiting as the same delivery, with the item's current details.
TEST(DeliveryLedgerTest, TheSameMeetingUnderAnotherNameKeepsItsAnswer)
{
    const auto meeting = [](const QString& name, TimePoint start, const QString& uid, int minutes = 0) {
        AlertOccurrence o = minutes == 0
            ? item(name, start)
            : item(name + u":alert:"_qs + QString::number(minutes), start - minutes * 60, start);
        o.uid = uid;
        return o;
    };
    const QString uid = u"standup-1@example.com"_qs;
    DeliveryLedger answered;
    answered.stageLatest({ meeting(u"apple:work/standup.ics"_qs, T, uid, 10) }, T - 600);
    // answered holds the standup's 10-minute delivery, stamped at T - 600 and then acknowledged.
    answered.acknowledge(answered.pending.first());

    const struct {
        const char* name;
        AlertOccurrence delivery;
        bool fired;
    } rows[] = {
        { "renamed", meeting(u"apple:work/standup-2.ics"_qs, T, uid, 10), true },
        { "moved to another calendar", meeting(u"apple:home/standup.ics"_qs, T, uid, 10), true },
        { "another lead time", meeting(u"apple:work/standup-2.ics"_qs, T, uid, 5), false },
        { "moved to a new time", meeting(u"apple:work/standup-2.ics"_qs, T + 3600, uid, 10), false },
        { "the next instance", meeting(u"apple:work/standup-2.ics"_qs, T + 7 * 86400, uid, 10), false },
        { "another meeting", meeting(u"apple:work/standup-2.ics"_qs, T, u"retro@example.com"_qs, 10), false },
        { "no UID", item(u"apple:work/standup-2.ics:alert:10"_qs, T - 600, T), false },
        { "a to-do of the same UID", meeting(u"reminder:work/standup.ics"_qs, T, uid, 10), false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        DeliveryLedger ledger = answered;
        // hasFired finds the stamp through the UID when only the file name or calendar changed. A
        // different lead time, start, instance or UID does not match; neither does a missing UID
        // or a "reminder:" id. In those cases stageLatest puts the delivery on pending.
        EXPECT_EQ(ledger.hasFired(row.delivery), row.fired);
        ledger.stageLatest({ row.delivery }, T - 590);
        EXPECT_EQ(ledger.pending.size(), row.fired ? 0 : 1);
    }

    // Waiting, on screen or snoozed: the reconciliation finds the meeting under its new name and
    // keeps each delivery's identity, alert time and event time.
    DeliveryLedger waiting;
    waiting.stageLatest({ meeting(u"apple:work/standup.ics"_qs, T, uid, 10) }, T - 600);
    const AlertOccurrence onScreen = waiting.pending.first();
    // Retro's delivery at its start T is staged and snoozed to T + 60. That leaves the standup
    // alone on pending and retro as a snoozed copy.
    waiting.stageLatest({ meeting(u"apple:work/retro.ics"_qs, T, u"retro@example.com"_qs) }, T);
    waiting.snooze(waiting.pending.last(), T + 60);
    const AlertOccurrence snoozedCopy = waiting.snoozed.first();
    const auto all = [](const AlertOccurrence&) { return true; };

    AlertOccurrence standup = meeting(u"apple:home/standup-2.ics"_qs, T, uid);
    standup.title = u"Standup (moved)"_qs;
    standup.calendarID = u"events/home"_qs;
    AlertOccurrence retro = meeting(u"apple:work/retro-2.ics"_qs, T, u"retro@example.com"_qs);
    retro.title = u"Retro (renamed)"_qs;
    DeliveryLedger ledger = waiting;
    // Both source ids differ from the waiting entries, so each entry is matched through its UID
    // and event time.
    ledger.reconcile({ retro, standup }, all);
    ASSERT_EQ(ledger.pending.size(), 1);
    EXPECT_EQ(ledger.pending[0].occurrenceKey(), onScreen.occurrenceKey());
    EXPECT_EQ(ledger.pending[0].title, standup.title);
    EXPECT_EQ(ledger.pending[0].calendarID, standup.calendarID);
    ASSERT_EQ(ledger.snoozed.size(), 1);
    EXPECT_EQ(ledger.snoozed[0].occurrenceKey(), snoozedCopy.occurrenceKey());
    EXPECT_EQ(ledger.snoozed[0].scheduledDate, T);
    EXPECT_EQ(ledger.snoozed[0].title, retro.title);

    // The same UID at another time is not the same instance; the old name, when still there, wins.
    ledger = waiting;
    // The standup a day later matches nothing at T. Retro is absent from the source, so its
    // snoozed copy goes too.
    ledger.reconcile({ meeting(u"apple:home/standup-2.ics"_qs, T + 86400, uid) }, all);
    EXPECT_TRUE(ledger.pending.isEmpty());
    EXPECT_TRUE(ledger.snoozed.isEmpty());
    ledger = waiting;
    AlertOccurrence same = meeting(u"apple:work/standup.ics"_qs, T, uid);
    same.title = u"By its name"_qs;
    // The item under the entry's own id supplies the details, even listed after the renamed one.
    ledger.reconcile({ standup, same }, all);
    ASSERT_EQ(ledger.pending.size(), 1);
    EXPECT_EQ(ledger.pending[0].title, same.title);
}

// The user's snooze answers the delivery it was made from, and the earlier ones of its
// occurrence, while the snoozed copy waits: their stamps may have been lost, under a clock that
// was behind when the stored ledger was read.
TEST(DeliveryLedgerTest, ASnoozeAnswersItsDeliveryWhateverTheStamps)
{
    DeliveryLedger snoozedFromFive;
    // lead(5) was never staged or stamped on this ledger; only the snoozed copy records the
    // answer.
    snoozedFromFive.snooze(lead(5), T + 60);
    const AlertOccurrence copy = snoozedFromFive.snoozed.first();

    const struct {
        const char* name;
        AlertOccurrence delivery;
        bool answered;
    } rows[] = {
        { "the delivery snoozed", lead(5), true },
        { "an earlier one", lead(10), true },
        { "a later one", lead(0), false },
        { "another event", lead(5, u"apple:Other"_qs), false },
        { "another instance", item(u"apple:E:alert:5"_qs, T + 86400 - 300, T + 86400), false },
        { "another account's", item(u"apple:E:alert:5"_qs, T - 300, T, u"acct"_qs), false },
        { "the snoozed copy itself", copy, false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The copy waiting for its time, on screen, or away with its item.
        DeliveryLedger waiting = snoozedFromFive;
        DeliveryLedger pending;
        pending.pending = { copy };
        DeliveryLedger away;
        away.withdrawSnoozed({ copy }, 300);
        // The copy answers alike whether it waits snoozed, is on screen, or is withdrawn.
        for (const DeliveryLedger* ledger : { &waiting, &pending, &away })
            EXPECT_EQ(ledger->answeredBySnooze(row.delivery), row.answered);
    }
    EXPECT_FALSE(DeliveryLedger().answeredBySnooze(lead(5)));
}

// A pending delivery its source stopped reporting is withdrawn, not answered: taken back while its
// grace lasts it is pending again, with its time on screen; past its grace, or once its event has
// ended, it is forgotten.
TEST(DeliveryLedgerTest, AWithdrawnDeliveryIsPendingAgainOnlyWithinItsGrace)
{
    const double grace = 300;
    const AlertOccurrence seen = item(u"apple:S"_qs, T); // on screen from T + 10
    const AlertOccurrence waiting = item(u"apple:W"_qs, T - 900); // behind another, never on screen
    AlertOccurrence ending = item(u"apple:X"_qs, T);
    ending.endDate = T + 100;
    const auto ready = [](const AlertOccurrence&) { return true; };
    // Each call builds the same start: three deliveries staged at T, two on screen from T + 10,
    // all withdrawn by their source at T + 20.
    const auto fresh = [&] {
        DeliveryLedger ledger;
        ledger.stageLatest({ waiting, seen, ending }, T);
        ledger.markShown(seen, T + 10);
        ledger.markShown(ending, T + 10);
        const QList<AlertOccurrence> gone = ledger.pending;
        ledger.pending.clear();
        ledger.withdraw(gone, T + 20, grace);
        return ledger;
    };
    const DeliveryLedger withdrawn = fresh();
    ASSERT_EQ(withdrawn.withdrawn.size(), 3);
    EXPECT_TRUE(withdrawn.shown.isEmpty());
    // The grace runs from when it came on screen, or for one never seen from when it was taken.
    EXPECT_EQ(withdrawn.withdrawn[0].until, T + 20 + grace);
    EXPECT_EQ(withdrawn.withdrawn[0].shown, std::nullopt);
    EXPECT_EQ(withdrawn.withdrawn[1].until, T + 10 + grace);
    EXPECT_EQ(withdrawn.withdrawn[1].shown, T + 10);

    const struct {
        const char* name;
        TimePoint at;
        Ids back;
    } rows[] = {
        { "at once", T + 21, { "apple:W", "apple:S", "apple:X" } },
        { "at the end of the grace of one seen", T + 10 + grace, { "apple:W", "apple:S" } },
        { "just past it", T + 10 + grace + 0.001, { "apple:W" } },
        { "past every grace", T + 20 + grace + 0.001, {} },
    };
    // At T + 310, X's grace from T + 10 ends just as S's does, yet X is gone: its event ended at T
    // + 100.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        DeliveryLedger ledger = fresh();
        // prune drops the withdrawn entries past their grace or end. takeBackWithdrawn then
        // returns the rest to pending where ready allows, restoring a seen one's shown time.
        ledger.prune(row.at, grace);
        const QList<DeliveryLedger::Withdrawn> taken = ledger.takeBackWithdrawn(row.at, ready);
        EXPECT_EQ(ids(ledger.pending), row.back);
        EXPECT_EQ(taken.size(), qsizetype(row.back.size()));
        EXPECT_TRUE(ledger.withdrawn.isEmpty());
        if (std::find(row.back.begin(), row.back.end(), "apple:S") != row.back.end()) {
            EXPECT_EQ(ledger.shown.value(seen.occurrenceKey()), T + 10);
        }
        // Pending again, nothing is withdrawn once more.
        ledger.keepWithdrawn(taken);
        EXPECT_TRUE(ledger.withdrawn.isEmpty());
        // Still away: withdrawn again as it was, without a time on screen while away.
        DeliveryLedger away = fresh();
        const QList<DeliveryLedger::Withdrawn> tried = away.takeBackWithdrawn(row.at, ready);
        away.pending.clear();
        away.keepWithdrawn(tried);
        EXPECT_EQ(away.withdrawn, tried);
        EXPECT_TRUE(away.shown.isEmpty());
    }

    // A source not yet read leaves them where they are; the user's removal takes them too.
    DeliveryLedger ledger = fresh();
    EXPECT_TRUE(ledger.takeBackWithdrawn(T + 21, [](const AlertOccurrence&) { return false; }).isEmpty());
    EXPECT_EQ(ledger, fresh());
    // remove reaches withdrawn entries too: one of the three goes.
    ledger.remove([](const AlertOccurrence& o) { return o.id == u"apple:S"; });
    EXPECT_EQ(ledger.withdrawn.size(), 2);
    // Withdrawn under a clock more than a day ahead: forgotten as the ledger is read.
    ledger.withdrawn.last().until = T + DeliveryLedger::futureStampTolerance + 21;
    // until is T + 21 + tolerance, one second past T + 20 + tolerance, so this entry goes.
    ledger.dropFutureStamps(T + 20);
    EXPECT_EQ(ledger.withdrawn.size(), 1);
}

// A snoozed copy whose source stopped reporting it waits, withdrawn, for its time and its grace,
// and goes back among the snoozed copies, not the pending deliveries: it has not fired.
TEST(DeliveryLedgerTest, AWithdrawnSnoozedCopyIsSnoozedAgainUntilItsTimeAndGrace)
{
    const double grace = 300;
    const auto ready = [](const AlertOccurrence&) { return true; };
    DeliveryLedger base;
    base.stageLatest({ item(u"apple:S"_qs, T) }, T);
    base.snooze(base.pending.first(), T + 3 * 86400); // three days ahead: past the stamps' tolerance
    const AlertOccurrence copy = base.snoozed.first();
    base.snoozed.clear();
    // The copy is due three days ahead; its until is that date plus the grace.
    base.withdrawSnoozed({ copy }, grace);
    ASSERT_EQ(base.withdrawn.size(), 1);
    EXPECT_EQ(base.withdrawn.first().until, copy.date + grace);

    // Stored and read back as it was; neither stamped nor forgotten as a stored ledger is read.
    qsizetype unreadable = 0;
    auto stored = DeliveryLedger::decode(base.encoded(), unreadable);
    ASSERT_TRUE(stored);
    EXPECT_EQ(unreadable, 0);
    EXPECT_EQ(*stored, base);
    stored->dropFutureStamps(T);
    // Unlike a withdrawn pending delivery, a withdrawn snoozed copy gets no stamp, since it has
    // not fired.
    EXPECT_EQ(stored->stampWaiting(T), 0);
    EXPECT_EQ(stored->withdrawn, base.withdrawn);
    QJsonObject spoiled = base.toJson();
    QJsonArray away = spoiled.value(u"withdrawn").toArray();
    QJsonObject record = away.first().toObject();
    // A text in this record's "snoozed" field makes it unreadable: lenient fromJson drops the
    // record and counts it.
    record.insert(u"snoozed", u"yes"_qs);
    away.replace(0, record);
    spoiled.insert(u"withdrawn", away);
    EXPECT_TRUE(DeliveryLedger::fromJson(spoiled, unreadable).withdrawn.isEmpty());
    EXPECT_EQ(unreadable, 1);

    const struct {
        const char* name;
        TimePoint at;
        std::optional<TimePoint> steady;
        bool back;
    } rows[] = {
        { "before its time", T + 60, std::nullopt, true },
        { "at the end of its grace", copy.date + grace, std::nullopt, true },
        { "past it", copy.date + grace + 0.001, std::nullopt, false },
        { "past it on the wall clock alone, set an hour ahead", copy.date + grace + 3600, copy.date + 60, true },
        { "past it on both clocks", copy.date + grace + 3600, copy.date + grace + 0.001, false },
    };
    // The copy waits until its date plus grace on both clocks. A steady time of copy.date + 60
    // keeps it although the wall clock is an hour past.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        DeliveryLedger ledger = base;
        ledger.prune(row.at, grace, row.steady);
        const auto taken = ledger.takeBackWithdrawn(row.at, ready, row.steady);
        EXPECT_TRUE(ledger.pending.isEmpty());
        EXPECT_EQ(ledger.snoozed, row.back ? QList { copy } : QList<AlertOccurrence> {});
        EXPECT_TRUE(ledger.withdrawn.isEmpty());
        // Not reported: withdrawn again as it was.
        ledger.snoozed.clear();
        // keepWithdrawn puts back, as they were, taken entries that are neither pending nor
        // snoozed.
        ledger.keepWithdrawn(taken);
        EXPECT_EQ(ledger.withdrawn, row.back ? base.withdrawn : QList<DeliveryLedger::Withdrawn> {});
    }
}

// A waiting delivery whose stamp was lost is kept as if it fired now; stamps that stand stay.
TEST(DeliveryLedgerTest, StampingWaitingDeliveriesGivesOnlyTheUnstampedANewStamp)
{
    DeliveryLedger ledger;
    const AlertOccurrence lost = item(u"apple:L"_qs, T - 600);
    const AlertOccurrence kept = item(u"apple:K"_qs, T - 600);
    const AlertOccurrence inRun = item(u"custom:tick"_qs, 5 - 978307200); // 5 s after 1970, as keys count
    const AlertOccurrence away = item(u"apple:A"_qs, T - 60);
    ledger.pending = { lost, kept, inRun };
    ledger.fired.insert(kept.occurrenceKey(), T - 600);
    // The run from 1 to 9 covers inRun's key, whose number is 5, so inRun counts as fired with no
    // entry in fired.
    ledger.firedRuns.insert(u"custom:tick"_qs, { { 1, 9, T - 900 } });
    ledger.withdrawn = { { away, T + 240, std::nullopt } };
    ASSERT_TRUE(ledger.hasFired(inRun.occurrenceKey()));

    // Two new stamps at T: the unstamped pending entry and the withdrawn one. kept keeps T - 600,
    // and inRun, covered by its run, gets none.
    EXPECT_EQ(ledger.stampWaiting(T), 2);
    EXPECT_EQ(ledger.fired.value(lost.occurrenceKey()), T);
    EXPECT_EQ(ledger.fired.value(away.occurrenceKey()), T);
    EXPECT_EQ(ledger.fired.value(kept.occurrenceKey()), T - 600);
    EXPECT_FALSE(ledger.fired.contains(inRun.occurrenceKey()));
    ledger.prune(T, 300);
    // All three stay: each now counts as fired, while an unstamped pending entry would be pruned.
    EXPECT_EQ(ids(ledger.pending), (Ids { "apple:L", "apple:K", "custom:tick" }));
    // A second call finds nothing left unstamped.
    EXPECT_EQ(ledger.stampWaiting(T + 1), 0);
}

TEST(DeliveryLedgerTest, JsonRoundTripKeepsEverything)
{
    DeliveryLedger ledger;
    AlertOccurrence full = lead(10);
    // Fractional seconds, an escaped character in a link, a link list, priority and non-ASCII
    // notes must all compare equal after the round trip.
    full.endDate = T + 1800.25;
    full.joinURL = Url::parse(u"https://zoom.us/j/1?pwd=A%2Fb"_qs);
    full.joinURLs = QList<Url> { *Url::parse(u"https://meet.google.com/abc-defg-hij"_qs) };
    full.priority = AlertPriority::urgent;
    full.accountID = u"acct"_qs;
    full.notes = CompactText::from(u"Notes \u2019 with \u2026"_qs);
    full.breakDurationSeconds = 300;
    full.travelTime = 0.5;
    ledger.stageLatest({ full }, T - 599.75);
    ledger.snooze(lead(5), T + 120);
    // A negative fractional stamp stays the double -0.125.
    ledger.fired.insert(u"custom:X|978307200"_qs, -0.125);
    ledger.markShown(full, T - 500.5);
    ledger.withdrawn
        = { { lead(0), T + 300.5, T + 0.25 }, { item(u"apple:F"_qs, T + 60), T + 360, std::nullopt } };

    const QByteArray bytes = ledger.encoded();
    const auto decoded = DeliveryLedger::decode(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, ledger);

    const QJsonObject object = ledger.toJson();
    EXPECT_EQ(object.value(u"fired").toObject().value(u"custom:X|978307200").toDouble(), -0.125);
    EXPECT_EQ(object.value(u"pending").toArray().size(), 1);
    EXPECT_EQ(object.value(u"snoozed").toArray().size(), 1);
    EXPECT_EQ(object.value(u"shown").toObject().value(full.occurrenceKey()).toDouble(), T - 500.5);
    EXPECT_EQ(object.value(u"withdrawn").toArray().size(), 2);
    // Left out while nothing pending has been on screen and nothing is withdrawn: the form
    // earlier versions wrote.
    ledger.acknowledge(full);
    ledger.withdrawn.clear();
    EXPECT_FALSE(ledger.toJson().contains(u"shown"));
    EXPECT_FALSE(ledger.toJson().contains(u"withdrawn"));
}

TEST(DeliveryLedgerTest, DecodingIsStrict)
{
    // Unknown keys such as "extra" are ignored; fired, pending and snoozed, present and empty,
    // make an empty ledger.
    const auto empty = DeliveryLedger::decode(R"({"fired":{},"pending":[],"snoozed":[],"extra":1})");
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, DeliveryLedger());

    const auto stamped = DeliveryLedger::decode(
        R"({"fired":{"apple:E|978307800":12.5},"pending":[{"id":"apple:E","title":"T","date":600,"source":"S"}],"snoozed":[]})");
    ASSERT_TRUE(stamped);
    EXPECT_EQ(stamped->fired.value(u"apple:E|978307800"_qs), 12.5);
    ASSERT_EQ(stamped->pending.size(), 1);
    EXPECT_EQ(stamped->pending[0].date, 600);

    // Each is refused for one fault. The faults are a missing required list, a wrong type or null,
    // a text or out-of-range stamp, a record missing source, a null record, a bad link, a root
    // that is no object, truncated JSON, shown or withdrawn of the wrong shape, a withdrawn entry
    // without until or with text as shown, and empty input.
    const char* rejected[] = {
        R"({"fired":{},"pending":[]})",
        R"({"fired":{},"snoozed":[]})",
        R"({"pending":[],"snoozed":[]})",
        R"({"fired":null,"pending":[],"snoozed":[]})",
        R"({"fired":[],"pending":[],"snoozed":[]})",
        R"({"fired":{"k":"12"},"pending":[],"snoozed":[]})",
        R"({"fired":{"k":1e300},"pending":[],"snoozed":[]})",
        R"({"fired":{},"pending":{},"snoozed":[]})",
        R"({"fired":{},"pending":[{"id":"a","title":"T","date":0}],"snoozed":[]})",
        R"({"fired":{},"pending":[],"snoozed":[null]})",
        R"({"fired":{},"pending":[],"snoozed":[{"id":"a","title":"T","date":0,"source":"S","joinURL":"not a url"}]})",
        R"([])",
        R"({"fired":{},"pending":[],"snoozed":[])",
        R"({"fired":{},"pending":[],"snoozed":[],"shown":[]})",
        R"({"fired":{},"pending":[],"snoozed":[],"shown":{"k":"1"}})",
        R"({"fired":{},"pending":[],"snoozed":[],"withdrawn":{}})",
        R"({"fired":{},"pending":[],"snoozed":[],"withdrawn":[{"delivery":{"id":"a","title":"T","date":0,"source":"S"}}]})",
        R"({"fired":{},"pending":[],"snoozed":[],"withdrawn":[{"delivery":{"id":"a","title":"T","date":0,"source":"S"},"until":1,"shown":"x"}]})",
        R"({"fired":{},"pending":[],"snoozed":[],"withdrawn":[{"delivery":{"id":"a","title":"T","date":0},"until":1}]})",
        R"({"fired":{},"pending":[],"snoozed":[],"withdrawn":[7]})",
        "",
    };
    for (const char* json : rejected)
        EXPECT_FALSE(DeliveryLedger::decode(json)) << json;
}

TEST(DeliveryLedgerTest, AStoredLedgerIsReadRecordByRecord)
{
    DeliveryLedger stored;
    stored.stageLatest({ lead(10), item(u"apple:F"_qs, T + 60) }, T - 500);
    stored.stageLatest({ lead(0) }, T);
    stored.markShown(lead(0), T + 1);
    stored.snooze(item(u"custom:R"_qs, T - 30), T + 600);
    stored.firedRuns.insert(u"custom:Tick"_qs, { { 1, 5, T - 900 } });
    stored.withdrawn = { { item(u"apple:G"_qs, T - 30), T + 270, std::nullopt } };
    // lead(0) replaced lead(10) as apple:E's latest delivery, so pending is lead(0) and apple:F.
    ASSERT_EQ(stored.pending.size(), 2);
    const QJsonObject whole = stored.toJson();

    const struct {
        const char* name;
        std::function<void(QJsonObject&)> spoil;
        std::function<void(DeliveryLedger&)> lost; // what the spoiling takes from the ledger read
    } rows[] = {
        { "a fired stamp that is text",
            [&](QJsonObject& o) {
                QJsonObject fired = o[u"fired"_qs].toObject();
                fired.insert(lead(10).occurrenceKey(), u"12"_qs);
                o[u"fired"_qs] = fired;
            },
            [](DeliveryLedger& l) { l.fired.remove(lead(10).occurrenceKey()); } },
        { "a shown stamp that is text", [](QJsonObject& o) { o[u"shown"_qs] = QJsonObject { { lead(0).occurrenceKey(), u"x"_qs } }; },
            [](DeliveryLedger& l) { l.shown.clear(); } },
        { "a shown stamp that is null", [](QJsonObject& o) { o[u"shown"_qs] = QJsonObject { { lead(0).occurrenceKey(), QJsonValue() } }; },
            [](DeliveryLedger& l) { l.shown.clear(); } },
        { "a shown stamp out of range", [](QJsonObject& o) { o[u"shown"_qs] = QJsonObject { { lead(0).occurrenceKey(), 1e300 } }; },
            [](DeliveryLedger& l) { l.shown.clear(); } },
        { "a pending delivery without its source",
            firstRecordOf(u"pending"_qs, [](QJsonObject& r) { r.remove(u"source"_qs); }),
            [](DeliveryLedger& l) { l.pending.removeFirst(); } },
        { "a pending delivery that is not an object",
            [](QJsonObject& o) {
                QJsonArray pending = o[u"pending"_qs].toArray();
                pending.insert(1, 7);
                o[u"pending"_qs] = pending;
            },
            nullptr },
        { "a snoozed copy with a link that is no link",
            firstRecordOf(u"snoozed"_qs, [](QJsonObject& r) { r.insert(u"joinURL"_qs, u"not a url"_qs); }),
            [](DeliveryLedger& l) { l.snoozed.clear(); } },
        { "a run that runs backwards",
            [](QJsonObject& o) {
                QJsonObject runs = o[u"firedRuns"_qs].toObject();
                QJsonArray list = runs[u"custom:Tick"_qs].toArray();
                list.append(QJsonArray { 9, 7, T });
                runs[u"custom:Tick"_qs] = list;
                o[u"firedRuns"_qs] = runs;
            },
            nullptr },
        { "the snoozed copies not a list", [](QJsonObject& o) { o[u"snoozed"_qs] = QJsonObject(); },
            [](DeliveryLedger& l) { l.snoozed.clear(); } },
        { "a withdrawn delivery without its time",
            firstRecordOf(u"withdrawn"_qs, [](QJsonObject& r) { r.remove(u"until"_qs); }),
            [](DeliveryLedger& l) { l.withdrawn.clear(); } },
    };
    // fromJson drops only the spoiled record or list and counts one unreadable. lost names what
    // the expected ledger loses; it is null where the spoiling added a record instead.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QJsonObject spoiled = whole;
        row.spoil(spoiled);
        DeliveryLedger expected = stored;
        if (row.lost) row.lost(expected);
        qsizetype unreadable = 0;
        EXPECT_EQ(DeliveryLedger::fromJson(spoiled, unreadable), expected);
        EXPECT_EQ(unreadable, 1);
        // The strict reading refuses it; once written again, it reads whole.
        EXPECT_FALSE(DeliveryLedger::decode(Json::compact(spoiled)));
        EXPECT_EQ(DeliveryLedger::decode(expected.encoded()), expected);
    }
    qsizetype unreadable = 0;
    // decode also takes the counter, but a root that is no object, or broken JSON, still yields
    // nothing.
    EXPECT_FALSE(DeliveryLedger::decode("[]", unreadable));
    EXPECT_FALSE(DeliveryLedger::decode("{\"fired\":", unreadable));
}

TEST(DeliveryLedgerTest, AnEarlierAlertTimeIsToldFromWhatFiredForTheSameOccurrence)
{
    const TimePoint day = 86400;
    // start numbers T as keys and runs do, so a run from start - 30 to start + 30 covers the
    // event's start.
    const qint64 start = TimePoints::unixSecondsClamped(T); // as keys and runs count
    const struct {
        const char* name;
        QList<AlertOccurrence> fired;
        QMap<QString, QList<DeliveryLedger::FiredRun>> runs;
        AlertOccurrence asked;
        bool firedLater;
    } rows[] = {
        { "the start fired, two minutes before asked", { lead(0) }, {}, lead(2), true },
        { "two minutes before fired, ten minutes before asked", { lead(2) }, {}, lead(10), true },
        { "ten minutes before fired, five minutes before asked", { lead(10) }, {}, lead(5), false },
        { "yesterday's start fired", { item(u"apple:E"_qs, T - day) }, {}, lead(2), false },
        { "tomorrow's start fired", { item(u"apple:E"_qs, T + day) }, {}, lead(2), false },
        { "another event whose id begins alike", { lead(0, u"apple:E2"_qs) }, {}, lead(2), false },
        { "the same id in an account", { item(u"apple:E"_qs, T, std::nullopt, u"acct"_qs) }, {}, lead(2), false },
        { "in the account it fired in",
            { item(u"apple:E"_qs, T, std::nullopt, u"acct"_qs) }, {},
            item(u"apple:E:alert:2"_qs, T - 120, T, u"acct"_qs), true },
        { "only a snoozed copy fired", { item(u"apple:E:snooze:S"_qs, T + 300, T) }, {}, lead(2), false },
        { "the start inside a run", {}, { { u"apple:E"_qs, { { start - 30, start + 30, T } } } }, lead(2), true },
        { "a run of other times", {}, { { u"apple:E"_qs, { { start + 60, start + 90, T } } } }, lead(2), false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        DeliveryLedger ledger;
        for (const AlertOccurrence& o : row.fired)
            ledger.fired.insert(o.occurrenceKey(), T);
        ledger.firedRuns = row.runs;
        // The rows expect true where a later-dated delivery of the same event, account and event
        // time is stamped, directly or inside a run. An earlier one, another day, a look-alike id,
        // another account or a snoozed copy give false.
        EXPECT_EQ(ledger.firedLaterForItsOccurrence(row.asked), row.firedLater);
    }
}

TEST(DeliveryLedgerTest, ReconcileLocalRulesRetestsTheUsersOwnReminders)
{
    const AlertOccurrence reminder = item(u"custom:R"_qs, T);
    const AlertOccurrence snoozedCopy = item(u"custom:R:snooze:S"_qs, T + 600, T);
    AlertOccurrence meeting = lead(0);
    meeting.priority = AlertPriority::gentle;
    DeliveryLedger start;
    start.fired.insert(reminder.occurrenceKey(), T);
    start.pending = { reminder, meeting };
    start.snoozed = { snoozedCopy };
    const QTimeZone zone = QTimeZone::utc();

    // The rules still alert at the reminder's time: everything stays, priorities refreshed.
    DeliveryLedger ledger = start;
    ledger.reconcileLocalRules(
        AlertRules(), [](const AlertOccurrence&) { return AlertPriority::timeSensitive; }, zone);
    EXPECT_EQ(ids(ledger.pending), (Ids { "custom:R", "apple:E" }));
    EXPECT_EQ(ledger.pending[0].priority, AlertPriority::timeSensitive);
    EXPECT_EQ(ledger.pending[1].priority, AlertPriority::gentle);
    ASSERT_EQ(ledger.snoozed.size(), 1);
    EXPECT_EQ(ledger.snoozed[0].priority, AlertPriority::timeSensitive);
    EXPECT_EQ(ledger.fired, start.fired);

    // Without a priority function the priority is left alone; the override's priority wins.
    AlertRules rules;
    EventAlertOverride choice;
    choice.priority = AlertPriority::urgent;
    rules.overrides.insert(reminder.eventKey(), choice);
    ledger = start;
    // With no function given, the override's urgent priority is applied to the reminder and its
    // copy.
    ledger.reconcileLocalRules(rules, {}, zone);
    EXPECT_EQ(ledger.pending[0].priority, AlertPriority::urgent);
    EXPECT_EQ(ledger.snoozed[0].priority, AlertPriority::urgent);
    ledger = start;
    // No override and no function: the ledger stays equal to the start.
    ledger.reconcileLocalRules(AlertRules(), {}, zone);
    EXPECT_EQ(ledger, start);

    // Lead time changed from 0 to 10 minutes: the alert at the reminder's own time goes, the
    // 10-minute one and the snoozed copy stay.
    EventAlertOverride tenMinutes;
    tenMinutes.leadMinutes = QList<qint64> { 10 };
    rules.overrides.insert(reminder.eventKey(), tenMinutes);
    ledger = start;
    // A 10-minute delivery scheduled for T is added so that it can be seen to stay.
    ledger.pending.append(item(u"custom:R:alert:10"_qs, T - 600, T));
    ledger.reconcileLocalRules(rules, {}, zone);
    // The reminder's own-time delivery is not among the new lead times and goes; the meeting keeps
    // its place ahead.
    EXPECT_EQ(ids(ledger.pending), (Ids { "apple:E", "custom:R:alert:10" }));
    EXPECT_EQ(ids(ledger.snoozed), Ids { "custom:R:snooze:S" });

    // A reminder the user hid is excluded: its snoozed copy goes too.
    EventAlertOverride hidden;
    hidden.hidden = true;
    rules.overrides.insert(reminder.eventKey(), hidden);
    ledger = start;
    ledger.reconcileLocalRules(rules, {}, zone);
    EXPECT_EQ(ids(ledger.pending), Ids { "apple:E" });
    EXPECT_TRUE(ledger.snoozed.isEmpty());
}

TEST(DeliveryLedgerTest, StampsMoreThanADayAheadAreDroppedAndTheirPendingItemsPruned)
{
    const TimePoint now = T;
    AlertOccurrence ahead = item(u"apple:A"_qs, now);
    ahead.uid = u"a@example.com"_qs; // stamped under its UID's key too, and counted once
    const AlertOccurrence atLimit = item(u"apple:B"_qs, now);
    DeliveryLedger ledger;
    ledger.pending = { ahead, atLimit };
    ledger.fired = {
        { atLimit.occurrenceKey(), now + DeliveryLedger::futureStampTolerance },
        { u"far|1"_qs, 1e300 },
        { u"past|1"_qs, now - 60 },
    };
    ledger.stamp(ahead, now + DeliveryLedger::futureStampTolerance + 0.001);
    ASSERT_EQ(ledger.fired.size(), 5);
    // Three keys go, far|1 and both of ahead's, but the count is 2 since ahead counts once.
    // atLimit, exactly at the tolerance, stays.
    EXPECT_EQ(ledger.dropFutureStamps(now), 2);
    EXPECT_EQ(ledger.fired.keys(), (QStringList { atLimit.occurrenceKey(), u"past|1"_qs }));
    ledger.prune(now, 300);
    // Its stamps gone, ahead is an unstamped pending entry and is pruned.
    EXPECT_EQ(ids(ledger.pending), (Ids { "apple:B" }));
    EXPECT_EQ(ledger.dropFutureStamps(now), 0);
}

// An item that comes due every second, staged each second for two hours as the application
// does: its stamps go into runs, so the ledger and its stored form stay small, and every one
// of its deliveries stays answered, also under a clock set back into them and after decoding.
TEST(DeliveryLedgerTest, AnItemDueEverySecondKeepsTheLedgerSmallAndEveryDeliveryAnswered)
{
    constexpr double grace = 300;
    constexpr int seconds = 7200;
    const auto due = [](TimePoint at) {
        AlertOccurrence o = item(u"apple:work/every-second.ics"_qs, at);
        o.endDate = at + 1;
        return o;
    };
    DeliveryLedger ledger;
    // A daily item's few stamps stay stamps.
    const AlertOccurrence daily = item(u"apple:work/daily.ics"_qs, T - 86400);
    ledger.fired.insert(daily.occurrenceKey(), T - 86400);
    // compactAt throttles compaction. It runs at the first second, then each time fired has grown
    // 256 past its size after the last compaction.
    qsizetype compactAt = 0;
    qsizetype largest = 0;
    for (int s = 0; s < seconds; ++s) {
        // A pause of four minutes: the deliveries of that time never fire.
        if (s >= 3000 && s < 3240) continue;
        const TimePoint now = T + s;
        ledger.stageLatest({ due(now) }, now);
        ledger.pruneDeliveries(now, grace);
        if (ledger.fired.size() >= compactAt) {
            ledger.compactStamps(now, grace);
            compactAt = ledger.fired.size() + 256;
        }
        // The largest encoded size over the whole two hours is kept, so the bound below holds at
        // every second, not only the last.
        largest = std::max(largest, ledger.encoded().size());
    }
    EXPECT_LT(ledger.fired.size(), 600);
    EXPECT_LT(largest, 40'000);
    EXPECT_TRUE(ledger.fired.contains(daily.occurrenceKey()));
    // The pause splits the item's seconds into two runs, while the daily item's stamp stays a
    // plain stamp.
    ASSERT_EQ(ledger.firedRuns.value(u"apple:work/every-second.ics"_qs).size(), 2);

    const auto decoded = DeliveryLedger::decode(ledger.encoded());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, ledger);
    for (const DeliveryLedger* l : std::initializer_list<const DeliveryLedger*> { &ledger, &decoded.value() }) {
        for (int s = 0; s < seconds; ++s) {
            const bool paused = s >= 3000 && s < 3240;
            // The run's edges are a gap apart from the pause's first and last deliveries.
            if (paused && s > 3000 + DeliveryLedger::runGap && s < 3240 - DeliveryLedger::runGap) {
                EXPECT_FALSE(l->hasFired(due(T + s).occurrenceKey())) << s;
            } else if (!paused) {
                ASSERT_TRUE(l->hasFired(due(T + s).occurrenceKey())) << s;
            }
        }
        // Just outside both ends of the two hours nothing counts as fired.
        EXPECT_FALSE(l->hasFired(due(T + seconds).occurrenceKey()));
        EXPECT_FALSE(l->hasFired(due(T - 120).occurrenceKey()));
    }

    // The clock set back an hour: the deliveries of that hour are not staged again.
    DeliveryLedger back = ledger;
    back.stageLatest({ due(T + 3600) }, T + 3600);
    EXPECT_EQ(back, ledger);

    // Runs are forgotten with their newest stamp, and dated ahead they are dropped as read.
    DeliveryLedger aged = ledger;
    // Past the retention from the newest stamp, T + 7199, runs and the daily stamp alike are
    // forgotten.
    aged.forgetStamps(T + seconds + DeliveryLedger::firedRetention);
    EXPECT_TRUE(aged.firedRuns.isEmpty());
    EXPECT_TRUE(aged.fired.isEmpty());
    // The newest stamp is the last second staged, T + 7199.
    EXPECT_EQ(ledger.latestStamp(), T + seconds - 1);
    DeliveryLedger ahead = ledger;
    // Now is far enough back that every run's stamp lies more than the tolerance ahead.
    ahead.dropFutureStamps(T - 2 * DeliveryLedger::futureStampTolerance);
    EXPECT_TRUE(ahead.firedRuns.isEmpty());
}

TEST(DeliveryLedgerTest, StoredRunsAreReadStrictlyAndLeftOutWhenNone)
{
    DeliveryLedger ledger;
    EXPECT_FALSE(ledger.toJson().contains(u"firedRuns"));
    const auto read = [](const char* runs) {
        return DeliveryLedger::decode(QByteArray(R"({"fired":{},"pending":[],"snoozed":[],"firedRuns":)") + runs + "}");
    };
    ASSERT_TRUE(read(R"({"a":[[1,5,800000000]]})"));
    // The run from 1 to 5 covers key number 3.
    EXPECT_TRUE(read(R"({"a":[[1,5,800000000]]})")->hasFired(u"a|3"_qs));
    // Refused are a list instead of an object, a run of two numbers, one running backwards from 5
    // to 1, a fractional bound, a text stamp, and an object where a list of runs belongs.
    for (const char* bad : { R"([])", R"({"a":[[1,5]]})", R"({"a":[[5,1,800000000]]})", R"({"a":[[1.5,5,800000000]]})",
             R"({"a":[[1,5,"x"]]})", R"({"a":{}})" })
        EXPECT_FALSE(read(bad)) << bad;
}

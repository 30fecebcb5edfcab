// Decoding a stored delivery ledger, strictly and record by record. Whatever decodes must
// encode again, decode to the same value, and survive the ledger's operations.
#include "engine/AlertRules.h"
#include "engine/DeliveryLedger.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

using namespace vantorel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // What is read record by record is whole once written: the strict reading takes it back,
    // and takes the input only when no record was left out.
    qsizetype unreadable = 0;
    const auto readable = DeliveryLedger::decode(bytes, unreadable);
    if (readable) {
        const auto written = DeliveryLedger::decode(readable->encoded());
        const auto again = written ? DeliveryLedger::decode(written->encoded()) : std::nullopt;
        if (!again || !(*again == *written)) std::abort();
    }
    const auto ledger = DeliveryLedger::decode(bytes);
    if (bool(ledger) != (readable && unreadable == 0)) std::abort();
    if (!ledger) return 0;

    // Text that JSON cannot carry (an unpaired surrogate) is replaced on the first write; from
    // then on a stored ledger reads back exactly.
    const QByteArray once = ledger->encoded();
    const auto reread = DeliveryLedger::decode(once);
    if (!reread) std::abort();
    const auto again = DeliveryLedger::decode(reread->encoded());
    if (!again || !(*again == *reread) || again->encoded() != reread->encoded()) std::abort();

    DeliveryLedger copy = *ledger;
    const TimePoint now = ledger->pending.isEmpty() ? 0 : ledger->pending.first().date;
    copy.stageLatest(ledger->snoozed, now);
    copy.stage(ledger->pending, now);
    if (!ledger->pending.isEmpty()) {
        copy.snooze(ledger->pending.first(), now + 60);
        copy.acknowledge(ledger->pending.last());
    }
    copy.reconcile(ledger->pending, [](const AlertOccurrence&) { return true; });
    copy.reconcileBreaks(false);
    copy.reconcileLocalRules(
        AlertRules(), [](const AlertOccurrence&) { return AlertPriority::gentle; }, QTimeZone::utc());
    copy.dropFutureStamps(now);
    copy.stampWaiting(now);
    const auto taken
        = copy.takeBackWithdrawn(now, [](const AlertOccurrence& o) { return o.isCalendarBacked(); });
    copy.withdraw(copy.pending.mid(0, 1), now, 300);
    copy.pending.removeIf([&](const AlertOccurrence& o) {
        return std::any_of(
            copy.withdrawn.cbegin(), copy.withdrawn.cend(), [&](const DeliveryLedger::Withdrawn& w) {
                return w.delivery.occurrenceKey() == o.occurrenceKey();
            });
    });
    copy.keepWithdrawn(taken);
    copy.prune(now, 300);
    if (!DeliveryLedger::decode(copy.encoded())) std::abort();
    return 0;
}

/*
 * Checks the delivery gate and the alert queue using small occurrences built by item() and read
 * back by titles() as "id/title" strings in queue order. DeliverySession is exercised as a set of
 * suspension reasons. AlertQueue is exercised through enqueue, next, reconcile and removeAll, with
 * each test starting from an empty queue.
 */
#include "engine/AlertQueue.h"
#include "engine/DeliverySession.h"

#include "support/TestPrinters.h"

#include <gtest/gtest.h>

using namespace vantorel;

namespace {
// Builds an occurrence with source "S"; the end date stays unset unless given.
AlertOccurrence item(const QString& id, TimePoint date, std::optional<TimePoint> end = std::nullopt,
    const QString& title = "T")
{
    AlertOccurrence o { .id = id, .title = title, .date = date, .source = "S" };
    o.endDate = end;
    return o;
}
QStringList titles(const AlertQueue& q)
{
    QStringList out;
    for (const auto& o : q.items())
        out << o.id + "/" + o.title;
    return out;
}
} // namespace

TEST(DeliverySession, ReasonsAreASet)
{
    using R = DeliverySession::Reason;
    DeliverySession s;
    EXPECT_TRUE(s.canPresent());
    // Suspending marks the session as blocked for that reason.
    s.suspend(R::systemSleep);
    EXPECT_FALSE(s.canPresent());
    // Two reasons are now held, so releasing one still blocks presenting until the other is
    // released too.
    s.suspend(R::displaySleep);
    s.resume(R::systemSleep);
    EXPECT_FALSE(s.canPresent());
    s.resume(R::displaySleep);
    EXPECT_TRUE(s.canPresent());

    // Suspending the same reason twice keeps a single entry, so one resume clears it.
    s.suspend(R::calendarRefresh);
    s.suspend(R::calendarRefresh);
    s.resume(R::calendarRefresh);
    EXPECT_TRUE(s.canPresent());

    s.suspend(R::inactiveSession);
    s.resume(R::systemSleep); // never suspended: nothing changes
    EXPECT_FALSE(s.canPresent());
    EXPECT_TRUE(s.holds(R::inactiveSession));
}

TEST(AlertQueue, EnqueueReplacesTheSameDeliveryInPlace)
{
    AlertQueue q;
    EXPECT_TRUE(q.enqueue(item("apple:1", 100)));
    EXPECT_TRUE(q.enqueue(item("apple:2", 100)));
    // The same id and the same date count as the same delivery. enqueue returns false, and the new
    // title takes the old item's place at the front.
    EXPECT_FALSE(q.enqueue(item("apple:1", 100, std::nullopt, "New")));
    EXPECT_EQ(titles(q), (QStringList { "apple:1/New", "apple:2/T" }));
    EXPECT_TRUE(q.enqueue(item("apple:1", 160))); // another alert time is another delivery
    EXPECT_EQ(q.count(), 3);
}

TEST(AlertQueue, NextDropsEndedItemsEverywhere)
{
    AlertQueue q;
    q.enqueue(item("a", 1, 50));
    q.enqueue(item("b", 2, 100)); // ends exactly now
    q.enqueue(item("c", 3));
    q.enqueue(item("d", 4, 40));
    q.enqueue(item("e", 5, 200));
    // At time 100, every item whose end is at or before 100 (a, b and d) is dropped, so c is
    // returned. d goes too, even though it sat behind c.
    const auto first = q.next(100);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->id, "c");
    EXPECT_EQ(titles(q), (QStringList { "e/T" }));
    EXPECT_EQ(q.next(100)->id, "e");
    EXPECT_FALSE(q.next(100));
    EXPECT_TRUE(q.isEmpty());
}

TEST(AlertQueue, ReconcileFollowsTheFreshListForSelectedItems)
{
    AlertQueue q;
    q.enqueue(item("apple:1", 10));
    q.enqueue(item("preview:meeting:X", 10));
    q.enqueue(item("apple:2", 10));
    q.enqueue(item("apple:3", 10));
    const QList<AlertOccurrence> fresh { item("apple:3", 10, std::nullopt, "First"), item("apple:9", 10),
        item("apple:3", 10, std::nullopt, "Later") };
    // Only items the predicate selects follow the fresh list. Items 1 and 2 are dropped, item 3
    // takes the later of its two fresh titles, and item 9 is not added because it was never
    // queued. The preview item stays as it was.
    q.reconcile(fresh, [](const AlertOccurrence& o) { return !o.isPreview(); });
    EXPECT_EQ(titles(q), (QStringList { "preview:meeting:X/T", "apple:3/Later" }));
    q.removeAll();
    EXPECT_TRUE(q.isEmpty());
}

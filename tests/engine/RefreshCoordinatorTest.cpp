/*
 * Tests RefreshCoordinator::perform, which runs one operation at a time. A call made while nothing
 * runs starts a task; calls made during a run add exactly one further run. Every caller resumes
 * only when the whole task ends, including further runs. A Gate holds each fake refresh suspended
 * until the test opens it, so the test steps the coroutines by hand. Record counts runs and
 * overlap and logs the order in which runs and callers finished.
 */
#include "support/Gate.h"
#include "engine/RefreshCoordinator.h"

#include <QCoroTimer>
#include <chrono>
#include <coroutine>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

using namespace vantorel;
using namespace std::chrono_literals;

namespace {

using test::Gate;

// What the refreshes did: how many ran, how many at once, and the order in which things ended.
struct Record {
    int runs = 0;
    int active = 0;
    // Highest value active ever reached; staying at 1 shows that runs never overlapped.
    int mostActive = 0;
    std::vector<std::string> log;
};

// Counts the run and raises active before suspending, so a run shows in the record as soon as it
// starts.
QCoro::Task<> refresh(Gate* gate, Record* record, std::string name)
{
    ++record->runs;
    record->mostActive = std::max(record->mostActive, ++record->active);
    co_await gate->wait();
    --record->active;
    record->log.push_back(name + " ran");
}

RefreshCoordinator::Operation gated(Gate& gate, Record& record, std::string name = "refresh")
{
    // Captures gate and record by reference and copies only the name, so both must outlive every
    // run the coordinator makes.
    return [&gate, &record, name] { return refresh(&gate, &record, name); };
}

// The test expects runs to be 1 straight after this is called, so it runs synchronously up to its
// first suspension. The "back" entry is logged only after perform completes.
QCoro::Task<> caller(
    RefreshCoordinator* coordinator, RefreshCoordinator::Operation op, Record* record, std::string name)
{
    co_await coordinator->perform(std::move(op));
    record->log.push_back(name + " back");
}

using Log = std::vector<std::string>;

} // namespace

TEST(RefreshCoordinator, OneCallRunsOnceAndReturnsAfterIt)
{
    Gate gate;
    Record record;
    RefreshCoordinator coordinator;
    caller(&coordinator, gated(gate, record), &record, "a");
    EXPECT_EQ(record.runs, 1);
    EXPECT_TRUE(record.log.empty());
    gate.open();
    EXPECT_EQ(record.log, (Log { "refresh ran", "a back" }));
    EXPECT_FALSE(gate.hasWaiter());
}

TEST(RefreshCoordinator, CallsDuringARunCauseExactlyOneMoreRun)
{
    Gate gate;
    Record record;
    RefreshCoordinator coordinator;
    // Trace: a starts run 1 and suspends at the gate. b, c and d arrive during it and together
    // cause only run 2, which starts as soon as the first open ends run 1. The second open ends
    // it, and the four callers resume in the order they called.
    caller(&coordinator, gated(gate, record), &record, "a");
    for (const char* name : { "b", "c", "d" })
        caller(&coordinator, gated(gate, record), &record, name);
    EXPECT_EQ(record.runs, 1);
    gate.open();
    EXPECT_EQ(record.runs, 2);
    EXPECT_EQ(record.log, (Log { "refresh ran" })); // nobody is back before the further run ends
    gate.open();
    EXPECT_EQ(record.log, (Log { "refresh ran", "refresh ran", "a back", "b back", "c back", "d back" }));
    EXPECT_EQ(record.mostActive, 1);
    EXPECT_FALSE(gate.hasWaiter());

    // The loop has ended: a new call starts a new task.
    caller(&coordinator, gated(gate, record), &record, "e");
    EXPECT_EQ(record.runs, 3);
    gate.open();
    EXPECT_EQ(record.log.back(), "e back");
    EXPECT_EQ(record.mostActive, 1);
}

TEST(RefreshCoordinator, EveryCallerWaitsForTheWholeTask)
{
    Gate gate;
    Record record;
    RefreshCoordinator coordinator;
    caller(&coordinator, gated(gate, record), &record, "a");
    caller(&coordinator, gated(gate, record), &record, "b");
    // c arrives during the second run, so a third run is needed. a and b stay suspended until it
    // ends too.
    gate.open(); // first run ends, the one for b starts
    caller(&coordinator, gated(gate, record), &record, "c");
    gate.open(); // second run ends, the one for c starts
    EXPECT_EQ(record.runs, 3);
    EXPECT_EQ(record.log, (Log { "refresh ran", "refresh ran" }));
    gate.open();
    EXPECT_EQ(
        record.log, (Log { "refresh ran", "refresh ran", "refresh ran", "a back", "b back", "c back" }));
}

TEST(RefreshCoordinator, AJoiningCallerGetsTheFirstOperation)
{
    Gate gate;
    Record record;
    RefreshCoordinator coordinator;
    caller(&coordinator, gated(gate, record, "first"), &record, "a");
    caller(&coordinator, gated(gate, record, "second"), &record, "b");
    gate.open();
    gate.open();
    // b's operation is never invoked: both runs use the operation of the caller that started the
    // task.
    EXPECT_EQ(record.log, (Log { "first ran", "first ran", "a back", "b back" }));
}

TEST(RefreshCoordinator, AnOperationThatNeverSuspends)
{
    RefreshCoordinator coordinator;
    Record record;
    auto immediate = [&record]() -> QCoro::Task<> {
        ++record.runs;
        co_return;
    };
    // The operation finishes inside perform, so a's task is over before b calls, and b starts a
    // fresh task: two runs, no joining.
    caller(&coordinator, immediate, &record, "a");
    caller(&coordinator, immediate, &record, "b");
    EXPECT_EQ(record.runs, 2);
    EXPECT_EQ(record.log, (Log { "a back", "b back" }));
}

TEST(RefreshCoordinator, ADestroyedCoordinatorLeavesTheRunningTaskWhole)
{
    Gate gate;
    Record record;
    auto* coordinator = new RefreshCoordinator;
    caller(coordinator, gated(gate, record), &record, "a");
    caller(coordinator, gated(gate, record), &record, "b");
    // The coordinator goes away while run 1 is suspended. The task survives, still performs the
    // run b asked for, and resumes both callers.
    delete coordinator;
    gate.open();
    EXPECT_EQ(record.runs, 2); // the request made before the end is still served
    gate.open();
    EXPECT_EQ(record.log, (Log { "refresh ran", "refresh ran", "a back", "b back" }));
}

TEST(RefreshCoordinator, RunsOnTheEventLoop)
{
    RefreshCoordinator coordinator;
    Record record;
    auto sleepy = [&record]() -> QCoro::Task<> {
        record.mostActive = std::max(record.mostActive, ++record.active);
        ++record.runs;
        co_await QCoro::sleepFor(20ms);
        --record.active;
    };
    auto all = [&]() -> QCoro::Task<> {
        // All three calls are made before anything is awaited. The first starts a run and sleeps,
        // and the other two join it, causing one further run for two in all. waitFor drives the
        // event loop until all three have completed.
        auto first = coordinator.perform(sleepy);
        auto second = coordinator.perform(sleepy);
        auto third = coordinator.perform(sleepy);
        co_await first;
        co_await second;
        co_await third;
        record.log.push_back("all back");
    };
    QCoro::waitFor(all());
    EXPECT_EQ(record.runs, 2);
    EXPECT_EQ(record.mostActive, 1);
    EXPECT_EQ(record.log, (Log { "all back" }));
}

#include "platform/FreedMemory.h"

#include "support/ChildTest.h"

#include <QCoreApplication>
#include <barrier>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <malloc.h>
#include <memory>
#include <sched.h>
#include <thread>
#include <vector>

using namespace vantorel;

namespace {

constexpr qint64 megabyte = 1024 * 1024;

// Takes so many megabytes in small blocks and frees them again, keeping one block taken after
// them: freed below it, they stay with the allocator until released. The kept block is returned.
std::unique_ptr<char[]> takeAndFree(int megabytes)
{
    std::vector<std::unique_ptr<char[]>> held;
    held.reserve(megabytes * 1024);
    for (int i = 0; i < megabytes * 1024; ++i) {
        held.emplace_back(new char[1024]);
        std::fill_n(held.back().get(), 1024, char(i));
    }
    auto last = std::make_unique<char[]>(1024);
    last[0] = 1;
    return last;
}

} // namespace

// Many small blocks freed below one still in use stay with the allocator until released.
TEST(FreedMemory, ReleaseGivesFreedBlocksBack)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps freed blocks in quarantine";
#endif
    const auto last = takeAndFree(64);
    const qint64 before = FreedMemory::resident();
    ASSERT_GT(before, 0);
    FreedMemory::release();
    const qint64 after = FreedMemory::resident();
    EXPECT_LT(after, before - 32 * megabyte) << before << " " << after;
}

// Memory is given back once the process has grown past its size at the last release; the same
// memory taken and freed again, as every refresh does, stays with the allocator.
TEST(FreedMemory, ReleaseAfterGrowthOnlyPastTheSizeAtTheLastRelease)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps freed blocks in quarantine";
#endif
    constexpr qint64 margin = 16 * megabyte;
    struct Step {
        const char* name;
        int megabytes; // taken and freed before the call
        bool released;
    };
    const Step steps[] = {
        { "grown by far more than the margin", 64, true },
        { "the same taken and freed again", 64, false },
        { "grown past the size at the last release", 112, true },
    };
    std::vector<std::unique_ptr<char[]>> kept;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        kept.push_back(takeAndFree(step.megabytes));
        const qint64 before = FreedMemory::resident();
        ASSERT_GT(before, 0);
        EXPECT_EQ(FreedMemory::releaseAfterGrowth(margin), step.released);
        const qint64 after = FreedMemory::resident();
        if (step.released)
            EXPECT_LT(after, before - 32 * megabyte) << before << " " << after;
        else
            EXPECT_GT(after, before - margin) << before << " " << after;
    }
}

// Threads that allocate at the same time, as the calendar folder's workers do, each find a pool of
// their own up to one per processor besides the main thread's, and no more are made past that.
// Run in a child of its own: the allocator fixes its bound when a thread first needs a pool.
TEST(FreedMemory, SharedPoolsAreOnePerProcessorAndTheMainThreads)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator has pools of its own";
#endif
    const char* child = "VANTOREL_TEST_POOLS_CHILD";
    if (qEnvironmentVariableIsEmpty(child)) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(child), QStringLiteral("1"));
        environment.remove(QStringLiteral("MALLOC_ARENA_MAX"));
        const auto run = test::runChild(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--gtest_filter=FreedMemory.SharedPoolsAreOnePerProcessorAndTheMainThreads") },
            environment);
        EXPECT_TRUE(test::childPassed(run));
        return;
    }
    // One pool per processor this process may run on, and the main thread's.
    cpu_set_t processors;
    CPU_ZERO(&processors);
    ASSERT_EQ(sched_getaffinity(0, sizeof processors, &processors), 0);
    const int expected = CPU_COUNT(&processors) + 1;
    FreedMemory::shareFewPools();
    // Twice as many threads as pools, each holding a block while all of them do.
    const int threads = 2 * expected;
    std::barrier allHold(threads + 1);
    std::vector<std::unique_ptr<char[]>> blocks(static_cast<size_t>(threads));
    std::vector<std::jthread> running;
    for (int i = 0; i < threads; ++i) {
        running.emplace_back([&, i] {
            blocks[size_t(i)] = std::make_unique<char[]>(4096);
            allHold.arrive_and_wait();
            allHold.arrive_and_wait();
        });
    }
    allHold.arrive_and_wait();
    // Each pool is one heap of the allocator's report.
    char* report = nullptr;
    size_t size = 0;
    int pools = -1;
    if (FILE* out = open_memstream(&report, &size)) {
        malloc_info(0, out);
        std::fclose(out);
        pools = int(QByteArray(report, qsizetype(size)).count("<heap nr="));
        std::free(report);
    }
    allHold.arrive_and_wait();
    EXPECT_EQ(pools, expected);
}

#include "platform/FreedMemory.h"

#include <gtest/gtest.h>
#include <memory>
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

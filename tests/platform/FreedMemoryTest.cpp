#include "platform/FreedMemory.h"

#include <QFile>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace vantorel;

namespace {

// Resident pages of this process, in bytes.
qint64 resident()
{
    QFile file(QStringLiteral("/proc/self/statm"));
    if (!file.open(QIODevice::ReadOnly)) return -1;
    const QList<QByteArray> fields = file.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * 4096 : -1;
}

} // namespace

// Many small blocks freed below one still in use stay with the allocator until released.
TEST(FreedMemory, ReleaseGivesFreedBlocksBack)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps freed blocks in quarantine";
#endif
    constexpr int blocks = 64 * 1024;
    std::vector<std::unique_ptr<char[]>> held;
    held.reserve(blocks);
    for (int i = 0; i < blocks; ++i) {
        held.emplace_back(new char[1024]);
        std::fill_n(held.back().get(), 1024, char(i));
    }
    const auto last = std::make_unique<char[]>(1024); // keeps the freed ones below the top
    last[0] = 1;
    held.clear();
    const qint64 before = resident();
    ASSERT_GT(before, 0);
    FreedMemory::release();
    const qint64 after = resident();
    EXPECT_LT(after, before - 32 * 1024 * 1024) << before << " " << after;
}

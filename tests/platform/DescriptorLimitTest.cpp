/*
 * Checks that DescriptorLimit::raise lifts the open-file soft limit to 1024, caps it at the hard
 * limit, never lowers it, and returns the new value. Each case runs in a forked child, which
 * reports through its exit status: 0 for a pass, 1 for a mismatch, and 2 if the start limits could
 * not be set.
 */
#include "platform/DescriptorLimit.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vantorel;

// Each case runs in a child of its own: a hard limit once lowered cannot be raised again.
TEST(DescriptorLimit, TheSoftLimitIsRaisedTo1024WithinTheHardLimitAndNeverLowered)
{
    rlimit ours {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &ours), 0);
    if (ours.rlim_max != RLIM_INFINITY && ours.rlim_max < 2048)
        GTEST_SKIP() << "the hard limit here is " << ours.rlim_max << ", below the cases' 2,048";
    const struct {
        const char* name;
        rlim_t soft, hard, raised;
    } cases[] = {
        { "below 1,024", 128, 2048, 1024 },
        { "a hard limit below 1,024", 128, 300, 300 },
        { "already 1,024", 1024, 2048, 1024 },
        { "above 1,024", 1500, 2048, 1500 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const rlimit start { c.soft, c.hard };
            if (::setrlimit(RLIMIT_NOFILE, &start) != 0) ::_exit(2);
            const long told = DescriptorLimit::raise();
            rlimit now {};
            ::getrlimit(RLIMIT_NOFILE, &now);
            ::_exit(told == long(c.raised) && now.rlim_cur == c.raised && now.rlim_max == c.hard ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

/*
 * Raises the soft open-file limit to min(FD_SETSIZE, hard limit) when it is lower. Returns the
 * soft limit then in force, unchanged if setrlimit fails, or -1 when it cannot be read.
 */
#include "platform/DescriptorLimit.h"

#include <algorithm>
#include <sys/resource.h>
#include <sys/select.h>

namespace vantorel::DescriptorLimit {

long raise()
{
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return -1;
    const rlim_t wanted = std::min<rlim_t>(FD_SETSIZE, limit.rlim_max);
    if (limit.rlim_cur < wanted) {
        rlimit raised = limit;
        raised.rlim_cur = wanted;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    return long(limit.rlim_cur);
}

} // namespace vantorel::DescriptorLimit

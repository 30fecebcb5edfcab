#include "platform/FreedMemory.h"

#include <QtGlobal>
#include <cstdlib> // defines __GLIBC__ there

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vantorel::FreedMemory {

void release()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void shareFewPools()
{
#if defined(__GLIBC__)
    // Set from the environment (MALLOC_ARENA_MAX) the user's choice stands.
    if (qEnvironmentVariableIsEmpty("MALLOC_ARENA_MAX")) mallopt(M_ARENA_MAX, 2);
#endif
}

} // namespace vantorel::FreedMemory

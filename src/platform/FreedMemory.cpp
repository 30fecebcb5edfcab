#include "platform/FreedMemory.h"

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

} // namespace vantorel::FreedMemory

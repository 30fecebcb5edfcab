/*
 * Implements the memory helpers on glibc. release trims the allocator's free memory.
 * releaseAfterGrowth trims only when the resident size, read from /proc/self/statm, has passed the
 * size at the last trim by a margin. shareFewPools caps the allocator's pools unless the
 * environment already sets them.
 */
#include "platform/FreedMemory.h"

#include <QFile>
#include <QThread>
#include <cstdlib> // defines __GLIBC__ there
#include <mutex>
#include <unistd.h>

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

bool releaseAfterGrowth(qint64 margin)
{
    static std::mutex one;
    static qint64 releasedAt = 0;
    const std::lock_guard lock(one);
    const qint64 now = resident();
    // Example: last released at 200 MB with a 50 MB margin, a reading of 240 MB returns false,
    // while 260 MB trims and becomes the new mark.
    if (now < 0 || now <= releasedAt + margin) return false;
    releasedAt = now;
    release();
    return true;
}

qint64 resident()
{
    // The second field: resident pages.
    QFile file(QStringLiteral("/proc/self/statm"));
    if (!file.open(QIODevice::ReadOnly)) return -1;
    const QList<QByteArray> fields = file.readAll().split(' ');
    bool ok = false;
    const qint64 pages = fields.size() > 1 ? fields[1].toLongLong(&ok) : 0;
    return ok ? pages * sysconf(_SC_PAGESIZE) : -1;
}

int fewPools()
{
    return QThread::idealThreadCount() + 1;
}

void shareFewPools()
{
#if defined(__GLIBC__)
    // Set from the environment (MALLOC_ARENA_MAX) the user's choice stands.
    if (qEnvironmentVariableIsEmpty("MALLOC_ARENA_MAX")) mallopt(M_ARENA_MAX, fewPools());
#endif
}

} // namespace vantorel::FreedMemory

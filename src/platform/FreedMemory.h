#pragma once

#include <QtGlobal>

namespace vantorel::FreedMemory {

// Gives the memory the process has freed back to the system where the allocator keeps it (a
// read of a large calendar frees tens of megabytes in small pieces). Walks every free block of
// the allocator while holding its pools, which the threads that allocate meanwhile wait for:
// tens to hundreds of milliseconds after a large read. Call it after such work, not often.
void release();

// `release`, when the process has grown by `margin` bytes past its resident size when this last
// released (or from nothing, the first time); whether it did. Work that frees memory and takes as
// much again, as each refresh does, grows nothing and releases nothing: the freed memory stays
// with the allocator for the next such work. Any thread; one at a time.
bool releaseAfterGrowth(qint64 margin);

// The process's resident memory in bytes; -1 when it cannot be read.
qint64 resident();

// Keeps threads to one allocator pool per processor besides the main thread's. By default every
// thread that allocates gets a pool of its own (up to eight per processor), and what the many
// threads of the process leave behind stays spread over all of them. No more threads than
// processors run at once, so a running thread finds a pool free: with fewer pools the calendar
// workers wait on each other's pool locks in the kernel, and on an idle machine the first read of
// a large folder cost many times its work. Call before any thread starts.
void shareFewPools();

// The pools `shareFewPools` allows.
int fewPools();

} // namespace vantorel::FreedMemory

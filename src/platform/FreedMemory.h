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

// Keeps threads to a few allocator pools, one of them the main thread's. By default each busy
// thread gets a pool of its own, and what the calendar workers leave behind stays spread over
// all of them. Call before any thread starts.
void shareFewPools();

} // namespace vantorel::FreedMemory

#pragma once

namespace vantorel::FreedMemory {

// Gives the memory the process has freed back to the system where the allocator keeps it (a
// read of a large calendar frees tens of megabytes in small pieces). Takes a few milliseconds;
// call it after such work, not often.
void release();

// Keeps threads to a few allocator pools, one of them the main thread's. By default each busy
// thread gets a pool of its own, and what the calendar workers leave behind stays spread over
// all of them. Call before any thread starts.
void shareFewPools();

} // namespace vantorel::FreedMemory

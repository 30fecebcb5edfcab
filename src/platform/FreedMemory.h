#pragma once

namespace vantorel::FreedMemory {

// Gives the memory the process has freed back to the system where the allocator keeps it (a
// read of a large calendar frees tens of megabytes in small pieces). Takes a few milliseconds;
// call it after such work, not often.
void release();

} // namespace vantorel::FreedMemory

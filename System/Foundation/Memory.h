#pragma once
// Large buffers about to be filled: their pages are asked for at once, instead of one
// fault per page as they are first written. A read that fills tens of megabytes spends
// much of its time in those faults otherwise.
//
// Ordinary pages, not huge ones: the call holds the address space's lock for its whole
// range, and a huge page can take the kernel tens of milliseconds to find and fill (by
// compaction, say), while the window's thread waits on that lock to map memory of its own.
#include <cstddef>

namespace ts {

// Best effort over the whole pages inside [begin, begin + bytes); does nothing where the
// system cannot (the pages then come one by one, as before). Several threads filling one
// buffer part by part each ask for their own part.
void populateForWriting(void* begin, std::size_t bytes);

}  // namespace ts

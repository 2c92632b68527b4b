#pragma once
// Large buffers about to be filled: their pages are asked for at once (huge pages where
// the system allows), instead of one fault per page as they are first written. A read
// that fills tens of megabytes spends much of its time in those faults otherwise.
#include <cstddef>

namespace ts {

// Best effort over the whole pages inside [begin, begin + bytes); does nothing where the
// system cannot (the pages then come one by one, as before).
void prepareForWriting(void* begin, std::size_t bytes);

// The two halves of that, for a buffer that several threads fill part by part: huge pages
// allowed once for the whole of it (a change to the mapping, which waits for every other
// thread's page faults and holds them up), then each part's pages asked for by its thread.
void allowHugePages(void* begin, std::size_t bytes);
void populateForWriting(void* begin, std::size_t bytes);

}  // namespace ts

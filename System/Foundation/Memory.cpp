#include "System/Foundation/Memory.h"

#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace ts {

namespace {

#ifdef __linux__
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif
#endif

// The advice for the whole pages inside the range; none below a megabyte, where faults
// cost too little to be worth a call.
void adviseWholePages([[maybe_unused]] void* begin, [[maybe_unused]] std::size_t bytes, [[maybe_unused]] int advice) {
#ifdef __linux__
    if (bytes < (std::size_t(1) << 20)) return;
    static const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::uintptr_t first = (std::uintptr_t(begin) + page - 1) & ~(page - 1);
    const std::uintptr_t end = (std::uintptr_t(begin) + bytes) & ~(page - 1);
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, advice);
#endif
}

}  // namespace

#ifdef __linux__
void allowHugePages(void* begin, std::size_t bytes) { adviseWholePages(begin, bytes, MADV_HUGEPAGE); }
void populateForWriting(void* begin, std::size_t bytes) { adviseWholePages(begin, bytes, MADV_POPULATE_WRITE); }
#else
void allowHugePages(void*, std::size_t) {}
void populateForWriting(void*, std::size_t) {}
#endif

void prepareForWriting(void* begin, std::size_t bytes) {
    allowHugePages(begin, bytes);
    populateForWriting(begin, bytes);
}

}  // namespace ts

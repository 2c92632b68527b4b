#include "System/Foundation/Memory.h"

#ifdef __linux__
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif
#endif

namespace ts {

#ifdef __linux__
namespace {

// The advice for the whole pages inside the range; none below a megabyte, where faults
// cost too little to be worth a call.
void adviseWholePages(void* begin, std::size_t bytes, int advice) {
    if (bytes < (std::size_t(1) << 20)) return;
    static const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::uintptr_t first = (std::uintptr_t(begin) + page - 1) & ~(page - 1);
    const std::uintptr_t end = (std::uintptr_t(begin) + bytes) & ~(page - 1);
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, advice);
}

}  // namespace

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

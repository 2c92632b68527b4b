#include "System/Foundation/Memory.h"

#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace ts {

void prepareForWriting(void* begin, std::size_t bytes) {
#ifdef __linux__
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif
    // Below this, faults cost too little to be worth a call.
    if (bytes < (std::size_t(1) << 20)) return;
    static const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::uintptr_t first = (std::uintptr_t(begin) + page - 1) & ~(page - 1);
    const std::uintptr_t end = (std::uintptr_t(begin) + bytes) & ~(page - 1);
    if (end <= first) return;
    void* const start = reinterpret_cast<void*>(first);
    madvise(start, end - first, MADV_HUGEPAGE);
    madvise(start, end - first, MADV_POPULATE_WRITE);
#else
    (void)begin;
    (void)bytes;
#endif
}

}  // namespace ts

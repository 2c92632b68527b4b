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
// Nothing below a megabyte, where faults cost too little to be worth a call.
void populateForWriting(void* begin, std::size_t bytes) {
    if (bytes < (std::size_t(1) << 20)) return;
    static const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::uintptr_t first = (std::uintptr_t(begin) + page - 1) & ~(page - 1);
    const std::uintptr_t end = (std::uintptr_t(begin) + bytes) & ~(page - 1);
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
}
#else
void populateForWriting(void*, std::size_t) {}
#endif

}  // namespace ts

// Replaces the global operator new and delete of the benchmark binary, so that every allocation of the
// plug-in and the host stand-in is counted. The bytes are glibc's own figure, not a sum kept here.
#include "heap_counters.hpp"

#include <malloc.h>

#include <cstdlib>
#include <new>

namespace {

// Benchmarks run on one thread, but the library under test may not know that: per-thread counts
// cost no locked instruction and are never torn.
thread_local std::int64_t t_allocations = 0;
thread_local std::int64_t t_liveAllocations = 0;

void* countedAlloc(std::size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    ++t_allocations;
    ++t_liveAllocations;
    return p;
}

void countedFree(void* p) noexcept {
    if (p == nullptr) return;
    --t_liveAllocations;
    std::free(p);
}

}  // namespace

void* operator new(std::size_t size) { return countedAlloc(size); }
void* operator new[](std::size_t size) { return countedAlloc(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return countedAlloc(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return countedAlloc(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { countedFree(p); }
void operator delete[](void* p) noexcept { countedFree(p); }
void operator delete(void* p, std::size_t) noexcept { countedFree(p); }
void operator delete[](void* p, std::size_t) noexcept { countedFree(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { countedFree(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { countedFree(p); }

namespace bench {

HeapCounters readHeapCounters() {
    const struct mallinfo2 info = mallinfo2();
    HeapCounters c;
    c.inUseBytes = static_cast<std::int64_t>(info.uordblks + info.hblkhd);
    c.allocations = t_allocations;
    c.liveAllocations = t_liveAllocations;
    return c;
}

std::int64_t allocationsSoFar() { return t_allocations; }

}  // namespace bench

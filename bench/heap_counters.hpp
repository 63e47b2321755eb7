// What the heap holds and how often it was asked, read from the allocator itself: glibc's own
// accounting of the bytes in use (chunk sizes, so the allocator's per-chunk overhead counts), and
// counts kept by this binary's replacement of the global operator new and delete.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bench {

struct HeapCounters {
    std::int64_t inUseBytes = 0;       // glibc: bytes of chunks in use, small and mapped
    std::int64_t allocations = 0;      // operator new: calls so far
    std::int64_t liveAllocations = 0;  // operator new: calls not yet matched by a delete
};

HeapCounters readHeapCounters();
// operator new calls so far, without asking glibc: cheap enough to read around every timed round.
std::int64_t allocationsSoFar();

// The change between two readings.
inline HeapCounters operator-(const HeapCounters& a, const HeapCounters& b) {
    return {a.inUseBytes - b.inUseBytes, a.allocations - b.allocations,
            a.liveAllocations - b.liveAllocations};
}

}  // namespace bench

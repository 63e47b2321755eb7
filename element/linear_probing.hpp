// What the pools' open-addressed tables share: slots in a power-of-two array, probed one after
// another from the slot a hash names, emptied without tombstones.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zqk::blkmap {

// The hash of an address for a table keyed by identity. Addresses differ mostly in their middle
// bits and repeat the allocator's alignment in their low ones, from which a slot is taken: every
// bit is mixed into every other.
inline std::size_t addressHash(const void* address) {
    std::uint64_t h = reinterpret_cast<std::uintptr_t>(address);
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return static_cast<std::size_t>(h);
}

// The first free slot of the probe that starts where hash names: where a new slot goes.
template <class Slot, class IsFree>
std::size_t freeProbedSlot(const Slot* slots, std::size_t mask, std::size_t hash, IsFree isFree) {
    std::size_t at = hash & mask;
    while (!isFree(slots[at])) at = (at + 1) & mask;
    return at;
}

// Empties the slot at hole and moves the later slots of its run back, so that every probe still
// reaches what it stands for: a slot may fill the hole when its probe starts at the hole or before
// it. homeOf(slot) is where a slot's probe starts; moved(slot, to) is told of each move before it is
// made; free is what an empty slot holds, isFree tells one.
template <class Slot, class IsFree, class HomeOf, class Moved>
void vacateProbedSlot(Slot* slots, std::size_t mask, std::size_t hole, const Slot& free, IsFree isFree,
                      HomeOf homeOf, Moved moved) {
    for (std::size_t at = (hole + 1) & mask;; at = (at + 1) & mask) {
        const Slot& s = slots[at];
        if (isFree(s)) break;
        const std::size_t home = homeOf(s) & mask;
        if (((at - home) & mask) >= ((at - hole) & mask)) {
            moved(s, hole);
            slots[hole] = s;
            hole = at;
        }
    }
    slots[hole] = free;
}

// Whether a table of size slots (a power of two) must grow before it takes one more of count.
inline bool probedTableFull(std::size_t count, std::size_t size) { return (count + 1) * 4 > size * 3; }

}  // namespace zqk::blkmap

// A set of object addresses in one open-addressed table. Private to the host layer.
//
// Every block made or destroyed is filed or taken out here, so a test can tell a pointer to a
// destroyed one: one slot read in the common case, where a node-based set reads a bucket and a node
// apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vqhost::detail {

class AddressSet {
public:
    bool contains(const void* p) const {
        if (slots_.empty() || !p) return false;
        for (std::size_t i = home(p);; i = (i + 1) & mask()) {
            if (slots_[i] == p) return true;
            if (!slots_[i]) return false;
        }
    }
    void insert(const void* p) {
        if (!p) return;
        if (2 * (size_ + 1) > slots_.size()) grow();
        std::size_t i = home(p);
        for (; slots_[i]; i = (i + 1) & mask())
            if (slots_[i] == p) return;
        slots_[i] = p;
        ++size_;
    }
    void erase(const void* p) {
        if (slots_.empty() || !p) return;
        std::size_t i = home(p);
        for (; slots_[i] != p; i = (i + 1) & mask())
            if (!slots_[i]) return;
        // The addresses after it in its run move back, so that no search stops short of them.
        for (std::size_t j = (i + 1) & mask(); slots_[j]; j = (j + 1) & mask()) {
            const std::size_t h = home(slots_[j]);
            if (((j - h) & mask()) >= ((j - i) & mask())) {
                slots_[i] = slots_[j];
                i = j;
            }
        }
        slots_[i] = nullptr;
        --size_;
    }

private:
    std::size_t mask() const { return slots_.size() - 1; }
    std::size_t home(const void* p) const {
        // Objects made one after the other lie close together, and are filed close together too:
        // the 64 KiB region of an address is spread over the table, the place within it is kept
        // (in steps of 64 bytes, less than any object filed here takes).
        const auto a = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p));
        const std::uint64_t region = (a >> 16) * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>((region >> 40) + ((a >> 6) & 1023)) & mask();
    }
    void grow() {
        std::vector<const void*> old(slots_.size() < 16 ? 32 : 2 * slots_.size(), nullptr);
        old.swap(slots_);
        size_ = 0;
        for (const void* p : old)
            if (p) insert(p);
    }

    std::vector<const void*> slots_;
    std::size_t size_ = 0;
};

}  // namespace vqhost::detail

/*
 * Keeps one element for each full string in two open-addressed tables, one probed by the string's
 * hash, the other by the element's address. insert splits the string into a shared layout and a
 * view of the element's own text, and files both table slots; eraseHierElement goes from the
 * address to the entry and closes the gaps. The tables must stay in step: each entry has one id
 * slot naming its place, and each layout counts its entries.
 */
#include "hier_element_pool.hpp"

#include <algorithm>
#include <stdexcept>

#include "element/linear_probing.hpp"

namespace zqk::blkmap {

namespace {
constexpr std::size_t kInitialSize = 64;  // a power of two
}

const HierElementPool::IdSlot HierElementPool::kFreeIdSlot{HierElementPool::kNone, 0};

HierElementPool::HierElementPool()
    : entries_(new Entry[kInitialSize]()), byElement_(new IdSlot[kInitialSize]), mask_(kInitialSize - 1) {
    // Zeroed memory would not do: 0 is a real place, so a free slot has to hold kNone.
    std::fill_n(byElement_.get(), kInitialSize, kFreeIdSlot);
}

std::shared_ptr<HierElement> HierElementPool::find(const std::string& fullStr, bool& found) const {
    return find(HierElementKey(fullStr), found);
}

// Uses the address alone and never reads the element. A miss ends only at a free slot, so the
// table must never fill up.
std::size_t HierElementPool::idSlotOf(const HierElement* element) const {
    const std::size_t hash = addressHash(element);
    const auto low = static_cast<std::uint32_t>(hash);
    for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
        const IdSlot& s = byElement_[at];
        if (s.place == kNone) return kNone;
        if (s.addressHashLow == low && entries_[s.place].element == element) return at;
    }
}

void HierElementPool::vacateIdSlot(std::size_t hole) {
    vacateProbedSlot(
        byElement_.get(), mask_, hole, kFreeIdSlot, isFreeIdSlot,
        [](const IdSlot& s) { return s.addressHashLow; }, [](const IdSlot&, std::size_t) {});
}

void HierElementPool::vacateEntry(std::size_t hole) {
    vacateProbedSlot(
        entries_.get(), mask_, hole, Entry{}, isFreeEntry, [](const Entry& e) { return e.hash; },
        [this](const Entry& e, std::size_t to) {
            // Its place in byElement_ moves with it.
            const std::size_t from = &e - entries_.get();
            // The loop has no test for a free slot: the moved entry's id slot must exist and still
            // name the old place.
            std::size_t id = addressHash(e.element) & mask_;
            while (byElement_[id].place != from) id = (id + 1) & mask_;
            byElement_[id].place = static_cast<std::uint32_t>(to);
        });
}

void HierElementPool::reserveOneMore() {
    const std::size_t size = mask_ + 1;
    if (!probedTableFull(size_, size)) return;
    const std::size_t grown = size * 2;
    // Places are 32 bits wide and kNone marks a free slot, so the largest index must stay below
    // it.
    if (grown > kNone) throw std::length_error("element pool full");
    // Both tables are built before a member changes, so a failed allocation leaves the pool as it
    // was.
    std::unique_ptr<Entry[]> entries(new Entry[grown]());
    std::unique_ptr<IdSlot[]> byElement(new IdSlot[grown]);
    std::fill_n(byElement.get(), grown, kFreeIdSlot);
    const std::size_t mask = grown - 1;
    for (std::size_t i = 0; i < size; ++i) {
        const Entry& e = entries_[i];
        if (!e.element) continue;
        const std::size_t at = freeProbedSlot(entries.get(), mask, e.hash, isFreeEntry);
        entries[at] = e;
        const std::size_t address = addressHash(e.element);
        byElement[freeProbedSlot(byElement.get(), mask, address, isFreeIdSlot)] = {
            static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(address)};
    }
    entries_ = std::move(entries);
    byElement_ = std::move(byElement);
    mask_ = mask;
}

// Gives the slot of an equal layout or files a new one, and adds a use. Two entries with the head
// "BLK|" and no tail share a slot with a count of 2. Each call needs one matching releaseLayout.
std::uint32_t HierElementPool::useLayout(Layout&& layout) {
    const auto [it, added] = layoutIndex_.try_emplace(std::move(layout), 0);
    if (added) {
        try {
            if (freeSlots_.empty()) {
                // Room for every slot in the free list, so that a release never allocates.
                freeSlots_.reserve(layouts_.size() + 1);
                layouts_.push_back({it->first, it, 0});
                it->second = static_cast<std::uint32_t>(layouts_.size() - 1);
            } else {
                LayoutSlot& slot = layouts_[freeSlots_.back()];
                slot.layout = it->first;
                slot.filed = it;
                it->second = freeSlots_.back();
                freeSlots_.pop_back();
            }
        } catch (...) {
            // Left in the index without a slot, the layout would be found by the next call and
            // taken to be in slot 0.
            layoutIndex_.erase(it);
            throw;
        }
    }
    ++layouts_[it->second].uses;
    return it->second;
}

void HierElementPool::releaseLayout(std::uint32_t slot) noexcept {
    LayoutSlot& s = layouts_[slot];
    if (--s.uses != 0) return;
    layoutIndex_.erase(s.filed);
    freeSlots_.push_back(slot);
}

bool HierElementPool::insert(HierElement* element) {
    const std::string full = element->getHierElementStr();
    const std::string& blockNodeStr = element->getBlockNodeStr();
    // Any place of the block node string in the full string gives back the same text; the first
    // is the kind's own for every kind, whose prefix ends with "|". A block node string too long
    // for an entry's count is kept as all head.
    const std::size_t at = blockNodeStr.empty() || blockNodeStr.size() > UINT16_MAX ? std::string::npos
                                                                                    : full.find(blockNodeStr);
    const bool holds = at != std::string::npos;
    const std::size_t hash = hashString(full);
    // "BLK|m:b" around "m:b" splits into the head "BLK|" and an empty tail. piecesOf reads the
    // layout from its slot, so it is taken before the duplicate check, and each exit that pools
    // nothing must release it.
    const std::uint32_t layout =
        useLayout(holds ? Layout{full.substr(0, at), full.substr(at + blockNodeStr.size())}
                        : Layout{full, std::string()});
    const Entry entry{element, holds ? blockNodeStr.data() : nullptr, hash, layout,
                      holds ? static_cast<std::uint16_t>(blockNodeStr.size()) : std::uint16_t{0}};
    const StringPieces pieces = piecesOf(entry);
    for (std::size_t i = hash & mask_; entries_[i].element; i = (i + 1) & mask_) {
        const Entry& e = entries_[i];
        if (e.hash == hash && sameJoined(pieces, piecesOf(e))) {
            releaseLayout(layout);
            return false;
        }
    }
    try {
        reserveOneMore();
    } catch (...) {
        releaseLayout(layout);
        throw;
    }
    // Probed only after the possible growth, which replaces the tables and mask_.
    const std::size_t place = freeProbedSlot(entries_.get(), mask_, hash, isFreeEntry);
    entries_[place] = entry;
    const std::size_t address = addressHash(element);
    byElement_[freeProbedSlot(byElement_.get(), mask_, address, isFreeIdSlot)] = {
        static_cast<std::uint32_t>(place), static_cast<std::uint32_t>(address)};
    ++size_;
    return true;
}

void HierElementPool::eraseHierElement(const HierElement* element) {
    const std::size_t id = idSlotOf(element);
    if (id == kNone) return;
    const std::size_t place = byElement_[id].place;
    // Read before vacateEntry, which may move another entry into this place.
    const std::uint32_t layout = entries_[place].layout;
    vacateIdSlot(id);
    vacateEntry(place);
    --size_;
    releaseLayout(layout);
}

void HierElementPool::clear() {
    std::fill_n(entries_.get(), mask_ + 1, Entry{});
    std::fill_n(byElement_.get(), mask_ + 1, kFreeIdSlot);
    size_ = 0;
    layouts_.clear();
    layoutIndex_.clear();
    freeSlots_.clear();
}

// The order follows the hashes and the table size, not insertion, and the pointers keep no element
// alive.
std::vector<HierElement*> HierElementPool::all() const {
    std::vector<HierElement*> out;
    out.reserve(size_);
    for (std::size_t i = 0; i <= mask_; ++i)
        if (entries_[i].element) out.push_back(entries_[i].element);
    return out;
}

}  // namespace zqk::blkmap

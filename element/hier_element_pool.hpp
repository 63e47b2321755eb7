// Interning pool of elements by their full strings. Holds plain pointers: an
// element lives through its shared owners and leaves the pool in its destructor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "element/string_pieces.hpp"
#include "zqk/blkmap/hier_element.hpp"
#include "zqk/blkmap/hier_element_key.hpp"

namespace zqk::blkmap {

class HierElementPool {
public:
    HierElementPool();
    // Entries view their elements' block node strings and name layouts by slot: not copyable.
    HierElementPool(const HierElementPool&) = delete;
    HierElementPool& operator=(const HierElementPool&) = delete;

    // The pooled element of that full string; found is false when there is none.
    // A found element that is being destroyed answers empty.
    std::shared_ptr<HierElement> find(const std::string& fullStr, bool& found) const;
    // The same for a full string given in pieces; nothing is joined. Inline: the manager's look-up
    // is a hit path of every event and query.
    std::shared_ptr<HierElement> find(const HierElementKey& key, bool& found) const {
        const StringPieces& pieces = key.pieces();
        const std::size_t hash = hashJoined(pieces);
        for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
            const Entry& e = entries_[at];
            if (!e.element) break;
            if (e.hash == hash && sameJoined(pieces, piecesOf(e))) {
                found = true;
                return e.element->getSPtrFromSelf();
            }
        }
        found = false;
        return nullptr;
    }
    // Pools element under its own full string; false (and nothing inserted) when
    // that string is pooled already.
    bool insert(HierElement* element);
    void eraseHierElement(const HierElement* element);
    bool contains(const HierElement* element) const { return idSlotOf(element) != kNone; }
    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    void clear();
    std::vector<HierElement*> all() const;

private:
    // The text of a full string around its element's block node string: the head before it and
    // the tail after it. Elements of one kind and spec share their layout ("BLK|" and nothing), and
    // an entry views the block node string in its element, which cannot change it while pooled: the
    // pool keeps no copy of a full string. A full string that does not hold the block node string is
    // all head.
    struct Layout {
        std::string head;
        std::string tail;
        bool operator<(const Layout& o) const { return std::tie(head, tail) < std::tie(o.head, o.tail); }
    };
    using LayoutIndex = std::map<Layout, std::uint32_t>;  // each layout in use, with its slot
    // A copy of its layout, so that a probe reads the texts one step from the pool.
    struct LayoutSlot {
        Layout layout;
        LayoutIndex::iterator filed;
        std::size_t uses;  // a slot without uses is free, and listed in freeSlots_
    };

    // 32 bytes, held in the table itself: a probe reads its slot and then only its element's text.
    // The hash kept turns away a probe of another string without reading any text, and lets a move
    // or a growth place the entry without reading it either: in a large pool each such read is a
    // wait on memory.
    struct Entry {
        HierElement* element;  // null in a free slot
        // The element's block node string where its full string holds it, else empty: kept here
        // rather than read through the element, so that a probe compares without waiting for it.
        const char* blockNodeData;
        std::size_t hash;      // of the full string
        std::uint32_t layout;  // its slot in layouts_
        std::uint16_t blockNodeSize;
    };
    static constexpr std::uint32_t kNone = UINT32_MAX;
    // An entry's place, with the low half of its element's address hash: where the slot's probe
    // starts, and a test that turns away another element without reading its entry.
    struct IdSlot {
        std::uint32_t place;  // kNone in a free slot
        std::uint32_t addressHashLow;
    };
    static const IdSlot kFreeIdSlot;
    StringPieces piecesOf(const Entry& e) const {
        const Layout& l = layouts_[e.layout].layout;
        return {l.head, std::string_view(e.blockNodeData, e.blockNodeSize), l.tail};
    }
    static bool isFreeEntry(const Entry& e) { return !e.element; }
    static bool isFreeIdSlot(const IdSlot& s) { return s.place == kNone; }
    // The slot of byElement_ that holds element's place in entries_; kNone when it is not pooled.
    std::size_t idSlotOf(const HierElement* element) const;
    // Empty the slot, moving later entries of its run back so that every probe still reaches them.
    void vacateEntry(std::size_t at);
    void vacateIdSlot(std::size_t at);
    // Room for one entry more, the tables doubled when they would fill beyond three quarters.
    void reserveOneMore();
    std::uint32_t useLayout(Layout&& layout);
    void releaseLayout(std::uint32_t slot) noexcept;

    LayoutIndex layoutIndex_;
    std::vector<LayoutSlot> layouts_;  // by slot
    std::vector<std::uint32_t> freeSlots_;
    // Two open-addressed tables of one power-of-two size, probed slot after slot: the entries by
    // the hash of their full strings, and their places in it by the element's address, which lets
    // an element that is being destroyed, and can no longer give its full string, leave the pool.
    std::unique_ptr<Entry[]> entries_;
    std::unique_ptr<IdSlot[]> byElement_;
    std::size_t mask_ = 0;  // the tables' size less one
    std::size_t size_ = 0;
};

}  // namespace zqk::blkmap

// Interning pool of elements by their full strings. Holds plain pointers: an
// element lives through its shared owners and leaves the pool in its destructor.
#pragma once

#include <boost/multi_index/hashed_index.hpp>
#include <boost/multi_index/identity.hpp>
#include <boost/multi_index/member.hpp>
#include <boost/multi_index/tag.hpp>
#include <boost/multi_index_container.hpp>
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
    struct ByIdentity {};
    struct ByFullStr {};

    HierElementPool();
    // The full-string index's hash and comparison read the pool's layouts.
    HierElementPool(const HierElementPool&) = delete;
    HierElementPool& operator=(const HierElementPool&) = delete;

    // The pooled element of that full string; found is false when there is none.
    // A found element that is being destroyed answers empty.
    std::shared_ptr<HierElement> find(const std::string& fullStr, bool& found) const;
    // The same for a full string given in pieces; nothing is joined. Inline: the manager's look-up
    // is a hit path of every event and query.
    std::shared_ptr<HierElement> find(const HierElementKey& key, bool& found) const {
        auto& byStr = entries_.get<ByFullStr>();
        const StringPieces& pieces = key.pieces();
        auto it = byStr.find(Probe{pieces, hashJoined(pieces)}, byStr.hash_function(), byStr.key_eq());
        found = it != byStr.end();
        return found ? it->element->getSPtrFromSelf() : nullptr;
    }
    // Pools element under its own full string; false (and nothing inserted) when
    // that string is pooled already.
    bool insert(HierElement* element);
    void eraseHierElement(const HierElement* element);
    bool contains(const HierElement* element) const;
    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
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

    // 24 bytes, so that an entry and its two index links take the allocator's 64-byte chunk. No hash
    // is kept: a probe compares the lengths before any text, and only a rehash hashes entries again.
    struct Entry {
        HierElement* element;
        // The element's block node string where its full string holds it, else empty: kept here
        // rather than read through the element, so that a probe compares without waiting for it.
        const char* blockNodeData;
        std::uint32_t blockNodeSize;
        std::uint32_t layout;  // its slot in layouts_
    };
    // A look-up: the key's pieces and their hash, computed once.
    struct Probe {
        const StringPieces& pieces;
        std::size_t hash;
    };
    // Made only with their pool, whose layouts they read.
    struct EntryHash {
        explicit EntryHash(const HierElementPool* p) : pool(p) {}
        const HierElementPool* pool;
        std::size_t operator()(const Entry& e) const { return hashJoined(pool->piecesOf(e)); }
        std::size_t operator()(const Probe& p) const { return p.hash; }
    };
    struct SameFullStr {
        explicit SameFullStr(const HierElementPool* p) : pool(p) {}
        const HierElementPool* pool;
        bool operator()(const Entry& a, const Entry& b) const {
            return sameJoined(pool->piecesOf(a), pool->piecesOf(b));
        }
        bool operator()(const Probe& p, const Entry& e) const {
            return sameJoined(p.pieces, pool->piecesOf(e));
        }
        bool operator()(const Entry& e, const Probe& p) const { return (*this)(p, e); }
    };
    using ByIdentityIndex =
        boost::multi_index::hashed_unique<boost::multi_index::tag<ByIdentity>,
                                          boost::multi_index::member<Entry, HierElement*, &Entry::element>>;
    using ByFullStrIndex =
        boost::multi_index::hashed_unique<boost::multi_index::tag<ByFullStr>,
                                          boost::multi_index::identity<Entry>, EntryHash, SameFullStr>;
    using Container =
        boost::multi_index_container<Entry, boost::multi_index::indexed_by<ByIdentityIndex, ByFullStrIndex>>;

    StringPieces piecesOf(const Entry& e) const {
        const Layout& l = layouts_[e.layout].layout;
        return {l.head, std::string_view(e.blockNodeData, e.blockNodeSize), l.tail};
    }
    std::uint32_t useLayout(Layout&& layout);
    void releaseLayout(std::uint32_t slot) noexcept;

    LayoutIndex layoutIndex_;
    std::vector<LayoutSlot> layouts_;  // by slot
    std::vector<std::uint32_t> freeSlots_;
    Container entries_;
};

}  // namespace zqk::blkmap

// Interning pool of elements by their full strings. Holds plain pointers: an
// element lives through its shared owners and leaves the pool in its destructor.
#pragma once

#include <boost/multi_index/hashed_index.hpp>
#include <boost/multi_index/identity.hpp>
#include <boost/multi_index/member.hpp>
#include <boost/multi_index/tag.hpp>
#include <boost/multi_index_container.hpp>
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

    // The pooled element of that full string; found is false when there is none.
    // A found element that is being destroyed answers empty.
    std::shared_ptr<HierElement> find(const std::string& fullStr, bool& found) const;
    // The same for a full string given in pieces; nothing is joined. Inline: the manager's look-up
    // is a hit path of every event and query.
    std::shared_ptr<HierElement> find(const HierElementKey& key, bool& found) const {
        auto& byStr = entries_.get<ByFullStr>();
        const StringPieces& pieces = key.pieces();
        auto it = byStr.find(Probe{pieces, hashJoined(pieces)}, EntryHash(), SameFullStr());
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
    // Each layout with the number of pooled elements that use it.
    using Layouts = std::map<Layout, std::size_t>;

    struct Entry {
        HierElement* element;
        std::size_t hash;  // of the full string
        Layouts::iterator layout;
        // The element's block node string where its full string holds it, else empty. Kept here
        // rather than read through the element, so that a probe compares without waiting for the
        // element first.
        std::string_view blockNodeStr;

        StringPieces pieces() const { return {layout->first.head, blockNodeStr, layout->first.tail}; }
    };
    // A look-up: the key's pieces and their hash, computed once.
    struct Probe {
        const StringPieces& pieces;
        std::size_t hash;
    };
    struct EntryHash {
        std::size_t operator()(const Entry& e) const { return e.hash; }
        std::size_t operator()(const Probe& p) const { return p.hash; }
    };
    struct SameFullStr {
        bool operator()(const Entry& a, const Entry& b) const {
            return a.hash == b.hash && sameJoined(a.pieces(), b.pieces());
        }
        bool operator()(const Probe& p, const Entry& e) const {
            return p.hash == e.hash && sameJoined(p.pieces, e.pieces());
        }
        bool operator()(const Entry& e, const Probe& p) const { return (*this)(p, e); }
    };
    using Container = boost::multi_index_container<
        Entry,
        boost::multi_index::indexed_by<
            boost::multi_index::hashed_unique<
                boost::multi_index::tag<ByIdentity>,
                boost::multi_index::member<Entry, HierElement*, &Entry::element>>,
            boost::multi_index::hashed_unique<boost::multi_index::tag<ByFullStr>,
                                              boost::multi_index::identity<Entry>, EntryHash, SameFullStr>>>;

    void releaseLayout(Layouts::iterator layout);

    Layouts layouts_;
    Container entries_;
};

}  // namespace zqk::blkmap

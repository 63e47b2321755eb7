// Interning pool of elements by their full strings. Holds plain pointers: an
// element lives through its shared owners and leaves the pool in its destructor.
#pragma once

#include <boost/multi_index/hashed_index.hpp>
#include <boost/multi_index/member.hpp>
#include <boost/multi_index/tag.hpp>
#include <boost/multi_index_container.hpp>
#include <memory>
#include <string>
#include <vector>

#include "zqk/blkmap/hier_element.hpp"

namespace zqk::blkmap {

class HierElementPool {
public:
    struct ByIdentity {};
    struct ByFullStr {};

    HierElementPool();

    // The pooled element of that full string; found is false when there is none.
    // A found element that is being destroyed answers empty.
    std::shared_ptr<HierElement> find(const std::string& fullStr, bool& found) const;
    // Pools element under its own full string; false (and nothing inserted) when
    // that string is pooled already.
    bool insert(HierElement* element);
    void eraseHierElement(const HierElement* element);
    bool contains(const HierElement* element) const;
    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    void clear() { entries_.clear(); }
    std::vector<HierElement*> all() const;

private:
    // The full string is kept beside the pointer: it never changes while the
    // element is pooled, and a probe need not rebuild it.
    struct Entry {
        HierElement* element;
        std::string fullStr;
    };
    using Container = boost::multi_index_container<
        Entry, boost::multi_index::indexed_by<
                   boost::multi_index::hashed_unique<boost::multi_index::tag<ByIdentity>,
                                                     boost::multi_index::member<Entry, HierElement*, &Entry::element>>,
                   boost::multi_index::hashed_unique<boost::multi_index::tag<ByFullStr>,
                                                     boost::multi_index::member<Entry, std::string, &Entry::fullStr>>>>;
    Container entries_;
};

}  // namespace zqk::blkmap

// The pooled elements whose node lists hold one block node: their self pointers, in owner order (the
// order std::owner_less gives weak pointers), each once.
//
// The set allocates nothing of its own. Every pooled element brings one link per node of its list,
// all made in one allocation when the pool makes the element, and the set threads the links of its
// node into a balanced tree; so an element costs its nodes 32 bytes each rather than a tree node of
// its own in every one of them. Iterators stay valid while other elements join or leave, as those of
// a std::set do.
#pragma once

#include <boost/intrusive/options.hpp>
#include <boost/intrusive/set.hpp>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <memory>

namespace zqk::blkmap {

class HierElement;

// One element's place in one node's set.
class ElementSetLink : public boost::intrusive::set_base_hook<boost::intrusive::optimize_size<true>> {
public:
    // The element's own weak pointer, which the element outlives in no set.
    const std::weak_ptr<HierElement>* self = nullptr;

    // Links are made in arrays on zeroed storage: the compact hook keeps its tree colour in a bit of
    // the parent pointer and its constructor leaves that bit as it found it, so a link that is never
    // threaded (a node met twice) would otherwise keep an indeterminate bit that its is_linked reads.
    static void* operator new[](std::size_t size) {
        void* p = ::operator new[](size);
        std::memset(p, 0, size);
        return p;
    }
    static void operator delete[](void* p) noexcept { ::operator delete[](p); }
};

class ElementSet {
    struct ByOwner {
        bool operator()(const ElementSetLink& a, const ElementSetLink& b) const {
            return a.self->owner_before(*b.self);
        }
        bool operator()(const std::weak_ptr<HierElement>& a, const ElementSetLink& b) const {
            return a.owner_before(*b.self);
        }
        bool operator()(const ElementSetLink& a, const std::weak_ptr<HierElement>& b) const {
            return a.self->owner_before(b);
        }
    };
    using Links = boost::intrusive::set<ElementSetLink, boost::intrusive::compare<ByOwner>,
                                        boost::intrusive::constant_time_size<true>>;

public:
    // Walks the set in owner order and reads as the elements' weak pointers.
    class const_iterator {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = std::weak_ptr<HierElement>;
        using difference_type = std::ptrdiff_t;
        using pointer = const std::weak_ptr<HierElement>*;
        using reference = const std::weak_ptr<HierElement>&;

        const_iterator() = default;
        reference operator*() const { return *it_->self; }
        pointer operator->() const { return it_->self; }
        const_iterator& operator++() {
            ++it_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++it_;
            return before;
        }
        const_iterator& operator--() {
            --it_;
            return *this;
        }
        const_iterator operator--(int) {
            const_iterator before = *this;
            --it_;
            return before;
        }
        bool operator==(const const_iterator& o) const { return it_ == o.it_; }
        bool operator!=(const const_iterator& o) const { return it_ != o.it_; }

    private:
        friend class ElementSet;
        explicit const_iterator(Links::const_iterator it) : it_(it) {}
        Links::const_iterator it_;
    };
    using iterator = const_iterator;
    using value_type = std::weak_ptr<HierElement>;
    using size_type = std::size_t;

    ElementSet() = default;
    ElementSet(const ElementSet&) = delete;
    ElementSet& operator=(const ElementSet&) = delete;

    std::size_t size() const { return links_.size(); }
    bool empty() const { return links_.empty(); }
    const_iterator begin() const { return const_iterator(links_.begin()); }
    const_iterator end() const { return const_iterator(links_.end()); }
    // 1 when an element with that owner is listed, else 0.
    std::size_t count(const std::weak_ptr<HierElement>& element) const {
        return links_.find(element, ByOwner()) == links_.end() ? 0 : 1;
    }

private:
    friend class BlkMapManager;
    friend class HierElement;

    // Lists the link's element; false (and the link left out) when an element with that owner is
    // listed already.
    bool insert(ElementSetLink& link) { return links_.insert(link).second; }
    void erase(ElementSetLink& link) { links_.erase(links_.iterator_to(link)); }

    Links links_;
};

}  // namespace zqk::blkmap

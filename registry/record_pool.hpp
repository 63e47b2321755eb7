// The body both registry record pools share: a pool owns shared records in a
// multi-index container, finds them by block, model name, root graph and
// element string (and by whatever other keys a record type adds), and changes
// and drops them without leaving a record filed under stale keys.
//
// A record type brings traits that derive from RecordPoolTags<RecordT> and give:
//   Container               RecordContainer<RecordT, block member, extra indices...>
//   block                   the record's member that holds its block
//   keysOf(const RecordT&)  every key the record is filed under, comparable with ==
#pragma once

#include <boost/functional/hash.hpp>
#include <boost/multi_index/hashed_index.hpp>
#include <boost/multi_index/mem_fun.hpp>
#include <boost/multi_index/member.hpp>
#include <boost/multi_index/tag.hpp>
#include <boost/multi_index_container.hpp>
#include <boost/range/iterator_range.hpp>
#include <cstddef>
#include <iterator>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "element/string_pieces.hpp"
#include "vq/string.hpp"
#include "zqk/blkmap/hier_element.hpp"

class VQBlock;
class vqGraph;

namespace zqk::blkmap {

class HierElement;

// The tags of the indices every pool has; each record type gets its own.
template <class RecordT>
struct RecordPoolTags {
    struct ByBlock {};
    struct ByMdlName {};
    struct ByRootGraph {};
    struct ByHierElementStr {};
};

// A record's element string as the index by element string files it: the string's hash, worked
// out once when the pool files the record, and the element that gives the string when two hashes
// meet. Built for every hash and every comparison, the string cost an allocation each.
struct FiledElementStr {
    std::size_t hash;
    const HierElement* element;
};
// A look-up of that index by a string.
struct ElementStrProbe {
    const std::string& str;
    std::size_t hash;
};

template <class RecordT>
struct FiledElementStrOf {
    using result_type = FiledElementStr;
    FiledElementStr operator()(const RecordT& r) const {
        return {r.filedElementStrHash, r.hierElement.get()};
    }
    FiledElementStr operator()(const std::shared_ptr<RecordT>& r) const { return (*this)(*r); }
};

struct FiledElementStrHash {
    std::size_t operator()(const FiledElementStr& k) const { return k.hash; }
    std::size_t operator()(const ElementStrProbe& p) const { return p.hash; }
};

struct SameElementStr {
    bool operator()(const FiledElementStr& a, const FiledElementStr& b) const {
        return a.hash == b.hash &&
               (a.element == b.element || a.element->getHierElementStr() == b.element->getHierElementStr());
    }
    bool operator()(const ElementStrProbe& p, const FiledElementStr& k) const {
        return p.hash == k.hash && k.element->getHierElementStr() == p.str;
    }
    bool operator()(const FiledElementStr& k, const ElementStrProbe& p) const { return (*this)(p, k); }
};

// By block, model name and root graph, then the Extra indices, then by element string. The first
// index (by block) gives the order of a walk over the records.
template <class RecordT, VQBlock* RecordT::*Block, class... Extra>
using RecordContainer = boost::multi_index_container<
    std::shared_ptr<RecordT>,
    boost::multi_index::indexed_by<
        boost::multi_index::hashed_non_unique<
            boost::multi_index::tag<typename RecordPoolTags<RecordT>::ByBlock>,
            boost::multi_index::member<RecordT, VQBlock*, Block>>,
        boost::multi_index::hashed_non_unique<
            boost::multi_index::tag<typename RecordPoolTags<RecordT>::ByMdlName>,
            boost::multi_index::member<RecordT, vqsvString, &RecordT::mdlName>, boost::hash<vqsvString>>,
        boost::multi_index::hashed_non_unique<
            boost::multi_index::tag<typename RecordPoolTags<RecordT>::ByRootGraph>,
            boost::multi_index::member<RecordT, vqGraph*, &RecordT::rootGraph>>,
        Extra...,
        boost::multi_index::hashed_non_unique<
            boost::multi_index::tag<typename RecordPoolTags<RecordT>::ByHierElementStr>,
            FiledElementStrOf<RecordT>, FiledElementStrHash, SameElementStr>>>;

template <class RecordT, class Traits>
class RecordPool {
public:
    using ByBlock = typename Traits::ByBlock;
    using ByMdlName = typename Traits::ByMdlName;
    using ByRootGraph = typename Traits::ByRootGraph;
    using ByHierElementStr = typename Traits::ByHierElementStr;

    using Record = std::shared_ptr<RecordT>;
    using Container = typename Traits::Container;
    template <class Tag>
    using Range = boost::iterator_range<typename Container::template index<Tag>::type::const_iterator>;

    RecordPool() = default;
    RecordPool(const RecordPool&) = delete;
    RecordPool& operator=(const RecordPool&) = delete;

    Range<ByBlock> byBlock(const VQBlock* block) const { return range<ByBlock>(const_cast<VQBlock*>(block)); }
    Range<ByMdlName> byMdlName(const vqsvString& mdlName) const { return range<ByMdlName>(mdlName); }
    Range<ByRootGraph> byRootGraph(const vqGraph* rootGraph) const {
        return range<ByRootGraph>(const_cast<vqGraph*>(rootGraph));
    }
    Range<ByHierElementStr> byHierElementStr(const std::string& hierElementStr) const {
        auto found = records_.template get<ByHierElementStr>().equal_range(
            ElementStrProbe{hierElementStr, hashString(hierElementStr)}, FiledElementStrHash(),
            SameElementStr());
        return {found.first, found.second};
    }

    // Applies change to the record and files it again under its new keys. A record that is not
    // pooled is changed all the same; answers whether it was pooled. A change that leaves every key
    // as it was (a flag) costs no re-filing, which would walk every record sharing a key.
    template <class F>
    bool modify(RecordT* record, F&& change);

    // Dropping the pool's share destroys a record that nothing else holds; its destructor erases
    // its entries. erase answers whether the record was pooled.
    bool erase(const RecordT* record);
    void clear();

    // All records, in the order of the first index (hash order).
    const Container& records() const { return records_; }
    std::size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }

protected:
    ~RecordPool() = default;

    template <class Tag, class Key>
    Range<Tag> range(const Key& key) const {
        auto found = records_.template get<Tag>().equal_range(key);
        return {found.first, found.second};
    }
    // The first record whose block is the block; empty when none.
    Record findByBlock(const VQBlock* block) const {
        auto& byBlock = records_.template get<ByBlock>();
        auto it = byBlock.find(const_cast<VQBlock*>(block));
        return it == byBlock.end() ? Record() : *it;
    }
    void insert(const Record& record) {
        noteElementStr(*record);
        records_.insert(record);
        noteTouched(record.get());
    }
    // From now on every record filed or changed through the pool is put into touched, and every
    // record that leaves the pool is taken out of it, so touched only ever names pooled records.
    void watchTouched(std::unordered_set<RecordT*>* touched) { touched_ = touched; }
    // Makes the record for a live block (one allocation with its control block), points its weak
    // self pointer at it, pools and answers it.
    template <class Type>
    Record create(VQBlock* block, Type type) {
        Record record = std::make_shared<RecordT>(block, type);
        record->weakPtrCache = record;
        insert(record);
        return record;
    }

    // modify for every pooled record, in the pool's order as it stood before the walk, so each
    // record is changed exactly once.
    template <class F>
    void modifyEach(F&& change);

private:
    static void noteElementStr(RecordT& record) {
        record.filedElementStrHash = hashString(record.getHierElementStr());
    }
    typename Container::iterator locate(const RecordT* record);
    void refile(typename Container::iterator it);
    void noteTouched(RecordT* record) {
        if (touched_) touched_->insert(record);
    }
    template <class Tag, class Key>
    typename Container::iterator locateAmong(const Key& key, const RecordT* record);
    // Applies change; whether a key changed.
    template <class F>
    static bool changeKeys(RecordT& record, F& change);

    Container records_;
    std::unordered_set<RecordT*>* touched_ = nullptr;
};

template <class RecordT, class Traits>
template <class F>
bool RecordPool<RecordT, Traits>::modify(RecordT* record, F&& change) {
    auto it = locate(record);
    if (it == records_.end()) {
        change(*record);
        return false;
    }
    if (changeKeys(*record, change)) refile(it);
    noteTouched(record);
    return true;
}

template <class RecordT, class Traits>
void RecordPool<RecordT, Traits>::refile(typename Container::iterator it) {
    // Taken out and put back rather than re-filed in place: the container's own re-filing walks
    // every record that shares a key with this one, in every index, even where the key did not
    // change, and all unbound records of one model share their model name and their null block.
    // The indices unlink a node by position, not by key, so taking it out after the change is sound.
    Record keep = *it;
    records_.erase(it);
    noteElementStr(*keep);
    records_.insert(std::move(keep));
}

template <class RecordT, class Traits>
template <class F>
bool RecordPool<RecordT, Traits>::changeKeys(RecordT& record, F& change) {
    // Held through the comparison: were the old element to die in the change, a new one could be
    // made at its address and pass for it.
    const std::shared_ptr<const HierElement> held = record.hierElement;
    const auto before = Traits::keysOf(record);
    change(record);
    return !(Traits::keysOf(record) == before);
}

template <class RecordT, class Traits>
template <class F>
void RecordPool<RecordT, Traits>::modifyEach(F&& change) {
    // Taken from the pool before the walk: a re-filed record may move anywhere in the order. Each
    // one is re-filed right after its own change, while every other one is still filed where its
    // keys say, so each is found where it is filed.
    std::vector<Record> all(records_.begin(), records_.end());
    for (const Record& record : all) modify(record.get(), change);
}

template <class RecordT, class Traits>
typename RecordPool<RecordT, Traits>::Container::iterator RecordPool<RecordT, Traits>::locate(
    const RecordT* record) {
    if (!record) return records_.end();
    // Found among the records of its block, which are few. Records bound to no block (every row of
    // a table whose model is not loaded) are many, so those are found among the records of their
    // element instead.
    if (VQBlock* block = record->*Traits::block) return locateAmong<ByBlock>(block, record);
    // Filed under the hash the pool noted: a record is located before its keys change.
    return locateAmong<ByHierElementStr>(FiledElementStrOf<RecordT>()(*record), record);
}

template <class RecordT, class Traits>
template <class Tag, class Key>
typename RecordPool<RecordT, Traits>::Container::iterator RecordPool<RecordT, Traits>::locateAmong(
    const Key& key, const RecordT* record) {
    auto found = records_.template get<Tag>().equal_range(key);
    for (auto it = found.first; it != found.second; ++it)
        if (it->get() == record) return records_.template project<0>(it);
    return records_.end();
}

template <class RecordT, class Traits>
bool RecordPool<RecordT, Traits>::erase(const RecordT* record) {
    auto it = locate(record);
    if (it == records_.end()) return false;
    // Held past the erase, so the record dies (and erases its entries) with the pool consistent.
    Record keep = *it;
    records_.erase(it);
    if (touched_) touched_->erase(keep.get());
    return true;
}

template <class RecordT, class Traits>
void RecordPool<RecordT, Traits>::clear() {
    // Swapped out first: the records die with the pool already empty.
    Container dropped;
    dropped.swap(records_);
    if (touched_) touched_->clear();
}

}  // namespace zqk::blkmap

// The body both registry record pools share: a pool owns shared records in one
// dense array, finds them by block, model name, root graph and element string
// (and by whatever other keys a record type adds), and changes and drops them
// without leaving a record filed under stale keys. Every index is a
// RecordIndex, so no operation walks the records that share a key.
//
// A record type brings traits that derive from RecordPoolTags<RecordT> and give:
//   Keys    RecordKeys<RecordT, block member, extra IdentityKey indices...>
//   block   the record's member that holds its block
// and the record has the pool's own members filedElementStrHash and poolSlot.
#pragma once

#include <array>
#include <boost/iterator/transform_iterator.hpp>
#include <boost/range/iterator_range.hpp>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "element/linear_probing.hpp"
#include "element/string_pieces.hpp"
#include "registry/record_index.hpp"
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

// What a key compared by identity is filed under: a host object's address, or the one
// representation an interned host string has.
inline const void* keyIdentity(const void* object) { return object; }
inline const void* keyIdentity(const vqsvString& s) { return s.rep(); }

// An index by a member whose identity is the key.
template <class Tag, auto Member>
struct IdentityKey {
    using tag = Tag;
    template <class RecordT>
    static const void* of(const RecordT& r) {
        return keyIdentity(r.*Member);
    }
};

// By block, model name and root graph, then the Extra indices; the index by element string
// follows them all.
template <class RecordT, VQBlock* RecordT::*Block, class... Extra>
using RecordKeys =
    std::tuple<IdentityKey<typename RecordPoolTags<RecordT>::ByBlock, Block>,
               IdentityKey<typename RecordPoolTags<RecordT>::ByMdlName, &RecordT::mdlName>,
               IdentityKey<typename RecordPoolTags<RecordT>::ByRootGraph, &RecordT::rootGraph>, Extra...>;

// The records of one index's group: a walk over the places it holds, each read in the pool's array.
template <class RecordT>
struct RecordAt {
    const std::shared_ptr<RecordT>* records = nullptr;
    const std::shared_ptr<RecordT>& operator()(RecordIndex::Member m) const { return records[m]; }
};

template <class RecordT, class Traits>
class RecordPool {
public:
    using ByBlock = typename Traits::ByBlock;
    using ByMdlName = typename Traits::ByMdlName;
    using ByRootGraph = typename Traits::ByRootGraph;
    using ByHierElementStr = typename Traits::ByHierElementStr;

    using Record = std::shared_ptr<RecordT>;
    // The records filed under one key; valid until the pool next changes.
    template <class Tag>
    using Range =
        boost::iterator_range<boost::transform_iterator<RecordAt<RecordT>, const RecordIndex::Member*>>;
    // Every record; valid until the pool next changes.
    using Records = boost::iterator_range<typename std::vector<Record>::const_iterator>;

    RecordPool() = default;
    RecordPool(const RecordPool&) = delete;
    RecordPool& operator=(const RecordPool&) = delete;

    Range<ByBlock> byBlock(const VQBlock* block) const { return range<ByBlock>(block); }
    Range<ByMdlName> byMdlName(const vqsvString& mdlName) const { return range<ByMdlName>(mdlName); }
    Range<ByRootGraph> byRootGraph(const vqGraph* rootGraph) const { return range<ByRootGraph>(rootGraph); }
    Range<ByHierElementStr> byHierElementStr(const std::string& hierElementStr) const {
        const RecordIndex& index = indices_[kElementStrIndex];
        const std::uint32_t group = index.find(hashString(hierElementStr), [&](const void*, std::uint32_t g) {
            return records_[index.first(g)]->getHierElementStr() == hierElementStr;
        });
        return groupRange(index, group);
    }

    // Applies change to the record and files it again under the keys that changed. A record that
    // is not pooled is changed all the same; answers whether it was pooled.
    template <class F>
    bool modify(RecordT* record, F&& change);

    // Dropping the pool's share destroys a record that nothing else holds; its destructor erases
    // its entries. erase answers whether the record was pooled.
    bool erase(const RecordT* record);
    void clear();

    // All records, in no particular order.
    Records records() const { return {records_.begin(), records_.end()}; }
    std::size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }

protected:
    ~RecordPool() = default;

    template <class Tag, class Key>
    Range<Tag> range(const Key& key) const {
        constexpr std::size_t k = indexOf<Tag>();
        static_assert(k < kIdentityIndices, "not an index of this pool");
        const void* id = keyIdentity(key);
        const RecordIndex& index = indices_[k];
        return groupRange(index, index.find(addressHash(id),
                                            [id](const void* filed, std::uint32_t) { return filed == id; }));
    }
    // The first record of the block's records; empty when none.
    Record findByBlock(const VQBlock* block) const {
        auto found = byBlock(block);
        return found.empty() ? Record() : *found.begin();
    }
    void insert(const Record& record);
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
    using Keys = typename Traits::Keys;
    static constexpr std::size_t kIdentityIndices = std::tuple_size<Keys>::value;
    static constexpr std::size_t kElementStrIndex = kIdentityIndices;
    static constexpr std::size_t kIndices = kIdentityIndices + 1;
    static constexpr std::size_t npos = RecordIndex::npos;
    // What each index files the record under, the element string standing for itself: elements
    // never change their string.
    using KeySet = std::array<const void*, kIndices>;
    using Filings = std::array<RecordIndex::Filing, kIndices>;

    template <class Tag>
    static constexpr std::size_t indexOf() {
        return indexOf<Tag>(std::make_index_sequence<kIdentityIndices>());
    }
    template <class Tag, std::size_t... I>
    static constexpr std::size_t indexOf(std::index_sequence<I...>) {
        if constexpr (std::is_same_v<Tag, ByHierElementStr>) {
            return kElementStrIndex;
        } else {
            constexpr bool hits[] = {std::is_same_v<Tag, typename std::tuple_element_t<I, Keys>::tag>...};
            for (std::size_t i = 0; i < kIdentityIndices; ++i)
                if (hits[i]) return i;
            return npos;
        }
    }

    Range<ByBlock> groupRange(const RecordIndex& index, std::uint32_t group) const {
        using It = typename Range<ByBlock>::iterator;
        const RecordAt<RecordT> at{records_.data()};
        if (group == npos) return Range<ByBlock>(It(nullptr, at), It(nullptr, at));
        return Range<ByBlock>(It(index.begin(group), at), It(index.end(group), at));
    }

    template <std::size_t... I>
    static KeySet keysOf(const RecordT& record, std::index_sequence<I...>) {
        return {std::tuple_element_t<I, Keys>::of(record)..., record.hierElement.get()};
    }
    static KeySet keysOf(const RecordT& record) {
        return keysOf(record, std::make_index_sequence<kIdentityIndices>());
    }

    // The record's place, or npos when this pool does not hold it.
    std::size_t locate(const RecordT* record) const {
        if (!record) return npos;
        const std::size_t slot = record->poolSlot;
        return slot < records_.size() && records_[slot].get() == record ? slot : npos;
    }
    // Files the record at the place under its key in index k, and takes it out again.
    void file(std::size_t k, std::size_t slot, const void* key);
    void unfile(std::size_t k, std::size_t slot);
    // Takes the unfiled place out of the array; the last record takes it.
    void dropPlace(std::size_t slot);
    // Takes the record out of every index but the one it is already out of (none when unfiled is
    // kIndices), and out of the pool.
    void dropAt(std::size_t slot, std::size_t unfiled = kIndices);
    void noteTouched(RecordT* record) {
        if (touched_) touched_->insert(record);
    }

    std::vector<Record> records_;
    std::vector<Filings> filings_;  // of the record at the same place
    std::array<RecordIndex, kIndices> indices_;
    std::unordered_set<RecordT*>* touched_ = nullptr;
};

template <class RecordT, class Traits>
void RecordPool<RecordT, Traits>::insert(const Record& record) {
    // The hash is noted once: the element's string never changes, so the record is found and
    // taken out by it until its element does.
    const std::size_t hash = hashString(record->getHierElementStr());
    const KeySet keys = keysOf(*record);
    const std::size_t slot = records_.size();
    records_.push_back(record);
    std::size_t k = 0;
    try {
        filings_.emplace_back();
        record->poolSlot = slot;
        record->filedElementStrHash = hash;
        for (; k < kIndices; ++k) file(k, slot, keys[k]);
    } catch (...) {
        // Out of memory: the record is left out of the pool, as it was.
        while (k > 0) unfile(--k, slot);
        if (filings_.size() > slot) filings_.pop_back();
        records_.pop_back();
        record->poolSlot = npos;
        throw;
    }
    noteTouched(record.get());
}

template <class RecordT, class Traits>
void RecordPool<RecordT, Traits>::file(std::size_t k, std::size_t slot, const void* key) {
    RecordIndex& index = indices_[k];
    const auto member = static_cast<RecordIndex::Member>(slot);
    if (k != kElementStrIndex) {
        filings_[slot][k] = index.add(addressHash(key), key, member,
                                      [key](const void* filed, std::uint32_t) { return filed == key; });
        return;
    }
    // Element strings meet only when their hashes do, and then by the element's identity first.
    const RecordT& record = *records_[slot];
    filings_[slot][k] =
        index.add(record.filedElementStrHash, nullptr, member, [&](const void*, std::uint32_t g) {
            const RecordT& other = *records_[index.first(g)];
            return other.hierElement == record.hierElement ||
                   other.getHierElementStr() == record.getHierElementStr();
        });
}

template <class RecordT, class Traits>
void RecordPool<RecordT, Traits>::unfile(std::size_t k, std::size_t slot) {
    const RecordIndex::Member moved = indices_[k].remove(filings_[slot][k]);
    if (moved != npos) filings_[moved][k].pos = filings_[slot][k].pos;
}

template <class RecordT, class Traits>
void RecordPool<RecordT, Traits>::dropPlace(std::size_t slot) {
    const std::size_t last = records_.size() - 1;
    if (slot != last) {
        records_[slot] = std::move(records_[last]);
        filings_[slot] = filings_[last];
        records_[slot]->poolSlot = slot;
        for (std::size_t k = 0; k < kIndices; ++k)
            indices_[k].renumber(filings_[slot][k], static_cast<RecordIndex::Member>(slot));
    }
    records_.pop_back();
    filings_.pop_back();
}

template <class RecordT, class Traits>
template <class F>
bool RecordPool<RecordT, Traits>::modify(RecordT* record, F&& change) {
    if (locate(record) == npos) {
        change(*record);
        return false;
    }
    // Held through the comparison: were the old element to die in the change, a new one could be
    // made at its address and pass for it.
    const std::shared_ptr<const HierElement> held = record->hierElement;
    const KeySet before = keysOf(*record);
    change(*record);
    // Found again: the change may have changed the pool.
    const std::size_t slot = locate(record);
    if (slot == npos) return true;
    const KeySet after = keysOf(*record);
    // A change that leaves a key as it was (a flag) leaves the record where it is in that index.
    for (std::size_t k = 0; k < kIndices; ++k) {
        if (after[k] == before[k]) continue;
        const std::size_t hash = k == kElementStrIndex ? hashString(record->getHierElementStr()) : 0;
        unfile(k, slot);
        if (k == kElementStrIndex) record->filedElementStrHash = hash;
        try {
            file(k, slot, after[k]);
        } catch (...) {
            // Out of memory: the record leaves the pool rather than stay filed under stale keys.
            dropAt(slot, k);
            throw;
        }
    }
    noteTouched(record);
    return true;
}

template <class RecordT, class Traits>
void RecordPool<RecordT, Traits>::dropAt(std::size_t slot, std::size_t unfiled) {
    // Held past the drop, so the record dies (and erases its entries) with the pool consistent.
    Record keep = std::move(records_[slot]);
    for (std::size_t k = 0; k < kIndices; ++k)
        if (k != unfiled) unfile(k, slot);
    dropPlace(slot);
    keep->poolSlot = npos;
    if (touched_) touched_->erase(keep.get());
}

template <class RecordT, class Traits>
template <class F>
void RecordPool<RecordT, Traits>::modifyEach(F&& change) {
    // Taken from the pool before the walk: a change may move records within the array. Each one
    // is re-filed right after its own change.
    const std::vector<Record> all(records_.begin(), records_.end());
    for (const Record& record : all) modify(record.get(), change);
}

template <class RecordT, class Traits>
bool RecordPool<RecordT, Traits>::erase(const RecordT* record) {
    const std::size_t slot = locate(record);
    if (slot == npos) return false;
    dropAt(slot);
    return true;
}

template <class RecordT, class Traits>
void RecordPool<RecordT, Traits>::clear() {
    // Moved out first: the records die with the pool already empty.
    std::vector<Record> dropped;
    dropped.swap(records_);
    filings_.clear();
    for (RecordIndex& index : indices_) index.clear();
    if (touched_) touched_->clear();
    for (const Record& r : dropped) r->poolSlot = npos;
}

}  // namespace zqk::blkmap

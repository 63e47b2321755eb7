// The entry table: every entry of the block map, found by its mapping-block
// record, by its context record (both by owner, so in insertion order per
// record, and also while a record is being destroyed) and by entry ID.
#pragma once

#include <boost/multi_index/hashed_index.hpp>
#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index/tag.hpp>
#include <boost/multi_index_container.hpp>
#include <boost/range/iterator_range.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "zqk/blkmap/blk_map_entry.hpp"

namespace zqk::blkmap {

class HierElement;

class BlkMapEntryTable {
public:
    struct ByMapBlk {};
    struct ByMapCtx {};
    struct ByEntryID {};

    // Ordered by the owner of the weak pointers, as std::owner_less orders them: equal owners
    // keep their insertion order, and an expired pointer still finds its owner's entries.
    using Container = boost::multi_index_container<
        BlkMapEntry,
        boost::multi_index::indexed_by<
            boost::multi_index::ordered_non_unique<
                boost::multi_index::tag<ByMapBlk>,
                boost::multi_index::member<BlkMapEntry, std::weak_ptr<MappingBlock>, &BlkMapEntry::MapBlk>,
                std::owner_less<std::weak_ptr<MappingBlock>>>,
            boost::multi_index::ordered_non_unique<
                boost::multi_index::tag<ByMapCtx>,
                boost::multi_index::member<BlkMapEntry, std::weak_ptr<MappingContext>, &BlkMapEntry::MapCtx>,
                std::owner_less<std::weak_ptr<MappingContext>>>,
            boost::multi_index::hashed_unique<
                boost::multi_index::tag<ByEntryID>,
                boost::multi_index::member<BlkMapEntry, std::uint32_t, &BlkMapEntry::EntryID>>>>;
    using MapBlkIndex = Container::index<ByMapBlk>::type;
    using MapCtxIndex = Container::index<ByMapCtx>::type;
    using EntryIDIndex = Container::index<ByEntryID>::type;
    using MapBlkRange = boost::iterator_range<MapBlkIndex::const_iterator>;
    using MapCtxRange = boost::iterator_range<MapCtxIndex::const_iterator>;

    BlkMapEntryTable() = default;
    BlkMapEntryTable(const BlkMapEntryTable&) = delete;
    BlkMapEntryTable& operator=(const BlkMapEntryTable&) = delete;

    // Stamps the next entry ID into the entry and both its objects and moves the entry in. When
    // that ID is in the table already (only after the counter wrapped) nothing is inserted and
    // the entry keeps its objects. The counter advances either way. Answers the inserted entry,
    // or null when it was refused.
    const BlkMapEntry* insertEntry(BlkMapEntry* entry);
    // Stamps the next entry ID into the entry and both its objects and advances the counter,
    // without inserting: for entries gathered in a temporary table while this one is walked.
    std::uint32_t assignNextEntryID(BlkMapEntry& entry);
    // Inserts under the ID the entry already has, taking the entry's objects over (move form) or
    // cloning them (copy form). Null when the ID is in the table already.
    const BlkMapEntry* insertEntryKeepingID(BlkMapEntry&& entry);
    const BlkMapEntry* insertEntryKeepingID(const BlkMapEntry& entry);

    // Among the entries of the mapping block, in order, the first whose context is ctx; null when none.
    const BlkMapEntry* findEntry(const std::shared_ptr<MappingContext>& ctx,
                                 const std::shared_ptr<MappingBlock>& blk) const;
    MapBlkRange entriesOfMappingBlock(const std::weak_ptr<MappingBlock>& blk) const;
    MapCtxRange entriesOfContext(const std::weak_ptr<MappingContext>& ctx) const;
    // Null when no entry has that ID.
    const BlkMapEntry* findByEntryID(std::uint32_t id) const;

    // Erasing destroys the entries and so their objects.
    void erase(const BlkMapEntry* entry);
    void erase(MapBlkRange range);
    void erase(MapCtxRange range);
    // Every entry whose mapping block (context) has the owner of blk (ctx); the pointer may have
    // expired. Answers how many were erased.
    std::size_t eraseEntriesOfMappingBlock(const std::weak_ptr<MappingBlock>& blk);
    std::size_t eraseEntriesOfContext(const std::weak_ptr<MappingContext>& ctx);
    void clear();

    // ---- Saved snapshots by element ----------------------------------------------------------------
    // A snapshot is a detached clone, listed in no element's cache, yet it must follow its elements
    // where the design moves them (a renumbered QID space, a reset model reference): the table files
    // every entry under each element its snapshot holds (the default element "UNK|" aside, which
    // nothing renames).
    // The entry's snapshot becomes snapshot (the old one is destroyed); null keeps the old one.
    void replaceSnapshot(const BlkMapEntry& entry, std::unique_ptr<MappableObject> snapshot);
    // Every snapshot slot that holds oldElem holds newElem from now on.
    void replaceElementInSnapshots(const std::shared_ptr<HierElement>& oldElem,
                                   const std::shared_ptr<HierElement>& newElem);
    // Each element slot of the entry's snapshot becomes what rename answers for it (the same
    // element for none).
    void renameSnapshotElements(
        const BlkMapEntry& entry,
        const std::function<std::shared_ptr<HierElement>(const std::shared_ptr<HierElement>&)>& rename);
    // The IDs of the entries whose snapshots hold the element, in no particular order.
    std::vector<std::uint32_t> snapshotsHolding(const HierElement* element) const;
    std::size_t snapshotFilings() const;

    // All entries, in the order of the first index.
    const Container& entries() const { return entries_; }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    std::uint32_t getNextEntryID() const { return nextEntryID; }

private:
    void stamp(BlkMapEntry& entry, std::uint32_t id) const;
    void fileSnapshot(const BlkMapEntry& entry);
    void unfileSnapshot(const BlkMapEntry& entry);
    template <class Range>
    void unfileSnapshots(const Range& range);

    Container entries_;
    std::uint32_t nextEntryID = 0;
    // Each element a snapshot holds, with the IDs of the entries whose snapshots hold it (once per
    // slot). Elements are held by the snapshots, so an address filed here is alive.
    std::unordered_map<const HierElement*, std::vector<std::uint32_t>> snapshotsByElement_;
};

}  // namespace zqk::blkmap

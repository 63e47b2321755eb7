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
#include <memory>

#include "zqk/blkmap/blk_map_entry.hpp"

namespace zqk::blkmap {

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

    // All entries, in the order of the first index.
    const Container& entries() const { return entries_; }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    std::uint32_t getNextEntryID() const { return nextEntryID; }

private:
    void stamp(BlkMapEntry& entry, std::uint32_t id) const;

    Container entries_;
    std::uint32_t nextEntryID = 0;
};

}  // namespace zqk::blkmap

#include "registry/blk_map_entry_table.hpp"

#include "registry/weak_owner.hpp"
#include "zqk/blkmap/mappable_object.hpp"
#include "zqk/blkmap/mapping_block.hpp"
#include "zqk/blkmap/mapping_context.hpp"

namespace zqk::blkmap {

void BlkMapEntryTable::stamp(BlkMapEntry& entry, std::uint32_t id) const {
    entry.EntryID = id;
    if (entry.MapObj) entry.MapObj->setMapObjID(id);
    if (entry.LastMapObj) entry.LastMapObj->setMapObjID(id);
}

const BlkMapEntry* BlkMapEntryTable::insertEntry(BlkMapEntry* entry) {
    const std::uint32_t id = assignNextEntryID(*entry);
    if (entries_.get<ByEntryID>().count(id) != 0) return nullptr;
    return &*entries_.insert(std::move(*entry)).first;
}

std::uint32_t BlkMapEntryTable::assignNextEntryID(BlkMapEntry& entry) {
    const std::uint32_t id = nextEntryID++;  // wraps after the last value
    stamp(entry, id);
    return id;
}

const BlkMapEntry* BlkMapEntryTable::insertEntryKeepingID(BlkMapEntry&& entry) {
    if (entries_.get<ByEntryID>().count(entry.EntryID) != 0) return nullptr;
    return &*entries_.insert(std::move(entry)).first;
}

const BlkMapEntry* BlkMapEntryTable::insertEntryKeepingID(const BlkMapEntry& entry) {
    if (entries_.get<ByEntryID>().count(entry.EntryID) != 0) return nullptr;
    return &*entries_.insert(entry).first;
}

const BlkMapEntry* BlkMapEntryTable::findEntry(const std::shared_ptr<MappingContext>& ctx,
                                               const std::shared_ptr<MappingBlock>& blk) const {
    if (!ctx) return nullptr;
    for (const BlkMapEntry& entry : entriesOfMappingBlock(blk))
        if (entry.MapCtx.lock() == ctx) return &entry;
    return nullptr;
}

BlkMapEntryTable::MapBlkRange BlkMapEntryTable::entriesOfMappingBlock(
    const std::weak_ptr<MappingBlock>& blk) const {
    if (!hasOwner(blk)) return {entries_.get<ByMapBlk>().end(), entries_.get<ByMapBlk>().end()};
    auto range = entries_.get<ByMapBlk>().equal_range(blk);
    return {range.first, range.second};
}

BlkMapEntryTable::MapCtxRange BlkMapEntryTable::entriesOfContext(
    const std::weak_ptr<MappingContext>& ctx) const {
    if (!hasOwner(ctx)) return {entries_.get<ByMapCtx>().end(), entries_.get<ByMapCtx>().end()};
    auto range = entries_.get<ByMapCtx>().equal_range(ctx);
    return {range.first, range.second};
}

const BlkMapEntry* BlkMapEntryTable::findByEntryID(std::uint32_t id) const {
    auto& byID = entries_.get<ByEntryID>();
    auto it = byID.find(id);
    return it == byID.end() ? nullptr : &*it;
}

void BlkMapEntryTable::erase(const BlkMapEntry* entry) {
    if (!entry) return;
    auto& byID = entries_.get<ByEntryID>();
    auto it = byID.find(entry->EntryID);
    if (it != byID.end() && &*it == entry) byID.erase(it);
}

void BlkMapEntryTable::erase(MapBlkRange range) {
    entries_.get<ByMapBlk>().erase(range.begin(), range.end());
}

void BlkMapEntryTable::erase(MapCtxRange range) {
    entries_.get<ByMapCtx>().erase(range.begin(), range.end());
}

std::size_t BlkMapEntryTable::eraseEntriesOfMappingBlock(const std::weak_ptr<MappingBlock>& blk) {
    MapBlkRange range = entriesOfMappingBlock(blk);
    const std::size_t n = static_cast<std::size_t>(std::distance(range.begin(), range.end()));
    erase(range);
    return n;
}

std::size_t BlkMapEntryTable::eraseEntriesOfContext(const std::weak_ptr<MappingContext>& ctx) {
    MapCtxRange range = entriesOfContext(ctx);
    const std::size_t n = static_cast<std::size_t>(std::distance(range.begin(), range.end()));
    erase(range);
    return n;
}

void BlkMapEntryTable::clear() { entries_.clear(); }

}  // namespace zqk::blkmap

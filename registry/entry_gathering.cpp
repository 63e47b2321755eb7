#include "registry/entry_gathering.hpp"

#include <utility>

#include "registry/caught_exception.hpp"
#include "zqk/blkmap/map_blk_tag.hpp"
#include "zqk/blkmap/mappable_object.hpp"
#include "zqk/blkmap/mapping_block.hpp"
#include "zqk/blkmap/mapping_context.hpp"

namespace zqk::blkmap {

std::vector<std::uint32_t> entryIDsOfContext(const BlkMapEntryTable& table,
                                             const std::shared_ptr<MappingContext>& ctx) {
    std::vector<std::uint32_t> ids;
    for (const BlkMapEntry& e : table.entriesOfContext(ctx)) ids.push_back(e.EntryID);
    return ids;
}

std::vector<std::uint32_t> entryIDsOfMappingBlock(const BlkMapEntryTable& table,
                                                  const std::shared_ptr<MappingBlock>& blk) {
    std::vector<std::uint32_t> ids;
    for (const BlkMapEntry& e : table.entriesOfMappingBlock(blk)) ids.push_back(e.EntryID);
    return ids;
}

void GatheredEntries::addCopyOf(std::uint32_t sourceID, const std::shared_ptr<MappingContext>& ctx,
                                const std::shared_ptr<MappingBlock>& blk) {
    const BlkMapEntry* source = table_.findByEntryID(sourceID);
    if (!source || !source->MapObj || !source->LastMapObj) return;
    // Each clone is owned the moment it exists, so a failing second clone leaks nothing.
    std::unique_ptr<MappableObject> current(source->MapObj->clone(false));
    source = table_.findByEntryID(sourceID);
    if (!source || !source->LastMapObj || !current) return;
    std::unique_ptr<MappableObject> saved(source->LastMapObj->clone(true));
    if (!saved) return;
    add(BlkMapEntry(ctx, blk, current.release(), saved.release()));
}

void GatheredEntries::addDefault(const std::shared_ptr<MappingContext>& ctx,
                                 const std::shared_ptr<MappingBlock>& blk) {
    if (!blk->tag) return;
    // Every caller answers a host event, which takes no exception of the tag's. A tag that fails
    // costs this pair its entry, as one that answers no object does, and the host is told; the
    // handler's other records, entries and bindings still follow.
    try {
        std::unique_ptr<MappableObject> object(blk->tag->createDefaultMappableObject());
        if (!object) return;
        BlkMapEntry entry(ctx, blk, object.get());  // clones the saved one before it takes over
        object.release();
        add(std::move(entry));
    } catch (...) {
        warnOfCaughtException();
    }
}

void GatheredEntries::add(BlkMapEntry&& entry) {
    table_.assignNextEntryID(entry);
    entries_.push_back(std::move(entry));
}

void GatheredEntries::insertAll() {
    for (BlkMapEntry& entry : entries_) table_.insertEntryKeepingID(std::move(entry));
    entries_.clear();
}

}  // namespace zqk::blkmap

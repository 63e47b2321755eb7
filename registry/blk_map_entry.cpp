/*
 * Carries an entry's live object and its snapshot through construction, move, copy and
 * destruction, with the entry as sole owner of both, while its context and block are held only
 * weakly.
 */
#include "zqk/blkmap/blk_map_entry.hpp"

#include <utility>

#include "zqk/blkmap/mappable_object.hpp"

namespace zqk::blkmap {

// Both objects must be heap-made and distinct, since the destructor deletes each one.
BlkMapEntry::BlkMapEntry(std::weak_ptr<MappingContext> ctx, std::weak_ptr<MappingBlock> blk,
                         MappableObject* mapObj, MappableObject* lastMapObj)
    : MapCtx(std::move(ctx)), MapBlk(std::move(blk)), MapObj(mapObj), LastMapObj(lastMapObj), EntryID(0) {}

// The snapshot is made before anything is taken over, so a failing clone leaves the caller
// holding its object.
BlkMapEntry::BlkMapEntry(std::weak_ptr<MappingContext> ctx, std::weak_ptr<MappingBlock> blk,
                         MappableObject* mapObj)
    : BlkMapEntry(std::move(ctx), std::move(blk), mapObj, mapObj->clone(true)) {}

// The emptied pointers let the source be destroyed without deleting what the new entry owns.
BlkMapEntry::BlkMapEntry(BlkMapEntry&& other) noexcept
    : MapCtx(other.MapCtx),
      MapBlk(other.MapBlk),
      MapObj(std::exchange(other.MapObj, nullptr)),
      LastMapObj(std::exchange(other.LastMapObj, nullptr)),
      EntryID(other.EntryID) {}

BlkMapEntry::BlkMapEntry(const BlkMapEntry& other)
    : MapCtx(other.MapCtx),
      MapBlk(other.MapBlk),
      MapObj(other.MapObj ? other.MapObj->clone(false) : nullptr),
      LastMapObj(nullptr),
      EntryID(other.EntryID) {
    try {
        LastMapObj = other.LastMapObj ? other.LastMapObj->clone(true) : nullptr;
    } catch (...) {
        // A throw here skips the destructor, so the first clone is freed by hand.
        delete MapObj;
        throw;
    }
}

BlkMapEntry::~BlkMapEntry() {
    delete MapObj;
    delete LastMapObj;
}

}  // namespace zqk::blkmap

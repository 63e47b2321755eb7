// One entry of the block map: for one context record and one mapping-block
// record, the object the mapping block maps to now and the one it mapped to
// when the context's model was last saved.
//
// The entry owns both objects. It refers to its records through weak pointers
// and is found and erased by their owners, so a record that is being destroyed
// (its weak pointers already expired) still finds its entries. An entry never
// outlives either record: each record's destructor erases its entries.
#pragma once

#include <cstdint>
#include <memory>

namespace zqk::blkmap {

class MappableObject;
class MappingBlock;
class MappingContext;

class BlkMapEntry {
public:
    // Takes over both weak pointers and both objects.
    BlkMapEntry(std::weak_ptr<MappingContext> ctx, std::weak_ptr<MappingBlock> blk, MappableObject* mapObj,
                MappableObject* lastMapObj);
    // Takes over the object; the saved snapshot is a detached clone of it, made first (should the
    // clone fail, nothing has been taken over).
    BlkMapEntry(std::weak_ptr<MappingContext> ctx, std::weak_ptr<MappingBlock> blk, MappableObject* mapObj);
    // Takes both objects and the ID over; the source keeps its records and loses its objects.
    BlkMapEntry(BlkMapEntry&& other) noexcept;
    // Same records and ID; the current object is a clone registered with its elements, the
    // snapshot a detached clone.
    BlkMapEntry(const BlkMapEntry& other);
    BlkMapEntry& operator=(const BlkMapEntry&) = delete;
    BlkMapEntry& operator=(BlkMapEntry&&) = delete;
    ~BlkMapEntry();

    std::weak_ptr<MappingContext> MapCtx;
    std::weak_ptr<MappingBlock> MapBlk;
    // Not keys of the entry table, so they may change while the entry is in it; whoever replaces
    // one destroys the object it held.
    mutable MappableObject* MapObj;
    // Filed by the elements it holds while the entry is in the table: changed only through the
    // table's replaceSnapshot and renameSnapshotElements, so the filing stays true.
    mutable MappableObject* LastMapObj;
    std::uint32_t EntryID;  // 0 until the entry table stamps it
};

}  // namespace zqk::blkmap

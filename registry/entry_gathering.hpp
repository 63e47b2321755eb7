// Building entries for a record from the entries of another, and the default entries of a new
// mapping block. Shared by the handlers of added and copied blocks.
//
// Tags and mappable objects are outside code that may call back into the registry, so nothing
// here calls them while it walks an index of the entry table or a pool: the entries to copy are
// collected by ID first, each is looked up again when its turn comes, and the new entries are
// inserted only after every one was built.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "registry/blk_map_entry_table.hpp"
#include "zqk/blkmap/blk_map_entry.hpp"

namespace zqk::blkmap {

class MappingBlock;
class MappingContext;

// The IDs of the entries of a context, or of a mapping block, in the table's order.
std::vector<std::uint32_t> entryIDsOfContext(const BlkMapEntryTable& table,
                                             const std::shared_ptr<MappingContext>& ctx);
std::vector<std::uint32_t> entryIDsOfMappingBlock(const BlkMapEntryTable& table,
                                                  const std::shared_ptr<MappingBlock>& blk);

// The entries built for one record, stamped with fresh IDs as they are built and inserted together.
class GatheredEntries {
public:
    explicit GatheredEntries(BlkMapEntryTable& table) : table_(table) {}

    // An entry of ctx and blk whose objects are clones of those of the entry with that ID (the
    // current one registered with its elements, the saved one detached). Nothing when the entry
    // is gone.
    void addCopyOf(std::uint32_t sourceID, const std::shared_ptr<MappingContext>& ctx,
                   const std::shared_ptr<MappingBlock>& blk);
    // An entry of ctx and blk holding a new default object of blk's tag, and a detached clone of
    // it as the saved one. Nothing when blk has no tag or its tag answers no object; nothing
    // either when the tag or the object throws, which is shown to the host as a warning.
    void addDefault(const std::shared_ptr<MappingContext>& ctx, const std::shared_ptr<MappingBlock>& blk);

    void insertAll();

private:
    void add(BlkMapEntry&& entry);

    BlkMapEntryTable& table_;
    std::vector<BlkMapEntry> entries_;
};

}  // namespace zqk::blkmap

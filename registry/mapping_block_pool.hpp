// The mapping-block pool: owns the mapping-block records and finds them by
// block, model name, root graph and element string. Several records may share
// any key, also one block.
#pragma once

#include <memory>
#include <string>

#include "registry/record_pool.hpp"
#include "zqk/blkmap/mapping_block.hpp"

namespace zqk::blkmap {

struct MappingBlockPoolTraits : RecordPoolTags<MappingBlock> {
    static constexpr VQBlock* MappingBlock::*block = &MappingBlock::mapVQBlk;
    using Keys = RecordKeys<MappingBlock, block>;
};

extern template class RecordPool<MappingBlock, MappingBlockPoolTraits>;

// Finds, changes and drops records as RecordPool does (byBlock, byMdlName, byRootGraph,
// byHierElementStr, modify, erase, clear, records, size, empty).
class MappingBlockPool : public RecordPool<MappingBlock, MappingBlockPoolTraits> {
public:
    // Files the record under its keys; always succeeds.
    void insertMappingBlock(const Record& record) { insert(record); }
    // Makes, pools and answers the record for a live block (see RecordPool::create).
    Record createMappingBlock(VQBlock* block, MappingBlockType type) { return create(block, type); }
    // The first record whose mapVQBlk is the block; empty when none.
    Record findMappingBlockByBlock(const VQBlock* block) const { return findByBlock(block); }
};

}  // namespace zqk::blkmap

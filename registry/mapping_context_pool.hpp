// The mapping-context pool: owns the context records and finds them by block,
// model name, root graph, context model name and element string. Several
// records may share any key, also one block.
#pragma once

#include <memory>
#include <string>
#include <unordered_set>

#include "registry/record_pool.hpp"
#include "zqk/blkmap/mapping_context.hpp"

namespace zqk::blkmap {

struct MappingContextPoolTraits : RecordPoolTags<MappingContext> {
    struct ByCtxMdlName {};

    static constexpr VQBlock* MappingContext::*block = &MappingContext::ctxVQBlk;
    using Keys = RecordKeys<MappingContext, block, IdentityKey<ByCtxMdlName, &MappingContext::ctxMdlName>>;
};

extern template class RecordPool<MappingContext, MappingContextPoolTraits>;

// Finds, changes and drops records as RecordPool does (byBlock, byMdlName, byRootGraph,
// byHierElementStr, modify, modifyEach, erase, clear, records, size, empty).
class MappingContextPool : public RecordPool<MappingContext, MappingContextPoolTraits> {
public:
    MappingContextPool() { watchTouched(&mayAwaitDialogRefresh_); }
    MappingContextPool(const MappingContextPool&) = delete;
    MappingContextPool& operator=(const MappingContextPool&) = delete;

    // Sets the dialog-refresh flag of every record that has a block and is not deleted; clears
    // none. The host marks after every added, removed or destroyed block, so the cost is that of
    // the records filed or changed since the last marking rather than that of the whole pool.
    // A record whose flag is clear got there through the pool (filed with it clear, or cleared
    // through modify); changing a pooled record's flag, block or deleted mark by hand would hide
    // it from the next marking.
    void markDialogsForRefresh();

    using ByCtxMdlName = MappingContextPoolTraits::ByCtxMdlName;

    // Files the record under its keys; always succeeds.
    void insertMappingContext(const Record& record) { insert(record); }
    // Makes, pools and answers the record for a live context block (see RecordPool::create).
    Record createMappingContext(VQBlock* block, MappingContextType type) { return create(block, type); }
    // The first record whose ctxVQBlk is the block; empty when none.
    Record findMappingContextByBlock(const VQBlock* block) const { return findByBlock(block); }

    Range<ByCtxMdlName> byCtxMdlName(const vqsvString& ctxMdlName) const {
        return range<ByCtxMdlName>(ctxMdlName);
    }

    using RecordPool::modifyEach;

private:
    // Every pooled record whose flag may be clear: filed or changed since it was last flagged.
    std::unordered_set<MappingContext*> mayAwaitDialogRefresh_;
};

}  // namespace zqk::blkmap

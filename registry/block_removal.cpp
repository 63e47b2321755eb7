// A block leaving a diagram: removed (and perhaps added again) or destroyed for good, and the
// block classes' destructors.
#include <memory>
#include <unordered_set>
#include <vector>

#include "registry/blkmap_manager_impl.hpp"
#include "vq/block.hpp"
#include "vq/diagnostic.hpp"
#include "vq/diagram.hpp"
#include "vq/graph.hpp"
#include "zqk/blkmap/block_classification.hpp"

namespace zqk::blkmap {

namespace {

constexpr int kSubsystemBlockType = 140;

template <class Range>
auto collect(const Range& range) {
    std::vector<typename Range::value_type> records(range.begin(), range.end());
    return records;
}

void unbind(MappingBlock& b) {
    b.rootBD = nullptr;
    b.rootGraph = nullptr;
    b.mapVQBlk = nullptr;
    b.deleted = true;
}

}  // namespace

vqsvDiagnosticImpl* BlkMapManagerImpl::blockBeingDeleted(VQRootBD*, VQBlock* blk) {
    if (!blk) return nullptr;
    if (sharedutils::BlockIsMappingContext(blk)) {
        if (auto ctx = mappingContextPool.findMappingContextByBlock(blk))
            mappingContextPool.modify(ctx.get(), [](MappingContext& c) { c.deleted = true; });
    } else if (sharedutils::BlockIsMappingBlock(blk)) {
        if (auto record = mappingBlockPool.findMappingBlockByBlock(blk))
            mappingBlockPool.modify(record.get(), [](MappingBlock& b) { b.deleted = true; });
    }
    updateBlockNodesByBlock(blk, kBlockNodeDeleted);
    markContextDialogsForRefresh();
    return nullptr;
}

vqsvDiagnosticImpl* BlkMapManagerImpl::blockBeingDestroyed(VQRootBD*, VQBlock* blk) {
    if (!blk) return nullptr;
    if (sharedutils::BlockIsMappingContext(blk)) {
        // The mapping blocks of a context model that is not loaded are known only through the
        // context's stored rows; once no context maps them, nothing will ever bind them.
        std::unordered_set<std::shared_ptr<MappingBlock>> storedOnly;
        if (std::shared_ptr<MappingContext> ctx = mappingContextPool.findMappingContextByBlock(blk)) {
            if (!vqBlockDiagramSet::nameToBlockDiagram(ctx->ctxMdlName)) {
                for (const BlkMapEntry& e : entryTable.entriesOfContext(ctx))
                    if (auto record = e.MapBlk.lock()) storedOnly.insert(std::move(record));
            }
        }
        dropContextRecordsOf(blk);
        for (const auto& record : storedOnly)
            if (entryTable.entriesOfMappingBlock(record).empty()) mappingBlockPool.erase(record.get());
    } else if (sharedutils::BlockIsMappingBlock(blk)) {
        unbindMappingBlockRecordsOf(blk);
    }
    updateBlockNodesByBlock(blk, kBlockNodeDestroyed);
    forgetClonesOf(blk);
    markContextDialogsForRefresh();
    return nullptr;
}

vqsvDiagnosticImpl* BlkMapManagerImpl::destroyBlocksInGraph(VQRootBD* bd, vqGraph* graph,
                                                            VQBlock* referenceBlock) {
    vqsvDiagnosticImpl* joined = nullptr;
    if (!graph) return joined;
    for (VQBlock* b : vqgg::blocksOf(graph, vqgg::IterationStyle::Direct)) {
        // A subsystem's contents go before the subsystem itself.
        if (b->getBlockTypeCode() == kSubsystemBlockType) {
            vqsvDiagnosticImpl* inner = destroyBlocksInGraph(
                bd, static_cast<SubsystemBlock*>(b)->get_subsystem_graph(), referenceBlock);
            appendDiagnostic(joined, inner);
            vqsvDiagnosticDeleter()(inner);
        }
        vqsvDiagnosticImpl* destroyed = blockBeingDestroyed(bd, b);
        appendDiagnostic(joined, destroyed);
        vqsvDiagnosticDeleter()(destroyed);
    }
    return joined;
}

// The block classes' destructors run these when the host destroys a block without an event of its
// own (the old contents of a re-instantiated reference, the blocks of a closing model): nothing may
// go on holding the block.
void BlkMapManagerImpl::removeMappingBlockVQBlock(VQBlock* blk) {
    if (!blk) return;
    unbindMappingBlockRecordsOf(blk);
    releaseNodesOf(blk);
    forgetClonesOf(blk);
}

void BlkMapManagerImpl::removeMappingContextVQBlock(VQBlock* blk) {
    if (!blk) return;
    dropContextRecordsOf(blk);
    releaseNodesOf(blk);
    forgetClonesOf(blk);
}

void BlkMapManagerImpl::dropContextRecordsOf(VQBlock* blk) {
    // A context model open in this context would go on naming a block that is gone.
    const auto records = collect(mappingContextPool.byBlock(blk));
    for (VQRootBD* model : modelsOpenIn(blk, records.empty() ? nullptr : records.front().get()))
        releaseFromContext(model);
    openContextModelNames.erase(blk);
    for (const auto& ctx : records) mappingContextPool.erase(ctx.get());
}

void BlkMapManagerImpl::unbindMappingBlockRecordsOf(VQBlock* blk) {
    // Every record of the block, not only the first: any left bound would name a dead block.
    for (const auto& record : collect(mappingBlockPool.byBlock(blk)))
        mappingBlockPool.modify(record.get(), unbind);
}

}  // namespace zqk::blkmap

#include "registry/blkmap_manager_impl.hpp"

#include <iterator>

#include "vq/block.hpp"
#include "vq/diagnostic.hpp"
#include "vq/diagram.hpp"
#include "vq/graph.hpp"
#include "vq/loader.hpp"
#include "zqk/blkmap/blk_map_util_creator.hpp"
#include "zqk/blkmap/block_classification.hpp"
#include "zqk/blkmap/map_blk_tag.hpp"
#include "zqk/blkmap/map_ctx_tag.hpp"
#include "zqk/blkmap/mappable_object.hpp"

namespace zqk::blkmap {

// ---- The sibling creator -------------------------------------------------------------------------

BlkMapUtilCreator* BlkMapManagerImpl::getBlkMapUtilCreator() {
    if (creator) return creator;
    // The loader writes a status we have no use for: a failure just leaves the creator empty, and
    // the next request tries again.
    int status = 0;
    void* library = kqLoadLibrary(kBlkMapUtilCoreLibraryName, &status);
    if (!library) return nullptr;
    void* symbol = kqFindSymbolInLibrary(library, kBlkMapUtilCreatorFactoryName);
    if (!symbol) return nullptr;
    auto factory = reinterpret_cast<CreateBlkMapUtilCreatorFn>(symbol);
    creator = factory();
    return creator;
}

MapBlkTag* BlkMapManagerImpl::createMapBlkTag(MappingBlockType type) {
    BlkMapUtilCreator* c = getBlkMapUtilCreator();
    return c ? c->createMapBlkTag(type) : nullptr;
}

MapCtxTag* BlkMapManagerImpl::createMapCtxTag(MappingContextType type) {
    BlkMapUtilCreator* c = getBlkMapUtilCreator();
    return c ? c->createMapCtxTag(type) : nullptr;
}

vqsvString BlkMapManagerImpl::getCompRefBdNameForMdlRefBlk(VQBlock* mdlRefBlock) {
    BlkMapUtilCreator* c = getBlkMapUtilCreator();
    return c ? c->getCompRefBdNameForMdlRefBlk(mdlRefBlock) : vqsvString();
}

// ---- Lifecycle, clone map, clipboard brackets ----------------------------------------------------

void BlkMapManagerImpl::clearMaps() {
    // The creator is only forgotten: tags it made may still be in use, and it is never destroyed.
    creator = nullptr;
    scrapSrcMdlName = vqsvString();
    copyByRef = false;
    // The records the pools drop erase their entries as they die, so the entry table keeps only
    // entries whose two records live on elsewhere.
    mappingBlockPool.clear();
    mappingContextPool.clear();
    hierElementPool.clear();
    blkCloneMap.clear();
    // What the tables written so far were written from is of records that are gone now.
    rowSources.clear();
    pendingTables.clear();
    openContextModelNames.clear();
}

void BlkMapManagerImpl::blockCloned(VQBlock* source, VQBlock* copy) { blkCloneMap[copy] = source; }

void BlkMapManagerImpl::forgetClonesOf(const VQBlock* blk) {
    // Pairs without a source stay: a null block is no block.
    if (!blk) return;
    for (auto it = blkCloneMap.begin(); it != blkCloneMap.end();)
        it = it->first == blk || it->second == blk ? blkCloneMap.erase(it) : std::next(it);
}

void BlkMapManagerImpl::startCopyToScrapGraph(CopyRefOption option, std::unordered_set<VQBlock*>* blocks) {
    cloneOperationMode = CloneOperationMode::CopyToScrapGraph;
    if (!blocks || blocks->empty()) return;
    const VQBlock* first = *blocks->begin();
    const vqGraph* graph = first ? first->getPlatformInfo().getOwnerGraph() : nullptr;
    const VQRootBD* bd = graph ? graph->getBlockDiagram() : nullptr;
    scrapSrcMdlName = bd ? bd->getName() : vqsvString();
    // Every option other than a copy by reference copies the blocks themselves.
    copyByRef = option == VQ_COPY_BY_REFERENCE;
}

void BlkMapManagerImpl::startPasteFromScrapGraph(std::unordered_set<VQBlock*>*) {
    cloneOperationMode = CloneOperationMode::PasteFromScrapGraph;
}
void BlkMapManagerImpl::endPasteFromScrapGraph(std::unordered_set<VQBlock*>*) {
    cloneOperationMode = CloneOperationMode::None;
}
void BlkMapManagerImpl::startDragAndDrop(std::unordered_set<VQBlock*>*) {
    cloneOperationMode = CloneOperationMode::DragAndDrop;
}
void BlkMapManagerImpl::endDragAndDrop(std::unordered_set<VQBlock*>*) {
    cloneOperationMode = CloneOperationMode::None;
}
void BlkMapManagerImpl::startCustomClone(std::unordered_set<VQBlock*>*) {
    cloneOperationMode = CloneOperationMode::CustomClone;
}
void BlkMapManagerImpl::endCustomClone(std::unordered_set<VQBlock*>*) {
    cloneOperationMode = CloneOperationMode::None;
}

void BlkMapManagerImpl::handleEditBatchEvent(VQRootBD*, const vqplugin::PluginChangeReport&) {
    blkCloneMap.clear();
    markContextDialogsForRefresh();
}

// ---- Dialog-refresh flags and small queries ------------------------------------------------------

void BlkMapManagerImpl::markContextDialogsForRefresh() {
    // Only ever sets the flag: clearing it is for whoever refreshed the dialog.
    mappingContextPool.markDialogsForRefresh();
}

void BlkMapManagerImpl::setMappingContextDialogNeedsRefreshFlag(VQBlock* ctxBlock, bool value) {
    // Collected first, so the walk never depends on what modify does to the index it walks.
    std::vector<MappingContext*> records;
    for (const auto& ctx : mappingContextPool.byBlock(ctxBlock)) records.push_back(ctx.get());
    for (MappingContext* ctx : records)
        mappingContextPool.modify(ctx, [value](MappingContext& c) { c.dialogNeedsRefresh = value; });
}

bool BlkMapManagerImpl::getMappingContextDialogNeedsRefreshFlag(VQBlock* ctxBlock) const {
    auto ctx = mappingContextPool.findMappingContextByBlock(ctxBlock);
    return ctx && ctx->dialogNeedsRefresh;
}

bool BlkMapManagerImpl::mappingCtxDeleted(const VQBlock* ctxBlock) const {
    auto ctx = mappingContextPool.findMappingContextByBlock(ctxBlock);
    return !ctx || ctx->deleted;
}

vqsvString BlkMapManagerImpl::getActiveMdlNameForCtxBlk(const VQBlock* ctxBlock) const {
    if (!sharedutils::BlockIsMappingContext(ctxBlock)) return vqsvString();
    auto ctx = mappingContextPool.findMappingContextByBlock(ctxBlock);
    if (!ctx) return vqsvString();
    const std::vector<VQRootBD*> open = modelsOpenIn(ctxBlock, ctx.get());
    return open.empty() ? vqsvString() : open.front()->getName();
}

// ---- Helpers the event handlers share ------------------------------------------------------------

void BlkMapManagerImpl::refreshEntryBlockAppearance(const BlkMapEntry& entry) {
    std::shared_ptr<MappingContext> ctx = entry.MapCtx.lock();
    if (!ctx) return;
    // Only while the context model is open in this very context.
    const VQRootBD* ctxMdl = vqBlockDiagramSet::nameToBlockDiagram(ctx->ctxMdlName);
    if (!ctxMdl || !ctx->ctxVQBlk || ctxMdl->activeContextBlock != ctx->ctxVQBlk) return;
    std::shared_ptr<MappingBlock> blk = entry.MapBlk.lock();
    if (!blk) return;
    if (blk->mapVQBlk && !blk->deleted && blk->tag) blk->tag->refreshBlockAppearance(blk->mapVQBlk);
}

void BlkMapManagerImpl::appendDiagnostic(vqsvDiagnosticImpl*& accumulated, vqsvDiagnosticImpl*& next) {
    if (!next || vqsvGetNumItemsInDiagnostic(next) == 0 || next == accumulated) return;
    // The join takes next over (it is destroyed, or becomes the accumulation itself); clearing the
    // caller's pointer keeps "discard whatever is left" right after every call.
    vqsvConcatenateDiagnosticsNoCheck(accumulated, next, false);
    next = nullptr;
}

bool BlkMapManagerImpl::isTestingHarnessStub(const VQBlock* block) {
    static const vqsvString stubName = vqsvString::persistent(u"__VQ_testing_harness_stub_");
    return block && block->getName() == stubName;
}

// ---- Entry removal by record ---------------------------------------------------------------------

void BlkMapManagerImpl::removeMappingBlock(std::weak_ptr<MappingBlock> blk) {
    entryTable.eraseEntriesOfMappingBlock(blk);
}

void BlkMapManagerImpl::removeMappingContext(std::weak_ptr<MappingContext> ctx) {
    entryTable.eraseEntriesOfContext(ctx);
}

}  // namespace zqk::blkmap

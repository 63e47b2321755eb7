// A block appearing in a diagram: its context or mapping-block record is made, revived or bound,
// its entries follow, and its block nodes come alive. Also the copy of mappings into the host's
// clipboard graph.
#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "registry/blkmap_manager_impl.hpp"
#include "registry/caught_exception.hpp"
#include "registry/entry_gathering.hpp"
#include "vq/block.hpp"
#include "vq/diagnostic.hpp"
#include "vq/diagram.hpp"
#include "vq/dirty_flag.hpp"
#include "vq/graph.hpp"
#include "zqk/blkmap/block_classification.hpp"
#include "zqk/blkmap/hier_block.hpp"
#include "zqk/blkmap/hier_element.hpp"
#include "zqk/blkmap/hierarchy_walks.hpp"
#include "zqk/blkmap/map_blk_tag.hpp"
#include "zqk/blkmap/map_ctx_tag.hpp"
#include "zqk/blkmap/mappable_object.hpp"
#include "zqk/blkmap/qid_utils.hpp"

namespace zqk::blkmap {

namespace {

constexpr int kSubsystemBlockType = 140;
// Context blocks may not be placed in diagrams of this kind, so their mapping blocks map nothing.
constexpr int kDiagramKindWithoutMappings = 1;

bool isSubsystem(const VQBlock* blk) { return blk->getBlockTypeCode() == kSubsystemBlockType; }

std::vector<VQBlock*> subsystemBlocks(const VQBlock* blk) {
    const vqGraph* graph = static_cast<const SubsystemBlock*>(blk)->get_subsystem_graph();
    return graph ? vqgg::blocksOf(graph, vqgg::IterationStyle::Direct) : std::vector<VQBlock*>();
}

// Whether a context accepts a mapping-block record; a context without a tag accepts none.
bool accepts(const MappingContext& ctx, const MappingBlock& blk) {
    return ctx.tag && ctx.tag->acceptsMapBlkType(blk.getMapBlkType());
}

// Whether the record is one of a block of that type; a record without a tag knows no type and
// does not refuse.
bool ofType(const MappingBlock& record, MappingBlockType type) {
    return !record.tag || record.getMapBlkType() == type;
}

// The record of the given block's clone source, when the clone map names a source that has one.
template <class Pool>
typename Pool::Record cloneSourceRecord(const BlkCloneMap& cloneMap, const Pool& pool, VQBlock* blk,
                                        typename Pool::Record (Pool::*find)(const VQBlock*) const) {
    auto source = cloneMap.find(blk);
    if (source == cloneMap.end() || !source->second) return nullptr;
    return (pool.*find)(source->second);
}

}  // namespace

// ---- Added blocks --------------------------------------------------------------------------------

namespace {

// The contexts of a model: every context record naming it as its context model.
std::vector<std::shared_ptr<MappingContext>> contextsOf(const MappingContextPool& pool, const VQRootBD* bd) {
    std::vector<std::shared_ptr<MappingContext>> contexts;
    for (const auto& ctx : pool.byCtxMdlName(bd->getName())) contexts.push_back(ctx);
    return contexts;
}

// The source of a clone or paste lies in the same model as the destination.
bool sourceInSameModel(const BlkMapManagerImpl& impl, const VQRootBD* bd, const VQRootBD* sourceBD) {
    // A clipboard record has no diagram; the copy remembered the model it came from.
    if (impl.cloneOperationMode == CloneOperationMode::PasteFromScrapGraph)
        return bd->getName() == impl.scrapSrcMdlName;
    return sourceBD == bd;
}

}  // namespace

vqsvDiagnosticImpl* BlkMapManagerImpl::blockBeingAdded(VQRootBD* bd, VQBlock* blk, bool bulk,
                                                       VQBlock* referenceBlock) {
    if (!blk) return nullptr;
    // A block without a diagram belongs to no model, so it gets no record; its block nodes still
    // come alive.
    if (bd && sharedutils::BlockIsMappingContext(blk)) {
        addContextBlock(bd, blk, bulk);
    } else if (bd && sharedutils::BlockIsMappingBlock(blk) &&
               bd->getDiagramType() != kDiagramKindWithoutMappings) {
        // A block that has a record is that block coming back (an undo), wherever it lies. Only a
        // new block waits for its reference when it lies in a library link: the link's contents
        // come with their instantiation.
        std::shared_ptr<MappingBlock> record = reviveMappingBlock(blk);
        if (!record && (referenceBlock || !sharedutils::BlockIsInActiveOrInactiveLink(blk)))
            record = addMappingBlock(bd, blk, bulk);
        if (record && record->tag && (!bulk || bd->activeContextBlock)) {
            // A bulk add leaves the diagram's dirty flag as it was; a single add is an edit.
            PreserveBlockDiagramDirtyFlag keepDirtyFlag(bd);
            keepDirtyFlag.enable();
            if (!bulk) keepDirtyFlag.disable();
            record->tag->refreshBlockAppearance(blk);
            keepDirtyFlag.disable();
        }
    }

    if (cloneOperationMode == CloneOperationMode::PasteFromScrapGraph && copyByRef)
        updateBlockNodesByQID(blk, kBlockNodeLive);
    else if (!bulk)
        updateBlockNodesByBlock(blk, kBlockNodeLive);
    else if (!referenceBlock || blockNodePool.findBlockNodeByVQObj(referenceBlock))
        updateBlockNodesByQID(blk, kBlockNodeLive);
    else
        updateBlockNodesByBlock(blk, kBlockNodeLive);

    markContextDialogsForRefresh();
    return nullptr;
}

void BlkMapManagerImpl::addContextBlock(VQRootBD* bd, VQBlock* blk, bool bulk) {
    if (std::shared_ptr<MappingContext> existing = mappingContextPool.findMappingContextByBlock(blk)) {
        mappingContextPool.modify(existing.get(), [](MappingContext& c) { c.deleted = false; });
        return;
    }
    auto source = cloneSourceRecord(blkCloneMap, mappingContextPool, blk,
                                    &MappingContextPool::findMappingContextByBlock);
    if (!source) {
        std::shared_ptr<MappingContext> ctx =
            mappingContextPool.createMappingContext(blk, sharedutils::GetMappingContextType(blk));
        if (bulk) {
            loadContextMappings(ctx);
            addDefaultEntriesOfOpenContextModel(ctx);
        }
        return;
    }
    std::shared_ptr<MappingContext> ctx =
        mappingContextPool.createMappingContext(blk, source->getMapCtxType());
    // Back in its own model the copy keeps what the source maps; elsewhere the same mapping blocks
    // start from their defaults.
    const bool sameModel = sourceInSameModel(*this, bd, source->rootBD);
    GatheredEntries gathered(entryTable);
    for (std::uint32_t id : entryIDsOfContext(entryTable, source)) {
        const BlkMapEntry* entry = entryTable.findByEntryID(id);
        std::shared_ptr<MappingBlock> mapBlk = entry ? entry->MapBlk.lock() : nullptr;
        if (!mapBlk) continue;
        if (sameModel)
            gathered.addCopyOf(id, ctx, mapBlk);
        else
            gathered.addDefault(ctx, mapBlk);
    }
    gathered.insertAll();
}

std::shared_ptr<MappingBlock> BlkMapManagerImpl::reviveMappingBlock(VQBlock* blk) {
    std::shared_ptr<MappingBlock> existing = mappingBlockPool.findMappingBlockByBlock(blk);
    if (existing) mappingBlockPool.modify(existing.get(), [](MappingBlock& b) { b.deleted = false; });
    return existing;
}

std::shared_ptr<MappingBlock> BlkMapManagerImpl::addMappingBlock(VQRootBD* bd, VQBlock* blk, bool bulk) {
    // A copy takes its source's mappings, whatever stale record its QID might name. Only a block that
    // comes with its model (a load, a broken link, an instantiation) is the block a stored or unbound
    // record of its QID stands for; a block the user places is new, even on the QID of one destroyed.
    auto source =
        cloneSourceRecord(blkCloneMap, mappingBlockPool, blk, &MappingBlockPool::findMappingBlockByBlock);
    if (source) {
        std::shared_ptr<MappingBlock> record =
            mappingBlockPool.createMappingBlock(blk, source->getMapBlkType());
        if (sourceInSameModel(*this, bd, source->rootBD)) {
            GatheredEntries gathered(entryTable);
            std::set<const MappingContext*> copied;
            for (std::uint32_t id : entryIDsOfMappingBlock(entryTable, source)) {
                const BlkMapEntry* entry = entryTable.findByEntryID(id);
                std::shared_ptr<MappingContext> ctx = entry ? entry->MapCtx.lock() : nullptr;
                if (!ctx) continue;
                gathered.addCopyOf(id, ctx, record);
                copied.insert(ctx.get());
            }
            gathered.insertAll();
            // A context that came to map the model since the source was copied (its context-model
            // name changed meanwhile) maps the copy as it maps any new block.
            addDefaultEntries(bd, record, copied);
        } else {
            addDefaultEntries(bd, record, {});
        }
        return record;
    }
    if (bulk)
        if (std::shared_ptr<MappingBlock> stored = bindStoredMappingBlock(bd, blk)) return stored;
    std::shared_ptr<MappingBlock> record =
        mappingBlockPool.createMappingBlock(blk, sharedutils::GetMappingBlockType(blk));
    // A block that came with its whole model is in that model's file.
    record->saved = bulk;
    if (bulk) record->savedElement = record->hierElement;
    addDefaultEntries(bd, record, {});
    return record;
}

std::shared_ptr<MappingBlock> BlkMapManagerImpl::bindStoredMappingBlock(VQRootBD* bd, VQBlock* blk) {
    // Every block without a QID has the element string "BLK|"; binding by it would hand one
    // block another's record.
    const std::string fullQID = sharedutils::getBlockFullQID(blk);
    if (fullQID.empty()) return nullptr;
    const MappingBlockType type = sharedutils::GetMappingBlockType(blk);
    std::shared_ptr<MappingBlock> record;
    for (const auto& candidate :
         mappingBlockPool.byHierElementStr(HierBlock::constructHierBlockStr(fullQID))) {
        // A record bound to another block stays with it, and one of another type is another
        // block's: an observer port never takes an injector port's mappings.
        if ((candidate->mapVQBlk && candidate->mapVQBlk != blk) || !ofType(*candidate, type)) continue;
        // The block's own saved record before any other left under its QID; else the first.
        const bool ownSaved = candidate->savedElement && candidate->savedElement == candidate->hierElement;
        if (!record || ownSaved) record = candidate;
        if (ownSaved) break;
    }
    if (!record) return nullptr;
    mappingBlockPool.modify(record.get(), [bd, blk](MappingBlock& b) {
        b.rootBD = bd;
        b.rootGraph = bd->getRootGraph();
        b.mapVQBlk = blk;
        b.deleted = false;
        b.saved = true;
        b.savedElement = b.hierElement;
    });
    // The contexts it has entries with already, collected once rather than asked per context.
    std::set<const MappingContext*> mapped;
    for (const BlkMapEntry& e : entryTable.entriesOfMappingBlock(record))
        if (auto ctx = e.MapCtx.lock()) mapped.insert(ctx.get());
    addDefaultEntries(bd, record, mapped);
    return record;
}

void BlkMapManagerImpl::addDefaultEntries(VQRootBD* bd, const std::shared_ptr<MappingBlock>& record,
                                          const std::set<const MappingContext*>& alreadyMapped) {
    if (!record->tag) return;
    GatheredEntries gathered(entryTable);
    for (const auto& ctx : contextsOf(mappingContextPool, bd))
        if (!alreadyMapped.count(ctx.get()) && accepts(*ctx, *record)) gathered.addDefault(ctx, record);
    gathered.insertAll();
}

void BlkMapManagerImpl::addDefaultEntriesOfOpenContextModel(const std::shared_ptr<MappingContext>& ctx) {
    // Opened after its context model, a model's context maps that model's blocks as it would had it
    // been opened first: a default for each block its stored table has no row for.
    if (!ctx || !ctx->tag || !vqBlockDiagramSet::nameToBlockDiagram(ctx->ctxMdlName)) return;
    std::set<const MappingBlock*> mapped;
    for (const BlkMapEntry& e : entryTable.entriesOfContext(ctx))
        if (auto blk = e.MapBlk.lock()) mapped.insert(blk.get());
    std::vector<std::shared_ptr<MappingBlock>> unmapped;
    for (const auto& record : mappingBlockPool.byMdlName(ctx->ctxMdlName))
        if (record->mapVQBlk && !mapped.count(record.get())) unmapped.push_back(record);
    GatheredEntries gathered(entryTable);
    for (const auto& record : unmapped)
        if (accepts(*ctx, *record)) gathered.addDefault(ctx, record);
    gathered.insertAll();
}

vqsvDiagnosticImpl* BlkMapManagerImpl::addBlocksInGraph(VQRootBD* bd, vqGraph* graph,
                                                        VQBlock* referenceBlock) {
    vqsvDiagnosticImpl* joined = nullptr;
    if (!graph) return joined;
    for (VQBlock* b : vqgg::blocksOf(graph, vqgg::IterationStyle::Direct)) {
        vqsvDiagnosticImpl* added = blockBeingAdded(bd, b, true, referenceBlock);
        appendDiagnostic(joined, added);
        vqsvDiagnosticDeleter()(added);
        if (isSubsystem(b)) {
            vqsvDiagnosticImpl* inner =
                addBlocksInGraph(bd, static_cast<SubsystemBlock*>(b)->get_subsystem_graph(), referenceBlock);
            appendDiagnostic(joined, inner);
            vqsvDiagnosticDeleter()(inner);
        }
    }
    return joined;
}

// ---- Stored mapping tables -----------------------------------------------------------------------

namespace {

// The objects of a stored table's rows, owned from the moment the tag hands them over: rows
// that are skipped, and a tag that fails half-way, leave nothing behind.
struct OwnedRowObjects {
    std::vector<MappableObject*> objects;
    ~OwnedRowObjects() {
        for (MappableObject* o : objects) delete o;
    }
};

}  // namespace

void BlkMapManagerImpl::loadContextMappings(const std::shared_ptr<MappingContext>& ctx) {
    if (!ctx || !ctx->tag) return;
    const vqsvString ctxMdlName = ctx->ctxMdlName;
    if (ctxMdlName.empty() || ctxMdlName == mdlref::GetModelRefDefaultModelName()) return;

    std::vector<std::shared_ptr<HierElement>> elements;
    std::vector<MappingBlockType> types;
    OwnedRowObjects rows;
    // The read answers a block being added, a host event that takes no exception of the tag's. A
    // table that cannot be read gives no rows, and the host is told; the other blocks of the load
    // still get their records, entries and bindings.
    try {
        ctx->tag->loadMappingTable(ctx->ctxVQBlk, elements, types, rows.objects);
    } catch (...) {
        warnOfCaughtException();
        return;
    }

    // The table comes from a model file; rows past the shortest list have no complete row.
    const std::size_t count = std::min({elements.size(), types.size(), rows.objects.size()});
    const auto written = rowSources.find(ctx->getHierElementStr());
    const RowSourceTable* sources = written == rowSources.end() ? nullptr : &written->second;
    for (std::size_t i = 0; i < count; ++i) {
        // A row of a type the context does not map is no mapping of it.
        if (!elements[i] || !rows.objects[i] || !ctx->tag->acceptsMapBlkType(types[i])) continue;
        std::shared_ptr<MappingBlock> record = recordOfStoredRow(sources, elements[i], types[i]);
        if (!record) continue;
        BlkMapEntry entry(ctx, record, rows.objects[i]);  // clones the saved one before it takes over
        rows.objects[i] = nullptr;
        entryTable.insertEntry(&entry);
    }
}

std::shared_ptr<MappingBlock> BlkMapManagerImpl::recordOfStoredRow(
    const RowSourceTable* sources, const std::shared_ptr<HierElement>& element, MappingBlockType type) {
    const std::string rowStr = element->getHierElementStr();
    // A row this process wrote into the file knows the record it came from. When that record's block
    // is in no file any more (discarded unsaved, or saved away and closed), the row is stale, and a
    // block that took the QID since is another block.
    if (sources) {
        auto row = sources->find(rowStr);
        if (row != sources->end()) {
            if (row->second.discarded && *row->second.discarded) return nullptr;
            std::shared_ptr<MappingBlock> source = row->second.record.lock();
            if (source) return ofType(*source, type) ? source : nullptr;
            // Gone only because nothing needed it: the block is still in its model's file.
        }
    }
    for (const auto& candidate : mappingBlockPool.byHierElementStr(rowStr))
        if (ofType(*candidate, type)) return candidate;
    // A record made for the row is bound at once when its model is loaded and holds the block: a
    // block of another type, or one that has a record of its own, is not the row's. Asked before any
    // record is made, since a record let go of makes the clone map forget its block's copies.
    if (vqBlockDiagramSet::nameToBlockDiagram(
            xqs::string::cvt_string_ustring(element->getLocalModelName(), false)))
        if (VQBlock* holder = sharedutils::getBlockFromFullQID(element->getBlockNodeStr()))
            if (sharedutils::GetMappingBlockType(holder) != type ||
                mappingBlockPool.findMappingBlockByBlock(holder))
                return nullptr;
    auto record = std::make_shared<MappingBlock>(element, type);
    record->weakPtrCache = record;
    mappingBlockPool.insertMappingBlock(record);
    record->saved = true;
    record->savedElement = record->hierElement;
    return record;
}

// ---- Block-node liveness -------------------------------------------------------------------------

void BlkMapManagerImpl::updateBlockNodesByQID(VQBlock* blk, int kind) {
    if (blockNodePool.empty() || !blk) return;
    const std::string fullQID = sharedutils::getBlockFullQID(blk);
    if (fullQID.empty()) return;
    std::shared_ptr<BlockNode> node = blockNodePool.findByNodeStr(fullQID);
    if (!node) return;
    // The changes below keep the node's string, so it stays the node of this QID.
    switch (kind) {
        case kBlockNodeDestroyed:
            blockNodePool.setDeleted(node.get(), true);
            blockNodePool.setVQObj(node.get(), nullptr);
            break;
        case kBlockNodeDeleted:
            blockNodePool.setDeleted(node.get(), true);
            blockNodePool.setVQObj(node.get(), blk);
            break;
        case kBlockNodeLive:
            blockNodePool.setDeleted(node.get(), false);
            blockNodePool.setVQObj(node.get(), blk);
            break;
        case kBlockNodeDetached:
            blockNodePool.setVQObj(node.get(), nullptr);
            break;
        default:
            break;
    }
    refreshElementsOf(*node);
}

void BlkMapManagerImpl::updateBlockNodesByBlock(VQBlock* blk, int kind) {
    if (blockNodePool.empty() || !blk) return;
    // Every node that holds the block, not only the first: one left holding it would name a block
    // that is gone, or take a block made later at its address for this one. Most blocks have none.
    const std::vector<std::shared_ptr<BlockNode>> nodes = blockNodePool.findAllByVQObj(blk);
    for (const std::shared_ptr<BlockNode>& node : nodes) {
        switch (kind) {
            case kBlockNodeDestroyed:
                blockNodePool.setDeleted(node.get(), true);
                blockNodePool.setVQObj(node.get(), nullptr);
                break;
            case kBlockNodeDeleted:
                // A testing-harness stub is replaced rather than removed: its node lets go of it
                // without counting as deleted.
                if (isTestingHarnessStub(blk))
                    blockNodePool.setVQObj(node.get(), nullptr);
                else
                    blockNodePool.setDeleted(node.get(), true);
                break;
            case kBlockNodeLive:
                blockNodePool.setDeleted(node.get(), false);
                break;
            default:
                break;
        }
    }
    // What the nodes that still hold the block map is drawn again.
    for (const std::shared_ptr<BlockNode>& node : nodes)
        if (node->getVQObj() == blk) refreshElementsOf(*node);
}

void BlkMapManagerImpl::refreshElementsOf(const BlockNode& node) {
    // Held first: a redraw is outside code and may change the node's element set.
    std::vector<std::shared_ptr<HierElement>> elements;
    for (const auto& weak : node.getHierElems())
        if (auto element = weak.lock()) elements.push_back(std::move(element));
    for (const auto& element : elements) refreshHierElementEntries(element.get());
}

void BlkMapManagerImpl::refreshHierElementEntries(HierElement* elem) {
    if (!elem || !hierElementPool.contains(elem)) return;
    std::shared_ptr<HierElement> held = elem->getSPtrFromSelf();
    if (!held) return;
    std::vector<std::uint32_t> ids;
    for (const MappableObject* object : held->getMapObjCache()) ids.push_back(object->getMapObjID());
    for (std::uint32_t id : ids)
        if (const BlkMapEntry* entry = entryTable.findByEntryID(id)) refreshEntryBlockAppearance(*entry);
}

// ---- Clipboard copies ----------------------------------------------------------------------------

void BlkMapManagerImpl::copyBlockMappingsToScrapGraph(VQBlock* blk) {
    if (!blk) return;
    vqGraph* clipboard = vqGraph::getClipboardGraph();
    // A block nested in a copied subsystem may be listed in the copied set as well; one copy of
    // its mappings is enough.
    auto alreadyCopied = [clipboard](const auto& records) {
        return std::any_of(records.begin(), records.end(),
                           [clipboard](const auto& r) { return r->rootGraph == clipboard; });
    };
    if (sharedutils::BlockIsMappingContext(blk)) {
        if (!alreadyCopied(mappingContextPool.byBlock(blk))) {
            auto source = cloneSourceRecord(blkCloneMap, mappingContextPool, blk,
                                            &MappingContextPool::findMappingContextByBlock);
            auto ctx = std::make_shared<MappingContext>(
                clipboard, blk, source ? source->getMapCtxType() : sharedutils::GetMappingContextType(blk));
            ctx->weakPtrCache = ctx;
            mappingContextPool.insertMappingContext(ctx);
            if (source) {
                GatheredEntries gathered(entryTable);
                for (std::uint32_t id : entryIDsOfContext(entryTable, source)) {
                    const BlkMapEntry* entry = entryTable.findByEntryID(id);
                    std::shared_ptr<MappingBlock> mapBlk = entry ? entry->MapBlk.lock() : nullptr;
                    if (mapBlk) gathered.addCopyOf(id, ctx, mapBlk);
                }
                gathered.insertAll();
            }
        }
    } else if (sharedutils::BlockIsMappingBlock(blk)) {
        if (!alreadyCopied(mappingBlockPool.byBlock(blk))) {
            auto source = cloneSourceRecord(blkCloneMap, mappingBlockPool, blk,
                                            &MappingBlockPool::findMappingBlockByBlock);
            auto record =
                std::make_shared<MappingBlock>(clipboard, blk, sharedutils::GetMappingBlockType(blk));
            record->weakPtrCache = record;
            mappingBlockPool.insertMappingBlock(record);
            if (source) {
                GatheredEntries gathered(entryTable);
                for (std::uint32_t id : entryIDsOfMappingBlock(entryTable, source)) {
                    const BlkMapEntry* entry = entryTable.findByEntryID(id);
                    std::shared_ptr<MappingContext> ctx = entry ? entry->MapCtx.lock() : nullptr;
                    if (ctx) gathered.addCopyOf(id, ctx, record);
                }
                gathered.insertAll();
            }
        }
    }
    if (isSubsystem(blk))
        for (VQBlock* inner : subsystemBlocks(blk)) copyBlockMappingsToScrapGraph(inner);
}

void BlkMapManagerImpl::endCopyToScrapGraph(std::unordered_set<VQBlock*>* blocks) {
    if (blocks) {
        // A copy of the set: the copies below run outside code that might change it.
        const std::vector<VQBlock*> copied(blocks->begin(), blocks->end());
        for (VQBlock* b : copied) copyBlockMappingsToScrapGraph(b);
    }
    blkCloneMap.clear();
    cloneOperationMode = CloneOperationMode::None;
}

void BlkMapManagerImpl::scrapGraphCleared() {
    const vqGraph* clipboard = vqGraph::getClipboardGraph();
    // Every stored, unbound record has no graph either; without a clipboard nothing is a copy.
    if (!clipboard) return;
    // The clipboard's blocks die next; a paste leaves pairs naming them as sources.
    std::vector<VQBlock*> dying = vqgg::blocksOf(clipboard, vqgg::IterationStyle::Direct);
    for (std::size_t i = 0; i < dying.size(); ++i)
        if (isSubsystem(dying[i]))
            for (VQBlock* inner : subsystemBlocks(dying[i])) dying.push_back(inner);
    for (VQBlock* b : dying) forgetClonesOf(b);

    std::vector<std::shared_ptr<MappingContext>> contexts;
    for (const auto& ctx : mappingContextPool.byRootGraph(clipboard)) contexts.push_back(ctx);
    for (const auto& ctx : contexts) mappingContextPool.erase(ctx.get());
    contexts.clear();
    std::vector<std::shared_ptr<MappingBlock>> blocks;
    for (const auto& blk : mappingBlockPool.byRootGraph(clipboard)) blocks.push_back(blk);
    for (const auto& blk : blocks) mappingBlockPool.erase(blk.get());
}

}  // namespace zqk::blkmap

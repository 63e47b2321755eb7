// Save, model close and the access checks that guard them.
#include <algorithm>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "registry/blkmap_manager_impl.hpp"
#include "registry/caught_exception.hpp"
#include "registry/entry_gathering.hpp"
#include "vq/array.hpp"
#include "vq/block.hpp"
#include "vq/diagnostic.hpp"
#include "vq/diagram.hpp"
#include "vq/dirty_flag.hpp"
#include "vq/graph.hpp"
#include "vq/message.hpp"
#include "zqk/blkmap/blk_map_checker.hpp"
#include "zqk/blkmap/block_classification.hpp"
#include "zqk/blkmap/block_node.hpp"
#include "zqk/blkmap/hier_element.hpp"
#include "zqk/blkmap/map_blk_tag.hpp"
#include "zqk/blkmap/map_ctx_tag.hpp"
#include "zqk/blkmap/mappable_object.hpp"
#include "zqk/blkmap/mapping_block.hpp"
#include "zqk/blkmap/mapping_context.hpp"
#include "zqk/blkmap/mdl_ctx_switch_checker.hpp"

namespace zqk::blkmap {

namespace {

template <class Range>
auto collect(const Range& range) {
    return std::vector<typename Range::value_type>(range.begin(), range.end());
}

std::string text8(const vqsvString& s) { return xqs::string::cvt_ustring_string(s.ustr(), false); }

// A path the host gives under the model's new name, told under the old one: rebased only when it
// starts with the new name as a whole segment.
std::u16string pathUnderOldName(const std::u16string& path, const vqsvString& oldName,
                                const vqsvString& newName) {
    const std::u16string& n = newName.ustr();
    if (path.size() < n.size() || path.compare(0, n.size(), n) != 0) return path;
    if (path.size() != n.size() && path[n.size()] != u'/') return path;
    return oldName.ustr() + path.substr(n.size());
}

// Every element slot of a current object renamed from the old model node to the new one; its
// listing in the element caches moves with its elements.
void renameObjectElements(MappableObject* object, const std::shared_ptr<const BlockNode>& oldNode,
                          const std::shared_ptr<const BlockNode>& newNode) {
    if (!object) return;
    for (std::uint64_t i = 0; i < object->getNumHierElements(); ++i) {
        std::shared_ptr<HierElement> before = object->getHierElement(i);
        std::shared_ptr<HierElement> after =
            HierElement::getOrCreateHierElementWithUpdatedQID(before, oldNode, newNode);
        if (!after || after == before) continue;
        object->setHierElement(i, after);
        bool stillHolds = false;
        for (std::uint64_t j = 0; j < object->getNumHierElements(); ++j)
            stillHolds = stillHolds || object->getHierElement(j) == before;
        if (!stillHolds) before->removeMapObjCache(object);
        after->insertMapObjCache(object);
    }
}

// What a save writes of a block: it is in the file under the element it has now unless it was
// removed or destroyed.
void markSaved(MappingBlock& record) {
    record.saved = !record.deleted;
    if (record.saved) record.savedElement = record.hierElement;
}

}  // namespace

// ---- Saving --------------------------------------------------------------------------------------

void BlkMapManagerImpl::storeContextMappings(const std::shared_ptr<MappingContext>& ctx) {
    if (!ctx || !ctx->tag) return;
    const bool ctxModelLoaded = vqBlockDiagramSet::nameToBlockDiagram(ctx->ctxMdlName) != nullptr;
    const vqGraph* clipboard = vqGraph::getClipboardGraph();
    std::vector<std::shared_ptr<MappingBlock>> held;  // keeps every listed element alive through the call
    std::vector<const std::shared_ptr<HierElement>*> elements;
    std::vector<MappingBlockType> types;
    std::vector<MappableObject*> objects;
    for (const BlkMapEntry& e : entryTable.entriesOfContext(ctx)) {
        std::shared_ptr<MappingBlock> blk = e.MapBlk.lock();
        if (!blk || (ctxModelLoaded && blk->deleted)) continue;
        // A copy waiting on the clipboard is in no model; its row would read back as "UNK|".
        if (clipboard && blk->rootGraph == clipboard) continue;
        held.push_back(blk);
        elements.push_back(&held.back()->hierElement);
        types.push_back(blk->getMapBlkType());
        objects.push_back(e.MapObj);
    }
    // The addresses above point into the records, which the vector of holders does not move.
    ctx->tag->storeMappingTable(ctx->ctxVQBlk, elements, types, objects);
    StoredTable stored{ctx, {}};
    for (const auto& blk : held) {
        if (!blk->discarded) blk->discarded = std::make_shared<bool>(false);
        stored.rows[blk->getHierElementStr()] = {blk, blk->discarded};
    }
    pendingTables.push_back(std::move(stored));
}

vqsvDiagnosticImpl* BlkMapManagerImpl::PreModelSave(VQRootBD*, const vqsvString& oldName,
                                                    const vqsvString& newName) {
    vqsvDiagnosticImpl* result = nullptr;
    pendingTables.clear();
    const auto contexts = collect(mappingContextPool.byMdlName(oldName));
    for (const auto& ctx : contexts) {
        if (!(ctx->getContextMdlName() == newName)) continue;
        const std::u16string path = ctx->ctxVQBlk ? ctx->ctxVQBlk->getFullPath(false) : std::u16string();
        result = vqsvCreateDiagnostic(
            mirel_core::BaseMsgID("Vornix:ZqkBlkMap", "CannotSaveMdlAsReferencedCtxBlk",
                                  {newName.ustr(), pathUnderOldName(path, oldName, newName)}),
            std::string());
        break;
    }
    for (const auto& ctx : contexts) {
        if (ctx->deleted) continue;
        // The tag and the objects it stores are outside code, and the host takes no exception from
        // here. A table that was not stored must stop the write: the file would otherwise keep the
        // block's earlier table while the save passes for done.
        try {
            storeContextMappings(ctx);
        } catch (...) {
            vqsvDiagnosticImpl* failure = diagnosticOfCaughtException();
            if (!result) return failure;
            appendDiagnostic(result, failure);
            vqsvDiagnosticDeleter()(failure);
            return result;
        }
    }
    return result;
}

vqsvDiagnosticImpl* BlkMapManagerImpl::PostModelSave(VQRootBD* bd, const vqsvString& oldName,
                                                     const vqsvString& newName) {
    vqsvDiagnosticImpl* result =
        oldName == newName ? savePlainly(oldName) : saveUnderNewName(bd, oldName, newName);
    // The file holds the tables stored before the write, under its contexts' strings as they are now
    // (a save under a new name has moved them).
    for (StoredTable& stored : pendingTables)
        if (std::shared_ptr<MappingContext> ctx = stored.ctx.lock())
            rowSources[ctx->getHierElementStr()] = std::move(stored.rows);
    pendingTables.clear();
    return result;
}

vqsvDiagnosticImpl* BlkMapManagerImpl::savePlainly(const vqsvString& name) {
    // The mappings of the contexts the model is open in as they are now are what is saved. By ID,
    // each looked up again: a clone is outside code.
    for (const auto& ctx : collect(mappingContextPool.byCtxMdlName(name)))
        for (std::uint32_t id : entryIDsOfContext(entryTable, ctx))
            if (const BlkMapEntry* e = entryTable.findByEntryID(id))
                entryTable.replaceSnapshot(
                    *e, std::unique_ptr<MappableObject>(e->MapObj ? e->MapObj->clone(true) : nullptr));
    markModelSaved(name);
    return nullptr;
}

void BlkMapManagerImpl::markModelSaved(const vqsvString& mdlName) {
    // The file now holds every block of the model that is in it, under the element it has now; a
    // removed or destroyed block is not in it, and its record no longer stands for anything saved
    // (a block that later takes its QID must not take its mappings).
    for (const auto& b : collect(mappingBlockPool.byMdlName(mdlName))) markSaved(*b);
}

vqsvDiagnosticImpl* BlkMapManagerImpl::saveUnderNewName(VQRootBD* bd, const vqsvString& oldName,
                                                        const vqsvString& newName) {
    vqsvDiagnosticImpl* result = nullptr;
    const std::string oldText = text8(oldName), newText = text8(newName);
    std::shared_ptr<BlockNode> oldNode = blockNodePool.getOrCreateBlockNodeInPool(oldText);
    std::shared_ptr<BlockNode> newNode = blockNodePool.getOrCreateBlockNodeInPool(newText);
    if (oldNode) blockNodePool.setDeleted(oldNode.get(), true);
    if (newNode) blockNodePool.setDeleted(newNode.get(), false);

    const auto contextsIn = collect(mappingContextPool.byMdlName(oldName));
    const auto contextsNamingOld = collect(mappingContextPool.byCtxMdlName(oldName));
    for (const auto& ctx : contextsIn) closeDialogForContext(result, ctx);
    for (const auto& ctx : contextsNamingOld) closeDialogForContext(result, ctx);

    // The file under the old name keeps what was saved in it.
    for (const auto& ctx : contextsNamingOld) {
        removeUnsavedEntriesOfContext(ctx);
        revertToSnapshots(entryIDsOfContext(entryTable, ctx));
    }

    // The context blocks inside the saved model move with it.
    for (const auto& ctx : contextsIn) {
        std::shared_ptr<HierElement> element =
            HierElement::getOrCreateHierElementWithUpdatedQID(ctx->hierElement, oldNode, newNode);
        for (std::uint32_t id : entryIDsOfContext(entryTable, ctx))
            if (const BlkMapEntry* e = entryTable.findByEntryID(id)) {
                renameObjectElements(e->MapObj, oldNode, newNode);
                entryTable.renameSnapshotElements(*e, [&](const std::shared_ptr<HierElement>& element) {
                    return HierElement::getOrCreateHierElementWithUpdatedQID(element, oldNode, newNode);
                });
            }
        mappingContextPool.modify(ctx.get(), [&](MappingContext& c) {
            if (element) c.hierElement = element;
            c.mdlName = newName;
        });
    }

    // The saved model's mapping blocks get records under the new name.
    const auto blocksOfOld = collect(mappingBlockPool.byMdlName(oldName));
    std::vector<std::shared_ptr<MappingBlock>> made;
    for (const auto& b : blocksOfOld) {
        std::shared_ptr<HierElement> e =
            HierElement::getOrCreateHierElementWithUpdatedQID(b->hierElement, oldNode, newNode);
        if (!e) continue;
        auto existing = mappingBlockPool.byHierElementStr(e->getHierElementStr());
        std::shared_ptr<MappingBlock> r = existing.empty() ? nullptr : *existing.begin();
        // A record waiting under the new name for a block of its file stands for a block of the file
        // this save overwrote: its mappings are not the saved block's.
        if (r && r != b && !r->mapVQBlk) {
            if (r->discarded) *r->discarded = true;
            mappingBlockPool.erase(r.get());
            r = nullptr;
        }
        if (r) {
            if (r == b) continue;
            mappingBlockPool.modify(r.get(), [&](MappingBlock& rec) {
                rec.rootBD = b->rootBD;
                rec.rootGraph = b->rootGraph;
                rec.mapVQBlk = b->mapVQBlk;
                rec.deleted = b->deleted;
                markSaved(rec);
            });
            continue;
        }
        auto record = std::make_shared<MappingBlock>(e, b->getMapBlkType());
        // The block it stands for is b's, found or not: a look-up by the new string would give a
        // record of a block that is gone (b unbound) whatever block holds that QID now.
        record->rootBD = b->rootBD;
        record->rootGraph = b->rootGraph;
        record->mapVQBlk = b->mapVQBlk;
        record->deleted = b->deleted;
        markSaved(*record);
        record->weakPtrCache = record;
        made.push_back(std::move(record));
    }
    for (const auto& r : made) mappingBlockPool.insertMappingBlock(r);
    made.clear();

    // Contexts naming the new name map its blocks, each with a default where it has none yet.
    const auto blocksOfNew = collect(mappingBlockPool.byMdlName(newName));
    for (const auto& ctx : collect(mappingContextPool.byCtxMdlName(newName))) {
        rebindContextToModel(ctx, newText);
        GatheredEntries gathered(entryTable);
        for (const auto& b : blocksOfNew)
            if (!entryTable.findEntry(ctx, b) && ctx->tag && ctx->tag->acceptsMapBlkType(b->getMapBlkType()))
                gathered.addDefault(ctx, b);
        gathered.insertAll();
    }

    // Of the old name's records, those no entry needs go; the rest stand for the file left behind.
    for (const auto& b : blocksOfOld) {
        if (entryTable.entriesOfMappingBlock(b).empty()) {
            // One the old file lacks leaves no block there that rows written of it could name.
            if (!b->saved && b->discarded) *b->discarded = true;
            // The block lives on under its new record: a record let go of while bound would make the
            // clone map forget the block's copies.
            mappingBlockPool.modify(b.get(), [](MappingBlock& rec) { rec.mapVQBlk = nullptr; });
            mappingBlockPool.erase(b.get());
            continue;
        }
        // What the file left behind holds of the block.
        mappingBlockPool.modify(b.get(), [](MappingBlock& rec) {
            rec.rootBD = nullptr;
            rec.rootGraph = nullptr;
            rec.mapVQBlk = nullptr;
            rec.deleted = true;
            rec.saved = true;
            if (rec.savedElement) rec.hierElement = rec.savedElement;
        });
    }

    // Saved under a new name, the model is no context model of the block that had it open.
    VQBlock* active = bd ? bd->activeContextBlock : nullptr;
    if (bd) bd->activeContextBlock = nullptr;
    if (active) noteLeft(active, oldName);
    if (active) {
        std::vector<std::shared_ptr<MappingBlock>> redraw;
        for (const auto& b : mappingBlockPool.byMdlName(newName))
            if (b->mapVQBlk && b->tag) redraw.push_back(b);
        PreserveBlockDiagramDirtyFlag keepDirtyFlag(bd);
        keepDirtyFlag.enable();
        for (const auto& b : redraw)
            if (b->mapVQBlk && b->tag) b->tag->refreshBlockAppearance(b->mapVQBlk);
        keepDirtyFlag.disable();
    }

    // The model and its blocks go by the new name now; the old name stands for the file left
    // behind, whose model is not loaded.
    handOverNodes(oldText, newText);
    if (newNode && bd) {
        blockNodePool.setVQObj(newNode.get(), bd);
        blockNodePool.setDeleted(newNode.get(), false);
    }

    if (!oldText.empty())
        if (std::shared_ptr<BlockNode> node = blockNodePool.findByNodeStr(oldText)) {
            std::vector<std::shared_ptr<HierElement>> elements;
            for (const auto& weak : node->getHierElems())
                if (auto element = weak.lock())
                    if (element->getLocalModelName() != oldText) elements.push_back(std::move(element));
            for (const auto& element : elements) refreshHierElementEntries(element.get());
        }
    return result;
}

void BlkMapManagerImpl::revertToSnapshots(const std::vector<std::uint32_t>& entryIDs) {
    // By ID, each looked up again: a clone is outside code.
    for (std::uint32_t id : entryIDs) {
        const BlkMapEntry* e = entryTable.findByEntryID(id);
        if (!e || !e->LastMapObj) continue;
        std::unique_ptr<MappableObject> saved(e->LastMapObj->clone(false));
        e = entryTable.findByEntryID(id);
        if (!e || !saved) continue;
        saved->setMapObjID(e->EntryID);
        delete std::exchange(e->MapObj, saved.release());
    }
}

void BlkMapManagerImpl::closeDialogForContext(vqsvDiagnosticImpl*& accumulated,
                                              const std::shared_ptr<MappingContext>& ctx) {
    if (!ctx || ctx->deleted || !ctx->ctxVQBlk) return;
    vqsvDiagnosticImpl* closed = closeContextDialogs(ctx->ctxVQBlk);
    appendDiagnostic(accumulated, closed);
    vqsvDiagnosticDeleter()(closed);
}

// ---- Closing -------------------------------------------------------------------------------------

vqsvDiagnosticImpl* BlkMapManagerImpl::modelBeingDestroyed(VQRootBD* bd, vqGraph*) {
    if (!bd) return nullptr;
    const vqsvString s = bd->getName();
    const std::string sText = text8(s);
    // The host destroys the model whatever is answered, so a failed switch-out still cleans up:
    // the registry must not go on pointing into a dead model.
    vqsvDiagnosticImpl* switchError = switchAllInContextModelsForBD(bd);
    // A model the switch left in its context (an error, or a check that stopped without one)
    // would name a dead block: it is let go, and drawn standalone, as a switch-out leaves it.
    for (VQRootBD* m : getOpenContextModelsForBD(bd)) releaseFromContext(m);

    vqsvDiagnosticImpl* result = nullptr;
    if (bd->activeContextBlock) {
        result = closeContextDialogs(bd->activeContextBlock);
        noteLeft(bd->activeContextBlock, bd->getName());
    }

    for (const auto& ctx : collect(mappingContextPool.byCtxMdlName(s))) removeUnsavedEntriesOfContext(ctx);
    for (const auto& b : collect(mappingBlockPool.byMdlName(s))) {
        if (!b->saved) {
            // In no file: a row a design's file still holds for it maps nothing.
            if (b->discarded) *b->discarded = true;
            mappingBlockPool.erase(b.get());
            continue;
        }
        // What the file holds comes back: the block under the element it was saved under (a
        // renumbering since is undone with the model), every entry at its snapshot.
        mappingBlockPool.modify(b.get(), [](MappingBlock& rec) {
            rec.deleted = true;
            rec.rootBD = nullptr;
            rec.rootGraph = nullptr;
            rec.mapVQBlk = nullptr;
            if (rec.savedElement) rec.hierElement = rec.savedElement;
        });
        revertToSnapshots(entryIDsOfMappingBlock(entryTable, b));
    }

    std::unordered_set<std::shared_ptr<MappingBlock>> storedOnly;
    auto contextsIn = collect(mappingContextPool.byMdlName(s));
    for (const auto& ctx : contextsIn)
        if (!vqBlockDiagramSet::nameToBlockDiagram(ctx->ctxMdlName))
            for (const BlkMapEntry& e : entryTable.entriesOfContext(ctx))
                if (auto b = e.MapBlk.lock()) storedOnly.insert(std::move(b));
    for (const auto& ctx : contextsIn) {
        for (VQRootBD* model : modelsOpenIn(ctx->ctxVQBlk, ctx.get())) releaseFromContext(model);
        openContextModelNames.erase(ctx->ctxVQBlk);
        mappingContextPool.erase(ctx.get());
    }
    // Let go, so the erased records die now and take their entries with them.
    contextsIn.clear();
    for (const auto& b : storedOnly)
        if (entryTable.entriesOfMappingBlock(b).empty()) mappingBlockPool.erase(b.get());
    storedOnly.clear();

    if (!sText.empty())
        if (std::shared_ptr<BlockNode> node = blockNodePool.findByNodeStr(sText)) {
            blockNodePool.setDeleted(node.get(), true);
            std::vector<std::shared_ptr<HierElement>> elements;
            for (const auto& weak : node->getHierElems())
                if (auto element = weak.lock()) elements.push_back(std::move(element));
            for (const auto& element : elements) refreshHierElementEntries(element.get());
        }
    forgetHostObjectsOf(bd);
    // No clone pair may name a block of the model, nor the operation before span the close.
    blkCloneMap.clear();
    markContextDialogsForRefresh();
    if (switchError) {
        vqsvDiagnosticDeleter()(result);
        return switchError;
    }
    return result;
}

void BlkMapManagerImpl::forgetHostObjectsOf(VQRootBD* bd) {
    // A node must not keep the address of a dead object: a new one made there would revive it.
    std::vector<VQSVQZObjectBase*> dying{bd};
    std::vector<const vqGraph*> graphs{bd->getRootGraph()};
    for (std::size_t i = 0; i < graphs.size(); ++i) {
        if (!graphs[i]) continue;
        for (VQBlock* b : vqgg::blocksOf(graphs[i], vqgg::IterationStyle::Direct)) {
            dying.push_back(b);
            if (b->getBlockTypeCode() == 140) graphs.push_back(b->getChildGraph());
        }
    }
    for (VQSVQZObjectBase* obj : dying) releaseNodesOf(obj);
    // Blocks removed and kept for undo go with the model too, without an event; their nodes are
    // found by the model's name.
    releaseNodesOfModel(xqs::string::cvt_ustring_string(bd->getName().ustr(), false));
}

vqsvDiagnosticImpl* BlkMapManagerImpl::checkBlockDeleteAccess(const VQBlock* blk) {
    const vqsvString activeModel = getActiveMdlNameForCtxBlk(blk);
    if (activeModel.empty()) return nullptr;
    return vqsvCreateDiagnostic(
        mirel_core::BaseMsgID("Vornix:ZqkBlkMap", "CannotDeleteCtxBlkWithCtxMdlOpen",
                              {sharedutils::GetMappingContextTypeStrFromBlock(blk), blk->getFullPath(false),
                               sharedutils::GetContextMdlTypeStrFromContextBlock(blk), activeModel.ustr()}),
        std::string());
}
std::vector<VQRootBD*> BlkMapManagerImpl::checkModelCloseAccess(VQRootBD* bd) {
    std::vector<VQRootBD*> open;
    if (!bd) return open;
    matrix::unique_array handle(matrix::detail::do_create_numeric(1, 1, matrix::detail::ClassID::Double,
                                                                  matrix::detail::Complexity::Real));
    if (!handle) return open;
    wqGetPr(handle.get())[0] = bd->getHandle();
    matrix::unique_array closing;
    if (vqsvDiagnosticImpl* d = callHostFunctionWithResult("Vornix.zqkblkmap.internal.getMdlsToBeClosed",
                                                           std::move(handle), closing))
        vqsvThrowIExceptionFromDiagnostic(d, nullptr);
    if (!wqIsDouble(closing.get())) return open;
    // Every handle the array holds, whatever its shape; one that names no diagram is passed over.
    const std::size_t count = wqGetM(closing.get()) * wqGetN(closing.get());
    const double* handles = wqGetPr(static_cast<const wqArray_tag*>(closing.get()));
    for (std::size_t i = 0; i < count; ++i)
        if (VQRootBD* closingModel = vqBlockDiagramSet::handleToBlockDiagram(handles[i]))
            for (VQRootBD* m : getOpenContextModelsForBD(closingModel)) open.push_back(m);
    return open;
}
vqsvDiagnosticImpl* BlkMapManagerImpl::switchAllInContextModelsForBD(VQRootBD* bd) {
    for (VQRootBD* m : getOpenContextModelsForBD(bd)) {
        vqsvDiagnosticImpl* error = switchOutOfContext(m);
        if (error) return error;
    }
    return nullptr;
}

vqsvDiagnosticImpl* BlkMapManagerImpl::switchOutOfContext(VQRootBD* model) {
    if (std::shared_ptr<MdlCtxSwitchChecker> checker =
            MdlCtxSwitchChecker::getMdlCtxSwitchChecker(model->activeContextBlock, model, false)) {
        CheckResult result = checker->check();
        if (result.warnings) {
            vqsvReportAsWarning(result.warnings);
            vqsvDiagnosticDeleter()(result.warnings);
        }
        return result.errors;
    }
    // Without a checker (no context tag could be made) the model is switched out directly.
    vqsvDiagnosticImpl* answered = convertContextedMdlToStandalone(model);
    if (answered && vqsvGetNumItemsInDiagnostic(answered) == 0) {
        vqsvDiagnosticDeleter()(answered);
        return nullptr;
    }
    return answered;
}
std::vector<VQRootBD*> BlkMapManagerImpl::getOpenContextModelsForBD(VQRootBD* bd) {
    std::vector<VQRootBD*> open;
    if (!bd) return open;
    for (const auto& ctx : mappingContextPool.byMdlName(bd->getName())) {
        if (!ctx->rootBD || !ctx->ctxVQBlk || ctx->deleted) continue;
        // Also a model the block opened under a context-model name it has changed since.
        for (VQRootBD* m : modelsOpenIn(ctx->ctxVQBlk, ctx.get()))
            if (std::find(open.begin(), open.end(), m) == open.end()) open.push_back(m);
    }
    return open;
}

}  // namespace zqk::blkmap

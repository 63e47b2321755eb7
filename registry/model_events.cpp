// Model loads, parameter, signal and QID changes, broken library links and (re)instantiated
// references: the events that make mappings stale or reveal blocks stored mappings wait for.
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "registry/blkmap_manager_impl.hpp"
#include "registry/entry_gathering.hpp"
#include "vq/array.hpp"
#include "vq/block.hpp"
#include "vq/diagnostic.hpp"
#include "vq/diagram.hpp"
#include "vq/graph.hpp"
#include "vq/message.hpp"
#include "vq/port.hpp"
#include "zqk/blkmap/block_classification.hpp"
#include "zqk/blkmap/block_node.hpp"
#include "zqk/blkmap/hier_block.hpp"
#include "zqk/blkmap/hier_element.hpp"
#include "zqk/blkmap/hier_model.hpp"
#include "zqk/blkmap/hier_outport.hpp"
#include "zqk/blkmap/hierarchy_walks.hpp"
#include "zqk/blkmap/map_blk_tag.hpp"
#include "zqk/blkmap/map_ctx_tag.hpp"
#include "zqk/blkmap/mappable_object.hpp"
#include "zqk/blkmap/qid_utils.hpp"

namespace zqk::blkmap {

namespace {

constexpr int kModelReferenceBlockType = 89;
constexpr int kSubsystemBlockType = 140;
constexpr int kSignalPortKind = 2;

bool isSubsystem(const VQBlock* blk) { return blk && blk->getBlockTypeCode() == kSubsystemBlockType; }
vqGraph* subsystemGraph(VQBlock* blk) { return static_cast<SubsystemBlock*>(blk)->get_subsystem_graph(); }

template <class Range>
auto collect(const Range& range) {
    return std::vector<typename Range::value_type>(range.begin(), range.end());
}

// The live elements a node lists, held so that nothing done with them can change the walk.
std::vector<std::shared_ptr<HierElement>> elementsOf(const BlockNode& node) {
    std::vector<std::shared_ptr<HierElement>> elements;
    for (const auto& weak : node.getHierElems())
        if (auto element = weak.lock()) elements.push_back(std::move(element));
    return elements;
}

}  // namespace

// ---- Model loads ---------------------------------------------------------------------------------

vqsvDiagnosticImpl* BlkMapManagerImpl::loadModelComplete(VQRootBD* bd, vqGraph* graph) {
    const std::string name = xqs::string::cvt_ustring_string(bd->getName().ustr(), false);
    if (!name.empty()) {
        if (std::shared_ptr<BlockNode> node = blockNodePool.findByNodeStr(name)) {
            blockNodePool.setDeleted(node.get(), false);
            blockNodePool.setVQObj(node.get(), bd);
        }
    }
    vqsvDiagnosticImpl* result = addBlocksInGraph(bd, graph, nullptr);
    for (const auto& ctx : collect(mappingContextPool.byCtxMdlName(bd->getName())))
        rebindContextToModel(ctx, name);
    blkCloneMap.clear();
    markContextDialogsForRefresh();
    return result;
}

void BlkMapManagerImpl::rebindContextToModel(const std::shared_ptr<MappingContext>& ctx, std::string s) {
    if (!ctx) return;
    // A look-up key only: made outside the element pool, so it leaves no trace there.
    std::shared_ptr<const HierElement> scope;
    if (s.find(':') != std::string::npos)
        scope = std::make_shared<HierBlock>(s);
    else
        scope = std::make_shared<HierModel>(s);
    // A mapping block still missing after the load that lies directly in the loaded model's (or
    // block's) own QID space is gone from it; one deeper inside a block with a QID space of its
    // own may still come with that block.
    std::vector<std::uint32_t> missing;
    for (const BlkMapEntry& e : entryTable.entriesOfContext(ctx)) {
        std::shared_ptr<MappingBlock> blk = e.MapBlk.lock();
        if (blk && blk->deleted && scope->isBlockNodeParentOf(blk->hierElement) &&
            blk->hierElement->getLocalInnermostQIDSpaceStr() == s)
            missing.push_back(e.EntryID);
    }
    for (std::uint32_t id : missing) entryTable.erase(entryTable.findByEntryID(id));
}

void BlkMapManagerImpl::removeUnsavedEntriesOfContext(const std::shared_ptr<MappingContext>& ctx) {
    if (!ctx) return;
    const vqGraph* clipboard = vqGraph::getClipboardGraph();
    std::vector<std::uint32_t> unsaved;
    for (const BlkMapEntry& e : entryTable.entriesOfContext(ctx)) {
        std::shared_ptr<MappingBlock> blk = e.MapBlk.lock();
        if (blk && !blk->saved && blk->rootGraph != clipboard) unsaved.push_back(e.EntryID);
    }
    for (std::uint32_t id : unsaved) entryTable.erase(entryTable.findByEntryID(id));
}

// ---- Parameter changes ---------------------------------------------------------------------------

vqsvDiagnosticImpl* BlkMapManagerImpl::BlockParamChanged(VQRootBD*, VQBlock* blk, VQPrmDesc* prm,
                                                         bool* shownAsWarning) {
    vqsvDiagnosticImpl* result = nullptr;
    if (shownAsWarning) *shownAsWarning = false;
    if (!blk || !prm) {
        markContextDialogsForRefresh();
        return result;
    }
    if (blk->getBlockTypeCode() == kModelReferenceBlockType &&
        std::strcmp(prm->getName(), "ModelName") == 0) {
        const std::string q = sharedutils::getBlockFullQID(blk);
        std::shared_ptr<HierElement> unknown = BlkMapManager::getInstance()->getOrCreateDefaultHierElement();
        bool reset = false;
        if (!q.empty()) {
            if (std::shared_ptr<BlockNode> node = blockNodePool.findByNodeStr(q)) {
                // What reaches through the block into the model it referenced no longer means
                // anything; what addresses the block itself still does.
                for (const auto& element : elementsOf(*node)) {
                    if (element->getLastNodeStr() == q) continue;
                    findAndUpdateHierElementInMaps(element, unknown);
                    reset = true;
                }
            }
        }
        if (reset) {
            result = vqsvCreateDiagnostic(
                mirel_core::BaseMsgID("Vornix:ZqkBlkMap", "MapBlkResetFromModelRefChange",
                                      {blk->getFullPath(false)}),
                std::string());
            vqsvReportAsWarning(result);
            if (shownAsWarning) *shownAsWarning = true;
        }
        markContextDialogsForRefresh();
        return result;
    }
    if (sharedutils::BlockIsMappingContext(blk)) {
        std::shared_ptr<MappingContext> ctx = mappingContextPool.findMappingContextByBlock(blk);
        if (ctx && ctx->tag && std::strcmp(prm->getName(), ctx->tag->getCtxMdlNamePrmName()) == 0) {
            result = closeContextDialogs(blk);
            const vqsvString newName(prm->getCurrentUValue(blk, 0));
            VQRootBD* newModel = vqBlockDiagramSet::nameToBlockDiagram(newName);
            entryTable.eraseEntriesOfContext(ctx);
            for (const auto& record : collect(mappingContextPool.byBlock(blk)))
                if (!(record->ctxMdlName == newName))
                    mappingContextPool.modify(record.get(),
                                              [&](MappingContext& c) { c.ctxMdlName = newName; });
            if (newModel) {
                // Deleted and unbound records of the model are mapped too: they may come back.
                GatheredEntries gathered(entryTable);
                for (const auto& record : collect(mappingBlockPool.byMdlName(newName)))
                    if (ctx->tag && ctx->tag->acceptsMapBlkType(record->getMapBlkType()))
                        gathered.addDefault(ctx, record);
                gathered.insertAll();
            }
            markContextDialogsForRefresh();
            return result;
        }
    }
    markContextDialogsForRefresh();
    return result;
}

vqsvDiagnosticImpl* BlkMapManagerImpl::closeContextDialogs(VQBlock* ctxBlock) {
    matrix::unique_array handle(matrix::detail::do_create_numeric(1, 1, matrix::detail::ClassID::Double,
                                                                  matrix::detail::Complexity::Real));
    if (!handle) {
        // Without the handle the dialogs cannot be closed; that must not pass for success.
        try {
            throw std::bad_alloc();
        } catch (...) {
            return vqsvCreateDiagnosticFromCatchClause();
        }
    }
    wqGetPr(handle.get())[0] = ctxBlock->getHandle();
    return callHostFunction("Vornix.zqkblkmap.internal.closeDialogForCtxBlk", std::move(handle));
}

// ---- Signal changes ------------------------------------------------------------------------------

namespace {
bool carriesASignalOfItsBlock(const vqPort* port) {
    return port && port->getKind() == kSignalPortKind && port->getOwner() &&
           (port->getFlags() & VQ_PORT_OWNER_IS_BLOCK) != 0;
}
}  // namespace

void BlkMapManagerImpl::signalNameChanged(VQRootBD*, vqPort* port, const vqsvString& name) {
    if (!carriesASignalOfItsBlock(port)) return;
    forwardSignalChangeToTags(port, name, port->getSignalLabel());
}

void BlkMapManagerImpl::signalLabelChanged(VQRootBD*, vqPort* port, const vqsvString& label) {
    if (!carriesASignalOfItsBlock(port)) return;
    forwardSignalChangeToTags(port, port->getSignalName(), label);
}

void BlkMapManagerImpl::forwardSignalChangeToTags(vqPort* port, vqsvString name, vqsvString label) {
    if (!carriesASignalOfItsBlock(port)) return;
    const std::string q = sharedutils::getBlockFullQID(port->getOwner());
    if (q.empty()) return;
    const std::string spec = HierOutport::constructHierOutportSpecStr(port->getIndex());
    // The mapping blocks to tell, gathered before any tag runs. Only the elements that end at the
    // block are looked at, not all that lie below it; a block without a node has none, and none is made.
    std::vector<std::shared_ptr<MappingBlock>> told;
    for (const auto& element : elementsEndingAt(q)) {
        if (element->getHierElementType() != ElementTypeOutport || element->getHierElementSpecStr() != spec ||
            !hierElementPool.contains(element.get()))
            continue;
        for (const MappableObject* object : element->getMapObjCache()) {
            const BlkMapEntry* entry = entryTable.findByEntryID(object->getMapObjID());
            std::shared_ptr<MappingBlock> blk = entry ? entry->MapBlk.lock() : nullptr;
            if (blk && blk->rootBD && blk->mapVQBlk && !blk->deleted && blk->tag)
                told.push_back(std::move(blk));
        }
    }
    for (const auto& blk : told)
        if (blk->mapVQBlk && !blk->deleted && blk->tag)
            blk->tag->updateForSignalNameChange(blk->mapVQBlk, name, label);
}

// ---- Element replacement and QID changes ---------------------------------------------------------

void BlkMapManagerImpl::findAndUpdateHierElementInMaps(std::shared_ptr<HierElement> oldElem,
                                                       std::shared_ptr<HierElement> newElem) {
    if (!oldElem || !newElem || oldElem == newElem) return;
    const std::string oldStr = oldElem->getHierElementStr();
    // A record named "UNK|" would bind to nothing ever again; only the mappings are reset.
    if (newElem->getHierElementStr() != HierElement::constructHierElementStr()) {
        // Every record of the old element: one left behind would no longer bind after a reload. A new
        // string names the same block: a bound record keeps its block (a removed one, which no look-up
        // finds, included), and an unbound one is no block's, so it does not take the one found there.
        for (const auto& record : collect(mappingBlockPool.byHierElementStr(oldStr)))
            mappingBlockPool.modify(record.get(), [&](MappingBlock& b) { b.hierElement = newElem; });
        for (const auto& record : collect(mappingContextPool.byHierElementStr(oldStr)))
            mappingContextPool.modify(record.get(), [&](MappingContext& c) { c.hierElement = newElem; });
    }
    // What follows the design is no change of the context model: the saved snapshots follow too,
    // so closing the context model unsaved does not take them back to an element that is gone.
    entryTable.replaceElementInSnapshots(oldElem, newElem);
    if (!hierElementPool.contains(oldElem.get())) return;
    const std::vector<MappableObject*> objects(oldElem->getMapObjCache().begin(),
                                               oldElem->getMapObjCache().end());
    for (MappableObject* object : objects) {
        for (std::uint64_t i = 0; i < object->getNumHierElements(); ++i)
            if (object->getHierElement(i) == oldElem) object->setHierElement(i, newElem);
        oldElem->removeMapObjCache(object);
        newElem->insertMapObjCache(object);
    }
}

vqsvDiagnosticImpl* BlkMapManagerImpl::blockQIDChanged(VQBlock*, const std::string& oldStr,
                                                       const std::string& newStr) {
    blockNodePool.renameBlockNodeStr(
        oldStr, newStr,
        [this](const std::shared_ptr<HierElement>& oldElem, const std::shared_ptr<HierElement>& newElem) {
            findAndUpdateHierElementInMaps(oldElem, newElem);
        });
    // The blocks carry the new strings now; an old node something still holds must not keep them.
    handOverNodes(oldStr, newStr);
    return nullptr;
}

// ---- Library links and references ----------------------------------------------------------------

void BlkMapManagerImpl::LibraryLinkBroken(VQRootBD* bd, VQBlock* blk) {
    if (isSubsystem(blk)) {
        vqsvDiagnosticDeleter()(blockBeingAdded(bd, blk, true, nullptr));
        vqsvDiagnosticDeleter()(addBlocksInGraph(bd, subsystemGraph(blk), nullptr));
    }
    blkCloneMap.clear();
}

vqsvDiagnosticImpl* BlkMapManagerImpl::addReferenceBlock(VQRootBD* bd, VQBlock* blk) {
    vqsvDiagnosticImpl* joined = nullptr;
    vqsvDiagnosticImpl* added = blockBeingAdded(bd, blk, true, nullptr);
    appendDiagnostic(joined, added);
    vqsvDiagnosticDeleter()(added);
    if (isSubsystem(blk)) {
        vqsvDiagnosticImpl* inner = addBlocksInGraph(bd, subsystemGraph(blk), blk);
        appendDiagnostic(joined, inner);
        vqsvDiagnosticDeleter()(inner);
    }
    return joined;
}

void BlkMapManagerImpl::finishReferenceEvent(const std::string& q, vqsvDiagnosticImpl* joined) {
    if (!q.empty())
        if (std::shared_ptr<BlockNode> node = blockNodePool.findByNodeStr(q))
            for (const auto& element : elementsOf(*node)) refreshHierElementEntries(element.get());
    markContextDialogsForRefresh();
    if (joined) vqsvThrowIExceptionFromDiagnostic(joined, nullptr);
}

void BlkMapManagerImpl::ReferenceBlockInstantiated(VQRootBD* bd, VQBlock* blk) {
    if (!blk) return;
    const std::string q = sharedutils::getBlockFullQID(blk);
    vqsvDiagnosticImpl* joined = addReferenceBlock(bd, blk);
    const VQBlock* libBlock = sharedutils::getLibBlockForLinkedBlock(blk);
    const VQRootBD* libModel = libBlock ? libBlock->getPlatformInfo().getGrBlockDiagram() : nullptr;
    if (libModel && bd && !vqBlockDiagramEditParams::get(libModel).isPackageDirty())
        for (const auto& ctx : collect(mappingContextPool.byCtxMdlName(bd->getName())))
            rebindContextToModel(ctx, q);
    finishReferenceEvent(q, joined);
}

void BlkMapManagerImpl::ReferenceBlockReinstantiated(VQRootBD* bd, VQBlock* blk) {
    if (!blk) return;
    vqsvDiagnosticImpl* joined = nullptr;
    if (isSubsystem(blk)) {
        vqsvDiagnosticImpl* destroyed = destroyBlocksInGraph(bd, subsystemGraph(blk), blk);
        appendDiagnostic(joined, destroyed);
        vqsvDiagnosticDeleter()(destroyed);
    }
    const std::string q = sharedutils::getBlockFullQID(blk);
    vqsvDiagnosticImpl* added = addReferenceBlock(bd, blk);
    appendDiagnostic(joined, added);
    vqsvDiagnosticDeleter()(added);
    // The old contents are gone without an event of their own, plain blocks without a class that
    // tells: a clone pair may name one of them, and a block made later at its address would be
    // taken for a copy. As when a link breaks, the pairs of the operation before are done with.
    blkCloneMap.clear();
    finishReferenceEvent(q, joined);
}

}  // namespace zqk::blkmap

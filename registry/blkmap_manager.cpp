/*
 * Gives callers one object through which block events, model events, mapping updates and queries
 * reach the block map, and hands nearly all of them on to an implementation object that it owns.
 * The calls for block nodes and elements work on the implementation's two pools instead, and
 * poolNewHierElement does its work right here, tying a new element to the pool and to its block
 * nodes. The shared pointer to the manager is null until createInstance has run. Diagnostics and
 * other answers come back just as the implementation gives them.
 */
#include "zqk/blkmap/blkmap_manager.hpp"

#include "registry/blkmap_manager_impl.hpp"
#include "zqk/blkmap/mappable_object.hpp"

namespace zqk::blkmap {

BlkMapManager* BlkMapManager::instance_ = nullptr;

// Builds a new manager on each call without looking at instance_, so it is meant to be called
// once; managerCreated tells beforehand whether there is one already.
BlkMapManager* BlkMapManager::createInstance() {
    // Stored only once construction finished, so a failed construction leaves no half-made manager.
    instance_ = new BlkMapManager();
    return instance_;
}

// Asks without creating anything, so code that may run before the manager exists can test for it
// first.
bool managerCreated() { return BlkMapManager::instance_ != nullptr; }

// The manager owns the implementation through a raw pointer, made here and deleted in the
// destructor. Both need the complete type, hence the implementation's header above.
BlkMapManager::BlkMapManager() : impl_(new BlkMapManagerImpl()) {}
BlkMapManager::~BlkMapManager() { delete impl_; }

// ---- Maintenance, clone map and clipboard brackets ---------------------------------------------------

void BlkMapManager::clearMaps() { impl_->clearMaps(); }
void BlkMapManager::clearBlkCloneMap() { impl_->clearBlkCloneMap(); }
void BlkMapManager::blockCloned(VQBlock* source, VQBlock* copy) { impl_->blockCloned(source, copy); }
// The start and end calls for copy, paste, drag and custom clone pass the block set on by pointer.
// Nothing is copied at this level, so the implementation works with the caller's own set. Only the
// start of a copy carries an option.
void BlkMapManager::startCopyToScrapGraph(CopyRefOption option, std::unordered_set<VQBlock*>* blocks) {
    impl_->startCopyToScrapGraph(option, blocks);
}
void BlkMapManager::endCopyToScrapGraph(std::unordered_set<VQBlock*>* blocks) {
    impl_->endCopyToScrapGraph(blocks);
}
void BlkMapManager::startPasteFromScrapGraph(std::unordered_set<VQBlock*>* blocks) {
    impl_->startPasteFromScrapGraph(blocks);
}
void BlkMapManager::endPasteFromScrapGraph(std::unordered_set<VQBlock*>* blocks) {
    impl_->endPasteFromScrapGraph(blocks);
}
void BlkMapManager::startDragAndDrop(std::unordered_set<VQBlock*>* blocks) {
    impl_->startDragAndDrop(blocks);
}
void BlkMapManager::endDragAndDrop(std::unordered_set<VQBlock*>* blocks) { impl_->endDragAndDrop(blocks); }
void BlkMapManager::startCustomClone(std::unordered_set<VQBlock*>* blocks) {
    impl_->startCustomClone(blocks);
}
void BlkMapManager::endCustomClone(std::unordered_set<VQBlock*>* blocks) { impl_->endCustomClone(blocks); }
void BlkMapManager::handleEditBatchEvent(VQRootBD* bd, const vqplugin::PluginChangeReport& report) {
    impl_->handleEditBatchEvent(bd, report);
}
void BlkMapManager::setMappingContextDialogNeedsRefreshFlag(VQBlock* ctxBlock, bool value) {
    impl_->setMappingContextDialogNeedsRefreshFlag(ctxBlock, value);
}
bool BlkMapManager::getMappingContextDialogNeedsRefreshFlag(VQBlock* ctxBlock) {
    return impl_->getMappingContextDialogNeedsRefreshFlag(ctxBlock);
}
bool BlkMapManager::mappingCtxDeleted(const VQBlock* ctxBlock) { return impl_->mappingCtxDeleted(ctxBlock); }
vqsvString BlkMapManager::getActiveMdlNameForCtxBlk(const VQBlock* ctxBlock) {
    return impl_->getActiveMdlNameForCtxBlk(ctxBlock);
}
// Answers from the node pool and not from the entry table: what counts is whether a block node is
// pooled, not whether there are entries.
bool BlkMapManager::isBlockNodeMapEmpty() { return impl_->blockNodePool.empty(); }
// Only the text decides. Block and model are unnamed parameters that are not looked at, so the
// answer covers the whole pool: a node pooled for another block under the same text counts as
// well.
bool BlkMapManager::isBlockDataBeingObserved(const VQBlock*, std::string blockNodeStr, const VQRootBD*) {
    return impl_->blockNodePool.containsBlockNodeStr(blockNodeStr);
}
vqsvDiagnosticImpl* BlkMapManager::blockQIDChanged(VQBlock* blk, const std::string& oldStr,
                                                   const std::string& newStr) {
    return impl_->blockQIDChanged(blk, oldStr, newStr);
}
// The second argument is fixed at true; callers of the public method have no say over it.
void BlkMapManager::debugPrintMaps(const std::string& title) { impl_->printDebugMaps(title, true); }

// ---- Element pools -------------------------------------------------------------------------------

std::shared_ptr<BlockNode> BlkMapManager::getOrCreateBlockNode(const std::string& blockNodeStr) {
    return impl_->blockNodePool.getOrCreateBlockNodeInPool(blockNodeStr);
}

// Takes a raw pointer, as removeHierElement does, so it can be called for an object under
// destruction, when no shared pointer to it can be had any more.
void BlkMapManager::removeBlockNode(BlockNode* node) { impl_->blockNodePool.eraseBlockNode(node); }

void BlkMapManager::removeHierElement(HierElement* element) {
    impl_->hierElementPool.eraseHierElement(element);
}

std::shared_ptr<HierElement> BlkMapManager::findPooledHierElement(const HierElementKey& key, bool& found) {
    return impl_->hierElementPool.find(key, found);
}

// Turns a freshly built element into a shared, pooled one and enters it into the sets of its block
// nodes. The order matters: the weak self-reference is filled before the pool and the nodes learn
// of the element, so that a shared pointer can be got from it by whoever meets it there. No equal
// element is looked for here; findPooledHierElement is the look-up to make beforehand.
std::shared_ptr<HierElement> BlkMapManager::poolNewHierElement(std::unique_ptr<HierElement> element) {
    // A control block of its own, not one allocation with the element.
    std::shared_ptr<HierElement> shared(element.release());
    // Weak on purpose: a shared pointer kept inside the element would hold the element alive for
    // good.
    shared->weakPtrCache = shared;
    impl_->hierElementPool.insert(shared.get());
    const auto& nodes = shared->blockNodes;
    if (!nodes.empty()) {
        // One link per node of the list, and one more for the last node's elements ending there.
        const std::size_t n = nodes.size();
        // For the nodes A, B, A, n is 3 and there are four links: link 0 goes into A's hierElems,
        // link 1 into B's, link 2 finds A holding link 0 already, and link 3 goes into A's
        // endingHere. The last node takes the element into two sets, which is why one link per
        // node would not do.
        shared->nodeLinks.reset(new ElementSetLink[n + 1]);
        // Each link leads to the weak self-reference inside the element, so a shared pointer can
        // be got from a link without the link keeping the element alive. The bound includes n to
        // reach the extra link.
        for (std::size_t i = 0; i <= n; ++i) shared->nodeLinks[i].self = &shared->weakPtrCache;
        for (std::size_t i = 0; i < n; ++i)
            nodes[i]->hierElems.insert(shared->nodeLinks[i]);  // a node met again keeps the first link
        nodes.back()->endingHere.insert(shared->nodeLinks[n]);
    }
    return shared;
}

// Asks by the text that constructHierElementStr gives without arguments, through the get-or-create
// call and not through poolNewHierElement, which would add another element without looking for the
// first.
std::shared_ptr<HierElement> BlkMapManager::getOrCreateDefaultHierElement() {
    return getOrCreateHierElement<HierElement>(HierElement::constructHierElementStr());
}

// ---- The sibling creator -------------------------------------------------------------------------

MapBlkTag* BlkMapManager::createMapBlkTag(MappingBlockType type) { return impl_->createMapBlkTag(type); }
MapCtxTag* BlkMapManager::createMapCtxTag(MappingContextType type) { return impl_->createMapCtxTag(type); }
vqsvString BlkMapManager::getCompRefBdNameForMdlRefBlk(VQBlock* mdlRefBlock) {
    return impl_->getCompRefBdNameForMdlRefBlk(mdlRefBlock);
}

// ---- Block addition, deletion and destruction ----------------------------------------------------

vqsvDiagnosticImpl* BlkMapManager::blockBeingAdded(VQRootBD* bd, VQBlock* blk) {
    // The implementation's last two arguments are fixed at false and null for an addition reported
    // through the public method.
    return impl_->blockBeingAdded(bd, blk, false, nullptr);
}
void BlkMapManager::scrapGraphCleared() { impl_->scrapGraphCleared(); }
// Deletion and destruction are separate events, each with a handler of its own; neither of these
// two methods calls the other.
vqsvDiagnosticImpl* BlkMapManager::blockBeingDeleted(VQRootBD* bd, VQBlock* blk) {
    return impl_->blockBeingDeleted(bd, blk);
}
vqsvDiagnosticImpl* BlkMapManager::blockBeingDestroyed(VQRootBD* bd, VQBlock* blk) {
    return impl_->blockBeingDestroyed(bd, blk);
}
void BlkMapManager::removeMappingBlockVQBlock(VQBlock* blk) { impl_->removeMappingBlockVQBlock(blk); }
void BlkMapManager::removeMappingContextVQBlock(VQBlock* blk) { impl_->removeMappingContextVQBlock(blk); }
// Taken weakly so that a record can still be named after its last shared pointer is gone: the
// entry table compares owners, and an expired pointer keeps its owner.
void BlkMapManager::removeMappingBlock(std::weak_ptr<MappingBlock> blk) {
    impl_->removeMappingBlock(std::move(blk));
}
void BlkMapManager::removeMappingContext(std::weak_ptr<MappingContext> ctx) {
    impl_->removeMappingContext(std::move(ctx));
}

// ---- Model load, parameter, signal, link and reference events ------------------------------------

vqsvDiagnosticImpl* BlkMapManager::loadModelComplete(VQRootBD* bd, vqGraph* graph) {
    return impl_->loadModelComplete(bd, graph);
}
vqsvDiagnosticImpl* BlkMapManager::BlockParamChanged(VQRootBD* bd, VQBlock* blk, VQPrmDesc* prm) {
    return impl_->BlockParamChanged(bd, blk, prm);
}
void BlkMapManager::signalNameChanged(VQRootBD* bd, vqPort* port, const vqsvString& name) {
    impl_->signalNameChanged(bd, port, name);
}
void BlkMapManager::signalLabelChanged(VQRootBD* bd, vqPort* port, const vqsvString& label) {
    impl_->signalLabelChanged(bd, port, label);
}
void BlkMapManager::LibraryLinkBroken(VQRootBD* bd, VQBlock* blk) { impl_->LibraryLinkBroken(bd, blk); }
void BlkMapManager::ReferenceBlockInstantiated(VQRootBD* bd, VQBlock* blk) {
    impl_->ReferenceBlockInstantiated(bd, blk);
}
void BlkMapManager::ReferenceBlockReinstantiated(VQRootBD* bd, VQBlock* blk) {
    impl_->ReferenceBlockReinstantiated(bd, blk);
}
void BlkMapManager::findAndUpdateHierElementInMaps(std::shared_ptr<HierElement> oldElem,
                                                   std::shared_ptr<HierElement> newElem) {
    // Both parameters were taken by value, so the call has its own hold on the two elements. After
    // the moves they are empty and must not be used again.
    impl_->findAndUpdateHierElementInMaps(std::move(oldElem), std::move(newElem));
}

// ---- Save, model close and context switching -----------------------------------------------------

vqsvDiagnosticImpl* BlkMapManager::modelBeingDestroyed(VQRootBD* bd, vqGraph* graph) {
    return impl_->modelBeingDestroyed(bd, graph);
}
vqsvDiagnosticImpl* BlkMapManager::PreModelSave(VQRootBD* bd, const vqsvString& oldName,
                                                const vqsvString& newName) {
    return impl_->PreModelSave(bd, oldName, newName);
}
vqsvDiagnosticImpl* BlkMapManager::PostModelSave(VQRootBD* bd, const vqsvString& oldName,
                                                 const vqsvString& newName) {
    return impl_->PostModelSave(bd, oldName, newName);
}
vqsvDiagnosticImpl* BlkMapManager::checkBlockDeleteAccess(const VQBlock* blk) {
    return impl_->checkBlockDeleteAccess(blk);
}
// Unlike checkBlockDeleteAccess it answers a list of models and no diagnostic, so wording a
// message is left to the caller.
std::vector<VQRootBD*> BlkMapManager::checkModelCloseAccess(VQRootBD* bd) {
    return impl_->checkModelCloseAccess(bd);
}
// This level adds no checks of its own. MdlCtxSwitchChecker looks for context loops and running
// compilations before it switches, and a caller that comes here directly does not pass through
// those.
vqsvDiagnosticImpl* BlkMapManager::convertStandaloneMdlToContexted(VQRootBD* model, VQBlock* ctxBlock) {
    return impl_->convertStandaloneMdlToContexted(model, ctxBlock);
}
vqsvDiagnosticImpl* BlkMapManager::convertContextedMdlToStandalone(VQRootBD* model) {
    return impl_->convertContextedMdlToStandalone(model);
}
vqsvDiagnosticImpl* BlkMapManager::switchAllInContextModelsForBD(VQRootBD* bd) {
    return impl_->switchAllInContextModelsForBD(bd);
}

// ---- Queries and mapping updates -----------------------------------------------------------------

std::vector<MappingContext*> BlkMapManager::getContextsReferencingModel(const vqsvString& mdlName,
                                                                        MappingContextFilter filter,
                                                                        bool includeCommented,
                                                                        bool includeDeleted) {
    // The filter is a by-value parameter used once, so it is moved and not copied, here and in the
    // queries below. The records come back as raw pointers without ownership, so they must not be
    // deleted or kept beyond the life of the records.
    return impl_->getContextsReferencingModel(mdlName, std::move(filter), includeCommented, includeDeleted);
}
std::vector<MappingContext*> BlkMapManager::getContextBlksInBD(const VQRootBD* bd,
                                                               MappingContextFilter filter,
                                                               bool includeCommented, bool includeDeleted) {
    return impl_->getContextBlksInBD(bd, std::move(filter), includeCommented, includeDeleted);
}
std::vector<MappingBlock*> BlkMapManager::getMappingBlksInBD(const VQRootBD* bd, MappingBlockFilter filter,
                                                             bool includeCommented, bool includeDeleted) {
    return impl_->getMappingBlksInBD(bd, std::move(filter), includeCommented, includeDeleted);
}
std::vector<MappingBlock*> BlkMapManager::getMappingBlksMappedToElement(
    ElementType type, const std::string& blockNodeStr, const std::string& specStr, MappingBlockFilter filter,
    bool includeCommented, bool includeDeleted) {
    // Answers the mapping-block records; getMappingVQBlocksMappedToElement takes the same
    // arguments and answers VQBlock pointers.
    return impl_->getMappingBlksMappedToElement(type, blockNodeStr, specStr, std::move(filter),
                                                includeCommented, includeDeleted);
}
std::vector<VQBlock*> BlkMapManager::getMappingVQBlocksMappedToElement(
    ElementType type, const std::string& blockNodeStr, const std::string& specStr, MappingBlockFilter filter,
    bool includeCommented, bool includeDeleted) {
    return impl_->getMappingVQBlocksMappedToElement(type, blockNodeStr, specStr, std::move(filter),
                                                    includeCommented, includeDeleted);
}
// The answer is an unsigned number and not a bool, here and in the three variants below, and is
// passed on as it comes.
unsigned BlkMapManager::mappingBlkExistsForElement(ElementType type, const std::string& blockNodeStr,
                                                   const std::string& specStr, MappingBlockFilter filter,
                                                   bool includeCommented, bool includeDeleted) {
    return impl_->mappingBlkExistsForElement(type, blockNodeStr, specStr, std::move(filter), includeCommented,
                                             includeDeleted);
}
unsigned BlkMapManager::mappingBlkExistsForElementInCtx(const VQBlock* ctxBlock, ElementType type,
                                                        const std::string& blockNodeStr,
                                                        const std::string& specStr, MappingBlockFilter filter,
                                                        bool includeCommented, bool includeDeleted) {
    return impl_->mappingBlkExistsForElementInCtx(ctxBlock, type, blockNodeStr, specStr, std::move(filter),
                                                  includeCommented, includeDeleted);
}
// Names the element by one text, where mappingBlkExistsForElement takes type, blockNodeStr and
// specStr apart.
unsigned BlkMapManager::mappingBlkExistsForHierElement(const std::string& hierElementStr,
                                                       MappingBlockFilter filter, bool includeCommented,
                                                       bool includeDeleted) {
    return impl_->mappingBlkExistsForHierElement(hierElementStr, std::move(filter), includeCommented,
                                                 includeDeleted);
}
// ctxBlock comes second here, after the element's text, while mappingBlkExistsForElementInCtx
// takes it first.
unsigned BlkMapManager::mappingBlkExistsForHierElementInCtx(const std::string& hierElementStr,
                                                            const VQBlock* ctxBlock,
                                                            MappingBlockFilter filter, bool includeCommented,
                                                            bool includeDeleted) {
    return impl_->mappingBlkExistsForHierElementInCtx(hierElementStr, ctxBlock, std::move(filter),
                                                      includeCommented, includeDeleted);
}
// The first flag is includeUnbound, where the queries above have includeCommented. Both are plain
// bools in the same place, so a call carried over from one to the other still compiles with a
// different meaning.
std::vector<std::pair<MappingContext*, MappingBlock*>> BlkMapManager::getCtxAndBlkPairsForHierElement(
    ElementType type, const std::string& blockNodeStr, const std::string& specStr,
    MappingContextFilter ctxFilter, MappingBlockFilter blkFilter, bool includeUnbound, bool includeDeleted) {
    return impl_->getCtxAndBlkPairsForHierElement(type, blockNodeStr, specStr, std::move(ctxFilter),
                                                  std::move(blkFilter), includeUnbound, includeDeleted);
}
// The caller owns the mappable objects in the answer but not the mapping blocks beside them. The
// pairs hold unique pointers, so the vector can be moved but not copied.
std::vector<std::pair<MappingBlock*, std::unique_ptr<MappableObject>>>
BlkMapManager::getMapBlkAndObjPairsForCtxBlk(VQBlock* ctxBlock, bool includeUnbound, bool includeDeleted) {
    return impl_->getMapBlkAndObjPairsForCtxBlk(ctxBlock, includeUnbound, includeDeleted);
}
// The mapping block is named by its full QID, a text such as "top:5:9", so the caller needs no
// VQBlock pointer for it. The object answered belongs to the caller.
std::unique_ptr<MappableObject> BlkMapManager::getMapObjForMappingCtxAndBlk(
    VQBlock* ctxBlock, const std::string& mapBlkFullQID) {
    return impl_->getMapObjForMappingCtxAndBlk(ctxBlock, mapBlkFullQID);
}
std::unique_ptr<MappableObject> BlkMapManager::getMapObjFromMapBlkWithContext(const VQBlock* mapBlock) {
    return impl_->getMapObjFromMapBlkWithContext(mapBlock);
}
// obj goes on as a raw pointer; this level neither clones nor deletes it.
void BlkMapManager::setMappableObjForCtxAndBlkPair(VQBlock* ctxBlock, const std::string& mapBlkFullQID,
                                                   MappableObject* obj, bool flag) {
    impl_->setMappableObjForCtxAndBlkPair(ctxBlock, mapBlkFullQID, obj, flag);
}

}  // namespace zqk::blkmap

// The block map's single front: a process-wide singleton reached by the host's
// event hooks, the sibling core library, the element model and the block classes.
// Every operation forwards to the implementation object, which holds the state.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "vq/signature_types.hpp"
#include "vq/string.hpp"
#include "zqk/blkmap/block_node.hpp"
#include "zqk/blkmap/enums.hpp"
#include "zqk/blkmap/hier_element.hpp"
#include "zqk/blkmap/hier_element_key.hpp"

class VQBlock;
class VQRootBD;
class VQPrmDesc;
class vqGraph;
class vqPort;
class vqsvDiagnosticImpl;

namespace zqk::blkmap {

class BlkMapManagerImpl;
class MapBlkTag;
class MapCtxTag;
class MappableObject;
class MappingBlock;
class MappingContext;

// Filters of the queries: true keeps the record.
using MappingContextFilter = std::function<bool(const std::shared_ptr<MappingContext>&)>;
using MappingBlockFilter = std::function<bool(const std::shared_ptr<MappingBlock>&)>;

class BlkMapManager {
public:
    // Created on first use and never destroyed. Inline, as every element look-up starts here.
    static BlkMapManager* getInstance() { return instance_ ? instance_ : createInstance(); }

    // ---- Maintenance, clone map and clipboard brackets -------------------------------------------
    // Empties the mapping pools, the element pool and the clone map and forgets the creator, the
    // clipboard source and the copy-by-reference flag; the entry table keeps the entries whose
    // records live on elsewhere, the block-node pool and the clone-operation mode stay.
    void clearMaps();
    void clearBlkCloneMap();
    // Remembers copy as a copy of source (a later call for the same copy wins).
    void blockCloned(VQBlock* source, VQBlock* copy);
    void startCopyToScrapGraph(CopyRefOption option, std::unordered_set<VQBlock*>* blocks);
    void endCopyToScrapGraph(std::unordered_set<VQBlock*>* blocks);
    void startPasteFromScrapGraph(std::unordered_set<VQBlock*>* blocks);
    void endPasteFromScrapGraph(std::unordered_set<VQBlock*>* blocks);
    void startDragAndDrop(std::unordered_set<VQBlock*>* blocks);
    void endDragAndDrop(std::unordered_set<VQBlock*>* blocks);
    void startCustomClone(std::unordered_set<VQBlock*>* blocks);
    void endCustomClone(std::unordered_set<VQBlock*>* blocks);
    void handleEditBatchEvent(VQRootBD* bd, const vqplugin::PluginChangeReport& report);
    void setMappingContextDialogNeedsRefreshFlag(VQBlock* ctxBlock, bool value);
    bool getMappingContextDialogNeedsRefreshFlag(VQBlock* ctxBlock);
    // True also when the block has no context record.
    bool mappingCtxDeleted(const VQBlock* ctxBlock);
    // The context model's name while that model is open in this context block; empty otherwise.
    vqsvString getActiveMdlNameForCtxBlk(const VQBlock* ctxBlock);
    bool isBlockNodeMapEmpty();
    // Whether a block node of that string is pooled; the block and the model are not read.
    bool isBlockDataBeingObserved(const VQBlock* block, std::string blockNodeStr, const VQRootBD* model);
    vqsvDiagnosticImpl* blockQIDChanged(VQBlock* blk, const std::string& oldStr, const std::string& newStr);
    // Prints every table to standard output, whatever the debug-print switch says.
    void debugPrintMaps(const std::string& title);

    // ---- Element pools ---------------------------------------------------------------------------
    // The pooled element under key, made from args as a T when there is none.
    template <class T, class... Args>
    std::shared_ptr<HierElement> getOrCreateHierElement(const std::string& key, Args&&... args);
    // The same with the key in its pieces, which a hit never joins.
    template <class T, class... Args>
    std::shared_ptr<HierElement> getOrCreateHierElement(const HierElementKey& key, Args&&... args);
    std::shared_ptr<HierElement> getOrCreateDefaultHierElement();
    std::shared_ptr<BlockNode> getOrCreateBlockNode(const std::string& blockNodeStr);
    void removeBlockNode(BlockNode* node);
    void removeHierElement(HierElement* element);

    // ---- The sibling creator ---------------------------------------------------------------------
    // New tags the caller owns; null when the sibling library is not available.
    MapBlkTag* createMapBlkTag(MappingBlockType type);
    MapCtxTag* createMapCtxTag(MappingContextType type);
    // The model behind a model-reference block; empty when the sibling library is not available.
    vqsvString getCompRefBdNameForMdlRefBlk(VQBlock* mdlRefBlock);

    // ---- Block addition, deletion and destruction ------------------------------------------------
    vqsvDiagnosticImpl* blockBeingAdded(VQRootBD* bd, VQBlock* blk);
    void scrapGraphCleared();
    vqsvDiagnosticImpl* blockBeingDeleted(VQRootBD* bd, VQBlock* blk);
    vqsvDiagnosticImpl* blockBeingDestroyed(VQRootBD* bd, VQBlock* blk);
    void removeMappingBlockVQBlock(VQBlock* blk);
    void removeMappingContextVQBlock(VQBlock* blk);
    // Erase every entry whose record has the owner of the pointer, which may have expired: the
    // record destructors run these.
    void removeMappingBlock(std::weak_ptr<MappingBlock> blk);
    void removeMappingContext(std::weak_ptr<MappingContext> ctx);

    // ---- Model load, parameter, signal, link and reference events --------------------------------
    vqsvDiagnosticImpl* loadModelComplete(VQRootBD* bd, vqGraph* graph);
    vqsvDiagnosticImpl* BlockParamChanged(VQRootBD* bd, VQBlock* blk, VQPrmDesc* prm);
    void signalNameChanged(VQRootBD* bd, vqPort* port, const vqsvString& name);
    void signalLabelChanged(VQRootBD* bd, vqPort* port, const vqsvString& label);
    void LibraryLinkBroken(VQRootBD* bd, VQBlock* blk);
    void ReferenceBlockInstantiated(VQRootBD* bd, VQBlock* blk);
    void ReferenceBlockReinstantiated(VQRootBD* bd, VQBlock* blk);
    void findAndUpdateHierElementInMaps(std::shared_ptr<HierElement> oldElem,
                                        std::shared_ptr<HierElement> newElem);

    // ---- Save, model close and context switching -------------------------------------------------
    vqsvDiagnosticImpl* modelBeingDestroyed(VQRootBD* bd, vqGraph* graph);
    vqsvDiagnosticImpl* PreModelSave(VQRootBD* bd, const vqsvString& oldName, const vqsvString& newName);
    vqsvDiagnosticImpl* PostModelSave(VQRootBD* bd, const vqsvString& oldName, const vqsvString& newName);
    vqsvDiagnosticImpl* checkBlockDeleteAccess(const VQBlock* blk);
    std::vector<VQRootBD*> checkModelCloseAccess(VQRootBD* bd);
    vqsvDiagnosticImpl* convertStandaloneMdlToContexted(VQRootBD* model, VQBlock* ctxBlock);
    vqsvDiagnosticImpl* convertContextedMdlToStandalone(VQRootBD* model);
    vqsvDiagnosticImpl* switchAllInContextModelsForBD(VQRootBD* bd);

    // ---- Queries and mapping updates -------------------------------------------------------------
    // Existence answers: 0 none, 1 and 2 as the queries define them.
    std::vector<MappingContext*> getContextsReferencingModel(const vqsvString& mdlName,
                                                             MappingContextFilter filter,
                                                             bool includeCommented, bool includeDeleted);
    std::vector<MappingContext*> getContextBlksInBD(const VQRootBD* bd, MappingContextFilter filter,
                                                    bool includeCommented, bool includeDeleted);
    std::vector<MappingBlock*> getMappingBlksInBD(const VQRootBD* bd, MappingBlockFilter filter,
                                                  bool includeCommented, bool includeDeleted);
    std::vector<MappingBlock*> getMappingBlksMappedToElement(ElementType type,
                                                             const std::string& blockNodeStr,
                                                             const std::string& specStr,
                                                             MappingBlockFilter filter, bool includeCommented,
                                                             bool includeDeleted);
    std::vector<VQBlock*> getMappingVQBlocksMappedToElement(ElementType type, const std::string& blockNodeStr,
                                                            const std::string& specStr,
                                                            MappingBlockFilter filter, bool includeCommented,
                                                            bool includeDeleted);
    unsigned mappingBlkExistsForElement(ElementType type, const std::string& blockNodeStr,
                                        const std::string& specStr, MappingBlockFilter filter,
                                        bool includeCommented, bool includeDeleted);
    unsigned mappingBlkExistsForElementInCtx(const VQBlock* ctxBlock, ElementType type,
                                             const std::string& blockNodeStr, const std::string& specStr,
                                             MappingBlockFilter filter, bool includeCommented,
                                             bool includeDeleted);
    unsigned mappingBlkExistsForHierElement(const std::string& hierElementStr, MappingBlockFilter filter,
                                            bool includeCommented, bool includeDeleted);
    unsigned mappingBlkExistsForHierElementInCtx(const std::string& hierElementStr, const VQBlock* ctxBlock,
                                                 MappingBlockFilter filter, bool includeCommented,
                                                 bool includeDeleted);
    std::vector<std::pair<MappingContext*, MappingBlock*>> getCtxAndBlkPairsForHierElement(
        ElementType type, const std::string& blockNodeStr, const std::string& specStr,
        MappingContextFilter ctxFilter, MappingBlockFilter blkFilter, bool includeUnbound,
        bool includeDeleted);
    std::vector<std::pair<MappingBlock*, std::unique_ptr<MappableObject>>> getMapBlkAndObjPairsForCtxBlk(
        VQBlock* ctxBlock, bool includeUnbound, bool includeDeleted);
    std::unique_ptr<MappableObject> getMapObjForMappingCtxAndBlk(VQBlock* ctxBlock,
                                                                 const std::string& mapBlkFullQID);
    std::unique_ptr<MappableObject> getMapObjFromMapBlkWithContext(const VQBlock* mapBlock);
    // Takes obj over; the flag is not read.
    void setMappableObjForCtxAndBlkPair(VQBlock* ctxBlock, const std::string& mapBlkFullQID,
                                        MappableObject* obj, bool flag);

    BlkMapManagerImpl* getImpl() const { return impl_; }

private:
    BlkMapManager();
    ~BlkMapManager();
    static BlkMapManager* createInstance();
    friend bool managerCreated();
    BlkMapManager(const BlkMapManager&) = delete;
    BlkMapManager& operator=(const BlkMapManager&) = delete;

    // The two halves of getOrCreateHierElement that need the pool.
    std::shared_ptr<HierElement> findPooledHierElement(const HierElementKey& key, bool& found);
    std::shared_ptr<HierElement> poolNewHierElement(std::unique_ptr<HierElement> element);

    // A plain pointer: calls into the library never overlap, and the singleton is never destroyed,
    // so elements and records released during static destruction still find it.
    static BlkMapManager* instance_;
    BlkMapManagerImpl* impl_;
};

template <class T, class... Args>
std::shared_ptr<HierElement> BlkMapManager::getOrCreateHierElement(const std::string& key, Args&&... args) {
    return getOrCreateHierElement<T>(HierElementKey(key), std::forward<Args>(args)...);
}

template <class T, class... Args>
std::shared_ptr<HierElement> BlkMapManager::getOrCreateHierElement(const HierElementKey& key,
                                                                   Args&&... args) {
    bool found = false;
    // One named result on every path, built in the caller's place: a hit is not copied on its way out.
    std::shared_ptr<HierElement> element = findPooledHierElement(key, found);
    if (!found)
        element = poolNewHierElement(std::unique_ptr<HierElement>(new T(std::forward<Args>(args)...)));
    return element;
}

}  // namespace zqk::blkmap

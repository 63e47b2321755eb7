// The registry's state, held by the manager singleton, and the operations that
// work on it. The facade BlkMapManager forwards to these.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

// Private headers by relative path, so that targets without the source root on their include
// path (the benchmarks) can include this one too.
#include "blk_map_entry_table.hpp"
#include "element/block_node_pool.hpp"
#include "element/hier_element_pool.hpp"
#include "mapping_block_pool.hpp"
#include "mapping_context_pool.hpp"
#include "vq/array.hpp"
#include "vq/signature_types.hpp"
#include "vq/string.hpp"
#include "zqk/blkmap/blkmap_manager.hpp"

class VQPrmDesc;
class vqPort;
class vqsvDiagnosticImpl;

namespace zqk::blkmap {

class BlkMapUtilCreator;
class MapBlkTag;
class MapCtxTag;
class MappableObject;

// Which clipboard or clone operation is in progress. A start operation sets its
// mode whatever the current one; every end operation sets None. Brackets do not nest.
enum class CloneOperationMode : int {
    None = 0,
    CopyToScrapGraph = 1,
    PasteFromScrapGraph = 2,
    DragAndDrop = 3,
    CustomClone = 4,
};

// From a block made as a copy to the block it was copied from.
using BlkCloneMap = std::unordered_map<VQBlock*, VQBlock*>;

// How a block's block nodes change with the block (the kind argument of the block-node updates).
constexpr int kBlockNodeDestroyed = 0;  // gone: deleted, and the node lets go of the block
constexpr int kBlockNodeDeleted = 1;    // removed, may come back: deleted, the node keeps the block
constexpr int kBlockNodeLive = 2;
constexpr int kBlockNodeDetached = 3;  // the node lets go of the block, nothing else

class BlkMapManagerImpl {
public:
    BlkMapManagerImpl() = default;
    BlkMapManagerImpl(const BlkMapManagerImpl&) = delete;
    BlkMapManagerImpl& operator=(const BlkMapManagerImpl&) = delete;

    // ---- State, in this order ------------------------------------------------------------------
    BlkMapEntryTable entryTable;
    MappingBlockPool mappingBlockPool;
    MappingContextPool mappingContextPool;
    BlockNodePool blockNodePool;
    HierElementPool hierElementPool;
    BlkCloneMap blkCloneMap;
    BlkMapUtilCreator* creator = nullptr;  // never destroyed here
    vqsvString scrapSrcMdlName;
    CloneOperationMode cloneOperationMode = CloneOperationMode::None;
    bool copyByRef = false;
    bool debugPrintEnabled = false;  // nothing in the library sets it

    // ---- The sibling creator ---------------------------------------------------------------------
    // The held creator, or one loaded now; null (and tried again next time) when the sibling
    // library or its factory cannot be found or the factory answers null.
    BlkMapUtilCreator* getBlkMapUtilCreator();
    MapBlkTag* createMapBlkTag(MappingBlockType type);
    MapCtxTag* createMapCtxTag(MappingContextType type);
    vqsvString getCompRefBdNameForMdlRefBlk(VQBlock* mdlRefBlock);

    // ---- Lifecycle, clone map, clipboard brackets ------------------------------------------------
    void clearMaps();
    void clearBlkCloneMap() { blkCloneMap.clear(); }
    void blockCloned(VQBlock* source, VQBlock* copy);
    // Drops the pairs naming the block, either way round: it is about to die, or its record is gone
    // and nothing will tell the registry when it dies. Nothing reads a block through the map after.
    void forgetClonesOf(const VQBlock* blk);
    void startCopyToScrapGraph(CopyRefOption option, std::unordered_set<VQBlock*>* blocks);
    void endCopyToScrapGraph(std::unordered_set<VQBlock*>* blocks);
    void startPasteFromScrapGraph(std::unordered_set<VQBlock*>* blocks);
    void endPasteFromScrapGraph(std::unordered_set<VQBlock*>* blocks);
    void startDragAndDrop(std::unordered_set<VQBlock*>* blocks);
    void endDragAndDrop(std::unordered_set<VQBlock*>* blocks);
    void startCustomClone(std::unordered_set<VQBlock*>* blocks);
    void endCustomClone(std::unordered_set<VQBlock*>* blocks);
    void handleEditBatchEvent(VQRootBD* bd, const vqplugin::PluginChangeReport& report);

    // ---- Dialog-refresh flags and small queries --------------------------------------------------
    void markContextDialogsForRefresh();
    void setMappingContextDialogNeedsRefreshFlag(VQBlock* ctxBlock, bool value);
    bool getMappingContextDialogNeedsRefreshFlag(VQBlock* ctxBlock) const;
    bool mappingCtxDeleted(const VQBlock* ctxBlock) const;
    vqsvString getActiveMdlNameForCtxBlk(const VQBlock* ctxBlock) const;

    // ---- Helpers the event handlers share --------------------------------------------------------
    void refreshEntryBlockAppearance(const BlkMapEntry& entry);
    // Joins next onto accumulated when next is not null, holds an item and is not accumulated
    // itself; the join takes next over and sets it to null. Otherwise both are left as they were
    // and next is still the caller's to discard.
    static void appendDiagnostic(vqsvDiagnosticImpl*& accumulated, vqsvDiagnosticImpl*& next);
    static bool isTestingHarnessStub(const VQBlock* block);

    // ---- Entry removal by record (run from the record destructors) ------------------------------
    void removeMappingBlock(std::weak_ptr<MappingBlock> blk);
    void removeMappingContext(std::weak_ptr<MappingContext> ctx);

    // The record each row of a context's stored table was written from, for the tables this process
    // wrote into model files: by the context's element string, then by the row's element string.
    // Taken when the host says the file was written; tables from elsewhere have no entry.
    struct RowSource {
        std::weak_ptr<MappingBlock> record;
        std::shared_ptr<const bool> discarded;
    };
    using RowSourceTable = std::unordered_map<std::string, RowSource>;
    std::unordered_map<std::string, RowSourceTable> rowSources;
    // The tables of the save under way, until the host says the file was written.
    struct StoredTable {
        std::weak_ptr<MappingContext> ctx;
        RowSourceTable rows;
    };
    std::vector<StoredTable> pendingTables;

    // The names of the models each context block has open in its context, as the switch opened
    // them. The block's context-model parameter may change while a model is open in it (while its
    // diagram loads or saves), and another model may then be opened in it too, so that parameter
    // alone does not find them again.
    std::unordered_map<const VQBlock*, std::vector<vqsvString>> openContextModelNames;
    void noteOpenedIn(const VQBlock* ctxBlock, const VQRootBD* model);
    void noteLeft(const VQBlock* ctxBlock, const vqsvString& modelName);
    // The loaded models open in the context block's context: the one its record names, and those
    // the switch opened in it.
    std::vector<VQRootBD*> modelsOpenIn(const VQBlock* ctxBlock, const MappingContext* ctx) const;
    // The model leaves the context it is open in without a switch-out (the context block or its
    // model goes): it is standalone, and the blocks the context took are redrawn so.
    void releaseFromContext(VQRootBD* model);

    // ---- Block addition, block-node liveness, clipboard copies -----------------------------------
    vqsvDiagnosticImpl* blockBeingAdded(VQRootBD* bd, VQBlock* blk, bool bulk, VQBlock* referenceBlock);
    vqsvDiagnosticImpl* addBlocksInGraph(VQRootBD* bd, vqGraph* graph, VQBlock* referenceBlock);
    void loadContextMappings(const std::shared_ptr<MappingContext>& ctx);
    // The record a row of a context's stored table maps (made when none exists yet); null when the
    // row maps nothing any more. sources: the records this process wrote the table's rows from, or
    // null for a table from elsewhere.
    std::shared_ptr<MappingBlock> recordOfStoredRow(const RowSourceTable* sources,
                                                    const std::shared_ptr<HierElement>& element,
                                                    MappingBlockType type);
    void updateBlockNodesByQID(VQBlock* blk, int kind);
    void updateBlockNodesByBlock(VQBlock* blk, int kind);
    void refreshHierElementEntries(HierElement* elem);
    void copyBlockMappingsToScrapGraph(VQBlock* blk);
    void scrapGraphCleared();

    // The steps of an added block (blockBeingAdded) and the copies it makes.
    void addContextBlock(VQRootBD* bd, VQBlock* blk, bool bulk);
    // The record of the block, no longer deleted; null when the block has none.
    std::shared_ptr<MappingBlock> reviveMappingBlock(VQBlock* blk);
    // A record for a block that has none: bound from a stored one, copied from its clone source or new.
    std::shared_ptr<MappingBlock> addMappingBlock(VQRootBD* bd, VQBlock* blk, bool bulk);
    // Binds a stored or unbound record of the block's element string to the block; null when
    // there is none free to bind.
    std::shared_ptr<MappingBlock> bindStoredMappingBlock(VQRootBD* bd, VQBlock* blk);
    // A default entry of the record with every context of bd that accepts it and is not listed.
    void addDefaultEntries(VQRootBD* bd, const std::shared_ptr<MappingBlock>& record,
                           const std::set<const MappingContext*>& alreadyMapped);
    // A default entry of the context with every mapping block of its loaded context model that it
    // has none with.
    void addDefaultEntriesOfOpenContextModel(const std::shared_ptr<MappingContext>& ctx);
    void refreshElementsOf(const BlockNode& node);

    // ---- Block deletion and destruction ----------------------------------------------------------
    vqsvDiagnosticImpl* blockBeingDeleted(VQRootBD* bd, VQBlock* blk);
    vqsvDiagnosticImpl* blockBeingDestroyed(VQRootBD* bd, VQBlock* blk);
    vqsvDiagnosticImpl* destroyBlocksInGraph(VQRootBD* bd, vqGraph* graph, VQBlock* referenceBlock);
    void removeMappingBlockVQBlock(VQBlock* blk);
    void removeMappingContextVQBlock(VQBlock* blk);

    // Erases every context record of the block, letting go of any context model open in it.
    void dropContextRecordsOf(VQBlock* blk);
    void unbindMappingBlockRecordsOf(VQBlock* blk);

    // ---- Model load, parameter, signal, QID, link and reference events --------------------------
    vqsvDiagnosticImpl* loadModelComplete(VQRootBD* bd, vqGraph* graph);
    void rebindContextToModel(const std::shared_ptr<MappingContext>& ctx, std::string s);
    void removeUnsavedEntriesOfContext(const std::shared_ptr<MappingContext>& ctx);
    // shownAsWarning, when given, says whether the answer was shown to the user as a warning already
    // (the host hook must not show it a second time).
    vqsvDiagnosticImpl* BlockParamChanged(VQRootBD* bd, VQBlock* blk, VQPrmDesc* prm,
                                          bool* shownAsWarning = nullptr);
    void signalNameChanged(VQRootBD* bd, vqPort* port, const vqsvString& name);
    void signalLabelChanged(VQRootBD* bd, vqPort* port, const vqsvString& label);
    void forwardSignalChangeToTags(vqPort* port, vqsvString name, vqsvString label);
    void findAndUpdateHierElementInMaps(std::shared_ptr<HierElement> oldElem,
                                        std::shared_ptr<HierElement> newElem);
    vqsvDiagnosticImpl* blockQIDChanged(VQBlock* blk, const std::string& oldStr, const std::string& newStr);
    void LibraryLinkBroken(VQRootBD* bd, VQBlock* blk);
    void ReferenceBlockInstantiated(VQRootBD* bd, VQBlock* blk);
    void ReferenceBlockReinstantiated(VQRootBD* bd, VQBlock* blk);

    // The host-language call that closes the dialogs of a context block; its diagnostic, if any.
    vqsvDiagnosticImpl* closeContextDialogs(VQBlock* ctxBlock);
    // A reference block and its contents added as its instantiation brings them; the join of the adds.
    vqsvDiagnosticImpl* addReferenceBlock(VQRootBD* bd, VQBlock* blk);
    // Redraws what maps through the reference block q, flags the dialogs and throws what the adds
    // and destroys reported.
    void finishReferenceEvent(const std::string& q, vqsvDiagnosticImpl* joined);

    // ---- Save and model close --------------------------------------------------------------------
    vqsvDiagnosticImpl* PreModelSave(VQRootBD* bd, const vqsvString& oldName, const vqsvString& newName);
    vqsvDiagnosticImpl* PostModelSave(VQRootBD* bd, const vqsvString& oldName, const vqsvString& newName);
    vqsvDiagnosticImpl* modelBeingDestroyed(VQRootBD* bd, vqGraph* graph);
    vqsvDiagnosticImpl* checkBlockDeleteAccess(const VQBlock* blk);
    std::vector<VQRootBD*> checkModelCloseAccess(VQRootBD* bd);
    vqsvDiagnosticImpl* switchAllInContextModelsForBD(VQRootBD* bd);
    std::vector<VQRootBD*> getOpenContextModelsForBD(VQRootBD* bd);
    void storeContextMappings(const std::shared_ptr<MappingContext>& ctx);
    void closeDialogForContext(vqsvDiagnosticImpl*& accumulated, const std::shared_ptr<MappingContext>& ctx);
    // Switches a model open in a context back to standalone; the error that stopped it, or null.
    vqsvDiagnosticImpl* switchOutOfContext(VQRootBD* model);
    vqsvDiagnosticImpl* saveUnderNewName(VQRootBD* bd, const vqsvString& oldName, const vqsvString& newName);
    vqsvDiagnosticImpl* savePlainly(const vqsvString& name);
    // After a plain save of the model: its mapping blocks in the file are saved under the elements
    // they have now; the removed and destroyed ones, which the file lacks, are not saved.
    void markModelSaved(const vqsvString& mdlName);
    // The current object of each entry becomes a registered clone of its snapshot.
    void revertToSnapshots(const std::vector<std::uint32_t>& entryIDs);
    // No block node keeps the address of the closing model or of any block in it.
    void forgetHostObjectsOf(VQRootBD* bd);

    // ---- Queries and mapping updates -------------------------------------------------------------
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
    void setMappableObjForCtxAndBlkPair(VQBlock* ctxBlock, const std::string& mapBlkFullQID,
                                        MappableObject* obj, bool flag);
    // The existence queries with and without a context block (null: any context).
    unsigned mappingBlkExistsForHierElementImpl(const std::string& hierElementStr, const VQBlock* ctxBlock,
                                                const MappingBlockFilter& filter, bool includeCommented,
                                                bool includeDeleted);
    unsigned mappingBlkExistsForElementImpl(const VQBlock* ctxBlock, ElementType type,
                                            const std::string& blockNodeStr, const std::string& specStr,
                                            const MappingBlockFilter& filter, bool includeCommented,
                                            bool includeDeleted);

    // ---- Debug dumps -----------------------------------------------------------------------------
    void printDebugMaps(const std::string& title, bool force);
    void printDebugMapsDefault();

    // ---- Host-language calls and context switching -----------------------------------------------
    // Run a host-language function by name with one input and never throw: a failure answers the
    // function's diagnostic, an exception the diagnostic the host makes of it, and an exception the
    // host cannot describe a diagnostic without items (still a failure, which appendDiagnostic does
    // not take, so the caller discards it). The input is destroyed when the call returns. With a
    // result, the output holder takes the function's output only on success (empty when it gave
    // none); on failure it keeps what it held and the output is destroyed.
    vqsvDiagnosticImpl* callHostFunction(const std::string& functionName, matrix::unique_array input);
    vqsvDiagnosticImpl* callHostFunctionWithResult(const std::string& functionName,
                                                   matrix::unique_array input, matrix::unique_array& output);
    vqsvDiagnosticImpl* convertStandaloneMdlToContexted(VQRootBD* model, VQBlock* ctxBlock);
    vqsvDiagnosticImpl* convertContextedMdlToStandalone(VQRootBD* model);

    // ---- Block nodes of blocks that moved or went --------------------------------------------------
    // The pooled node of the string and every pooled node below it in the same item ("top:5",
    // "top:5:3"); none when no node has the string.
    std::vector<std::shared_ptr<BlockNode>> nodesUnder(const std::string& prefix) const;
    // The nodes under oldPrefix let go of their objects, each handing its object to the node of the
    // same string under newPrefix when that one holds nothing: the objects' strings changed so.
    void handOverNodes(const std::string& oldPrefix, const std::string& newPrefix);
    // Every node of the model, and of every block of it, removed ones included, lets go.
    void releaseNodesOfModel(const std::string& modelName);
    // Every node holding the object lets go of it.
    void releaseNodesOf(const VQSVQZObjectBase* obj);

private:
    // The pooled elements whose path ends at the node of that string (the same object reached
    // through every model-reference path that leads to it); none when no such node is pooled.
    std::vector<std::shared_ptr<HierElement>> elementsEndingAt(const std::string& nodeStr) const;
};

// Whether the singleton has been made; asking does not make it.
bool managerCreated();

}  // namespace zqk::blkmap

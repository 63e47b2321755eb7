// What is mapped where, asked by the host and the sibling library, and the one write among them:
// setting what a mapping block maps to in one context.
//
// Filters, tags and mappable objects are outside code that may call back into the registry, so
// every query first collects what it will judge (held through shared owners) and only then calls
// them; no index of a pool or of the entry table is being walked while they run.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "registry/blkmap_manager_impl.hpp"
#include "registry/entry_gathering.hpp"
#include "vq/block.hpp"
#include "vq/compile.hpp"
#include "vq/diagram.hpp"
#include "vq/graph.hpp"
#include "zqk/blkmap/block_classification.hpp"
#include "zqk/blkmap/block_node.hpp"
#include "zqk/blkmap/hier_block.hpp"
#include "zqk/blkmap/hier_element.hpp"
#include "zqk/blkmap/hierarchy_walks.hpp"
#include "zqk/blkmap/map_blk_tag.hpp"
#include "zqk/blkmap/map_ctx_tag.hpp"
#include "zqk/blkmap/mappable_object.hpp"
#include "zqk/blkmap/mapping_block.hpp"
#include "zqk/blkmap/mapping_context.hpp"
#include "zqk/blkmap/qid_utils.hpp"

namespace zqk::blkmap {

namespace {

// The host's state bit of a context block that, while a compilation runs, has a mapping set
// during it kept in a new entry.
constexpr unsigned kCompileKeepsMappingFlag = 0x20;

template <class Range>
std::vector<typename Range::value_type> collect(const Range& range) {
    return std::vector<typename Range::value_type>(range.begin(), range.end());
}

bool commented(const VQBlock* block) { return sharedutils::BlockIsInCommentedBlock(block); }

// A record made for a block copied into the clipboard graph: it has a block but no model.
bool isClipboardCopy(const MappingBlock& b) { return !b.rootBD && b.mapVQBlk; }
bool isClipboardCopy(const MappingContext& c) { return !c.rootBD; }

bool modelLoaded(const vqsvString& mdlName) {
    return vqBlockDiagramSet::nameToBlockDiagram(mdlName) != nullptr;
}

// The mapping-block record of the block with that full QID: the record of the block the QID names
// now when it has one (a removed twin may have left a record under the same string), else the
// first record of the string; empty when there is none.
std::shared_ptr<MappingBlock> recordOfQID(const MappingBlockPool& pool, const std::string& fullQID) {
    // Every block without a QID has the element string "BLK|": an empty QID names no one block.
    if (fullQID.empty()) return nullptr;
    if (const VQBlock* block = sharedutils::getBlockFromFullQID(fullQID))
        if (std::shared_ptr<MappingBlock> own = pool.findMappingBlockByBlock(block)) return own;
    auto found = pool.byHierElementStr(HierBlock::constructHierBlockStr(fullQID));
    return found.empty() ? nullptr : *found.begin();
}

// A context maps the blocks of its context model, and only with a tag to say which types it takes.
bool mapsBlocksOf(const MappingContext& ctx, const MappingBlock& b) {
    return ctx.tag && b.rootGraph != vqGraph::getClipboardGraph() && !b.mdlName.empty() &&
           b.mdlName == ctx.ctxMdlName;
}

std::unique_ptr<MappableObject> defaultObjectOf(const MappingBlock& b) {
    return std::unique_ptr<MappableObject>(b.tag ? b.tag->createDefaultMappableObject() : nullptr);
}

std::unique_ptr<MappableObject> registeredCloneOf(const BlkMapEntry& e) {
    return std::unique_ptr<MappableObject>(e.MapObj ? e.MapObj->clone(false) : nullptr);
}

// The current object of the first entry of the record whose context block is ctxBlock, as a clone
// registered with its elements; empty when no entry has that context block.
std::unique_ptr<MappableObject> objectInContext(const BlkMapEntryTable& table,
                                                const std::shared_ptr<MappingBlock>& b,
                                                const VQBlock* ctxBlock) {
    for (const BlkMapEntry& e : table.entriesOfMappingBlock(b)) {
        std::shared_ptr<MappingContext> c = e.MapCtx.lock();
        // Answered at once: nothing of the walk is used after the clone.
        if (c && c->ctxVQBlk == ctxBlock && e.MapObj) return registeredCloneOf(e);
    }
    return nullptr;
}

// Lists the object in the cache of every element it holds, as a clone made with detached false
// is listed: the queries by element reach an entry's object only through those caches. Listing
// that fails part way takes back what it listed.
void listWithElements(MappableObject& obj) {
    const auto& elements = obj.getHierElements();
    std::vector<HierElement*> listedHere;
    listedHere.reserve(elements.size());
    try {
        for (const auto& element : elements) {
            if (!element || element->getMapObjCache().count(&obj) != 0) continue;
            element->insertMapObjCache(&obj);
            listedHere.push_back(element.get());
        }
    } catch (...) {
        for (HierElement* element : listedHere) element->removeMapObjCache(&obj);
        throw;
    }
}

// One entry that an element's map-object cache led to, with both its records held.
struct ReachedEntry {
    std::shared_ptr<MappingContext> ctx;
    std::shared_ptr<MappingBlock> blk;
    // The entry's current object is the very object the element listed, not a clone of it that a
    // caller holds.
    bool ownObject;
};

// The entries of every object the element lists, in the cache's order; objects whose ID names no
// entry are passed over.
void collectEntriesOf(const HierElement& element, const BlkMapEntryTable& table,
                      std::vector<ReachedEntry>& reached) {
    for (MappableObject* obj : element.getMapObjCache()) {
        const BlkMapEntry* e = table.findByEntryID(obj->getMapObjID());
        if (!e) continue;
        std::shared_ptr<MappingContext> ctx = e->MapCtx.lock();
        std::shared_ptr<MappingBlock> blk = e->MapBlk.lock();
        if (ctx && blk) reached.push_back({std::move(ctx), std::move(blk), e->MapObj == obj});
    }
}

// The entries that map the element of that type and spec string among the given elements, in
// their order.
std::vector<ReachedEntry> entriesMapping(const std::vector<std::shared_ptr<HierElement>>& elements,
                                         ElementType type, const std::string& specStr,
                                         const HierElementPool& pool, const BlkMapEntryTable& table) {
    std::vector<ReachedEntry> reached;
    for (const auto& element : elements) {
        if (element->getHierElementType() != type || element->getHierElementSpecStr() != specStr) continue;
        if (!pool.contains(element.get())) continue;
        collectEntriesOf(*element, table, reached);
    }
    return reached;
}

// 0: the entry does not count; 1: it counts only for a model that is not loaded; 2: a live
// mapping block maps the element.
unsigned judgeExistence(const ReachedEntry& r, const VQBlock* ctxBlock, const MappingBlockFilter& filter,
                        bool includeCommented, bool includeDeleted) {
    const MappingBlock& b = *r.blk;
    if (ctxBlock && r.ctx->ctxVQBlk != ctxBlock) return 0;
    // A copy in the clipboard maps nothing in any model, whatever its original did.
    if (isClipboardCopy(*r.ctx) || isClipboardCopy(b)) return 0;
    if (!filter(r.blk)) return 0;
    if (!b.mapVQBlk || (b.deleted && !includeDeleted)) return modelLoaded(b.mdlName) ? 0 : 1;
    if (!includeCommented && commented(b.mapVQBlk)) return modelLoaded(b.mdlName) ? 0 : 1;
    return 2;
}

unsigned existence(const std::vector<ReachedEntry>& reached, const VQBlock* ctxBlock,
                   const MappingBlockFilter& filter, bool includeCommented, bool includeDeleted) {
    unsigned answer = 0;
    for (const ReachedEntry& r : reached) {
        const unsigned judged = judgeExistence(r, ctxBlock, filter, includeCommented, includeDeleted);
        if (judged == 2) return 2;
        if (judged == 1) answer = 1;
    }
    return answer;
}

// The records of a record-pool look-up that pass, tested in this order: a diagram (when asked
// for), the filter, the deleted mark, the block's commented state.
template <class Record, class Filter>
std::vector<Record*> passingRecords(const std::vector<std::shared_ptr<Record>>& records,
                                    VQBlock* Record::*block, bool needDiagram, const Filter& filter,
                                    bool includeCommented, bool includeDeleted) {
    std::vector<Record*> passed;
    for (const auto& r : records) {
        if (needDiagram && !r->rootBD) continue;
        if (!filter(r)) continue;
        if (r->deleted && !includeDeleted) continue;
        if (!includeCommented && commented((*r).*block)) continue;
        passed.push_back(r.get());
    }
    return passed;
}

}  // namespace

// ---- Record lists --------------------------------------------------------------------------------

std::vector<MappingContext*> BlkMapManagerImpl::getContextsReferencingModel(const vqsvString& mdlName,
                                                                            MappingContextFilter filter,
                                                                            bool includeCommented,
                                                                            bool includeDeleted) {
    if (mdlName.empty()) return {};
    // A clipboard copy has no diagram and is never listed.
    return passingRecords(collect(mappingContextPool.byCtxMdlName(mdlName)), &MappingContext::ctxVQBlk, true,
                          filter, includeCommented, includeDeleted);
}

std::vector<MappingContext*> BlkMapManagerImpl::getContextBlksInBD(const VQRootBD* bd,
                                                                   MappingContextFilter filter,
                                                                   bool includeCommented,
                                                                   bool includeDeleted) {
    if (!bd) return {};
    return passingRecords(collect(mappingContextPool.byMdlName(bd->getName())), &MappingContext::ctxVQBlk,
                          false, filter, includeCommented, includeDeleted);
}

std::vector<MappingBlock*> BlkMapManagerImpl::getMappingBlksInBD(const VQRootBD* bd,
                                                                 MappingBlockFilter filter,
                                                                 bool includeCommented, bool includeDeleted) {
    if (!bd) return {};
    // A record without a block is not commented out: it is listed with includeCommented false.
    return passingRecords(collect(mappingBlockPool.byMdlName(bd->getName())), &MappingBlock::mapVQBlk, false,
                          filter, includeCommented, includeDeleted);
}

// ---- The element walk ----------------------------------------------------------------------------

std::vector<std::shared_ptr<HierElement>> BlkMapManagerImpl::elementsEndingAt(
    const std::string& nodeStr) const {
    std::vector<std::shared_ptr<HierElement>> found;
    // Looked up, never made: a query leaves the pools as it found them, and a node that is not
    // pooled has no elements.
    std::shared_ptr<BlockNode> node = blockNodePool.findByNodeStr(nodeStr);
    if (!node) return found;
    for (const auto& weak : node->getHierElemsEndingHere())
        if (std::shared_ptr<HierElement> element = weak.lock()) found.push_back(std::move(element));
    return found;
}

std::vector<MappingBlock*> BlkMapManagerImpl::getMappingBlksMappedToElement(
    ElementType type, const std::string& blockNodeStr, const std::string& specStr, MappingBlockFilter filter,
    bool includeCommented, bool includeDeleted) {
    const std::vector<ReachedEntry> reached =
        entriesMapping(elementsEndingAt(blockNodeStr), type, specStr, hierElementPool, entryTable);
    // Once per entry: a mapping block that two contexts map (or an entry whose object a caller
    // holds a clone of) is listed again each time.
    std::vector<MappingBlock*> listed;
    for (const ReachedEntry& r : reached) {
        const MappingBlock& b = *r.blk;
        if (!b.rootBD) continue;
        if (!filter(r.blk)) continue;
        if (b.deleted && !includeDeleted) continue;
        if (!includeCommented && commented(b.mapVQBlk)) continue;
        listed.push_back(r.blk.get());
    }
    return listed;
}

std::vector<VQBlock*> BlkMapManagerImpl::getMappingVQBlocksMappedToElement(
    ElementType type, const std::string& blockNodeStr, const std::string& specStr, MappingBlockFilter filter,
    bool includeCommented, bool includeDeleted) {
    const std::vector<ReachedEntry> reached =
        entriesMapping(elementsEndingAt(blockNodeStr), type, specStr, hierElementPool, entryTable);
    std::vector<VQBlock*> listed;
    for (const ReachedEntry& r : reached) {
        const MappingBlock& b = *r.blk;
        if (!b.rootBD) continue;
        if (!b.mapVQBlk) continue;
        if (!filter(r.blk)) continue;
        if (b.deleted && !includeDeleted) continue;
        if (!includeCommented && commented(b.mapVQBlk)) continue;
        listed.push_back(b.mapVQBlk);
    }
    return listed;
}

std::vector<std::pair<MappingContext*, MappingBlock*>> BlkMapManagerImpl::getCtxAndBlkPairsForHierElement(
    ElementType type, const std::string& blockNodeStr, const std::string& specStr,
    MappingContextFilter ctxFilter, MappingBlockFilter blkFilter, bool includeUnbound, bool includeDeleted) {
    const std::vector<ReachedEntry> reached =
        entriesMapping(elementsEndingAt(blockNodeStr), type, specStr, hierElementPool, entryTable);
    std::vector<std::pair<MappingContext*, MappingBlock*>> pairs;
    for (const ReachedEntry& r : reached) {
        // A clone a caller holds leads to its entry again; each pair is named once.
        if (!r.ownObject) continue;
        const MappingBlock& b = *r.blk;
        if (!r.ctx->rootBD) continue;
        // Neither is a mapping block in a model.
        if (isClipboardCopy(b)) continue;
        if (!ctxFilter(r.ctx)) continue;
        if (!blkFilter(r.blk)) continue;
        if (!b.mapVQBlk && !includeUnbound) continue;
        // An unbound record is taken with includeUnbound whatever its deleted mark.
        if (b.mapVQBlk && b.deleted && !includeDeleted) continue;
        pairs.emplace_back(r.ctx.get(), r.blk.get());
    }
    return pairs;
}

// ---- Existence -----------------------------------------------------------------------------------

unsigned BlkMapManagerImpl::mappingBlkExistsForElementImpl(const VQBlock* ctxBlock, ElementType type,
                                                           const std::string& blockNodeStr,
                                                           const std::string& specStr,
                                                           const MappingBlockFilter& filter,
                                                           bool includeCommented, bool includeDeleted) {
    return existence(
        entriesMapping(elementsEndingAt(blockNodeStr), type, specStr, hierElementPool, entryTable), ctxBlock,
        filter, includeCommented, includeDeleted);
}

unsigned BlkMapManagerImpl::mappingBlkExistsForHierElementImpl(const std::string& hierElementStr,
                                                               const VQBlock* ctxBlock,
                                                               const MappingBlockFilter& filter,
                                                               bool includeCommented, bool includeDeleted) {
    if (hierElementStr.empty()) return 0;
    bool found = false;
    std::shared_ptr<HierElement> pooled = hierElementPool.find(hierElementStr, found);
    std::shared_ptr<HierElement> element = pooled ? pooled->getSPtrFromSelf() : nullptr;
    if (!element) return 0;
    std::vector<ReachedEntry> reached;
    collectEntriesOf(*element, entryTable, reached);
    return existence(reached, ctxBlock, filter, includeCommented, includeDeleted);
}

unsigned BlkMapManagerImpl::mappingBlkExistsForElement(ElementType type, const std::string& blockNodeStr,
                                                       const std::string& specStr, MappingBlockFilter filter,
                                                       bool includeCommented, bool includeDeleted) {
    return mappingBlkExistsForElementImpl(nullptr, type, blockNodeStr, specStr, filter, includeCommented,
                                          includeDeleted);
}

unsigned BlkMapManagerImpl::mappingBlkExistsForElementInCtx(const VQBlock* ctxBlock, ElementType type,
                                                            const std::string& blockNodeStr,
                                                            const std::string& specStr,
                                                            MappingBlockFilter filter, bool includeCommented,
                                                            bool includeDeleted) {
    return mappingBlkExistsForElementImpl(ctxBlock, type, blockNodeStr, specStr, filter, includeCommented,
                                          includeDeleted);
}

unsigned BlkMapManagerImpl::mappingBlkExistsForHierElement(const std::string& hierElementStr,
                                                           MappingBlockFilter filter, bool includeCommented,
                                                           bool includeDeleted) {
    return mappingBlkExistsForHierElementImpl(hierElementStr, nullptr, filter, includeCommented,
                                              includeDeleted);
}

unsigned BlkMapManagerImpl::mappingBlkExistsForHierElementInCtx(const std::string& hierElementStr,
                                                                const VQBlock* ctxBlock,
                                                                MappingBlockFilter filter,
                                                                bool includeCommented, bool includeDeleted) {
    return mappingBlkExistsForHierElementImpl(hierElementStr, ctxBlock, filter, includeCommented,
                                              includeDeleted);
}

// ---- Objects of a context ------------------------------------------------------------------------

std::vector<std::pair<MappingBlock*, std::unique_ptr<MappableObject>>>
BlkMapManagerImpl::getMapBlkAndObjPairsForCtxBlk(VQBlock* ctxBlock, bool includeUnbound,
                                                 bool includeDeleted) {
    std::vector<std::pair<MappingBlock*, std::unique_ptr<MappableObject>>> pairs;
    if (!ctxBlock) return pairs;
    std::shared_ptr<MappingContext> ctx = mappingContextPool.findMappingContextByBlock(ctxBlock);
    if (!ctx) return pairs;
    const vqGraph* clipboard = vqGraph::getClipboardGraph();
    // By ID, each looked up again when its turn comes: a clone is outside code.
    for (std::uint32_t id : entryIDsOfContext(entryTable, ctx)) {
        const BlkMapEntry* e = entryTable.findByEntryID(id);
        std::shared_ptr<MappingBlock> b = e ? e->MapBlk.lock() : nullptr;
        // A copy waiting on the clipboard is in no model: the context maps no such block.
        if (!b || b->rootGraph == clipboard) continue;
        if ((includeUnbound || b->mapVQBlk) && (includeDeleted || !b->deleted)) {
            std::unique_ptr<MappableObject> obj = registeredCloneOf(*e);
            pairs.emplace_back(b.get(), std::move(obj));
        }
    }
    return pairs;
}

std::unique_ptr<MappableObject> BlkMapManagerImpl::getMapObjForMappingCtxAndBlk(
    VQBlock* ctxBlock, const std::string& mapBlkFullQID) {
    std::shared_ptr<MappingBlock> b = recordOfQID(mappingBlockPool, mapBlkFullQID);
    // Without a record there is no tag to make a default object of.
    if (!b) return nullptr;
    if (std::unique_ptr<MappableObject> mapped = objectInContext(entryTable, b, ctxBlock)) return mapped;
    return defaultObjectOf(*b);
}

std::unique_ptr<MappableObject> BlkMapManagerImpl::getMapObjFromMapBlkWithContext(const VQBlock* mapBlock) {
    if (!mapBlock) return nullptr;
    const VQRootBD* bd = mapBlock->getPlatformInfo().getGrBlockDiagram();
    std::shared_ptr<MappingBlock> b = mappingBlockPool.findMappingBlockByBlock(mapBlock);
    if (b) {
        // Only while the model is open in a context; standalone it shows the default.
        if (bd && bd->activeContextBlock)
            if (std::unique_ptr<MappableObject> mapped =
                    objectInContext(entryTable, b, bd->activeContextBlock))
                return mapped;
        return defaultObjectOf(*b);
    }
    std::unique_ptr<MapBlkTag> tag(createMapBlkTag(sharedutils::GetMappingBlockType(mapBlock)));
    return std::unique_ptr<MappableObject>(tag ? tag->createDefaultMappableObject() : nullptr);
}

// ---- Mapping update ------------------------------------------------------------------------------

void BlkMapManagerImpl::setMappableObjForCtxAndBlkPair(VQBlock* ctxBlock, const std::string& mapBlkFullQID,
                                                       MappableObject* obj, bool) {
    // Ours from here on: whatever is not stored below is destroyed on the way out.
    std::unique_ptr<MappableObject> owned(obj);
    if (!owned || !ctxBlock) return;
    std::shared_ptr<MappingContext> ctx = mappingContextPool.findMappingContextByBlock(ctxBlock);
    std::shared_ptr<MappingBlock> blk = recordOfQID(mappingBlockPool, mapBlkFullQID);
    // No entry may lack either record, and a context without a diagram (a clipboard copy) has no
    // model to mark changed.
    if (!ctx || !blk || !ctx->rootBD) return;

    const BlkMapEntry* entry = entryTable.findEntry(ctx, blk);
    const bool hadEntry = entry != nullptr;
    if (entry) {
        // The entry keeps its ID.
        owned->setMapObjID(entry->EntryID);
        if (entry->MapObj == owned.get()) {
            // Its own object handed back: kept, never destroyed first.
            owned.release();
            listWithElements(*entry->MapObj);
        } else {
            listWithElements(*owned);
            delete std::exchange(entry->MapObj, owned.release());
        }
        // A redraw is outside code: the entry is not used after it.
        refreshEntryBlockAppearance(*entry);
        if (blk->rootBD) vqbd_dirtyNotUpdatingBlockMTimes(blk->rootBD, true);
    }

    const VQRootBD* ctxBD = ctxBlock->getPlatformInfo().getGrBlockDiagram();
    const bool compiling = (IsCompileActive(ctxBlock) || (ctxBD && IsBdCompiled(ctxBD))) &&
                           (ctxBlock->getHostStateFlags() & kCompileKeepsMappingFlag) != 0;
    if (compiling) {
        if (!hadEntry) {
            listWithElements(*owned);
            BlkMapEntry added(ctx, blk, owned.get());  // clones the saved one before it takes over
            owned.release();
            entryTable.insertEntry(&added);  // a refused entry destroys its objects with itself
        }
        return;
    }
    // A pair without an entry yet (a context block placed since its context model's blocks were,
    // or one whose table named only some of them) is the user's mapping all the same; only a pair
    // the context does not map (a block of another model, a type it does not take) stores nothing
    // (the object dies on the way out). Until the next save its saved state is the default.
    if (!hadEntry && mapsBlocksOf(*ctx, *blk) && ctx->tag->acceptsMapBlkType(blk->getMapBlkType())) {
        std::unique_ptr<MappableObject> saved = defaultObjectOf(*blk);
        if (!saved) saved.reset(owned->clone(true));
        listWithElements(*owned);
        BlkMapEntry added(ctx, blk, owned.get(), saved.get());
        owned.release();
        saved.release();
        const BlkMapEntry* inserted = entryTable.insertEntry(&added);
        if (inserted) refreshEntryBlockAppearance(*inserted);
        if (blk->rootBD) vqbd_dirtyNotUpdatingBlockMTimes(blk->rootBD, true);
    }
    vqbd_dirtyNotUpdatingBlockMTimes(ctx->rootBD, true);
    if (blk->mapVQBlk)
        VqGrClasses::GetVQContext().ctxBlockEvalParams(blk->mapVQBlk, true, false, false, nullptr);
}

}  // namespace zqk::blkmap

#include "registry/container_dumps.hpp"

#include <memory>
#include <string>

#include "element/block_node_pool.hpp"
#include "element/hier_element_pool.hpp"
#include "registry/blk_map_entry_table.hpp"
#include "registry/debug_cell_text.hpp"
#include "registry/debug_print_table.hpp"
#include "registry/mapping_block_pool.hpp"
#include "registry/mapping_context_pool.hpp"
#include "vq/graph.hpp"
#include "zqk/blkmap/mappable_object.hpp"

namespace zqk::blkmap {

namespace {

std::string typeName(MappingBlockType type) {
    switch (type) {
        case MappingBlockObserverPort:
            return "OBSPORT";
        case MappingBlockInjectorInport:
            return "INJIN";
        case MappingBlockInjectorOutport:
            return "INJOUT";
        case MappingBlockInjectorSubsystem:
            return "INJSS";
        default:
            return "UNKNOWN";
    }
}

std::string typeName(MappingContextType type) {
    switch (type) {
        case MappingContextObserver:
            return "OBSREF";
        case MappingContextInjector:
            return "INJREF";
        default:
            return "UNKNOWN";
    }
}

// Each item followed by one blank.
template <class Items, class Text>
std::string listText(const Items& items, Text text) {
    std::string out;
    for (const auto& item : items) out += text(item) + ' ';
    return out;
}

// The block node string of a record's element; empty for a missing record or element.
template <class Record>
std::string blockNodeStrOf(const Record* record) {
    return record && record->hierElement ? record->hierElement->getBlockNodeStr() : std::string();
}

// The full strings of an object's elements; "0" for an empty slot, nothing for a missing object.
std::string elementStrsOf(const MappableObject* object) {
    if (!object) return std::string();
    return listText(object->getHierElements(), [](const std::shared_ptr<HierElement>& e) {
        return e ? toStr(e->getHierElementStr()) : toStr(e.get());
    });
}

// A missing object has no ID: its cell stays empty rather than pass for ID 0.
std::string idOf(const MappableObject* object) {
    return object ? toStr(static_cast<unsigned>(object->getMapObjID())) : std::string();
}

std::string clipboardTitle(const std::string& pool) {
    return "Captured " + pool + " entries (clipboard graph = " + toStr(vqGraph::getClipboardGraph()) + "):";
}

}  // namespace

void dumpEntries(const BlkMapEntryTable& entryTable) {
    DebugTableRows rows{{"MapCtx", "MapCtxStr", "MapBlk", "MapBlkStr", "MapObj", "MapObjStr", "MapObjID",
                         "LastMapObj", "LastMapObjStr", "LastMapObjID", "EntryID"}};
    for (const BlkMapEntry& entry : entryTable.entries()) {
        const std::shared_ptr<MappingContext> ctx = entry.MapCtx.lock();
        const std::shared_ptr<MappingBlock> blk = entry.MapBlk.lock();
        rows.push_back({toStr(ctx.get()), blockNodeStrOf(ctx.get()), toStr(blk.get()),
                        blockNodeStrOf(blk.get()), toStr(entry.MapObj), elementStrsOf(entry.MapObj),
                        idOf(entry.MapObj), toStr(entry.LastMapObj), elementStrsOf(entry.LastMapObj),
                        idOf(entry.LastMapObj), toStr(static_cast<unsigned>(entry.EntryID))});
    }
    debugPrintTable("Captured ZQKBlkMap entries:", rows);
}

void dumpMappingContextPool(const MappingContextPool& pool) {
    DebugTableRows rows{{"MapCtx", "CtxVQBlk", "CtxType", "MapCtxStr", "RootBD", "RootGraph", "MdlName",
                         "CtxMdlName", "Deleted", "WeakPtrCache"}};
    for (const auto& record : pool.records()) {
        const MappingContext* ctx = record.get();
        rows.push_back({toStr(ctx), toStr(ctx->ctxVQBlk), typeName(ctx->getMapCtxType()), blockNodeStrOf(ctx),
                        toStr(ctx->rootBD), toStr(ctx->rootGraph), toStr(ctx->mdlName),
                        toStr(ctx->ctxMdlName), toStr(ctx->deleted), toStr(ctx->weakPtrCache.lock().get())});
    }
    debugPrintTable(clipboardTitle("MappingContextPool"), rows);
}

void dumpMappingBlockPool(const MappingBlockPool& pool) {
    DebugTableRows rows{{"MapBlk", "MapVQBlk", "BlkType", "MapBlkStr", "RootBD", "RootGraph", "MdlName",
                         "Deleted", "Saved", "WeakPtrCache"}};
    for (const auto& record : pool.records()) {
        const MappingBlock* blk = record.get();
        rows.push_back({toStr(blk), toStr(blk->mapVQBlk), typeName(blk->getMapBlkType()), blockNodeStrOf(blk),
                        toStr(blk->rootBD), toStr(blk->rootGraph), toStr(blk->mdlName), toStr(blk->deleted),
                        toStr(blk->saved), toStr(blk->weakPtrCache.lock().get())});
    }
    debugPrintTable(clipboardTitle("MappingBlockPool"), rows);
}

void dumpHierElementPool(const HierElementPool& pool) {
    DebugTableRows rows{{"HierElem", "HierElemStr", "nBlockNodes", "WeakPtrCache", "MapObjs"}};
    for (const HierElement* element : pool.all()) {
        rows.push_back(
            {toStr(element), toStr(element->getHierElementStr()),
             toStr(static_cast<unsigned>(element->getBlockNodes().size())),
             toStr(element->getSPtrFromSelf().get()),
             listText(element->getMapObjCache(), [](const MappableObject* o) { return toStr(o); })});
    }
    debugPrintTable("Captured HierElementPool entries:", rows);
}

void dumpBlockNodePool(const BlockNodePool& pool) {
    DebugTableRows rows{{"BlockNode", "BlockNodeStr", "VQObj", "Deleted", "WeakPtrCache", "HierElems"}};
    for (const BlockNode* node : pool.all()) {
        rows.push_back({toStr(node), toStr(node->getBlockNodeStr()), toStr(node->getVQObj()),
                        toStr(node->isDeleted()), toStr(node->getSPtrFromSelf().get()),
                        listText(node->getHierElems(),
                                 [](const std::weak_ptr<HierElement>& e) { return toStr(e.lock().get()); })});
    }
    debugPrintTable("Captured BlockNodePool entries:", rows);
}

}  // namespace zqk::blkmap

/*
 * Decides whether a context block of a given type may go into a graph, without needing the block
 * itself. A context tag creates the checker, and its one queued check records an error when the
 * graph is nested in a block.
 */
#include "zqk/blkmap/map_ctx_blk_addition_checker.hpp"

#include "blocks/catalog_messages.hpp"
#include "vq/graph.hpp"
#include "zqk/blkmap/blkmap_manager.hpp"
#include "zqk/blkmap/block_classification.hpp"
#include "zqk/blkmap/map_ctx_tag.hpp"

namespace zqk::blkmap {

MapCtxBlkAdditionChecker::MapCtxBlkAdditionChecker(vqGraph* graph, MappingContextType ctxType)
    : graph(graph), ctxType(ctxType) {
    populateMapCtxBlkAdditionCheckList();
}

MapCtxBlkAdditionChecker::~MapCtxBlkAdditionChecker() = default;

void MapCtxBlkAdditionChecker::populateMapCtxBlkAdditionCheckList() {
    checkList.emplace_back([this] { checkIfAtModelRootLevel(); });
}

std::unique_ptr<MapCtxBlkAdditionChecker> MapCtxBlkAdditionChecker::getMapCtxBlkAdditionChecker(
    vqGraph* graph, MappingContextType ctxType) {
    const std::unique_ptr<MapCtxTag> tag(BlkMapManager::getInstance()->createMapCtxTag(ctxType));
    if (!tag) return nullptr;
    return std::unique_ptr<MapCtxBlkAdditionChecker>(tag->createMapCtxBlkAdditionChecker(graph));
}

void MapCtxBlkAdditionChecker::checkIfAtModelRootLevel() {
    // A null graph, one of owner kind 0 and one without an owner block all pass as root level.
    // Both owner tests must agree before the graph counts as nested.
    const bool nested = graph && graph->getOwnerKind() != 0 && graph->getOwnerBlock() != nullptr;
    if (!nested) return;
    recordAsError(
        detail::blkMapMessage("CannotAddContextBlockInNonRootGraph",
                              {sharedutils::GetMappingContextTypeStr(ctxType), detail::graphPathOf(graph)}));
}

}  // namespace zqk::blkmap

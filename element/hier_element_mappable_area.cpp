#include "element/host_lookups.hpp"
#include "vq/block.hpp"
#include "zqk/blkmap/hier_element.hpp"
#include "zqk/blkmap/hierarchy_walks.hpp"

namespace zqk::blkmap {

bool HierElement::isWithinMappableArea(const VQBlock* blk) const {
    if (blockNodes.empty()) return false;
    const vqGraph* graph = blk ? blk->getPlatformInfo().getOwnerGraph() : nullptr;
    // The first node is the model; the walk ends with the local segment, at the next model node.
    for (std::size_t i = 1; i < blockNodes.size() && blockNodes[i]->isBlockNode(); ++i) {
        const VQBlock* b = sharedutils::loadedBlockNamedBy(blockNodes[i]->getBlockNodeStr());
        if (!b) continue;
        if (sharedutils::BlockIsChildOfGraph(graph, b)) return true;
        // Past a block whose content the host resolves elsewhere the path no longer lies here.
        if (b->getBlockTypeCode() == VQ_BLOCKTYPE_RESOLVED) return false;
    }
    return false;
}

}  // namespace zqk::blkmap

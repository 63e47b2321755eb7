// Block nodes whose blocks took another full QID (a renumbered QID space, a model saved under a
// new name) or are gone with their model: a node holds only the block its string names now, so a
// block made later at a freed address, or the block that takes over the string, is never taken for
// the one that left.
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "registry/blkmap_manager_impl.hpp"
#include "zqk/blkmap/block_node.hpp"
#include "zqk/blkmap/hier_element.hpp"

namespace zqk::blkmap {

std::vector<std::shared_ptr<BlockNode>> BlkMapManagerImpl::nodesUnder(const std::string& prefix) const {
    std::vector<std::shared_ptr<BlockNode>> nodes;
    std::shared_ptr<BlockNode> top = prefix.empty() ? nullptr : blockNodePool.findByNodeStr(prefix);
    if (!top) return nodes;
    // Every node below the prefix node lies in an element that holds the prefix node too: an
    // element holds a node for every prefix of each of its items.
    std::unordered_set<const BlockNode*> seen;
    const std::string below = prefix + ":";
    nodes.push_back(top);
    seen.insert(top.get());
    for (const auto& weak : top->getHierElems()) {
        std::shared_ptr<HierElement> element = weak.lock();
        if (!element) continue;
        for (const auto& node : element->getBlockNodes())
            if (node && node->getBlockNodeStr().compare(0, below.size(), below) == 0 &&
                seen.insert(node.get()).second)
                nodes.push_back(node);
    }
    return nodes;
}

void BlkMapManagerImpl::handOverNodes(const std::string& oldPrefix, const std::string& newPrefix) {
    for (const auto& node : nodesUnder(oldPrefix)) {
        VQSVQZObjectBase* obj = node->getVQObj();
        if (!obj) continue;
        const bool wasDeleted = node->isDeleted();
        blockNodePool.setVQObj(node.get(), nullptr);
        blockNodePool.setDeleted(node.get(), true);
        // A block removed and kept for undo is found again by its node when it comes back: the node
        // of its new string takes it, when there is one and it holds nothing.
        const std::string counterpart = newPrefix + node->getBlockNodeStr().substr(oldPrefix.size());
        std::shared_ptr<BlockNode> target = blockNodePool.findByNodeStr(counterpart);
        if (target && !target->getVQObj() && target->isBlockNode() == node->isBlockNode()) {
            blockNodePool.setVQObj(target.get(), obj);
            blockNodePool.setDeleted(target.get(), wasDeleted);
        }
    }
}

void BlkMapManagerImpl::releaseNodesOfModel(const std::string& modelName) {
    for (const auto& node : nodesUnder(modelName)) {
        blockNodePool.setVQObj(node.get(), nullptr);
        blockNodePool.setDeleted(node.get(), true);
    }
}

void BlkMapManagerImpl::releaseNodesOf(const VQSVQZObjectBase* obj) {
    if (!obj || blockNodePool.empty() || !blockNodePool.findBlockNodeByVQObj(obj)) return;
    for (const auto& node : blockNodePool.findAllByVQObj(obj)) {
        blockNodePool.setVQObj(node.get(), nullptr);
        blockNodePool.setDeleted(node.get(), true);
    }
}

}  // namespace zqk::blkmap

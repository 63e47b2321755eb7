#include "block_node_pool.hpp"

#include "vq/block.hpp"
#include "zqk/blkmap/hier_element.hpp"
#include "zqk/blkmap/qid_utils.hpp"

namespace zqk::blkmap {

namespace {
constexpr std::size_t kInitialBuckets = 53;
}

BlockNodePool::BlockNodePool() {
    nodes_.get<ByIdentity>().max_load_factor(1.0f);
    nodes_.get<ByNodeStr>().max_load_factor(1.0f);
    nodes_.get<ByVQObj>().max_load_factor(1.0f);
    nodes_.get<ByIdentity>().rehash(kInitialBuckets);
    nodes_.get<ByNodeStr>().rehash(kInitialBuckets);
    nodes_.get<ByVQObj>().rehash(kInitialBuckets);
}

std::shared_ptr<BlockNode> BlockNodePool::getOrCreateBlockNodeInPool(const std::string& str) {
    auto& byStr = nodes_.get<ByNodeStr>();
    auto it = byStr.find(str);
    if (it != byStr.end()) return (*it)->weakPtrCache.lock();
    std::shared_ptr<BlockNode> node = makeBlockNodeFromStr(str);
    node->weakPtrCache = node;
    nodes_.insert(node.get());
    return node;
}

void BlockNodePool::eraseBlockNode(BlockNode* node) { nodes_.get<ByIdentity>().erase(node); }

bool BlockNodePool::containsBlockNodeStr(const std::string& str) const {
    return nodes_.get<ByNodeStr>().count(str) != 0;
}

std::shared_ptr<BlockNode> BlockNodePool::findBlockNodeByVQObj(const VQSVQZObjectBase* obj) const {
    auto& byObj = nodes_.get<ByVQObj>();
    auto it = byObj.find(const_cast<VQSVQZObjectBase*>(obj));
    return it == byObj.end() ? nullptr : (*it)->weakPtrCache.lock();
}

std::shared_ptr<BlockNode> BlockNodePool::findByNodeStr(const std::string& str) const {
    auto& byStr = nodes_.get<ByNodeStr>();
    auto it = byStr.find(str);
    return it == byStr.end() ? nullptr : (*it)->weakPtrCache.lock();
}

std::vector<std::shared_ptr<BlockNode>> BlockNodePool::findAllByVQObj(const VQSVQZObjectBase* obj) const {
    std::vector<std::shared_ptr<BlockNode>> out;
    auto range = nodes_.get<ByVQObj>().equal_range(const_cast<VQSVQZObjectBase*>(obj));
    for (auto it = range.first; it != range.second; ++it)
        if (auto node = (*it)->weakPtrCache.lock()) out.push_back(std::move(node));
    return out;
}

template <class F>
void BlockNodePool::modify(BlockNode* node, F&& change) {
    auto& byId = nodes_.get<ByIdentity>();
    auto it = byId.find(node);
    if (it == byId.end()) {
        change(*node);  // not pooled: no index to keep
        return;
    }
    const std::string nodeStr = node->blockNodeStr;
    const VQSVQZObjectBase* obj = node->vqObj;
    change(*node);
    if (node->blockNodeStr == nodeStr && node->vqObj == obj) return;
    // Taken out and put back rather than re-filed in place: the container's own re-filing walks
    // every node sharing a key with this one, and every node of a model that is not loaded shares
    // the null object. The indices unlink a node by position, not by key.
    byId.erase(it);
    nodes_.insert(node);
}

void BlockNodePool::setVQObj(BlockNode* node, VQSVQZObjectBase* obj) {
    modify(node, [&](BlockNode& n) { n.vqObj = obj; });
}

void BlockNodePool::setDeleted(BlockNode* node, bool deleted) {
    modify(node, [&](BlockNode& n) { n.deleted = deleted; });
}

void BlockNodePool::setBlockNodeStr(BlockNode* node, const std::string& str) {
    modify(node, [&](BlockNode& n) { n.blockNodeStr = str; });
}

std::vector<BlockNode*> BlockNodePool::all() const {
    return std::vector<BlockNode*>(nodes_.begin(), nodes_.end());
}

}  // namespace zqk::blkmap

namespace zqk::blkmap {

void BlockNodePool::renameBlockNodeStr(const std::string& oldStr, const std::string& newStr,
                                       const ElementUpdate& update) {
    std::shared_ptr<BlockNode> oldNode = findByNodeStr(oldStr);
    if (!oldNode) return;
    std::shared_ptr<BlockNode> newNode = getOrCreateBlockNodeInPool(newStr);
    // The string may have named a block that is gone (its node kept, deleted, by an element still
    // held); it names the renumbered block now.
    if (newNode && newNode->isBlockNode())
        if (VQBlock* block = sharedutils::getBlockFromFullQID(newStr)) {
            setVQObj(newNode.get(), block);
            setDeleted(newNode.get(), false);
        }
    // The set changes as elements die during the walk, so the walk goes over a copy of it.
    const std::vector<std::weak_ptr<HierElement>> elements(oldNode->hierElems.begin(),
                                                           oldNode->hierElems.end());
    for (const auto& weak : elements) {
        std::shared_ptr<HierElement> element = weak.lock();
        if (!element) continue;
        update(element, HierElement::getOrCreateHierElementWithUpdatedQID(element, oldNode, newNode));
    }
}

}  // namespace zqk::blkmap

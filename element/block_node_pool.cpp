#include "block_node_pool.hpp"

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "element/linear_probing.hpp"
#include "vq/block.hpp"
#include "zqk/blkmap/hier_element.hpp"
#include "zqk/blkmap/qid_utils.hpp"

namespace zqk::blkmap {

namespace {
constexpr std::size_t kInitialSize = 64;  // a power of two
constexpr std::size_t kNotFiled = SIZE_MAX;
}  // namespace

template <class Slot>
BlockNodePool::Table<Slot>::Table(std::size_t initial) : slots(new Slot[initial]()), mask(initial - 1) {}

BlockNodePool::BlockNodePool() : byStr_(kInitialSize), byObj_(kInitialSize) {}

BlockNode* BlockNodePool::liveNodeOf(const std::string& str, std::size_t hash, bool& dying) const {
    dying = false;
    for (std::size_t at = hash & byStr_.mask;; at = (at + 1) & byStr_.mask) {
        const StrSlot& s = byStr_.slots[at];
        if (!s.node) return nullptr;
        if (s.hash != hash || s.node->blockNodeStr != str) continue;
        if (!s.node->weakPtrCache.expired()) return s.node;
        dying = true;
    }
}

std::size_t BlockNodePool::strSlotOf(const BlockNode* node) const {
    const std::size_t hash = hashString(node->blockNodeStr);
    for (std::size_t at = hash & byStr_.mask;; at = (at + 1) & byStr_.mask) {
        if (byStr_.slots[at].node == node) return at;
        if (!byStr_.slots[at].node) return kNotFiled;
    }
}

std::size_t BlockNodePool::objSlotOf(const BlockNode* node) const {
    for (std::size_t at = addressHash(node->vqObj) & byObj_.mask;; at = (at + 1) & byObj_.mask) {
        if (byObj_.slots[at].node == node) return at;
        if (!byObj_.slots[at].node) return kNotFiled;
    }
}

void BlockNodePool::reserveOneMore() {
    // Grown in one step each, both before anything is filed: a failure leaves the pool as it was.
    auto grow = [](auto& table, auto homeOf) {
        const std::size_t size = table.mask + 1;
        if (!probedTableFull(table.size, size)) return;
        using Slot = std::remove_reference_t<decltype(table.slots[0])>;
        const std::size_t mask = size * 2 - 1;
        std::unique_ptr<Slot[]> slots(new Slot[mask + 1]());
        for (std::size_t i = 0; i < size; ++i)
            if (const Slot& s = table.slots[i]; s.node)
                slots[freeProbedSlot(slots.get(), mask, homeOf(s), isFree<Slot>)] = s;
        table.slots = std::move(slots);
        table.mask = mask;
    };
    grow(byStr_, [](const StrSlot& s) { return s.hash; });
    grow(byObj_, [](const ObjSlot& s) { return addressHash(s.obj); });
}

void BlockNodePool::fileByStr(BlockNode* node, std::size_t hash) {
    byStr_.slots[freeProbedSlot(byStr_.slots.get(), byStr_.mask, hash, isFree<StrSlot>)] = {hash, node};
    ++byStr_.size;
}

void BlockNodePool::fileByObj(BlockNode* node) {
    if (!node->vqObj) return;
    byObj_.slots[freeProbedSlot(byObj_.slots.get(), byObj_.mask, addressHash(node->vqObj), isFree<ObjSlot>)] =
        {node->vqObj, node};
    ++byObj_.size;
}

void BlockNodePool::unfileByStr(std::size_t at) {
    if (at == kNotFiled) return;
    vacateProbedSlot(
        byStr_.slots.get(), byStr_.mask, at, StrSlot{}, isFree<StrSlot>,
        [](const StrSlot& s) { return s.hash; }, [](const StrSlot&, std::size_t) {});
    --byStr_.size;
}

void BlockNodePool::unfileByObj(std::size_t at) {
    if (at == kNotFiled) return;
    vacateProbedSlot(
        byObj_.slots.get(), byObj_.mask, at, ObjSlot{}, isFree<ObjSlot>,
        [](const ObjSlot& s) { return addressHash(s.obj); }, [](const ObjSlot&, std::size_t) {});
    --byObj_.size;
}

std::shared_ptr<BlockNode> BlockNodePool::getOrCreateBlockNodeInPool(const std::string& str) {
    const std::size_t hash = hashString(str);
    bool dying = false;
    if (BlockNode* found = liveNodeOf(str, hash, dying)) return found->weakPtrCache.lock();
    if (dying) return nullptr;
    std::shared_ptr<BlockNode> node = makeBlockNodeFromStr(str);
    node->weakPtrCache = node;
    reserveOneMore();
    fileByStr(node.get(), hash);
    fileByObj(node.get());
    node->pooled = true;
    return node;
}

void BlockNodePool::eraseBlockNode(BlockNode* node) {
    if (!node || !node->pooled) return;
    if (node->vqObj) unfileByObj(objSlotOf(node));
    unfileByStr(strSlotOf(node));
    node->pooled = false;
}

bool BlockNodePool::containsBlockNodeStr(const std::string& str) const {
    // A node being destroyed is pooled still.
    bool dying = false;
    return liveNodeOf(str, hashString(str), dying) || dying;
}

std::shared_ptr<BlockNode> BlockNodePool::findBlockNodeByVQObj(const VQSVQZObjectBase* obj) const {
    std::shared_ptr<BlockNode> found;
    forEachNodeOfObj(obj, [&found](std::shared_ptr<BlockNode>&& node) {
        found = std::move(node);
        return false;
    });
    return found;
}

std::shared_ptr<BlockNode> BlockNodePool::findByNodeStr(const std::string& str) const {
    bool dying = false;
    BlockNode* found = liveNodeOf(str, hashString(str), dying);
    return found ? found->weakPtrCache.lock() : nullptr;
}

std::vector<std::shared_ptr<BlockNode>> BlockNodePool::findAllByVQObj(const VQSVQZObjectBase* obj) const {
    std::vector<std::shared_ptr<BlockNode>> out;
    forEachNodeOfObj(obj, [&out](std::shared_ptr<BlockNode>&& node) {
        out.push_back(std::move(node));
        return true;
    });
    return out;
}

template <class F>
void BlockNodePool::forEachNodeOfObj(const VQSVQZObjectBase* obj, F&& take) const {
    if (!obj) {
        // Nodes without an object are not filed by it: every pooled node is asked.
        for (std::size_t i = 0; i <= byStr_.mask; ++i)
            if (const BlockNode* node = byStr_.slots[i].node; node && !node->vqObj)
                if (auto live = node->weakPtrCache.lock())
                    if (!take(std::move(live))) return;
        return;
    }
    for (std::size_t at = addressHash(obj) & byObj_.mask;; at = (at + 1) & byObj_.mask) {
        const ObjSlot& s = byObj_.slots[at];
        if (!s.node) return;
        if (s.obj == obj)
            if (auto live = s.node->weakPtrCache.lock())
                if (!take(std::move(live))) return;
    }
}

void BlockNodePool::setVQObj(BlockNode* node, VQSVQZObjectBase* obj) {
    if (node->vqObj == obj) return;
    if (!node->pooled) {
        node->vqObj = obj;  // not pooled: no table to keep
        return;
    }
    reserveOneMore();
    if (node->vqObj) unfileByObj(objSlotOf(node));
    node->vqObj = obj;
    fileByObj(node);
}

void BlockNodePool::setDeleted(BlockNode* node, bool deleted) { node->deleted = deleted; }

void BlockNodePool::setBlockNodeStr(BlockNode* node, const std::string& str) {
    if (node->blockNodeStr == str) return;
    if (!node->pooled) {
        node->blockNodeStr = str;
        return;
    }
    std::string copy = str;  // made before the node leaves its slot, so a failure changes nothing
    unfileByStr(strSlotOf(node));
    node->blockNodeStr = std::move(copy);
    fileByStr(node, hashString(node->blockNodeStr));
}

std::vector<BlockNode*> BlockNodePool::all() const {
    std::vector<BlockNode*> out;
    out.reserve(byStr_.size);
    for (std::size_t i = 0; i <= byStr_.mask; ++i)
        if (byStr_.slots[i].node) out.push_back(byStr_.slots[i].node);
    return out;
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

// Interning pool of block nodes made from node strings. Holds plain pointers:
// a node lives through the elements that hold it and leaves the pool in its destructor.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "element/string_pieces.hpp"
#include "zqk/blkmap/block_node.hpp"

namespace zqk::blkmap {

class BlockNodePool {
public:
    BlockNodePool();
    BlockNodePool(const BlockNodePool&) = delete;
    BlockNodePool& operator=(const BlockNodePool&) = delete;

    // The pooled node of that string, made (and its host object looked up) when absent.
    // Empty only when the pooled node is being destroyed.
    std::shared_ptr<BlockNode> getOrCreateBlockNodeInPool(const std::string& blockNodeStr);
    void eraseBlockNode(BlockNode* node);
    bool containsBlockNodeStr(const std::string& blockNodeStr) const;
    bool empty() const { return byStr_.size == 0; }
    std::size_t size() const { return byStr_.size; }
    std::shared_ptr<BlockNode> findBlockNodeByVQObj(const VQSVQZObjectBase* obj) const;

    // Look-ups; pooled nodes being destroyed are left out.
    std::shared_ptr<BlockNode> findByNodeStr(const std::string& blockNodeStr) const;
    std::vector<std::shared_ptr<BlockNode>> findAllByVQObj(const VQSVQZObjectBase* obj) const;

    // State changes of pooled nodes; the indices follow.
    void setVQObj(BlockNode* node, VQSVQZObjectBase* obj);
    void setDeleted(BlockNode* node, bool deleted);
    void setBlockNodeStr(BlockNode* node, const std::string& blockNodeStr);

    // After the QIDs under a node were renumbered: every element that held the node of oldStr is
    // handed to update with its counterpart through the node of newStr, once each. Nothing
    // happens, and nothing is made, when no pooled node has oldStr. update may let elements die.
    using ElementUpdate = std::function<void(const std::shared_ptr<HierElement>& oldElem,
                                             const std::shared_ptr<HierElement>& newElem)>;
    void renameBlockNodeStr(const std::string& oldStr, const std::string& newStr,
                            const ElementUpdate& update);

    // Every pooled node, in no particular order.
    std::vector<BlockNode*> all() const;

private:
    // Two open-addressed tables, probed slot after slot: every pooled node by the hash of its
    // string, which the slot keeps, so that a probe of another string reads no node; and the
    // nodes that have a host object by that object. Nodes of models that are not loaded have none,
    // and are many, so they are not filed by object at all.
    struct StrSlot {
        std::size_t hash;
        BlockNode* node;  // null in a free slot
    };
    struct ObjSlot {
        VQSVQZObjectBase* obj;
        BlockNode* node;  // null in a free slot
    };
    template <class Slot>
    struct Table {
        std::unique_ptr<Slot[]> slots;
        std::size_t mask = 0;  // the size less one
        std::size_t size = 0;
        explicit Table(std::size_t initial);
    };

    template <class Slot>
    static bool isFree(const Slot& s) {
        return !s.node;
    }
    std::size_t strSlotOf(const BlockNode* node) const;
    std::size_t objSlotOf(const BlockNode* node) const;
    void fileByStr(BlockNode* node, std::size_t hash);
    void fileByObj(BlockNode* node);
    void unfileByStr(std::size_t at);
    void unfileByObj(std::size_t at);
    // The first live node filed under the string; dying says whether a dying one was met.
    BlockNode* liveNodeOf(const std::string& blockNodeStr, std::size_t hash, bool& dying) const;
    // Hands take every live node of the object, the nodes without one for a null object, until
    // take answers false.
    template <class F>
    void forEachNodeOfObj(const VQSVQZObjectBase* obj, F&& take) const;
    // Both tables with room for one node more, so that filing a node never fails half-way.
    void reserveOneMore();

    Table<StrSlot> byStr_;
    Table<ObjSlot> byObj_;
};

}  // namespace zqk::blkmap

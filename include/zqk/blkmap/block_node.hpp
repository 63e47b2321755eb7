// One node of an element's path: a model (by name) or a block (by full QID),
// shared by every element whose path passes through it.
#pragma once

#include <memory>
#include <string>

#include "zqk/blkmap/element_set.hpp"
#include "zqk/blkmap/enums.hpp"

class VQSVQZObjectBase;

namespace zqk::blkmap {

class HierElement;
class BlockNodePool;

class BlockNode {
public:
    BlockNode(VQSVQZObjectBase* obj, const std::string& blockNodeStr, int kind);
    // A node for a live model or block; such nodes serve one element alone and are never pooled.
    explicit BlockNode(const VQSVQZObjectBase* obj);
    ~BlockNode();
    BlockNode(const BlockNode&) = delete;
    BlockNode& operator=(const BlockNode&) = delete;

    const std::string& getBlockNodeStr() const { return blockNodeStr; }
    BlockNodeKind getKind() const { return static_cast<BlockNodeKind>(kind); }
    bool isModelNode() const { return kind == BlockNodeKindModel; }
    bool isBlockNode() const { return kind == BlockNodeKindBlock; }
    VQSVQZObjectBase* getVQObj() const { return vqObj; }
    bool isDeleted() const { return deleted; }
    // The pooled elements whose node lists hold this node, in owner order.
    const ElementSet& getHierElems() const { return hierElems; }
    // Of those, the ones whose node list ends with this node: what a look-up by a block's own
    // elements (its outports, the block itself) needs, without walking all that lies below it.
    const ElementSet& getHierElemsEndingHere() const { return endingHere; }
    std::shared_ptr<BlockNode> getSPtrFromSelf() const { return weakPtrCache.lock(); }

private:
    // The pool keys its indices on the string and the object, so they change only through it.
    friend class BlockNodePool;
    friend class HierElement;
    friend class BlkMapManager;

    std::string blockNodeStr;
    int kind;
    ElementSet hierElems;
    ElementSet endingHere;
    VQSVQZObjectBase* vqObj;
    std::weak_ptr<BlockNode> weakPtrCache;
    bool deleted;
    bool pooled = false;  // whether the pool files it: a live node's twin may share its string
};

// A new node for a node string, with its host object looked up now.
std::shared_ptr<BlockNode> makeBlockNodeFromStr(const std::string& blockNodeStr);

}  // namespace zqk::blkmap

// A hierarchical element: names one thing of a design model by the path of
// models and blocks that leads to it, across model references.
//
// The path is held twice: as the block node string ("top:5|ref:7"), which is
// part of the element's full string and of every stored form, and as the node
// list, one shared BlockNode per path prefix, interned in the block-node pool.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "zqk/blkmap/block_node.hpp"
#include "zqk/blkmap/enums.hpp"

class VQBlock;
class VQSVQZObjectBase;
class vqsvString;

namespace zqk::blkmap {

class MappableObject;
class MappedElement;

class HierElement {
public:
    // The default element: empty path, full string "UNK|".
    HierElement();
    explicit HierElement(const std::string& blockNodeStr);
    // From live host objects: one unpooled node per path block and one for obj. An obj that is
    // neither a model nor a block (or null) gets no node, and the string then ends with the last
    // path block's full QID rather than a "|".
    HierElement(const std::vector<VQBlock*>& path, const VQSVQZObjectBase* obj);
    // Shares the nodes and copies the cache; the copy is neither pooled nor listed in its nodes.
    HierElement(const HierElement& other);
    HierElement& operator=(const HierElement&) = delete;
    virtual ~HierElement();

    virtual ElementType getHierElementType() const { return ElementTypeUnknown; }
    virtual std::string getHierElementStr() const { return constructHierElementStr(); }
    virtual std::string getHierElementSpecStr() const { return constructHierElementSpecStr(); }
    virtual int getHierElementStatus(bool load) const;
    virtual MappedElement* getMappedElement(bool load, bool stopAtMdlRef) const;
    virtual HierElement* clone() const { return new HierElement(*this); }

    const std::string& getBlockNodeStr() const { return blockNodeStr; }
    const std::vector<std::shared_ptr<BlockNode>>& getBlockNodes() const { return blockNodes; }
    // Appends the node list of blockNodeStr to nodes, each node taken from the pool.
    void initializeBlockNodes(std::vector<std::shared_ptr<BlockNode>>& nodes,
                              const std::string& blockNodeStr);

    std::shared_ptr<HierElement> getSPtrFromSelf() const { return weakPtrCache.lock(); }
    // Whether the element pool made this element (it has a self pointer and is listed in its
    // nodes). It stays true after the pool was emptied, and for an element made under a full string
    // that was already taken: whether the pool holds it now is the pool's own look-up by identity.
    // Only the pool sets the self pointer, so it is whether that pointer has an owner, alive or not.
    bool isPooled() const { return std::weak_ptr<HierElement>().owner_before(weakPtrCache); }

    const std::set<MappableObject*>& getMapObjCache() const { return mapObjCache; }
    void insertMapObjCache(MappableObject* obj) { mapObjCache.insert(obj); }
    void removeMapObjCache(MappableObject* obj) { mapObjCache.erase(obj); }

    // True when this element's nodes are a prefix of other's nodes.
    bool isBlockNodeParentOf(const std::shared_ptr<const HierElement>& other) const;
    std::string getLocalModelName() const;
    std::string getLastNodeStr() const;
    std::string getLocalInnermostQIDSpaceStr() const;
    VQSVQZObjectBase* getLocalInnermostQIDSpaceVQObj() const;
    std::shared_ptr<BlockNode> getNextNodeInLocalModel(const std::shared_ptr<const BlockNode>& node) const;
    VQBlock* getBlockFromMdlNameAndQID(const vqsvString& modelName, const std::string& fullQID) const;
    std::string getOutermostLoadedBlockStr(const std::shared_ptr<const BlockNode>& node) const;
    std::string getInnermostLoadedBlockStr(const std::shared_ptr<const BlockNode>& node,
                                           bool stopAtMdlRef) const;

    // Whether a block of the local segment lies in the graph that holds blk.
    bool isWithinMappableArea(const VQBlock* blk) const;

    // Walks the node list to the live host object: answers 0 (not found), 1 (stopped at a model
    // that is not loaded or at a block whose content resolves on demand, with load false) or 2
    // (found). *out (when out is given) receives the found object, the block where the walk
    // stopped, or null.
    // mdlRefBlks, when given, receives the model-reference blocks crossed, in path order, and
    // also a block whose protected model or failed load (with a simulation mode) ended the walk.
    // stopAtMdlRef ends the walk, found, at the first block that a model node follows.
    int getMappedObjInternal(VQSVQZObjectBase** out, std::vector<VQBlock*>* mdlRefBlks, bool load,
                             bool stopAtMdlRef) const;
    // The object the element resolves to, or null when it is not found.
    VQSVQZObjectBase* getBlockNodeObj(bool load) const;

    static std::string constructHierElementStr() { return "UNK|"; }
    static std::string constructHierElementSpecStr() { return std::string(); }
    static std::shared_ptr<HierElement> getOrCreateHierElement();
    static std::shared_ptr<HierElement> getDefaultHierElement() { return getOrCreateHierElement(); }
    // After oldNode's string changed to newNode's: the pooled element of elem's kind and spec whose
    // path has its first occurrence of oldNode, and every deeper node under it, renamed. The pooled
    // element of elem's own string when the path does not pass through oldNode or a node is null;
    // null for a null elem.
    static std::shared_ptr<HierElement> getOrCreateHierElementWithUpdatedQID(
        const std::shared_ptr<const HierElement>& elem, const std::shared_ptr<const BlockNode>& oldNode,
        const std::shared_ptr<const BlockNode>& newNode);

protected:
    // Position of the first model node after the first node; the list's size when there is none.
    std::size_t findLocalSegmentEnd() const;
    // Position of node in the list; the list's size when it is not there.
    std::size_t positionOf(const BlockNode* node) const;

    std::string blockNodeStr;
    std::vector<std::shared_ptr<BlockNode>> blockNodes;
    std::set<MappableObject*> mapObjCache;
    std::weak_ptr<HierElement> weakPtrCache;

private:
    friend class BlkMapManager;
    // The element's places in the element sets of its nodes, one per node of the list (which never
    // changes after construction) and one more in the last node's set of elements ending there, made
    // when the pool makes the element; a node met twice in the list uses the first. Empty for an
    // element the pool did not make and for one without nodes.
    std::unique_ptr<ElementSetLink[]> nodeLinks;
};

}  // namespace zqk::blkmap

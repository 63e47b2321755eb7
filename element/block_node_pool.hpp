// Interning pool of block nodes made from node strings. Holds plain pointers:
// a node lives through the elements that hold it and leaves the pool in its destructor.
#pragma once

#include <boost/multi_index/hashed_index.hpp>
#include <boost/multi_index/identity.hpp>
#include <boost/multi_index/member.hpp>
#include <boost/multi_index/tag.hpp>
#include <boost/multi_index_container.hpp>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "element/string_pieces.hpp"
#include "zqk/blkmap/block_node.hpp"

namespace zqk::blkmap {

class BlockNodePool {
public:
    struct ByIdentity {};
    struct ByNodeStr {};
    struct ByVQObj {};

    BlockNodePool();

    // The pooled node of that string, made (and its host object looked up) when absent.
    // Empty only when the pooled node is being destroyed.
    std::shared_ptr<BlockNode> getOrCreateBlockNodeInPool(const std::string& blockNodeStr);
    void eraseBlockNode(BlockNode* node);
    bool containsBlockNodeStr(const std::string& blockNodeStr) const;
    bool empty() const { return nodes_.empty(); }
    std::size_t size() const { return nodes_.size(); }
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
    using Container = boost::multi_index_container<
        BlockNode*, boost::multi_index::indexed_by<
                        boost::multi_index::hashed_unique<boost::multi_index::tag<ByIdentity>,
                                                          boost::multi_index::identity<BlockNode*>>,
                        boost::multi_index::hashed_non_unique<
                            boost::multi_index::tag<ByNodeStr>,
                            boost::multi_index::member<BlockNode, std::string, &BlockNode::blockNodeStr>,
                            StringHash, std::equal_to<>>,
                        boost::multi_index::hashed_non_unique<
                            boost::multi_index::tag<ByVQObj>,
                            boost::multi_index::member<BlockNode, VQSVQZObjectBase*, &BlockNode::vqObj>>>>;
    template <class F>
    void modify(BlockNode* node, F&& change);

    Container nodes_;
};

}  // namespace zqk::blkmap

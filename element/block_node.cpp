#include "zqk/blkmap/block_node.hpp"

#include "vq/block.hpp"
#include "vq/diagram.hpp"
#include "zqk/blkmap/blkmap_manager.hpp"
#include "zqk/blkmap/qid_utils.hpp"

namespace zqk::blkmap {

BlockNode::BlockNode(VQSVQZObjectBase* obj, const std::string& str, int nodeKind)
    : blockNodeStr(str), kind(nodeKind), vqObj(obj), deleted(false) {}

BlockNode::BlockNode(const VQSVQZObjectBase* obj)
    : kind(BlockNodeKindModel), vqObj(const_cast<VQSVQZObjectBase*>(obj)), deleted(false) {
    if (const VQRootBD* model = vqObjectAsBlockDiagram(obj)) {
        blockNodeStr = xqs::string::cvt_ustring_string(model->getName().ustr(), false);
        kind = BlockNodeKindModel;
    } else if (const VQBlock* block = vqObjectAsBlock(obj)) {
        blockNodeStr = sharedutils::getBlockFullQID(block);
        kind = BlockNodeKindBlock;
    }
}

BlockNode::~BlockNode() { BlkMapManager::getInstance()->removeBlockNode(this); }

std::shared_ptr<BlockNode> makeBlockNodeFromStr(const std::string& str) {
    if (str.find(':') != std::string::npos)
        return std::make_shared<BlockNode>(sharedutils::getBlockFromFullQID(str), str, BlockNodeKindBlock);
    return std::make_shared<BlockNode>(vqBlockDiagramSet::nameToBlockDiagram(str), str, BlockNodeKindModel);
}

}  // namespace zqk::blkmap

#include "zqk/blkmap/hier_block.hpp"

#include "vq/block.hpp"
#include "zqk/blkmap/blkmap_manager.hpp"

namespace zqk::blkmap {

HierBlock::HierBlock(const std::string& blockNodeStr) : HierElement(blockNodeStr) {}

HierBlock::HierBlock(const std::vector<VQBlock*>& path, const VQBlock* block) : HierElement(path, block) {}

std::shared_ptr<HierElement> HierBlock::getOrCreateHierBlock(const std::string& blockNodeStr) {
    return BlkMapManager::getInstance()->getOrCreateHierElement<HierBlock>(
        HierElementKey(kPrefix, blockNodeStr, constructHierBlockSpecStr()), blockNodeStr);
}

}  // namespace zqk::blkmap

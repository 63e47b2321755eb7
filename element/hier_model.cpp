#include "zqk/blkmap/hier_model.hpp"

#include "vq/diagram.hpp"
#include "zqk/blkmap/blkmap_manager.hpp"

namespace zqk::blkmap {

HierModel::HierModel(const std::string& blockNodeStr) : HierElement(blockNodeStr) {}

HierModel::HierModel(const std::vector<VQBlock*>& path, const VQRootBD* model) : HierElement(path, model) {}

std::shared_ptr<HierElement> HierModel::getOrCreateHierModel(const std::string& blockNodeStr) {
    return BlkMapManager::getInstance()->getOrCreateHierElement<HierModel>(
        HierElementKey(kPrefix, blockNodeStr, constructHierModelSpecStr()), blockNodeStr);
}

}  // namespace zqk::blkmap

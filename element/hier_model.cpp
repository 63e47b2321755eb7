#include "zqk/blkmap/hier_model.hpp"

#include "vq/diagram.hpp"

namespace zqk::blkmap {

HierModel::HierModel(const std::string& blockNodeStr) : HierElement(blockNodeStr) {}

HierModel::HierModel(const std::vector<VQBlock*>& path, const VQRootBD* model) : HierElement(path, model) {}

}  // namespace zqk::blkmap

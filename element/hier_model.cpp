#include "zqk/blkmap/hier_model.hpp"

#include "vq/diagram.hpp"

namespace zqk::blkmap {

HierModel::HierModel(const std::string& blockNodeStr) : HierElement(blockNodeStr) {}

HierModel::HierModel(const std::vector<VQBlock*>& path, const VQRootBD* model) : HierElement(path, model) {}

// Out of line, as callers built apart copy an element through the plug-in's symbol.
HierModel::HierModel(const HierModel& other) = default;

}  // namespace zqk::blkmap

#include "zqk/blkmap/hier_block.hpp"

#include "vq/block.hpp"

namespace zqk::blkmap {

HierBlock::HierBlock(const std::string& blockNodeStr) : HierElement(blockNodeStr) {}

HierBlock::HierBlock(const std::vector<VQBlock*>& path, const VQBlock* block) : HierElement(path, block) {}

// Out of line, as callers built apart copy an element through the plug-in's symbol.
HierBlock::HierBlock(const HierBlock& other) = default;

}  // namespace zqk::blkmap

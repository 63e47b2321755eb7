#include "zqk/blkmap/hier_qf_data.hpp"

#include "vq/block.hpp"
#include "zqk/blkmap/blkmap_manager.hpp"

namespace zqk::blkmap {

HierQFData::HierQFData(const std::string& blockNodeStr, const std::string& cqid)
    : HierBlock(blockNodeStr), cqid(cqid) {}

HierQFData::HierQFData(const std::vector<VQBlock*>& path, const VQBlock* chartBlock, const std::string& cqid)
    : HierBlock(path, chartBlock), cqid(cqid) {}

// Out of line, as callers built apart copy an element through the plug-in's symbol.
HierQFData::HierQFData(const HierQFData& other) = default;

std::shared_ptr<HierElement> HierQFData::getOrCreateHierQFData(const std::string& blockNodeStr,
                                                               const std::string& cqid) {
    const std::string spec = constructHierQFDataSpecStr(cqid);
    return BlkMapManager::getInstance()->getOrCreateHierElement<HierQFData>(
        HierElementKey(kPrefix, blockNodeStr, spec), blockNodeStr, cqid);
}

}  // namespace zqk::blkmap

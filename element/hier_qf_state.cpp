#include "zqk/blkmap/hier_qf_state.hpp"

#include "vq/block.hpp"
#include "zqk/blkmap/blkmap_manager.hpp"
#include "zqk/blkmap/block_classification.hpp"

namespace zqk::blkmap {

namespace {

// An activity without a name would give a spec that reads back as another
// element; such values are taken as the unknown activity throughout.
StateActivityType named(StateActivityType type) {
    return type >= StateActivityUnknown && type <= StateActivityLeaf ? type : StateActivityUnknown;
}

}  // namespace

HierQFState::HierQFState(const std::string& blockNodeStr, const std::string& cqid,
                         StateActivityType stateActType)
    : HierBlock(blockNodeStr), cqid(cqid), stateActType(named(stateActType)) {}

HierQFState::HierQFState(const std::vector<VQBlock*>& path, const VQBlock* chartBlock,
                         const std::string& cqid, StateActivityType stateActType)
    : HierBlock(path, chartBlock), cqid(cqid), stateActType(named(stateActType)) {}

// Out of line, as callers built apart copy an element through the plug-in's symbol.
HierQFState::HierQFState(const HierQFState& other) = default;

std::string HierQFState::constructHierQFStateSpecStr(const std::string& cqid,
                                                     StateActivityType stateActType) {
    std::string spec = "|";
    spec += sharedutils::getStateActivityTypeName(named(stateActType));
    spec += '|';
    spec += cqid;
    return spec;
}

std::string HierQFState::constructHierQFStateStr(const std::string& blockNodeStr, const std::string& cqid,
                                                 StateActivityType stateActType) {
    return kPrefix + blockNodeStr + constructHierQFStateSpecStr(cqid, stateActType);
}

std::shared_ptr<HierElement> HierQFState::getOrCreateHierQFState(const std::string& blockNodeStr,
                                                                 const std::string& cqid,
                                                                 StateActivityType stateActType) {
    const std::string spec = constructHierQFStateSpecStr(cqid, stateActType);
    return BlkMapManager::getInstance()->getOrCreateHierElement<HierQFState>(
        HierElementKey(kPrefix, blockNodeStr, spec), blockNodeStr, cqid, stateActType);
}

}  // namespace zqk::blkmap

#include "zqk/blkmap/block_classification.hpp"

#include "vq/block.hpp"
#include "vq/graph.hpp"
#include "zqk/blkmap/shared_constants.hpp"

namespace zqk::blkmap::sharedutils {

namespace {

// Plug-in blocks share one type code; the host interns type names, so comparing
// representations is both exact and cheap.
bool isPluginBlockNamed(const VQBlock* block, const vqsvString& typeName) {
    return block != nullptr && block->getBlockTypeCode() == VQ_BLOCKTYPE_PLUGIN &&
           block->getBlockTypeName() == typeName;
}

// The block as a subsystem, or null. A checked cast: a block may carry the subsystem
// type code without being a SubsystemBlock object.
const SubsystemBlock* asSubsystem(const VQBlock* block) {
    if (block == nullptr || block->getBlockTypeCode() != VQ_BLOCKTYPE_SUBSYSTEM) return nullptr;
    return dynamic_cast<const SubsystemBlock*>(block);
}

const vqGraph* subsystemGraph(const VQBlock* block) {
    const SubsystemBlock* ss = asSubsystem(block);
    return ss != nullptr ? ss->get_subsystem_graph() : nullptr;
}

}  // namespace

bool BlockIsObserverRefBlock(const VQBlock* block) {
    return isPluginBlockNamed(block, kObserverReferenceTypeName);
}

bool BlockIsInjectorRefBlock(const VQBlock* block) {
    return isPluginBlockNamed(block, kInjectorReferenceTypeName);
}

bool BlockIsCoSimRefBlock(const VQBlock* block) {
    return BlockIsObserverRefBlock(block) || BlockIsInjectorRefBlock(block);
}

bool BlockIsMappingContext(const VQBlock* block) { return BlockIsCoSimRefBlock(block); }

MappingContextType GetMappingContextType(const VQBlock* block) {
    if (BlockIsObserverRefBlock(block)) return MappingContextObserver;
    if (BlockIsInjectorRefBlock(block)) return MappingContextInjector;
    return MappingContextNone;
}

bool BlockIsObserverPort(const VQBlock* block) { return isPluginBlockNamed(block, kObserverPortTypeName); }

bool BlockIsInjectorInport(const VQBlock* block) {
    return isPluginBlockNamed(block, kInjectorInportTypeName);
}

bool BlockIsInjectorOutport(const VQBlock* block) {
    return isPluginBlockNamed(block, kInjectorOutportTypeName);
}

bool BlockIsCoSimInportBlock(const VQBlock* block) {
    return BlockIsObserverPort(block) || BlockIsInjectorInport(block);
}

bool BlockIsCoSimOutportBlock(const VQBlock* block) { return BlockIsInjectorOutport(block); }

bool BlockIsCoSimPortBlock(const VQBlock* block) {
    return BlockIsObserverPort(block) || BlockIsInjectorInport(block) || BlockIsInjectorOutport(block);
}

bool BlockIsInjectorPort(const VQBlock* block) {
    return BlockIsInjectorInport(block) || BlockIsInjectorOutport(block);
}

bool BlockIsInjectorSubsystem(const VQBlock* block) {
    const SubsystemBlock* ss = asSubsystem(block);
    return ss != nullptr && ss->isInjectorSS();
}

bool BlockIsMappingBlock(const VQBlock* block) {
    return BlockIsCoSimPortBlock(block) || BlockIsInjectorSubsystem(block);
}

MappingBlockType GetMappingBlockType(const VQBlock* block) {
    if (BlockIsObserverPort(block)) return MappingBlockObserverPort;
    if (BlockIsInjectorInport(block)) return MappingBlockInjectorInport;
    if (BlockIsInjectorOutport(block)) return MappingBlockInjectorOutport;
    if (BlockIsInjectorSubsystem(block)) return MappingBlockInjectorSubsystem;
    return MappingBlockNone;
}

bool BlockIsCondSS(const VQBlock* block) {
    const vqGraph* g = subsystemGraph(block);
    return g != nullptr && g->getConditionCount() > 0;
}

bool BlockIsIterSS(const VQBlock* block) {
    const vqGraph* g = subsystemGraph(block);
    return g != nullptr && g->getIteratorBlock() != nullptr;
}

bool BlockIsVornixFcn(const VQBlock* block) {
    const SubsystemBlock* ss = asSubsystem(block);
    return ss != nullptr && ss->GetIsVornixFunctionBlock();
}

bool BlockIsIRTSS(const VQBlock* block) {
    const vqGraph* g = subsystemGraph(block);
    if (g == nullptr) return false;
    const ConfiguratorBlockMgr* mgr = g->getConfiguratorBlockMgr(ConfiguratorBlockIndex::IRT);
    return mgr != nullptr && mgr->hasHeldObject();
}

bool BlockIsDataflowSS(const VQBlock* block) {
    const SubsystemBlock* ss = asSubsystem(block);
    return ss != nullptr && ss->IsDataflowSS();
}

bool BlockIsSelfModifiableMaskSS(const VQBlock* block) {
    return block != nullptr && block->getPlatformInfo().getGrIsMaskSelfModifiable();
}

}  // namespace zqk::blkmap::sharedutils

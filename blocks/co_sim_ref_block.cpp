/*
 * Supplies the neutral base of a context block, with no context type, no model name and nothing to
 * load until a derived class overrides them. On top of those answers it works out which mapping
 * blocks it suits, by way of a context tag, and under which name its model is open now.
 * BlkMapManager makes the tags and is asked about open models, and the destructor has the block
 * removed there.
 */
#include "zqk/blkmap/co_sim_ref_block.hpp"

#include <cstring>
#include <new>

#include "blocks/catalog_messages.hpp"
#include "vq/diagram.hpp"
#include "zqk/blkmap/blkmap_manager.hpp"

using zqk::blkmap::BlkMapManager;

CoSimRefBlock::CoSimRefBlock(InternalBlockTypeEnum type, VqBlockContext* ctx)
    : VQBlock(type, ctx), allowSetGetMappingParams(false) {}

// A copy starts with allowSetGetMappingParams false, whatever the source holds.
CoSimRefBlock::CoSimRefBlock(const CoSimRefBlock* source)
    : VQBlock(source), allowSetGetMappingParams(false) {}

CoSimRefBlock::~CoSimRefBlock() { BlkMapManager::getInstance()->removeMappingContextVQBlock(this); }

VQBlock* CoSimRefBlock::Clone() const {
    // The host hands blocks zero-filled storage.
    void* storage = ::operator new(sizeof(CoSimRefBlock));
    std::memset(storage, 0, sizeof(CoSimRefBlock));
    try {
        // Placement new does not free the storage when the constructor throws, so the handler
        // must. A derived class needs its own Clone, as this one makes a plain CoSimRefBlock.
        return new (storage) CoSimRefBlock(this);
    } catch (...) {
        ::operator delete(storage);
        throw;
    }
}

void CoSimRefBlock::Draw(WinRec_tag* win, const VQRect&) {
    blk_SetFGColorPtr(this, win, getGrForegroundColorPtr());
}

void CoSimRefBlock::DialogCallback(int) {}

bool CoSimRefBlock::isVirtual(VQBlkVirtualQueryType) const { return true; }

std::string CoSimRefBlock::getDialogController() const { return "Vornix.QVDSource"; }

BlockCapCreator CoSimRefBlock::getCapabilities() const {
    BlockCapCreator caps = VQBlock::AllocCapabilities(CapabilitySet::Set9);
    VQBlock::AddCapability(caps, CapId::Cap12, CapSupport::Supported, nullptr);
    return caps;
}

zqk::blkmap::MappingContextType CoSimRefBlock::getMappingContextType() const {
    return zqk::blkmap::MappingContextNone;
}

vqsvString CoSimRefBlock::getContextMdlName() const { return vqsvString(); }

void CoSimRefBlock::setContextMdlName(vqsvString) {}

VQRootBD* CoSimRefBlock::getOrLoadMdlForCoSimRefBlock() const { return nullptr; }

vqsvDiagnosticImpl* CoSimRefBlock::closeDialogsForCtxBlk() const { return nullptr; }

std::unique_ptr<zqk::blkmap::MapCtxTag> CoSimRefBlock::getMapCtxTag() const {
    return std::unique_ptr<zqk::blkmap::MapCtxTag>(
        BlkMapManager::getInstance()->createMapCtxTag(getMappingContextType()));
}

bool CoSimRefBlock::isAssociatedWithMapBlkType(zqk::blkmap::MappingBlockType type) {
    const std::unique_ptr<zqk::blkmap::MapCtxTag> tag = getMapCtxTag();
    // No tag for the context type means that no mapping block fits.
    return tag && tag->acceptsMapBlkType(type);
}

// If the block now names B while A is still open through it, the diagram of B does not have this
// block as its active context, so the answer is left to the registry. setCtxMdlName takes an empty
// answer to mean that nothing is open here.
vqsvString CoSimRefBlock::getContextMdlNameIfActive() const {
    const vqsvString name = getContextMdlName();
    const VQRootBD* bd = vqBlockDiagramSet::nameToBlockDiagram(name);
    if (bd && bd->activeContextBlock == this) return name;
    // The parameter may have changed while its diagram loaded or saved with a model open in this
    // context; the registry knows the names it was opened under.
    return BlkMapManager::getInstance()->getActiveMdlNameForCtxBlk(this);
}

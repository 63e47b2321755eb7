/*
 * Gives a port block its behaviour from the context its model is open in. getGrCoSimContext finds
 * the context block through the diagram and accepts it only if it suits the block's mapping type;
 * isVirtual follows from that answer. The mapped object is asked of BlkMapManager on each call,
 * and the element queries read from it. A derived class supplies the mapping type, and the
 * destructor takes the block out of the manager.
 */
#include "zqk/blkmap/co_sim_port_block.hpp"

#include <cstring>
#include <new>

#include "blocks/catalog_messages.hpp"
#include "vq/diagram.hpp"
#include "zqk/blkmap/blkmap_manager.hpp"
#include "zqk/blkmap/co_sim_ref_block.hpp"
#include "zqk/blkmap/hier_element.hpp"

using zqk::blkmap::BlkMapManager;

CoSimPortBlock::CoSimPortBlock(InternalBlockTypeEnum type, VqBlockContext* ctx) : VQBlock(type, ctx) {}

CoSimPortBlock::CoSimPortBlock(const CoSimPortBlock* source) : VQBlock(source) {}

// The derived part is already gone here, so a virtual call made on the block during the removal
// reaches this class's version, for example getMappingBlockType giving MappingBlockNone.
CoSimPortBlock::~CoSimPortBlock() { BlkMapManager::getInstance()->removeMappingBlockVQBlock(this); }

VQBlock* CoSimPortBlock::Clone() const {
    // The host hands blocks zero-filled storage.
    void* storage = ::operator new(sizeof(CoSimPortBlock));
    // The fill has to come before construction, since later it would wipe the finished object.
    std::memset(storage, 0, sizeof(CoSimPortBlock));
    try {
        return new (storage) CoSimPortBlock(this);
    } catch (...) {
        ::operator delete(storage);
        throw;
    }
}

void CoSimPortBlock::Draw(WinRec_tag* win, const VQRect&) {
    blk_SetFGColorPtr(this, win, getGrForegroundColorPtr());
}

void CoSimPortBlock::DialogCallback(int) {}

bool CoSimPortBlock::isVirtual(VQBlkVirtualQueryType kind) const {
    if (kind == VQBlkVirtualQueryType::Kind0) return false;
    // For the remaining kinds the answer changes with the context: virtual while the model stands
    // alone or is open in an unsuitable context, not virtual once a suitable one is active.
    return getGrCoSimContext() == nullptr;
}

std::string CoSimPortBlock::getDialogController() const { return "Vornix.QVDSource"; }

BlockCapCreator CoSimPortBlock::getCapabilities() const {
    BlockCapCreator caps = VQBlock::AllocCapabilities(CapabilitySet::Set9);
    VQBlock::AddCapability(caps, CapId::Cap12, CapSupport::Supported, nullptr);
    return caps;
}

zqk::blkmap::MappingBlockType CoSimPortBlock::getMappingBlockType() const {
    return zqk::blkmap::MappingBlockNone;
}

CoSimRefBlock* CoSimPortBlock::getGrCoSimContext() const {
    VQRootBD* bd = zqk::blkmap::detail::diagramOf(this);
    if (!bd) return nullptr;
    // The slot holds a host block pointer; only a context block of this framework can bind.
    auto* ctx = dynamic_cast<CoSimRefBlock*>(bd->activeContextBlock);
    if (!ctx) return nullptr;
    return ctx->isAssociatedWithMapBlkType(getMappingBlockType()) ? ctx : nullptr;
}

std::unique_ptr<zqk::blkmap::MappableObject> CoSimPortBlock::getMappableObject() const {
    return BlkMapManager::getInstance()->getMapObjFromMapBlkWithContext(this);
}

zqk::blkmap::MappableObjType CoSimPortBlock::getMappableObjectType() const {
    const auto obj = getMappableObject();
    return obj ? obj->getObjectType() : zqk::blkmap::MappableObjTypeUnknown;
}

std::uint64_t CoSimPortBlock::getNumHierElements() const {
    const auto obj = getMappableObject();
    return obj ? obj->getNumHierElements() : 0;
}

std::shared_ptr<zqk::blkmap::HierElement> CoSimPortBlock::getHierElement(std::uint64_t i) const {
    // Each query obtains its own object, which is destroyed on return; the shared pointer keeps
    // the element alive beyond it.
    const auto obj = getMappableObject();
    return obj ? obj->getHierElement(i) : nullptr;
}

std::unique_ptr<zqk::blkmap::MappedElement> CoSimPortBlock::getMappedElement(std::uint64_t i, bool load,
                                                                             bool stopAtMdlRef) const {
    const auto obj = getMappableObject();
    if (!obj) return nullptr;
    return std::unique_ptr<zqk::blkmap::MappedElement>(
        obj->getHierElement(i)->getMappedElement(load, stopAtMdlRef));
}

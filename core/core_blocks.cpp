/*
 * Adds the concrete observer and injector blocks to the framework and offers them to the host in a
 * table of factories ended by a null entry. A port block carries its mapping type. A reference
 * block carries its context type, which picks the parameter holding the name of its context model;
 * reading, writing and loading by name all go through that parameter.
 */
#include "core_blocks.hpp"

#include "core_tags.hpp"
#include "vq/block_types.hpp"
#include "vq/diagram.hpp"
#include "zqk/blkmap/shared_constants.hpp"

namespace zqk::blkmap::core {

namespace {

// Types other than the two injector ports get the observer port name,
// MappingBlockInjectorSubsystem included.
const vqsvString& portTypeName(MappingBlockType type) {
    switch (type) {
        case MappingBlockInjectorInport:
            return sharedutils::kInjectorInportTypeName;
        case MappingBlockInjectorOutport:
            return sharedutils::kInjectorOutportTypeName;
        default:
            return sharedutils::kObserverPortTypeName;
    }
}

}  // namespace

CorePortBlock::CorePortBlock(MappingBlockType type)
    : CoSimPortBlock(VQ_BLOCKTYPE_PLUGIN, nullptr), type_(type) {
    setBlockTypeName(portTypeName(type));
}

CorePortBlock::CorePortBlock(const CorePortBlock* source) : CoSimPortBlock(source), type_(source->type_) {}

CoreRefBlock::CoreRefBlock(MappingContextType type)
    : CoSimRefBlock(VQ_BLOCKTYPE_PLUGIN, nullptr), type_(type) {
    setBlockTypeName(type == MappingContextInjector ? sharedutils::kInjectorReferenceTypeName
                                                    : sharedutils::kObserverReferenceTypeName);
}

CoreRefBlock::CoreRefBlock(const CoreRefBlock* source) : CoSimRefBlock(source), type_(source->type_) {}

// Sharing the tag's choice keeps the block and the mapping table code on the same parameter for
// each context type.
const char* CoreRefBlock::nameParameter() const {
    // The parameter the context tag of this type reads, without asking for a tag.
    return CoreMapCtxTag(type_).getCtxMdlNamePrmName();
}

vqsvString CoreRefBlock::getContextMdlName() const {
    return vqsvString(getGrPrmUValue(getGrPrmDesc(nameParameter())));
}

// Writes the parameter without testing the name; the tests for an edit are in
// CoSimRefBlock::setCtxMdlName, which does not come through here.
void CoreRefBlock::setContextMdlName(vqsvString name) { setParam(nameParameter(), name.ustr()); }

VQRootBD* CoreRefBlock::getOrLoadMdlForCoSimRefBlock() const {
    return VQRootBD::loadSystem(getContextMdlName());
}

}  // namespace zqk::blkmap::core

namespace {
// The host table takes plain function pointers without arguments, so the type is fixed as a
// template argument. The caller receives a newly allocated block.
template <zqk::blkmap::MappingBlockType T>
VQBlock* makePort() {
    return new zqk::blkmap::core::CorePortBlock(T);
}
template <zqk::blkmap::MappingContextType T>
VQBlock* makeRef() {
    return new zqk::blkmap::core::CoreRefBlock(T);
}
}  // namespace

// The block types this library brings to the host.
extern "C" __attribute__((visibility("default"))) const vqhost::BlockTypeEntry vqBlockTypes[] = {
    {"ObserverPort", VQ_BLOCKTYPE_PLUGIN, &makePort<zqk::blkmap::MappingBlockObserverPort>},
    {"InjectorInport", VQ_BLOCKTYPE_PLUGIN, &makePort<zqk::blkmap::MappingBlockInjectorInport>},
    {"InjectorOutport", VQ_BLOCKTYPE_PLUGIN, &makePort<zqk::blkmap::MappingBlockInjectorOutport>},
    {"ObserverReference", VQ_BLOCKTYPE_PLUGIN, &makeRef<zqk::blkmap::MappingContextObserver>},
    {"InjectorReference", VQ_BLOCKTYPE_PLUGIN, &makeRef<zqk::blkmap::MappingContextInjector>},
    {nullptr, 0, nullptr},
};

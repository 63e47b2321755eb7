// The creator of the sibling core library: the one object through which the
// library hands out the per-type behaviour of context and mapping blocks.
//
// The sibling library file "libqzzqk_blkmaputil_core.so" exports
//     extern "C" zqk::blkmap::BlkMapUtilCreator* createBlkMapUtilCreator();
// which the registry calls once per load (see BlkMapManager). The creator is
// never destroyed by the registry; the tags it makes belong to whoever asked
// for them and are destroyed through their virtual destructors.
//
// The virtual operations are called by slot, so their order is part of the
// binary interface between the two libraries and never changes.
#pragma once

#include "vq/string.hpp"
#include "zqk/blkmap/enums.hpp"

class VQBlock;

namespace zqk::blkmap {

class MapBlkTag;
class MapCtxTag;

class BlkMapUtilCreator {
public:
    virtual ~BlkMapUtilCreator() = default;

    // A new block tag made for the type; never null. The caller owns it.
    virtual MapBlkTag* createMapBlkTag(MappingBlockType type) = 0;
    // A new context tag made for the type; never null. The caller owns it.
    virtual MapCtxTag* createMapCtxTag(MappingContextType type) = 0;
    // Name of the model behind a model-reference block.
    virtual vqsvString getCompRefBdNameForMdlRefBlk(VQBlock* mdlRefBlock) = 0;
};

// Signature of the factory the sibling library exports.
using CreateBlkMapUtilCreatorFn = BlkMapUtilCreator* (*)();

// File and symbol the registry loads the creator from.
inline constexpr const char* kBlkMapUtilCoreLibraryName = "libqzzqk_blkmaputil_core.so";
inline constexpr const char* kBlkMapUtilCreatorFactoryName = "createBlkMapUtilCreator";

}  // namespace zqk::blkmap

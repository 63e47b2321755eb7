#include "core_tags.hpp"

namespace zqk::blkmap::core {

vqsvString CoreCreator::getCompRefBdNameForMdlRefBlk(VQBlock* mdlRefBlock) {
    if (!mdlRefBlock || mdlRefBlock->getBlockTypeCode() != VQ_BLOCKTYPE_MODELREF) return vqsvString();
    return vqsvString(mdlRefBlock->getGrPrmUValue(mdlRefBlock->getGrPrmDesc("ModelName")));
}

}  // namespace zqk::blkmap::core

// One creator for the life of the process: every call answers it, so tags made
// before a caller forgot the creator stay backed by the same object.
extern "C" __attribute__((visibility("default"))) zqk::blkmap::BlkMapUtilCreator* createBlkMapUtilCreator() {
    static zqk::blkmap::core::CoreCreator* creator = new zqk::blkmap::core::CoreCreator();
    return creator;
}

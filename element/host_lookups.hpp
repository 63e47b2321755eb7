// Host look-ups the element code makes in several places.
#pragma once

#include <string>

#include "vq/block.hpp"
#include "vq/qid.hpp"
#include "vq/string.hpp"

namespace zqk::blkmap::sharedutils {

// The loaded block a full QID names; null when none is loaded under it.
inline VQBlock* loadedBlockNamedBy(const std::string& fullQID) {
    return vqObjectAsBlock(QIDServiceVQ::find(fullQID));
}

// The model a model-reference block names (empty for a block without the parameter).
inline vqsvString referencedModelName(const VQBlock* block) {
    return vqsvString(block->getGrPrmUValue(block->getGrPrmDesc("ModelName")));
}

}  // namespace zqk::blkmap::sharedutils

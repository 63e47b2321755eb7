// Host look-ups the element code makes in several places.
#pragma once

#include <string>

#include "vq/block.hpp"
#include "vq/diagram.hpp"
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

// The block of the given loaded model under the local QID that follows the first ":" of fullQID;
// null when fullQID holds no ":" or the model is not loaded.
inline VQBlock* blockOfModelByFullQID(VQRootBD* model, const std::string& fullQID) {
    auto pos = fullQID.find(':');
    if (pos == std::string::npos || !model) return nullptr;
    std::string localQID = fullQID.substr(pos + 1);
    return vqBlockDiagramContext::get(model).findBlockFromQID(model, localQID);
}

}  // namespace zqk::blkmap::sharedutils

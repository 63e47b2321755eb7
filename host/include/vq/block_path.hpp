// Library block paths ("lib/sub/block") and the look-up of a block by path.
#pragma once

#include <string>

#include "vq/object.hpp"

class VQBlockPath {
public:
    VQBlockPath(const std::u16string& path, bool);
    // The model part: the text before the first "/".
    const std::u16string& getModelName() const { return model_; }
    // The rest: block names below the model, joined by "/".
    const std::u16string& getBlockPart() const { return rest_; }
    const std::u16string& getPath() const { return path_; }

private:
    std::u16string path_, model_, rest_;
};

// The block at that path in the given (loaded) model, or null.
VQBlock* vqFindBlockInBlockDiagram(const VQBlockPath& path, const VQRootBD* bd);

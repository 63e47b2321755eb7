// The resolved form of a block element, and the base of the port and chart-object forms.
#pragma once

#include <vector>

#include "zqk/blkmap/mapped_element.hpp"

namespace zqk::blkmap {

class HierBlock;

class MappedBlock : public MappedElement {
public:
    MappedBlock(const HierBlock* elem, bool load, bool stopAtMdlRef);
    MappedBlock(const std::vector<VQBlock*>& path, VQBlock* block);

    ElementType getType() const override { return ElementTypeBlock; }
    // The block when found; null otherwise, and when the element resolved to a model.
    VQBlock* getMappedBlock() const { return getMappedBlockIfApplicable(); }
};

}  // namespace zqk::blkmap

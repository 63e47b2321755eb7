// The resolved form of a model element.
#pragma once

#include <vector>

#include "zqk/blkmap/mapped_element.hpp"

namespace zqk::blkmap {

class HierModel;

class MappedModel : public MappedElement {
public:
    MappedModel(const HierModel* elem, bool load, bool stopAtMdlRef);
    MappedModel(const std::vector<VQBlock*>& path, VQRootBD* model);

    ElementType getType() const override { return ElementTypeModel; }
    // The model when found; null otherwise, and when the element resolved to something else.
    VQRootBD* getMappedModel() const { return getMappedModelIfApplicable(); }
};

}  // namespace zqk::blkmap

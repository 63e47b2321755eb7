// The element of a model: "MDL|" and the block node string, no spec. A model
// reached through a model-reference block carries that block in its path
// ("MDL|top:5|ref").
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "zqk/blkmap/blkmap_manager.hpp"
#include "zqk/blkmap/hier_element.hpp"

class VQBlock;
class VQRootBD;

namespace zqk::blkmap {

class HierModel : public HierElement {
public:
    explicit HierModel(const std::string& blockNodeStr);
    // From live host objects; the nodes are made for this element alone and are not pooled.
    HierModel(const std::vector<VQBlock*>& path, const VQRootBD* model);
    HierModel(const HierModel& other);
    HierModel& operator=(const HierModel&) = delete;
    ~HierModel() override = default;

    ElementType getHierElementType() const override { return ElementTypeModel; }
    std::string getHierElementStr() const override { return constructHierModelStr(blockNodeStr); }
    std::string getHierElementSpecStr() const override { return constructHierModelSpecStr(); }
    // A new MappedModel, owned by the caller.
    MappedElement* getMappedElement(bool load, bool stopAtMdlRef) const override;
    HierModel* clone() const override { return new HierModel(*this); }
    // The model the element resolves to; null when it is not found.
    VQRootBD* getMappedModel(bool load) const;

    static std::string constructHierModelSpecStr() { return std::string(); }
    static std::string constructHierModelStr(const std::string& blockNodeStr) {
        return kPrefix + blockNodeStr;
    }
    // The pooled model element of that block node string. Inline, so that a hit takes one call into
    // the pool from the caller; the key views the prefix and the string, and its spec is empty, as
    // constructHierModelSpecStr says.
    static std::shared_ptr<HierElement> getOrCreateHierModel(const std::string& blockNodeStr) {
        return BlkMapManager::getInstance()->getOrCreateHierElement<HierModel>(
            HierElementKey(kPrefix, blockNodeStr, std::string_view()), blockNodeStr);
    }

private:
    static constexpr char kPrefix[] = "MDL|";
};

}  // namespace zqk::blkmap

// The element of a block: "BLK|" and the block node string, no spec. The base of
// the elements that name something inside a block (outports, chart states and
// chart data objects).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "zqk/blkmap/blkmap_manager.hpp"
#include "zqk/blkmap/hier_element.hpp"

class VQBlock;

namespace zqk::blkmap {

class HierBlock : public HierElement {
public:
    explicit HierBlock(const std::string& blockNodeStr);
    // From live host objects; the nodes are made for this element alone and are not pooled. A null
    // block ends the path at the last path block.
    HierBlock(const std::vector<VQBlock*>& path, const VQBlock* block);
    HierBlock(const HierBlock& other);
    HierBlock& operator=(const HierBlock&) = delete;
    ~HierBlock() override = default;

    ElementType getHierElementType() const override { return ElementTypeBlock; }
    std::string getHierElementStr() const override { return constructHierBlockStr(blockNodeStr); }
    std::string getHierElementSpecStr() const override { return constructHierBlockSpecStr(); }
    // A new MappedBlock, owned by the caller.
    MappedElement* getMappedElement(bool load, bool stopAtMdlRef) const override;
    HierBlock* clone() const override { return new HierBlock(*this); }
    // The block the element resolves to; null when it is not found or is a model.
    VQBlock* getMappedBlock(bool load) const;

    static std::string constructHierBlockSpecStr() { return std::string(); }
    static std::string constructHierBlockStr(const std::string& blockNodeStr) {
        return kPrefix + blockNodeStr;
    }
    // The pooled block element of that block node string. Inline, so that a hit takes one call into
    // the pool from the caller; the key views the prefix and the string, and its spec is empty, as
    // constructHierBlockSpecStr says.
    static std::shared_ptr<HierElement> getOrCreateHierBlock(const std::string& blockNodeStr) {
        return BlkMapManager::getInstance()->getOrCreateHierElement<HierBlock>(
            HierElementKey(kPrefix, blockNodeStr, std::string_view()), blockNodeStr);
    }

private:
    static constexpr char kPrefix[] = "BLK|";
};

}  // namespace zqk::blkmap

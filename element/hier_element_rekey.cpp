// Re-keying of an element after one of its nodes was renamed by a QID change.
#include "zqk/blkmap/element_string_forms.hpp"
#include "zqk/blkmap/hier_element.hpp"

namespace zqk::blkmap {

std::shared_ptr<HierElement> HierElement::getOrCreateHierElementWithUpdatedQID(
    const std::shared_ptr<const HierElement>& elem, const std::shared_ptr<const BlockNode>& oldNode,
    const std::shared_ptr<const BlockNode>& newNode) {
    if (!elem) return nullptr;
    std::string blockNodeStr = elem->getBlockNodeStr();
    if (oldNode && newNode) {
        blockNodeStr = sharedutils::renameNodeInBlockNodeStr(blockNodeStr, oldNode->getBlockNodeStr(),
                                                             newNode->getBlockNodeStr());
    }
    return sharedutils::constructHierElementFromStr(elem->getHierElementType(), blockNodeStr,
                                                    elem->getHierElementSpecStr());
}

}  // namespace zqk::blkmap

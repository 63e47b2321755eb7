// Re-keying an element string under a node rename: the scanning rename agrees with the regular
// expression that defines it, and re-keyed elements keep their kind and spec and are pooled.
//
// Input: the block node string, the old node string and the new one, one per line (the new one
// is the rest of the input).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "reference/regex_forms.hpp"
#include "zqk/blkmap/blkmap_manager.hpp"
#include "zqk/blkmap/element_string_forms.hpp"
#include "zqk/blkmap/hier_block.hpp"
#include "zqk/blkmap/hier_outport.hpp"
#include "zqk/blkmap/hier_qf_state.hpp"

namespace {

using namespace zqk::blkmap;
using fuzz::printable;
using ElementPtr = std::shared_ptr<HierElement>;

// The regular-expression engine matches a pattern recursively, one level per character of the
// old node string; node strings are far shorter than this.
constexpr std::size_t kMaxOldNodeLength = 512;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> parts = fuzz::splitInput(data, size, 3);
    const std::string& bns = parts[0];
    const std::string& oldStr = parts[1];
    const std::string& newStr = parts[2];
    if (oldStr.size() > kMaxOldNodeLength) return 0;
    const std::string shown =
        "\"" + printable(bns) + "\" renaming \"" + printable(oldStr) + "\" to \"" + printable(newStr) + "\"";

    const std::string renamed = sharedutils::renameNodeInBlockNodeStr(bns, oldStr, newStr);
    const std::string expected = reference::renameNodeByRegex(bns, oldStr, newStr);
    FUZZ_CHECK(renamed == expected, shown + " gives \"" + printable(renamed) +
                                        "\", the regular expression \"" + printable(expected) + "\"");
    {
        BlkMapManager* manager = BlkMapManager::getInstance();
        const auto oldNode = manager->getOrCreateBlockNode(oldStr);
        const auto newNode = manager->getOrCreateBlockNode(newStr);
        const std::vector<ElementPtr> elements = {
            HierBlock::getOrCreateHierBlock(bns),
            HierOutport::getOrCreateHierOutport(bns, 2),
            HierQFState::getOrCreateHierQFState(bns, "17", StateActivityChild),
        };
        for (const ElementPtr& e : elements) {
            const ElementPtr rekeyed = HierElement::getOrCreateHierElementWithUpdatedQID(e, oldNode, newNode);
            FUZZ_CHECK(rekeyed && rekeyed->getSPtrFromSelf() == rekeyed, shown + ": not a pooled element");
            FUZZ_CHECK(rekeyed->getBlockNodeStr() == expected,
                       shown + ": the element was re-keyed otherwise");
            FUZZ_CHECK(rekeyed->getHierElementType() == e->getHierElementType() &&
                           rekeyed->getHierElementSpecStr() == e->getHierElementSpecStr(),
                       shown + ": the re-keyed element changed its kind or spec");
            FUZZ_CHECK(expected != bns || rekeyed == e, shown + ": nothing renamed, yet another element");
        }
    }
    fuzz::checkPoolsEmpty();
    return 0;
}

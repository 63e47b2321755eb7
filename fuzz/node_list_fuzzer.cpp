// The node list of a block node string: every node pooled and of the right kind, the nodes the
// grammar names in path order, and room reserved once for as many as the regular expression counts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "element/node_count_hint.hpp"
#include "fuzz_support.hpp"
#include "reference/regex_forms.hpp"
#include "zqk/blkmap/blkmap_manager.hpp"
#include "zqk/blkmap/block_node.hpp"
#include "zqk/blkmap/hier_block.hpp"

namespace {

using namespace zqk::blkmap;
using fuzz::printable;

// The node strings of a block node string, item by item: the prefix before each ":" found at
// index 1 or later, then the whole item, leaving out every prefix that ends with ":".
std::vector<std::string> expectedNodes(const std::string& s) {
    std::vector<std::string> nodes;
    std::size_t itemBegin = 0;
    for (;;) {
        const std::size_t itemEnd = std::min(s.find('|', itemBegin), s.size());
        const std::string item = s.substr(itemBegin, itemEnd - itemBegin);
        for (std::size_t i = 1; i < item.size(); ++i) {
            if (item[i] == ':' && item[i - 1] != ':') nodes.push_back(item.substr(0, i));
        }
        if (item.empty() || item.back() != ':') nodes.push_back(item);
        if (itemEnd == s.size()) return nodes;
        itemBegin = itemEnd + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string s(reinterpret_cast<const char*>(data), size);
    const std::string shown = "\"" + printable(s) + "\"";
    BlkMapManager* manager = BlkMapManager::getInstance();
    {
        const HierElement element(s);
        const auto& nodes = element.getBlockNodes();
        const std::size_t reserved = reference::nodeCountByRegex(s);
        FUZZ_CHECK(nodeCountHint(s) == reserved, shown + ": the hint is " + std::to_string(nodeCountHint(s)) +
                                                     ", the regular expression counts " +
                                                     std::to_string(reserved));
        FUZZ_CHECK(nodes.size() <= reserved, shown + " gives more nodes than the regular expression counts");
        FUZZ_CHECK(nodes.capacity() == reserved,
                   shown + ": the node list was not reserved once, for the hint");

        const std::vector<std::string> expected = expectedNodes(s);
        FUZZ_CHECK(nodes.size() == expected.size(), shown + ": wrong number of nodes");
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const std::string& str = nodes[i]->getBlockNodeStr();
            FUZZ_CHECK(str == expected[i],
                       shown + ": node " + std::to_string(i) + " is \"" + printable(str) + "\"");
            FUZZ_CHECK(nodes[i] == manager->getOrCreateBlockNode(str),
                       shown + ": a node is not the pooled one");
            const bool block = str.find(':') != std::string::npos;
            FUZZ_CHECK(nodes[i]->getKind() == (block ? BlockNodeKindBlock : BlockNodeKindModel),
                       shown + ": node \"" + printable(str) + "\" has the wrong kind");
        }

        // A pooled element holds the same nodes and is listed in each of them.
        const std::shared_ptr<HierElement> pooled = HierBlock::getOrCreateHierBlock(s);
        FUZZ_CHECK(pooled->getBlockNodes() == nodes, shown + ": the pooled element holds other nodes");
        for (const auto& node : nodes) {
            FUZZ_CHECK(node->getHierElems().count(pooled) == 1, shown + ": a node does not list its element");
        }
        FUZZ_CHECK(pooled->isBlockNodeParentOf(pooled), shown + ": an element is not its own node parent");
    }
    fuzz::checkPoolsEmpty();
    return 0;
}

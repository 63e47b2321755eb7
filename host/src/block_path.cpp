#include "vq/block_path.hpp"

#include "vq/block.hpp"
#include "vq/diagram.hpp"
#include "vq/graph.hpp"

VQBlockPath::VQBlockPath(const std::u16string& path, bool) : path_(path) {
    auto pos = path.find(u'/');
    model_ = path.substr(0, pos);
    if (pos != std::u16string::npos) rest_ = path.substr(pos + 1);
}

VQBlock* vqFindBlockInBlockDiagram(const VQBlockPath& path, const VQRootBD* bd) {
    if (!bd || path.getBlockPart().empty()) return nullptr;
    const vqGraph* g = bd->getRootGraph();
    const std::u16string& rest = path.getBlockPart();
    VQBlock* found = nullptr;
    std::size_t start = 0;
    while (g) {
        std::size_t end = rest.find(u'/', start);
        found = name_to_block(vqsvString(rest.substr(start, end - start)), g);
        if (!found || end == std::u16string::npos) return found;
        g = found->getChildGraph();
        start = end + 1;
    }
    return nullptr;
}

#include "host_state.hpp"

#include <cstdlib>

#include "vq/block.hpp"
#include "vq/graph.hpp"

namespace vqhost::detail {

HostState& state() {
    // Never destroyed: blocks and diagrams may be torn down during static destruction.
    static auto* s = new HostState();
    return *s;
}

bool opensQIDSpace(const VQBlock* b) {
    return b->getBlockTypeCode() == VQ_BLOCKTYPE_MODELREF || b->hasOwnQIDSpaceFlag();
}

namespace {
const void* spaceOwnerOf(const vqGraph* g) {
    while (g) {
        VQBlock* owner = g->getOwnerBlock();
        if (!owner) break;
        if (opensQIDSpace(owner)) return owner;
        g = owner->getPlatformInfo().getOwnerGraph();
    }
    if (g && g->getBlockDiagram()) return g->getBlockDiagram();
    return g;  // clipboard or detached graph: the graph itself is the space
}
}  // namespace

std::string nextQIDIdFor(const vqGraph* g) {
    long& next = state().nextIdBySpace[spaceOwnerOf(g)];
    if (next < 1) next = 1;
    return std::to_string(next++);
}

void noteQIDId(const vqGraph* g, const std::string& id) {
    char* end = nullptr;
    long v = std::strtol(id.c_str(), &end, 10);
    if (id.empty() || *end != '\0') return;
    long& next = state().nextIdBySpace[spaceOwnerOf(g)];
    if (next <= v) next = v + 1;
}

void noteQIDIdsBelow(const vqGraph* space, const vqGraph* g) {
    for (const VQBlock* b : g->blocks()) {
        noteQIDId(space, b->getQIDId());
        const vqGraph* child = b->getChildGraph();
        if (child && !opensQIDSpace(b)) noteQIDIdsBelow(space, child);
    }
}

}  // namespace vqhost::detail

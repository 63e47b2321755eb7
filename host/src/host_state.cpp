#include "host_state.hpp"

#include <cstdlib>
#include <set>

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

namespace {
// The graph a walk of a QID space starts from: the root graph of its diagram, the child graph of the
// block that opens it, or a graph in no diagram.
const vqGraph* spaceGraphOf(const vqGraph* g) {
    while (g) {
        const VQBlock* owner = g->getOwnerBlock();
        if (!owner || opensQIDSpace(owner)) return g;
        g = owner->getPlatformInfo().getOwnerGraph();
    }
    return g;
}

void collectIdentifiers(const vqGraph* g, std::set<std::string>& ids) {
    for (const VQBlock* b : g->blocks()) {
        ids.insert(b->getQIDId());
        const vqGraph* child = b->getChildGraph();
        if (child && !opensQIDSpace(b)) collectIdentifiers(child, ids);
    }
}

void keepOrRenumber(const vqGraph* target, VQBlock* b, std::set<std::string>& used) {
    const std::string& id = b->getQIDId();
    if (id.empty() || !used.insert(id).second) {
        std::string fresh;
        do fresh = nextQIDIdFor(target);
        while (used.count(fresh));
        used.insert(fresh);
        b->setQIDId(fresh);
    }
    const vqGraph* child = b->getChildGraph();
    if (child && !opensQIDSpace(b))
        for (VQBlock* c : child->blocks()) keepOrRenumber(target, c, used);
}
}  // namespace

void giveFreeIdentifiers(const vqGraph* target, VQBlock* top, const std::set<std::string>& reserved) {
    std::set<std::string> used = reserved;
    if (const vqGraph* space = spaceGraphOf(target)) collectIdentifiers(space, used);
    keepOrRenumber(target, top, used);
}

}  // namespace vqhost::detail

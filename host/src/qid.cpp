#include "vq/qid.hpp"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host_state.hpp"
#include "vq/block.hpp"
#include "vq/diagram.hpp"
#include "vq/graph.hpp"

namespace vqhost::detail {

namespace {
struct QIDIndex {
    bool current = false;
    std::unordered_map<std::string, VQBlock*> byLocalQID;
};

std::unordered_map<const VQRootBD*, QIDIndex>& indexes() {
    static auto* m = new std::unordered_map<const VQRootBD*, QIDIndex>();
    return *m;
}

// Lists b and the blocks below it under the local QIDs they have when b's graph gives its blocks
// the prefix spacePrefix, in the order a walk of the whole diagram meets them. A block without an
// identifier has no QID, and neither has anything below it.
template <class Sink>
void walkBlock(VQBlock* b, const std::string& spacePrefix, Sink& sink) {
    if (b->getQIDId().empty()) return;
    std::string local = spacePrefix + b->getQIDId();
    sink(local, b);
    if (vqGraph* child = b->getChildGraph()) {
        const std::string childPrefix = opensQIDSpace(b) ? local + ":" : spacePrefix;
        for (VQBlock* c : child->blocks()) walkBlock(c, childPrefix, sink);
    }
}

// The prefix that the walk of bd's root graph gives the blocks of graph g, found by climbing from g.
// False when the climb cannot vouch for it: g lies in no diagram or in another one, an enclosing
// block has no identifier (the walk never enters it), or a graph's owner link does not match the
// block that holds the graph (the walk goes down through the blocks, not up through the links).
bool walkPrefixOf(const vqGraph* g, const VQRootBD* bd, std::string& prefix) {
    std::vector<const std::string*> spaceIds;  // innermost first
    while (const VQBlock* owner = g->getOwnerBlock()) {
        if (owner->getChildGraph() != g || owner->getQIDId().empty()) return false;
        if (opensQIDSpace(owner)) spaceIds.push_back(&owner->getQIDId());
        g = owner->getPlatformInfo().getOwnerGraph();
        if (!g) return false;
    }
    if (g != bd->getRootGraph()) return false;
    prefix.clear();
    for (auto it = spaceIds.rbegin(); it != spaceIds.rend(); ++it) prefix += **it + ":";
    return true;
}

const QIDIndex& indexFor(const VQRootBD* bd) {
    QIDIndex& idx = indexes()[bd];
    if (!idx.current) {
        idx.byLocalQID.clear();
        // The first block met under a local QID is the one it names.
        auto keepFirst = [&idx](const std::string& local, VQBlock* b) { idx.byLocalQID.emplace(local, b); };
        for (VQBlock* b : bd->getRootGraph()->blocks()) walkBlock(b, "", keepFirst);
        idx.current = true;
    }
    return idx;
}
}  // namespace

void forgetQIDIndex(const VQRootBD* bd) { indexes().erase(bd); }

void invalidateQIDIndex(const VQRootBD* bd) {
    if (!bd) return;
    auto it = indexes().find(bd);
    if (it != indexes().end()) it->second.current = false;
}

void noteBlockAddedToQIDIndex(const vqGraph* g, VQBlock* b) {
    const VQRootBD* bd = g->getBlockDiagram();
    if (!bd) return;
    auto it = indexes().find(bd);
    if (it == indexes().end() || !it->second.current) return;
    QIDIndex& idx = it->second;
    std::string prefix;
    if (!walkPrefixOf(g, bd, prefix)) {
        idx.current = false;
        return;
    }
    std::vector<std::pair<std::string, VQBlock*>> joined;
    auto collect = [&joined](const std::string& local, VQBlock* blk) { joined.emplace_back(local, blk); };
    walkBlock(b, prefix, collect);
    // The new blocks sit at the end of their graph but ahead of whatever follows that graph's
    // enclosing blocks, so which block a shared local QID names is for a full walk to decide.
    for (const auto& [local, blk] : joined)
        if (idx.byLocalQID.count(local)) {
            idx.current = false;
            return;
        }
    for (auto& [local, blk] : joined) idx.byLocalQID.emplace(std::move(local), blk);
}

std::string localQIDOf(const VQBlock* b) {
    if (b->getQIDId().empty()) return std::string();
    std::string local = b->getQIDId();
    for (const VQBlock* p = b;;) {
        // A block that lies in no graph, or inside a block that lies in none, has no QID.
        const vqGraph* g = p->getPlatformInfo().getOwnerGraph();
        if (!g) return std::string();
        p = g->getOwnerBlock();
        if (!p) return local;
        if (opensQIDSpace(p)) local = p->getQIDId() + ":" + local;
    }
}

}  // namespace vqhost::detail

namespace {
class ModelContext : public vqBlockDiagramContext {
public:
    VQBlock* findBlockFromQID(const VQRootBD* bd, std::string& localQID) const override {
        if (!bd) return nullptr;
        const auto& idx = vqhost::detail::indexFor(bd);
        auto it = idx.byLocalQID.find(localQID);
        return it == idx.byLocalQID.end() ? nullptr : it->second;
    }
};
}  // namespace

vqBlockDiagramContext& vqBlockDiagramContext::get(const VQRootBD*) {
    static ModelContext ctx;
    return ctx;
}

VQBlock* vqBlockDiagramContext::findBlockFromQID(const VQRootBD*, std::string&) const { return nullptr; }

std::string QIDServiceVQ::getQIDFullStringNoDiagnostic(const VQBlock* block) {
    std::string local = vqhost::detail::localQIDOf(block);
    if (local.empty()) return local;
    const VQRootBD* bd = block->getPlatformInfo().getGrBlockDiagram();
    // UTF-8, as find and nameToBlockDiagram read the model part.
    return (bd ? xqs::string::cvt_ustring_string(bd->getName().ustr()) : std::string()) + ":" + local;
}

std::string QIDServiceVQ::getCompactQID(const VQBlock* block) {
    if (!block->getCompactQIDText().empty()) return block->getCompactQIDText();
    return vqhost::detail::localQIDOf(block);
}

VQSVQZObjectBase* QIDServiceVQ::find(const std::string& fullQID, void*) {
    auto pos = fullQID.find(':');
    if (pos == std::string::npos) return vqBlockDiagramSet::nameToBlockDiagram(fullQID);
    VQRootBD* bd = vqBlockDiagramSet::nameToBlockDiagram(fullQID.substr(0, pos));
    if (!bd) return nullptr;
    std::string local = fullQID.substr(pos + 1);
    return vqBlockDiagramContext::get(bd).findBlockFromQID(bd, local);
}

bool QIDServiceVQ::needOwnQIDSpace(const VQBlock* block) { return block->hasOwnQIDSpaceFlag(); }

#include "zqk/blkmap/hierarchy_walks.hpp"

#include <cstddef>

#include "element/hierarchy_walks_internal.hpp"
#include "element/host_lookups.hpp"
#include "vq/block.hpp"
#include "vq/block_path.hpp"
#include "vq/diagram.hpp"
#include "vq/graph.hpp"
#include "vq/qid.hpp"
#include "zqk/blkmap/qid_utils.hpp"

namespace zqk::blkmap::sharedutils {

namespace {

// Tells when a walk comes back to a place it has been. The host's owner links are plain
// pointers that may be pointed anywhere, so a climb cannot rely on reaching a root graph.
// Brent's method: no allocation, and a loop is seen within a few rounds of it.
class LoopGuard {
public:
    bool revisits(const void* place) {
        if (place == mark_) return true;
        if (++steps_ == limit_) {
            mark_ = place;
            limit_ *= 2;
            steps_ = 0;
        }
        return false;
    }

private:
    const void* mark_ = nullptr;
    std::size_t limit_ = 1;
    std::size_t steps_ = 0;
};

VQBlock* parentOf(const VQBlock* block) { return block->getPlatformInfo().getParentOfOwnerGraph(); }

// The graph a climb goes on to from g, or null where climbs stop (a root graph, or a graph
// with no owner block).
const VQBlock* ownerToClimbTo(const vqGraph* g) {
    if (!g || g->getOwnerKind() == 0) return nullptr;
    return g->getOwnerBlock();
}

// Whether the chain of enclosing blocks above block comes back on itself. The host's own
// walks over that chain (QIDs, commented blocks) would never end there.
bool ancestryLoops(const VQBlock* block) {
    LoopGuard guard;
    for (const VQBlock* b = block; b; b = parentOf(b))
        if (guard.revisits(b)) return true;
    return false;
}

bool isLink(const VQBlock* block) {
    const VQRootBlockPlatformInfo& p = block->getPlatformInfo();
    return p.getGrIsBlockInactiveLink() || p.getGrBlockIsLinked();
}

// The library block path of a linked block; an inactive link keeps it as its ancestor.
std::u16string libraryPathOf(const VQBlock* block) {
    const VQRootBlockPlatformInfo& p = block->getPlatformInfo();
    return p.getGrIsBlockInactiveLink() ? p.getGrAncestorBlock() : p.getReferenceBlock(-1);
}

VQBlock* libraryBlockOf(const VQBlock* link) {
    VQBlockPath path(libraryPathOf(link), true);
    VQRootBD* library = vqBlockDiagramSet::nameToBlockDiagram(path.getModelName());
    if (!library) return nullptr;
    return vqFindBlockInBlockDiagram(path, library);
}

}  // namespace

// ---- Ancestors ------------------------------------------------------------------------------------

VQBlock* getTopParentBlockInGraph(const vqGraph* graph, const VQBlock* block) {
    if (!graph || !block) return nullptr;
    LoopGuard guard;
    for (const VQBlock* cur = block; cur && !guard.revisits(cur);) {
        const vqGraph* owner = cur->getPlatformInfo().getOwnerGraph();
        if (owner == graph) return const_cast<VQBlock*>(cur);
        cur = ownerToClimbTo(owner);
    }
    return nullptr;
}

VQBlock* getTopMostParentInGraph(const vqGraph* graph, const VQBlock* block) {
    return getTopParentBlockInGraph(graph, block);
}

bool BlockIsChildOfBlock(const VQBlock* parent, const VQBlock* block) {
    if (!parent || !block) return false;
    LoopGuard guard;
    for (const VQBlock* b = block; b && !guard.revisits(b); b = parentOf(b))
        if (b == parent) return true;
    return false;
}

bool BlockIsChildOfGraph(const vqGraph* graph, const VQBlock* block) {
    if (!graph || !block) return false;
    LoopGuard guard;
    for (const vqGraph* g = block->getPlatformInfo().getOwnerGraph(); g && !guard.revisits(g);) {
        if (g == graph) return true;
        const VQBlock* owner = ownerToClimbTo(g);
        if (!owner) return false;
        g = owner->getPlatformInfo().getOwnerGraph();
    }
    return false;
}

VQBlock* getContextForMdlContainingBlock(const VQBlock* block) {
    if (!block) return nullptr;
    const VQRootBD* model = block->getBlockDiagram();
    return model ? model->activeContextBlock : nullptr;
}

// ---- Links and commented blocks -------------------------------------------------------------------

VQBlock* getParentLinkedBlock(const VQBlock* block) {
    LoopGuard guard;
    for (const VQBlock* b = block; b && !guard.revisits(b); b = parentOf(b))
        if (isLink(b)) return const_cast<VQBlock*>(b);
    return nullptr;
}

bool BlockIsInActiveOrInactiveLink(const VQBlock* block) { return getParentLinkedBlock(block) != nullptr; }

bool BlockIsInCommentedBlock(const VQBlock* block) {
    // A block whose enclosing blocks loop lies in no commented block that can be told.
    if (!block || ancestryLoops(block)) return false;
    return VQLangBlocksUtil::BlockIsOrInsideCommentedBlock(block);
}

bool BlockHasOwnQIDSpace(const VQBlock* block) {
    if (!block) return false;
    return block->getBlockTypeCode() == VQ_BLOCKTYPE_MODELREF || QIDServiceVQ::needOwnQIDSpace(block);
}

VQBlock* getLibBlockForLinkedBlock(const VQBlock* block) {
    if (!block || !isLink(block)) return nullptr;
    return libraryBlockOf(block);
}

VQBlock* getAncestorForImplicitLink(const VQBlock* block) {
    const VQBlock* link = getParentLinkedBlock(block);
    if (!link) return nullptr;
    const VQBlock* libBlock = libraryBlockOf(link);
    if (!libBlock) return nullptr;
    // Only a linked subsystem has an inside to find the block's counterpart in.
    return FindBlockByRelativePath(block, dynamic_cast<const SubsystemBlock*>(link),
                                   dynamic_cast<const SubsystemBlock*>(libBlock), false, nullptr);
}

// ---- Graphs ---------------------------------------------------------------------------------------

vqGraph* getChildGraphOfBlock(const VQBlock* block, bool load) {
    if (!block) return nullptr;
    switch (block->getBlockTypeCode()) {
        case VQ_BLOCKTYPE_SUBSYSTEM: {
            auto* ss = dynamic_cast<const SubsystemBlock*>(block);
            return ss ? ss->get_subsystem_graph() : nullptr;
        }
        case VQ_BLOCKTYPE_RESOLVED: {
            if (!load) return nullptr;
            const VQBlock* content = block->resolveContentBlock(true);
            if (!content || content == block) return nullptr;
            auto* ss = dynamic_cast<const SubsystemBlock*>(content);
            return ss ? ss->get_subsystem_graph() : nullptr;
        }
        case VQ_BLOCKTYPE_MODELREF: {
            vqsvString name = referencedModelName(block);
            VQRootBD* model = vqBlockDiagramSet::nameToBlockDiagram(name);
            if (!model && load) model = VQRootBD::loadSystem(name);
            return model ? model->getRootGraph() : nullptr;
        }
        default:
            return nullptr;
    }
}

void InvalidateAllGraphsInGraph(vqGraph* graph) {
    if (!graph) return;
    // A subsystem owns its graph and a graph owns its blocks, so the descent cannot loop.
    vqGraph::GraphInvalidate(graph);
    for (VQBlock* b : vqgg::blocksOf(graph, vqgg::IterationStyle::Direct)) {
        if (b->getBlockTypeCode() != VQ_BLOCKTYPE_SUBSYSTEM) continue;
        if (auto* ss = dynamic_cast<SubsystemBlock*>(b))
            InvalidateAllGraphsInGraph(ss->get_subsystem_graph());
    }
}

// ---- Relative paths -------------------------------------------------------------------------------

RelativePath Block2RelativePathVector(const VQBlock* block, const vqGraph* graph) {
    RelativePath names;
    if (!graph || !block) return names;
    LoopGuard guard;
    for (const VQBlock* b = block; b && !guard.revisits(b); b = parentOf(b)) {
        names.push_back(b->getName());
        if (b->getPlatformInfo().getOwnerGraph() == graph) return names;
    }
    return RelativePath();
}

void appendPathHop(PathHopList* hops, VQBlock* block) {
    if (!hops || !block) return;
    if (!hops->empty()) {
        if (hops->back() == block) return;
        if (hops->back()->getBlockTypeCode() != VQ_BLOCKTYPE_MODELREF) {
            hops->back() = block;
            return;
        }
    }
    hops->push_back(block);
}

VQBlock* RelativePathVector2Block(const RelativePath& names, const VQBlock* start, bool load,
                                  PathHopList* hops) {
    VQBlock* cur = const_cast<VQBlock*>(start);
    appendPathHop(hops, cur);
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        const vqGraph* g = getChildGraphOfBlock(cur, load);
        if (!g) return nullptr;
        cur = name_to_block(*name, g);
        if (!cur) return nullptr;
        appendPathHop(hops, cur);
    }
    return cur;
}

VQBlock* FindBlockByRelativePath(const VQBlock* block, const VQBlock* oldRoot, const VQBlock* newRoot,
                                 bool load, PathHopList* hops) {
    if (block == oldRoot) {
        appendPathHop(hops, const_cast<VQBlock*>(newRoot));
        return const_cast<VQBlock*>(newRoot);
    }
    RelativePath names = Block2RelativePathVector(block, getChildGraphOfBlock(oldRoot, load));
    if (names.empty()) return nullptr;
    return RelativePathVector2Block(names, newRoot, load, hops);
}

int comparePathInNewBlk(const VQBlock* a, const VQBlock* b, bool load) {
    if (!a || !b) return PathCannotGoOn;
    if (isLink(a) && isLink(b)) {
        std::u16string pathA = libraryPathOf(a);
        if (!pathA.empty() && pathA == libraryPathOf(b)) return PathSameContentBelow;
    } else if (a->getBlockTypeCode() == VQ_BLOCKTYPE_MODELREF &&
               b->getBlockTypeCode() == VQ_BLOCKTYPE_MODELREF) {
        vqsvString nameA = referencedModelName(a);
        if (!nameA.empty() && nameA == referencedModelName(b)) return PathSameContentBelow;
    }
    if (!getChildGraphOfBlock(a, load) || !getChildGraphOfBlock(b, load)) return PathCannotGoOn;
    return PathGoesOn;
}

// ---- Path rewrite ---------------------------------------------------------------------------------

namespace {

// Cuts a path into tokens that grow inside an item ("top", "top:5", "top:5:9") and start
// again after each "|". The first character is never a separator.
class PathScanner {
public:
    explicit PathScanner(const std::string& text) : text_(text) {}

    bool atEnd() const { return pos_ >= text_.size(); }
    void step() {
        itemStart_ = nextItemStart_;
        std::size_t sep = text_.find_first_of(":|", pos_ + 1);
        if (sep == std::string::npos) sep = text_.size();
        token_.assign(text_, itemStart_, sep - itemStart_);
        pos_ = sep;
        if (sep < text_.size() && text_[sep] == '|') nextItemStart_ = sep + 1;
    }
    const std::string& token() const { return token_; }
    // Where the current token's item starts, and the separator (or end) after the token.
    std::size_t itemStart() const { return itemStart_; }
    std::size_t pos() const { return pos_; }
    bool tokenIsBlock() const { return token_.find(':') != std::string::npos; }
    bool tokenFollowsBar() const { return itemStart_ > 0 && text_[itemStart_ - 1] == '|'; }

private:
    const std::string& text_;
    std::size_t pos_ = 0;
    std::size_t itemStart_ = 0;
    std::size_t nextItemStart_ = 0;
    std::string token_;
};

struct Replacement {
    std::size_t start;
    std::size_t end;
    std::string text;
};

std::string modelName8(const vqsvString& name) { return xqs::string::cvt_ustring_string(name.ustr(), false); }

// The hop list as a block node string; empty when a hop cannot be named (it has no QID, or
// the blocks enclosing it loop).
std::string joinHops(const PathHopList& hops) {
    std::string text;
    for (const VQBlock* hop : hops) {
        if (ancestryLoops(hop)) return std::string();
        std::string qid = getBlockFullQID(hop);
        if (qid.empty()) return std::string();
        if (!text.empty()) text += '|';
        text += qid;
    }
    return text;
}

}  // namespace

std::string FindupdatedPathInNewBlk(const std::string& path, const VQBlock* oldBlk, const VQBlock* newBlk,
                                    bool load) {
    const VQRootBD* model = oldBlk ? oldBlk->getBlockDiagram() : nullptr;
    if (!model) return path;
    const std::string prefix = modelName8(model->getName()) + ":";

    std::vector<Replacement> replacements;
    PathScanner scan(path);
    while (!scan.atEnd()) {
        scan.step();
        if (scan.token().compare(0, prefix.size(), prefix) != 0) continue;
        VQBlock* found = loadedBlockNamedBy(scan.token());
        if (!BlockIsChildOfBlock(oldBlk, found)) continue;
        // An earlier rewrite that crossed into this item and stopped in it settled the item.
        if (!replacements.empty() && replacements.back().start < scan.itemStart() &&
            scan.itemStart() < replacements.back().end)
            continue;

        const std::size_t chainStart = scan.itemStart();
        PathHopList hops;
        VQBlock* mapped = FindBlockByRelativePath(found, oldBlk, newBlk, load, &hops);
        if (!mapped) return std::string();
        // The rewrite covers the tokens up to the last one that named a block; the tokens
        // passed over after it are not part of the path of blocks and stay as they are.
        std::size_t chainEnd = scan.pos();
        bool modelItemFollows = false;
        std::size_t modelItemEnd = 0;
        while (!scan.atEnd()) {
            const int comparison = comparePathInNewBlk(found, mapped, load);
            if (comparison == PathSameContentBelow) break;
            scan.step();
            if (!scan.tokenIsBlock()) {
                if (scan.itemStart() == chainEnd + 1 && scan.tokenFollowsBar() &&
                    found->getBlockTypeCode() == VQ_BLOCKTYPE_MODELREF &&
                    scan.token() == modelName8(referencedModelName(found))) {
                    // The model lies below the reference, as its blocks do: while either
                    // reference cannot open its model (not loaded, or naming none), the new one
                    // has no model to name.
                    if (comparison == PathCannotGoOn) return std::string();
                    modelItemFollows = true;
                    modelItemEnd = scan.pos();
                }
                continue;
            }
            if (comparison == PathCannotGoOn) return std::string();
            VQBlock* next = loadedBlockNamedBy(scan.token());
            if (!next) return std::string();
            mapped = FindBlockByRelativePath(next, found, mapped, load, &hops);
            if (!mapped) return std::string();
            found = next;
            chainEnd = scan.pos();
            modelItemFollows = false;
        }

        std::string text = joinHops(hops);
        if (text.empty()) return std::string();
        if (modelItemFollows) {
            // The path names the model reached through the old block: it becomes the model
            // the new block reaches. A block that is no model reference reaches no model.
            if (mapped->getBlockTypeCode() != VQ_BLOCKTYPE_MODELREF) return std::string();
            text += '|';
            text += modelName8(referencedModelName(mapped));
            chainEnd = modelItemEnd;
        }
        // A deeper token of the item that an earlier rewrite stopped in: its rewrite names the
        // counterpart found under the new block and takes the earlier one's place.
        if (!replacements.empty() && replacements.back().start == chainStart)
            replacements.back() = Replacement{chainStart, chainEnd, std::move(text)};
        else
            replacements.push_back(Replacement{chainStart, chainEnd, std::move(text)});
    }

    std::string work = path;
    for (auto r = replacements.rbegin(); r != replacements.rend(); ++r)
        work.replace(r->start, r->end - r->start, r->text);
    return work;
}

}  // namespace zqk::blkmap::sharedutils

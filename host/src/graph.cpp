#include "vq/graph.hpp"

#include "host_state.hpp"
#include "qid_space.hpp"
#include "vq/block.hpp"
#include "vq/diagram.hpp"

using vqhost::detail::state;

vqGraph::vqGraph(VQRootBD* bd, int ownerKind, VQBlock* owner)
    : bd_(bd), ownerKind_(ownerKind), owner_(owner), holder_(owner) {}

vqGraph::~vqGraph() {
    // Copied first: a listener may stop listening while it is told.
    const std::vector<vqhost::detail::GraphListener*> listeners = state().graphListeners;
    for (vqhost::detail::GraphListener* l : listeners) l->graphGoing(this);
    destroyAllBlocks();
}

void vqGraph::destroyAllBlocks() {
    vqhost::detail::QIDSpace* space = vqhost::detail::spaceOf(this);
    // Blocks go last-added first, so a block never outlives one it was added before. A block torn
    // down may change the graph, so the end of the list is read afresh for each.
    while (!owned_.empty()) {
        std::unique_ptr<VQBlock> b = std::move(owned_.back());
        owned_.pop_back();
        order_.pop_back();
        if (!b) {
            --holes_;
            continue;
        }
        // Before the block goes: a look-up made while it is torn down must not meet it, and what
        // replaces it may take its identifiers.
        vqhost::detail::leaveSpace(space, b.get());
        b->platform_.ownerGraph_ = nullptr;
        b.reset();
    }
    holes_ = 0;
}

std::u16string vqGraph::getFullPath() const {
    if (owner_) return owner_->getFullPath(false);
    if (bd_) return bd_->getName().ustr();
    return ownerKind_ == VQ_GRAPH_CLIPBOARD ? u"<clipboard>" : u"";
}

void vqGraph::GraphInvalidate(vqGraph* g) { state().invalidated.push_back(g); }

vqGraph* vqGraph::getClipboardGraph() {
    auto& st = state();
    if (!st.clipboard) st.clipboard = std::make_unique<vqGraph>(nullptr, VQ_GRAPH_CLIPBOARD, nullptr);
    return st.clipboard.get();
}

ConfiguratorBlockMgr* vqGraph::getConfiguratorBlockMgr(ConfiguratorBlockIndex idx) const {
    return idx == ConfiguratorBlockIndex::IRT ? irtMgr_.get() : nullptr;
}

void vqGraph::setConfiguratorBlockMgr(bool present, bool held) {
    if (!present) {
        irtMgr_.reset();
        return;
    }
    if (!irtMgr_) irtMgr_ = std::make_unique<ConfiguratorBlockMgr>();
    irtMgr_->setHeldObject(held);
}

void vqGraph::setBlockDiagramRecursive(VQRootBD* bd) {
    bd_ = bd;
    for (VQBlock* b : order_)
        if (b)
            if (vqGraph* child = b->getChildGraph()) child->setBlockDiagramRecursive(bd);
}

void vqGraph::closeHoles() const {
    std::size_t to = 0;
    for (std::size_t from = 0; from < owned_.size(); ++from) {
        if (!owned_[from]) continue;
        if (to != from) {
            owned_[to] = std::move(owned_[from]);
            order_[to] = order_[from];
        }
        owned_[to]->graphSlot_ = to;
        ++to;
    }
    owned_.resize(to);
    order_.resize(to);
    holes_ = 0;
}

VQBlock* vqGraph::addBlock(std::unique_ptr<VQBlock> block) {
    VQBlock* b = block.get();
    b->platform_.ownerGraph_ = this;
    if (vqGraph* child = b->getChildGraph()) child->setBlockDiagramRecursive(bd_);
    // A subtree that comes with identifiers (a copy, a reloaded model) and shares this graph's QID
    // space takes them there, so they are not handed out again, the block's own included.
    vqhost::detail::QIDSpace* space = vqhost::detail::spaceOf(this);
    if (b->getQIDId().empty()) b->qidId_ = vqhost::detail::newIdentifierFor(this);
    if (space)
        vqhost::detail::placeInSpace(space, b);
    else
        vqhost::detail::forEachSharingSpace(
            b, [](const VQBlock* x) { vqhost::detail::noteDetachedIdentifier(x->getQIDId()); });
    if (holes_ > order_.size() / 2) closeHoles();
    b->graphSlot_ = order_.size();
    order_.push_back(b);
    owned_.push_back(std::move(block));
    return b;
}

std::unique_ptr<VQBlock> vqGraph::removeBlock(VQBlock* block) {
    if (!block || block->platform_.ownerGraph_ != this) return nullptr;
    const std::size_t slot = block->graphSlot_;
    if (slot >= owned_.size() || owned_[slot].get() != block) return nullptr;
    vqhost::detail::leaveSpace(vqhost::detail::spaceOf(this), block);
    std::unique_ptr<VQBlock> out = std::move(owned_[slot]);
    order_[slot] = nullptr;
    ++holes_;
    // Empty slots at the end go at once, so a graph that loses its newest blocks keeps no holes.
    while (!owned_.empty() && !owned_.back()) {
        owned_.pop_back();
        order_.pop_back();
        --holes_;
    }
    out->platform_.ownerGraph_ = nullptr;
    if (vqGraph* child = out->getChildGraph()) child->setBlockDiagramRecursive(nullptr);
    return out;
}

namespace vqgg {
std::vector<VQBlock*> blocksOf(const vqGraph* g, IterationStyle) {
    return g ? g->blocks() : std::vector<VQBlock*>();
}
}  // namespace vqgg

VQBlock* name_to_block(const vqsvString& name, const vqGraph* g) {
    if (!g) return nullptr;
    for (VQBlock* b : g->blocks())
        if (b->getName() == name) return b;
    return nullptr;
}

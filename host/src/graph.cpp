#include "vq/graph.hpp"

#include <algorithm>

#include "host_state.hpp"
#include "vq/block.hpp"
#include "vq/diagram.hpp"

using vqhost::detail::state;

vqGraph::vqGraph(VQRootBD* bd, int ownerKind, VQBlock* owner)
    : bd_(bd), ownerKind_(ownerKind), owner_(owner) {}

vqGraph::~vqGraph() { destroyAllBlocks(); }

void vqGraph::destroyAllBlocks() {
    // Blocks go last-added first, so a block never outlives one it was added before.
    while (!owned_.empty()) {
        std::unique_ptr<VQBlock> b = std::move(owned_.back());
        owned_.pop_back();
        // Both lists grow at their ends together, so the block is normally last in both.
        if (!order_.empty() && order_.back() == b.get())
            order_.pop_back();
        else
            order_.erase(std::remove(order_.begin(), order_.end(), b.get()), order_.end());
        b->platform_.ownerGraph_ = nullptr;
        // Before the block goes: a look-up made while it is torn down must not meet it.
        vqhost::detail::invalidateQIDIndex(bd_);
        b.reset();
    }
    order_.clear();
    vqhost::detail::invalidateQIDIndex(bd_);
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
        if (vqGraph* child = b->getChildGraph()) child->setBlockDiagramRecursive(bd);
}

VQBlock* vqGraph::addBlock(std::unique_ptr<VQBlock> block) {
    VQBlock* b = block.get();
    b->platform_.ownerGraph_ = this;
    vqGraph* child = b->getChildGraph();
    if (child) child->setBlockDiagramRecursive(bd_);
    // A subtree that comes with identifiers (a copy, a reloaded model) and shares this
    // graph's QID space must not be handed those identifiers again, the block itself included.
    if (child && !vqhost::detail::opensQIDSpace(b)) vqhost::detail::noteQIDIdsBelow(this, child);
    if (b->getQIDId().empty())
        b->qidId_ = vqhost::detail::nextQIDIdFor(this);
    else
        vqhost::detail::noteQIDId(this, b->getQIDId());
    order_.push_back(b);
    owned_.push_back(std::move(block));
    vqhost::detail::noteBlockAddedToQIDIndex(this, b);
    return b;
}

std::unique_ptr<VQBlock> vqGraph::removeBlock(VQBlock* block) {
    auto it = std::find_if(owned_.begin(), owned_.end(), [&](const auto& p) { return p.get() == block; });
    if (it == owned_.end()) return nullptr;
    std::unique_ptr<VQBlock> out = std::move(*it);
    owned_.erase(it);
    order_.erase(std::remove(order_.begin(), order_.end(), block), order_.end());
    out->platform_.ownerGraph_ = nullptr;
    if (vqGraph* child = out->getChildGraph()) child->setBlockDiagramRecursive(nullptr);
    vqhost::detail::invalidateQIDIndex(bd_);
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

// Adding, removing (and undoing it) and destroying blocks in a host session.
#include <algorithm>
#include <stdexcept>

#include "host_state.hpp"
#include "session_operation.hpp"
#include "vq/block_types.hpp"
#include "vq/builder.hpp"

namespace vqhost {

void HostSession::raiseAdded(VQRootBD* bd, VQBlock* block) {
    raise([&] { take(hooks_.addBlock(bd, block)); });
    if (const vqGraph* child = block->getChildGraph())
        for (VQBlock* inner : vqgg::blocksOf(child, vqgg::IterationStyle::Direct)) raiseAdded(bd, inner);
}

void HostSession::raiseDestroyed(VQRootBD* bd, VQBlock* block) {
    if (const vqGraph* child = block->getChildGraph())
        for (VQBlock* inner : vqgg::blocksOf(child, vqgg::IterationStyle::Direct)) raiseDestroyed(bd, inner);
    raise([&] { take(hooks_.destroyBlock(bd, block)); });
}

VQBlock& HostSession::place(vqGraph* g, std::unique_ptr<VQBlock> block, const std::string& name,
                            const std::string& qid) {
    Operation op(*this, "add");
    if (!name.empty()) block->setName(vqsvStringFrom8(name));
    if (!qid.empty()) block->setQIDId(qid);
    // Blocks built apart from the model may bring identifiers that the model already uses.
    detail::giveFreeIdentifiers(g, block.get(), reservedIdentifiers(g));
    VQBlock* placed = g->addBlock(std::move(block));
    raiseAdded(g->getBlockDiagram(), placed);
    raiseLinksInstantiated(g->getBlockDiagram(), {placed});
    op.done();
    return *placed;
}

VQBlock& HostSession::addBlock(vqGraph* g, int typeCode, const std::string& typeName, const std::string& name,
                               const std::string& qid) {
    return add(g, makeBlock(typeCode, vqsvStringFrom8(typeName)), name, qid);
}

SubsystemBlock& HostSession::addSubsystem(vqGraph* g, const std::string& name, bool ownQIDSpace,
                                          const std::string& qid) {
    auto b = std::make_unique<SubsystemBlock>();
    b->setOwnQIDSpaceFlag(ownQIDSpace);
    return add(g, std::move(b), name, qid);
}

ModelRefBlock& HostSession::addModelRef(vqGraph* g, const std::string& name, const std::string& modelName,
                                        const std::string& qid) {
    auto b = std::make_unique<ModelRefBlock>();
    b->setParam("ModelName", xqs::string::cvt_string_ustring(modelName));
    return add(g, std::move(b), name, qid);
}

namespace {
// The first refusal among the block and the blocks inside it.
vqsvDiagnosticImpl* deleteRefusal(const std::function<vqsvDiagnosticImpl*(const VQBlock*)>& check,
                                  const VQBlock* block) {
    if (vqsvDiagnosticImpl* d = check(block)) return d;
    if (const vqGraph* child = block->getChildGraph())
        for (const VQBlock* inner : child->blocks())
            if (vqsvDiagnosticImpl* d = deleteRefusal(check, inner)) return d;
    return nullptr;
}
}  // namespace

bool HostSession::remove(VQBlock& block) {
    Operation op(*this, "remove");
    vqGraph* g = block.getPlatformInfo().getOwnerGraph();
    if (!g) throw std::logic_error("only a block in a graph can be removed");
    if (services_.checkBlockDeleteAccess)
        if (vqsvDiagnosticImpl* refusal = deleteRefusal(services_.checkBlockDeleteAccess, &block)) {
            take(refusal);
            op.done();
            return false;
        }
    VQRootBD* bd = block.getBlockDiagram();
    // Told while the blocks still lie where they were.
    std::vector<VQBlock*> removed{&block};
    for (std::size_t i = 0; i < removed.size(); ++i)
        if (const vqGraph* child = removed[i]->getChildGraph())
            for (VQBlock* inner : child->blocks()) removed.push_back(inner);
    for (VQBlock* b : removed) raise([&] { take(hooks_.removeBlock(bd, b)); });
    undo_.push_back({g->removeBlock(&block), g, bd});
    op.done();
    return true;
}

std::set<std::string> HostSession::reservedIdentifiers(const vqGraph* g) const {
    // A removed block may come back, so its identifiers stay taken in the graph it left.
    std::set<std::string> reserved;
    for (const Removed& r : undo_) {
        if (r.graph != g) continue;
        std::vector<const VQBlock*> blocks{r.block.get()};
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            reserved.insert(blocks[i]->getQIDId());
            const vqGraph* child = blocks[i]->getChildGraph();
            if (child && !blocks[i]->hasOwnQIDSpaceFlag())
                for (const VQBlock* inner : child->blocks()) blocks.push_back(inner);
        }
    }
    return reserved;
}

VQBlock* HostSession::undoRemove() {
    Operation op(*this, "undoRemove");
    if (undo_.empty()) {
        op.done();
        return nullptr;
    }
    Removed last = std::move(undo_.back());
    undo_.pop_back();
    // Its identifiers may have gone to a block pasted meanwhile; a model never holds one twice.
    detail::giveFreeIdentifiers(last.graph, last.block.get());
    VQBlock* back = last.graph->addBlock(std::move(last.block));
    raiseAdded(back->getBlockDiagram(), back);
    op.done();
    return back;
}

void HostSession::destroy(VQBlock& block) {
    Operation op(*this, "destroy");
    auto kept =
        std::find_if(undo_.begin(), undo_.end(), [&](const Removed& r) { return r.block.get() == &block; });
    if (kept != undo_.end()) {
        raiseDestroyed(kept->bd, &block);
        undo_.erase(kept);
    } else {
        vqGraph* g = block.getPlatformInfo().getOwnerGraph();
        if (!g) throw std::logic_error("only a block in a graph or a removed block can be destroyed");
        raiseDestroyed(block.getBlockDiagram(), &block);
        g->removeBlock(&block).reset();
    }
    op.done();
}

void HostSession::clearUndoHistory() {
    Operation op(*this, "clearUndoHistory");
    while (!undo_.empty()) destroy(*undo_.back().block);
    op.done();
}

void HostSession::dropUndoOf(const VQRootBD* bd) {
    // The removed blocks of a closing model go with it, as its other blocks do.
    undo_.erase(std::remove_if(undo_.begin(), undo_.end(), [bd](const Removed& r) { return r.bd == bd; }),
                undo_.end());
}

}  // namespace vqhost

// Adding, removing (and undoing it) and destroying blocks in a host session.
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include "host_state.hpp"
#include "qid_space.hpp"
#include "removal_history.hpp"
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
    if (const vqGraph* child = block->getChildGraph()) {
        for (VQBlock* inner : vqgg::blocksOf(child, vqgg::IterationStyle::Direct)) raiseDestroyed(bd, inner);
        destroyRemovedFrom(child);
    }
    raise([&] { take(hooks_.destroyBlock(bd, block)); });
}

void HostSession::destroyRemoved(VQBlock* block) {
    // Still kept while its hooks run, as a block in a graph still lies there.
    raiseDestroyed(removed_->diagramOf(block), block);
    if (removed_->holds(block)) removed_->take(block);
}

void HostSession::destroyRemovedInside(const VQBlock* block) {
    const vqGraph* child = block->getChildGraph();
    if (!child) return;
    for (const VQBlock* inner : vqgg::blocksOf(child, vqgg::IterationStyle::Direct))
        destroyRemovedInside(inner);
    destroyRemovedFrom(child);
}

void HostSession::destroyRemovedFrom(const vqGraph* graph) {
    // Destroying one may take others that left a graph inside it.
    for (VQBlock* gone : removed_->removedFrom(graph))
        if (removed_->holds(gone)) destroyRemoved(gone);
}

VQBlock& HostSession::place(vqGraph* g, std::unique_ptr<VQBlock> block, const std::string& name,
                            const std::string& qid) {
    Operation op(*this, "add");
    if (!name.empty()) block->setName(vqsvStringFrom8(name));
    if (!qid.empty()) block->setQIDId(qid);
    // Blocks built apart from the model may bring identifiers that the model already uses.
    detail::giveFreeIdentifiers(g, block.get());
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
    removed_->keep(g->removeBlock(&block), g, bd);
    op.done();
    return true;
}

VQBlock* HostSession::undoRemove() {
    Operation op(*this, "undoRemove");
    const VQBlock* newest = removed_->newest();
    if (!newest) {
        op.done();
        return nullptr;
    }
    RemovalHistory::Removed last = removed_->take(newest);
    // The identifiers it held stayed taken, so none of them can have gone to a block placed
    // meanwhile, unless the builder's set-up gave it explicitly.
    detail::QIDSpace* space = detail::spaceOf(last.graph);
    std::vector<VQBlock*> clashing;
    if (space) {
        std::unordered_set<std::string> held;
        detail::forEachSharingSpace(last.block.get(), [&](VQBlock* b) {
            if (space->isTaken(b->getQIDId()) || !held.insert(b->getQIDId()).second) clashing.push_back(b);
        });
    }
    VQBlock* back = last.graph->addBlock(std::move(last.block));
    raiseAdded(back->getBlockDiagram(), back);
    // A model never holds an identifier twice; the plug-in is told of each change.
    for (VQBlock* b : clashing)
        renumberQIDSpace(*b, detail::newIdentifierFor(b->getPlatformInfo().getOwnerGraph()));
    op.done();
    return back;
}

void HostSession::destroy(VQBlock& block) {
    Operation op(*this, "destroy");
    if (removed_->holds(&block)) {
        destroyRemoved(&block);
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
    while (VQBlock* newest = removed_->newest()) destroyRemoved(newest);
    op.done();
}

}  // namespace vqhost

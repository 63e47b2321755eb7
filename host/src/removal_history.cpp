/*
 * Holds removed blocks for undo in a list ordered by removal, with one index by block and one by
 * the graph left, both storing list iterators. Keeping a block enters it in all three and marks
 * its identifiers taken; taking it reverses this and passes ownership to the caller. The
 * destructor and graphGoing discard blocks by the same route, so the indexes and identifier counts
 * stay in step.
 */
#include "removal_history.hpp"

#include <algorithm>
#include <utility>

namespace vqhost {

RemovalHistory::RemovalHistory() { detail::state().graphListeners.push_back(this); }

RemovalHistory::~RemovalHistory() {
    auto& listeners = detail::state().graphListeners;
    listeners.erase(std::remove(listeners.begin(), listeners.end(), this), listeners.end());
    while (!entries_.empty()) take(entries_.back().removed.block.get());
}

void RemovalHistory::keep(std::unique_ptr<VQBlock> block, vqGraph* graph, VQRootBD* bd) {
    std::shared_ptr<detail::QIDSpace> space = detail::sharedSpaceOf(graph);
    detail::keepIdentifiers(space.get(), block.get());
    const VQBlock* b = block.get();
    std::vector<Entries::iterator>& fromGraph = byGraph_[graph];
    // The size read here, before the push below, is the index the new iterator will have in
    // fromGraph.
    entries_.push_back(Entry{Removed{std::move(block), graph, bd, space}, nextSequence_++, fromGraph.size()});
    const Entries::iterator it = std::prev(entries_.end());
    fromGraph.push_back(it);
    byBlock_.emplace(b, it);
}

std::vector<VQBlock*> RemovalHistory::removedFrom(const vqGraph* g) const {
    std::vector<VQBlock*> out;
    auto found = byGraph_.find(g);
    if (found == byGraph_.end()) return out;
    // Sorted as a copy, because take reorders the stored slots and relies on their positions.
    std::vector<Entries::iterator> entries = found->second;
    std::sort(entries.begin(), entries.end(),
              [](Entries::iterator a, Entries::iterator b) { return a->sequence > b->sequence; });
    for (Entries::iterator e : entries) out.push_back(e->removed.block.get());
    return out;
}

std::vector<VQBlock*> RemovalHistory::removedFromDiagram(const VQRootBD* bd) const {
    std::vector<VQBlock*> out;
    for (auto e = entries_.rbegin(); e != entries_.rend(); ++e)
        if (e->removed.bd == bd) out.push_back(e->removed.block.get());
    return out;
}

RemovalHistory::Removed RemovalHistory::take(const VQBlock* b) {
    const Entries::iterator it = byBlock_.at(b);
    Removed out = std::move(it->removed);
    if (std::shared_ptr<detail::QIDSpace> space = out.space.lock())
        detail::unkeepIdentifiers(space.get(), out.block.get());
    auto fromGraph = byGraph_.find(out.graph);
    std::vector<Entries::iterator>& slots = fromGraph->second;
    const std::size_t slot = it->slotInGraph;
    // The last iterator fills the gap, avoiding a shift: taking A from [A, B, C] leaves [C, B],
    // and C's slotInGraph becomes 0.
    slots[slot] = slots.back();
    slots[slot]->slotInGraph = slot;
    slots.pop_back();
    if (slots.empty()) byGraph_.erase(fromGraph);
    byBlock_.erase(b);
    entries_.erase(it);
    return out;
}

void RemovalHistory::graphGoing(const vqGraph* g) {
    // A block let go may hold graphs that others left, so each is looked for again.
    for (VQBlock* b : removedFrom(g))
        if (holds(b)) take(b);
}

}  // namespace vqhost

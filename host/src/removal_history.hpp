// The removed blocks a host session keeps for undo. Private to the host layer.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

#include "host_state.hpp"
#include "qid_space.hpp"
#include "vq/session.hpp"

namespace vqhost {

// Newest last; found by block and by the graph it left in constant time. A removed block's
// identifiers stay taken in the QID space it left while it is kept. When a graph that removed
// blocks left goes without the session dropping them first (a model closed through the builder),
// they go with it, silently.
class RemovalHistory final : public detail::GraphListener {
public:
    struct Removed {
        std::unique_ptr<VQBlock> block;
        vqGraph* graph;
        VQRootBD* bd;
        // Where its identifiers are kept taken; gone when the space went.
        std::weak_ptr<detail::QIDSpace> space;
    };

    RemovalHistory();
    // Every kept block goes, newest first, and its identifiers are freed.
    ~RemovalHistory();
    RemovalHistory(const RemovalHistory&) = delete;
    RemovalHistory& operator=(const RemovalHistory&) = delete;

    // Keeps a block just taken out of graph, holding its identifiers taken in graph's space.
    void keep(std::unique_ptr<VQBlock> block, vqGraph* graph, VQRootBD* bd);
    bool holds(const VQBlock* b) const { return byBlock_.count(b) != 0; }
    VQRootBD* diagramOf(const VQBlock* b) const { return byBlock_.at(b)->removed.bd; }
    VQBlock* newest() const { return entries_.empty() ? nullptr : entries_.back().removed.block.get(); }
    // The kept blocks that left g, newest first.
    std::vector<VQBlock*> removedFrom(const vqGraph* g) const;
    // The kept blocks whose diagram was bd, newest first.
    std::vector<VQBlock*> removedFromDiagram(const VQRootBD* bd) const;
    // Hands a kept block back, its identifiers no longer held for it.
    Removed take(const VQBlock* b);

    void graphGoing(const vqGraph* g) override;

private:
    struct Entry {
        Removed removed;
        std::uint64_t sequence;
        std::size_t slotInGraph;  // in byGraph_[graph]
    };
    using Entries = std::list<Entry>;

    std::uint64_t nextSequence_ = 0;
    Entries entries_;
    std::unordered_map<const VQBlock*, Entries::iterator> byBlock_;
    std::unordered_map<const vqGraph*, std::vector<Entries::iterator>> byGraph_;
};

}  // namespace vqhost

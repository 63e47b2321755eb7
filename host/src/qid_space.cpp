#include "qid_space.hpp"

#include <algorithm>
#include <cstdlib>
#include <unordered_set>

#include "vq/diagram.hpp"

namespace vqhost::detail {

namespace {
// The number an identifier spells, or -1 when it spells none.
long numberOf(const std::string& id) {
    if (id.empty()) return -1;
    char* end = nullptr;
    const long v = std::strtol(id.c_str(), &end, 10);
    return *end == '\0' ? v : -1;
}

// The slot of an identifier held by number: plain decimal digits without a leading zero, short
// enough that the number stays small. -1 for any other identifier.
long slotOf(const std::string& id) {
    if (id.empty() || id.size() > 9 || id[0] < '1' || id[0] > '9') return -1;
    long v = 0;
    for (char c : id) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

// Blocks that join graphs lying in no space are numbered apart, so that a subtree built before it is
// placed still holds identifiers of its own.
long& detachedNext() {
    static long next = 1;
    return next;
}

// The graph that opens the space of a block placed in g; null for no graph, or when g lies below a
// block that lies in no graph.
const vqGraph* spaceGraphOf(const vqGraph* g) {
    if (!g) return nullptr;
    while (const VQBlock* holder = GraphAccess::holderOf(g)) {
        if (opensQIDSpace(holder)) return g;
        g = holder->getPlatformInfo().getOwnerGraph();
        if (!g) return nullptr;
    }
    return g;
}
}  // namespace

const QIDSpace::Holders* QIDSpace::find(const std::string& id) const {
    const long slot = slotOf(id);
    if (slot >= 0 && static_cast<std::size_t>(slot) < byNumber_.size()) {
        const Holders& h = byNumber_[static_cast<std::size_t>(slot)];
        return h.empty() ? nullptr : &h;
    }
    auto it = byText_.find(id);
    return it == byText_.end() ? nullptr : &it->second;
}

QIDSpace::Holders* QIDSpace::find(const std::string& id) {
    return const_cast<Holders*>(static_cast<const QIDSpace*>(this)->find(id));
}

QIDSpace::Holders& QIDSpace::at(const std::string& id) {
    const long slot = slotOf(id);
    if (slot >= 0) {
        const auto n = static_cast<std::size_t>(slot);
        if (n >= byNumber_.size() && n <= 2 * byNumber_.size() + 1024) {
            // Grown by half at least, so growing costs a constant per identifier; identifiers held by
            // their text that now fall in the numbered range move there.
            const std::size_t from = byNumber_.size();
            byNumber_.resize(std::max(n + 1, from + from / 2));
            for (auto it = byText_.begin(); it != byText_.end();) {
                const long moved = slotOf(it->first);
                if (moved >= 0 && static_cast<std::size_t>(moved) >= from &&
                    static_cast<std::size_t>(moved) < byNumber_.size()) {
                    byNumber_[static_cast<std::size_t>(moved)] = it->second;
                    it = byText_.erase(it);
                } else {
                    ++it;
                }
            }
        }
        if (n < byNumber_.size()) return byNumber_[n];
    }
    return byText_[id];
}

void QIDSpace::dropIfEmpty(const std::string& id) {
    auto it = byText_.find(id);
    if (it != byText_.end() && it->second.empty()) byText_.erase(it);
}

bool QIDSpace::isTaken(const std::string& id) const { return find(id) != nullptr; }

const QIDSpace::Holders* QIDSpace::holdersOf(const std::string& id) const { return find(id); }

void QIDSpace::place(const std::string& id, VQBlock* b) {
    if (id.empty()) return;
    Holders& h = at(id);
    ++h.lying;
    h.block = h.lying == 1 ? b : nullptr;
    const long v = numberOf(id);
    if (v >= next_) next_ = v + 1;
}

void QIDSpace::leave(const std::string& id) {
    Holders* h = find(id);
    if (!h || h->lying == 0) return;
    --h->lying;
    // Which block is left holding it is for a walk to find.
    h->block = nullptr;
    if (h->empty()) dropIfEmpty(id);
}

void QIDSpace::keep(const std::string& id) {
    if (id.empty()) return;
    ++at(id).kept;
}

void QIDSpace::unkeep(const std::string& id) {
    Holders* h = find(id);
    if (!h || h->kept == 0) return;
    --h->kept;
    if (h->empty()) dropIfEmpty(id);
}

std::string QIDSpace::freeIdentifier() {
    std::string id;
    do id = std::to_string(next_++);
    while (isTaken(id));
    return id;
}

void QIDSpace::remember(const std::string& id, VQBlock* b) {
    Holders* h = find(id);
    if (h && h->lying == 1) h->block = b;
}

bool opensQIDSpace(const VQBlock* b) {
    return b->getBlockTypeCode() == VQ_BLOCKTYPE_MODELREF || b->hasOwnQIDSpaceFlag();
}

QIDSpace* spaceOf(const vqGraph* g) {
    const vqGraph* top = spaceGraphOf(g);
    if (!top) return nullptr;
    std::shared_ptr<QIDSpace>& slot = GraphAccess::spaceSlot(top);
    if (!slot) slot = std::make_shared<QIDSpace>();
    return slot.get();
}

std::shared_ptr<QIDSpace> sharedSpaceOf(const vqGraph* g) {
    const vqGraph* top = spaceGraphOf(g);
    if (!top) return nullptr;
    spaceOf(top);
    return GraphAccess::spaceSlot(top);
}

const QIDSpace* spaceOpenedBy(const vqGraph* g) { return GraphAccess::spaceSlot(g).get(); }

void forgetSpaceOpenedBy(const vqGraph* g) { GraphAccess::spaceSlot(g).reset(); }

void placeInSpace(QIDSpace* space, VQBlock* top) {
    if (space) forEachSharingSpace(top, [space](VQBlock* b) { space->place(b->getQIDId(), b); });
}

void leaveSpace(QIDSpace* space, VQBlock* top) {
    if (space) forEachSharingSpace(top, [space](const VQBlock* b) { space->leave(b->getQIDId()); });
}

void placeAllInSpace(QIDSpace* space, const vqGraph* g) {
    if (space)
        for (VQBlock* b : g->blocks()) placeInSpace(space, b);
}

void leaveSpaceAll(QIDSpace* space, const vqGraph* g) {
    if (space)
        for (VQBlock* b : g->blocks()) leaveSpace(space, b);
}

void keepIdentifiers(QIDSpace* space, VQBlock* top) {
    if (space) forEachSharingSpace(top, [space](const VQBlock* b) { space->keep(b->getQIDId()); });
}

void unkeepIdentifiers(QIDSpace* space, VQBlock* top) {
    if (space) forEachSharingSpace(top, [space](const VQBlock* b) { space->unkeep(b->getQIDId()); });
}

std::string newIdentifierFor(const vqGraph* g) {
    if (QIDSpace* space = spaceOf(g)) return space->freeIdentifier();
    return std::to_string(detachedNext()++);
}

void noteDetachedIdentifier(const std::string& id) {
    const long v = numberOf(id);
    if (v >= detachedNext()) detachedNext() = v + 1;
}

void giveFreeIdentifiers(const vqGraph* target, VQBlock* top) {
    QIDSpace* space = spaceOf(target);
    // First what the blocks may keep, so that a new identifier never takes one of those.
    std::unordered_set<std::string> kept;
    std::vector<VQBlock*> renumbered;
    forEachSharingSpace(top, [&](VQBlock* b) {
        const std::string& id = b->getQIDId();
        if (id.empty() || (space && space->isTaken(id)) || !kept.insert(id).second) renumbered.push_back(b);
    });
    for (VQBlock* b : renumbered) {
        std::string fresh;
        do fresh = space ? space->freeIdentifier() : std::to_string(detachedNext()++);
        while (kept.count(fresh));
        kept.insert(fresh);
        b->setQIDId(fresh);
    }
}

void restartDetachedNumbering() { detachedNext() = 1; }

namespace {
// The first block met walking the graphs of the space that g opens, depth-first, that holds id.
VQBlock* firstInSpaceHolding(const vqGraph* g, const std::string& id) {
    for (VQBlock* b : g->blocks()) {
        if (b->getQIDId() == id) return b;
        const vqGraph* child = b->getChildGraph();
        if (child && !opensQIDSpace(b))
            if (VQBlock* found = firstInSpaceHolding(child, id)) return found;
    }
    return nullptr;
}

// The first block met walking the whole model depth-first whose local QID is localQID, the blocks of
// graph g having the prefix spacePrefix. A block without an identifier has no QID, and neither has
// anything below it.
VQBlock* firstInModelAt(const vqGraph* g, const std::string& spacePrefix, const std::string& localQID) {
    for (VQBlock* b : g->blocks()) {
        if (b->getQIDId().empty()) continue;
        const std::string local = spacePrefix + b->getQIDId();
        if (local == localQID) return b;
        if (const vqGraph* child = b->getChildGraph())
            if (VQBlock* found =
                    firstInModelAt(child, opensQIDSpace(b) ? local + ":" : spacePrefix, localQID))
                return found;
    }
    return nullptr;
}
}  // namespace

VQBlock* findByLocalQID(const VQRootBD* bd, const std::string& localQID) {
    const vqGraph* g = bd->getRootGraph();
    std::string id;
    for (std::size_t from = 0;;) {
        const std::size_t colon = localQID.find(':', from);
        id.assign(localQID, from, colon == std::string::npos ? std::string::npos : colon - from);
        const QIDSpace* space = spaceOpenedBy(g);
        const QIDSpace::Holders* holders = space ? space->holdersOf(id) : nullptr;
        if (!holders || holders->lying == 0) return nullptr;
        // Blocks sharing an identifier may share a prefix too: which one the QID names is for a
        // walk of the model to decide.
        if (holders->lying > 1) return firstInModelAt(bd->getRootGraph(), "", localQID);
        VQBlock* b = holders->block;
        if (!b) {
            b = firstInSpaceHolding(g, id);
            const_cast<QIDSpace*>(space)->remember(id, b);
        }
        if (colon == std::string::npos) return b;
        g = opensQIDSpace(b) ? b->getChildGraph() : nullptr;
        if (!g) return nullptr;
        from = colon + 1;
    }
}

}  // namespace vqhost::detail

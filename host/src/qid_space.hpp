// QID spaces of the stand-in host: the identifiers taken in each, the block each names, and the next
// free one. Private to the host layer.
//
// A QID space is opened by a graph that no block holds (a model's root graph, the clipboard graph,
// a graph made apart) or by the graph of a block that opens a space of its own; the graphs of the
// other subsystems below it share it. What holds what decides, not the owner links a test may set.
// The graph that opens a space keeps its record, kept current block by block as blocks join and
// leave the space, so it also serves the look-up of blocks by QID.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "vq/block.hpp"
#include "vq/graph.hpp"

namespace vqhost::detail {

class QIDSpace {
public:
    // Who holds one identifier: blocks lying in the space, and removed blocks kept for undo that left
    // it (they may come back). Explicit identifiers may be given twice.
    struct Holders {
        int lying = 0;
        int kept = 0;
        // The block lying there when it is the only one and known; otherwise found by a walk.
        VQBlock* block = nullptr;
        bool empty() const { return lying == 0 && kept == 0; }
    };

    bool isTaken(const std::string& id) const;
    // b, holding id, now lies in the space; a block holding id leaves it.
    void place(const std::string& id, VQBlock* b);
    void leave(const std::string& id);
    // A removed block holding id is kept for undo, or no longer.
    void keep(const std::string& id);
    void unkeep(const std::string& id);
    // An identifier no block of the space holds; it stays free until taken.
    std::string freeIdentifier();
    // Who holds id, or null when nothing does.
    const Holders* holdersOf(const std::string& id) const;
    // Notes the block found to be the one lying block holding id.
    void remember(const std::string& id, VQBlock* b);

private:
    Holders* find(const std::string& id);
    const Holders* find(const std::string& id) const;
    Holders& at(const std::string& id);
    void dropIfEmpty(const std::string& id);

    // No numeric identifier from this one on has been taken.
    long next_ = 1;
    // Identifiers that spell a number held in order, by number: a model's own identifiers are such
    // numbers, so most of them sit side by side. The rest are kept by their text.
    std::vector<Holders> byNumber_;
    std::unordered_map<std::string, Holders> byText_;
};

struct GraphAccess {
    static std::shared_ptr<QIDSpace>& spaceSlot(const vqGraph* g) { return g->qidSpace_; }
    static const VQBlock* holderOf(const vqGraph* g) { return g->holder_; }
};

bool opensQIDSpace(const VQBlock* b);

// The record of the space that a block placed in g joins, made when it has none yet. Null when g lies
// below a block that lies in no graph: a subtree built apart is checked against a space only when it
// is placed.
QIDSpace* spaceOf(const vqGraph* g);
std::shared_ptr<QIDSpace> sharedSpaceOf(const vqGraph* g);
// The record of the space that the graph g opens, or null when it has none or opens none.
const QIDSpace* spaceOpenedBy(const vqGraph* g);
// The space of the graph of a block that stops opening one of its own is forgotten.
void forgetSpaceOpenedBy(const vqGraph* g);

// Calls f for top and each block below it that shares top's QID space, outer blocks first.
template <class F>
void forEachSharingSpace(VQBlock* top, F&& f) {
    f(top);
    const vqGraph* child = top->getChildGraph();
    if (child && !opensQIDSpace(top))
        for (VQBlock* b : child->blocks()) forEachSharingSpace(b, f);
}

// Top and the blocks below it that share its space come to lie in the space, or leave it (nothing
// happens for a null space).
void placeInSpace(QIDSpace* space, VQBlock* top);
void leaveSpace(QIDSpace* space, VQBlock* top);
// The same for every block lying in g.
void placeAllInSpace(QIDSpace* space, const vqGraph* g);
void leaveSpaceAll(QIDSpace* space, const vqGraph* g);
// The identifiers of a removed block and of the blocks below it that shared its space stay taken
// there while it is kept, or no longer.
void keepIdentifiers(QIDSpace* space, VQBlock* top);
void unkeepIdentifiers(QIDSpace* space, VQBlock* top);

// A free identifier for a block placed in g.
std::string newIdentifierFor(const vqGraph* g);
// An identifier that a block brings into a graph lying in no space is not handed out there again.
void noteDetachedIdentifier(const std::string& id);
// Readies a detached block (with whatever it holds) to join graph target: it and the blocks below it
// that will share target's QID space keep their identifiers where those are free there and get new
// ones where they are not (or have none). Identifiers of removed blocks kept for undo are taken.
void giveFreeIdentifiers(const vqGraph* target, VQBlock* top);
// Numbering of blocks that join graphs lying in no space starts again from 1.
void restartDetachedNumbering();

// The block of bd that the local QID ("5:9") names: the first met walking the model depth-first.
VQBlock* findByLocalQID(const VQRootBD* bd, const std::string& localQID);

}  // namespace vqhost::detail

// Process-wide state of the stand-in host. Private to the host layer.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "vq/block.hpp"
#include "vq/diagram.hpp"
#include "vq/graph.hpp"

namespace vqhost::detail {

// A written model: detached copies of its root blocks and its diagram attributes.
struct ModelFile {
    int kind = 0;
    std::u16string displayName;
    bool hasLoadSave = true;
    vqBlockDiagramLoadSave loadSave;
    std::vector<std::unique_ptr<VQBlock>> blocks;
};

struct HostState {
    std::vector<std::unique_ptr<VQRootBD>> diagrams;  // loaded, in load order
    std::unordered_map<const std::u16string*, VQRootBD*> byName;
    std::unordered_map<double, VQRootBD*> bdByHandle;
    std::unordered_map<double, VQBlock*> blockByHandle;
    // Every block and diagram that exists now, so a test can tell a pointer to a destroyed one.
    std::unordered_set<const VQBlock*> liveBlocks;
    std::unordered_set<const VQRootBD*> liveDiagrams;
    std::map<std::u16string, ModelFile> files;
    std::vector<std::u16string> loadRequests;
    std::unordered_set<const VQBlock*> compileActive;
    std::unordered_set<const VQRootBD*> compiledBds;
    std::vector<const vqGraph*> invalidated;
    std::vector<const VQBlock*> evalParamsCalls;
    std::vector<const VQRootBD*> dirtyMarks;
    std::unordered_map<const VQRootBD*, int> guardDepth;
    std::unordered_map<const VQBlock*, std::pair<const WinRec_tag*, const VQColor*>> fgColors;
    double nextBlockHandle = 1;
    double nextBdHandle = 1000000;
    // Next identifier per QID space, keyed by the space's owner (diagram, block or clipboard).
    std::unordered_map<const void*, long> nextIdBySpace;
    std::unique_ptr<vqGraph> clipboard;
};

HostState& state();

// Next free identifier in the QID space that holds a block placed in graph g.
std::string nextQIDIdFor(const vqGraph* g);
void noteQIDId(const vqGraph* g, const std::string& id);
// Notes the identifiers of g's blocks, and of the blocks below them that share their QID space,
// in the space that holds a block placed in graph space.
void noteQIDIdsBelow(const vqGraph* space, const vqGraph* g);
bool opensQIDSpace(const VQBlock* b);
// Readies a detached block (with whatever it holds) to join graph target: it and the blocks below it
// that will share target's QID space keep their identifiers where those are free there and get new
// ones where they are not (or have none).
// reserved: identifiers taken although no block in the graph has them (blocks removed, kept for undo).
void giveFreeIdentifiers(const vqGraph* target, VQBlock* top, const std::set<std::string>& reserved = {});

}  // namespace vqhost::detail

namespace vqhost::detail {
// Each diagram's QID look-up index is built at its first look-up and then kept current while blocks
// join the diagram; any other change that can move, add or drop a QID of a diagram's blocks marks
// that diagram's index stale, and the next look-up rebuilds it.
void forgetQIDIndex(const VQRootBD* bd);
// bd may be null (a graph in no diagram): nothing to do then.
void invalidateQIDIndex(const VQRootBD* bd);
// b, with its subtree, has just been added to graph g (and holds its identifier).
void noteBlockAddedToQIDIndex(const vqGraph* g, VQBlock* b);
// Local QID ("5:9") of a block inside its diagram; empty when it has none.
std::string localQIDOf(const VQBlock* b);
}  // namespace vqhost::detail

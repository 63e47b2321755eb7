// Process-wide state of the stand-in host. Private to the host layer.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "address_set.hpp"
#include "handle_table.hpp"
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

// Told of every graph about to go, so that nothing kept elsewhere goes on pointing at it.
class GraphListener {
public:
    virtual void graphGoing(const vqGraph* g) = 0;

protected:
    ~GraphListener() = default;
};

struct HostState {
    std::vector<std::unique_ptr<VQRootBD>> diagrams;  // loaded, in load order
    std::unordered_map<const std::u16string*, VQRootBD*> byName;
    std::unordered_map<double, VQRootBD*> bdByHandle;
    HandleTable blockByHandle;
    // Every block and diagram that exists now, so a test can tell a pointer to a destroyed one.
    AddressSet liveBlocks;
    std::unordered_set<const VQRootBD*> liveDiagrams;
    std::map<std::u16string, ModelFile> files;
    std::vector<std::u16string> loadRequests;
    std::unordered_set<const VQBlock*> compileActive;
    std::unordered_set<const VQRootBD*> compiledBds;
    std::vector<const vqGraph*> invalidated;
    std::vector<const VQBlock*> evalParamsCalls;
    std::vector<const VQRootBD*> dirtyMarks;
    std::unordered_map<const VQRootBD*, int> guardDepth;
    // Clearing the logs starts a new generation: what blocks logged before no longer counts.
    std::uint64_t logGeneration = 1;
    double nextBdHandle = 1000000;
    std::unique_ptr<vqGraph> clipboard;
    std::vector<GraphListener*> graphListeners;
};

HostState& state();

struct BlockAccess {
    static void logForeground(VQBlock* b, const VQColor* color) {
        b->loggedForeground_ = color;
        b->loggedForegroundGeneration_ = state().logGeneration;
    }
    static const VQColor* loggedForeground(const VQBlock* b) {
        return b->loggedForegroundGeneration_ == state().logGeneration ? b->loggedForeground_ : nullptr;
    }
};

// Local QID ("5:9") of a block inside its diagram; empty when it has none.
std::string localQIDOf(const VQBlock* b);

}  // namespace vqhost::detail

/*
 * Builds a block's QID by climbing from the block to a graph that no block owns, and resolves a
 * QID back to a block through the diagram's context. The climb gives the part after the model
 * name, which the full form always uses and the compact form falls back on when the block stores
 * no text of its own. An empty string means the block has no QID; a null result means nothing was
 * found.
 */
#include "vq/qid.hpp"

#include <string>

#include "host_state.hpp"
#include "qid_space.hpp"
#include "vq/block.hpp"
#include "vq/diagram.hpp"
#include "vq/graph.hpp"

namespace vqhost::detail {

std::string localQIDOf(const VQBlock* b) {
    if (b->getQIDId().empty()) return std::string();
    std::string local = b->getQIDId();
    for (const VQBlock* p = b;;) {
        // A block that lies in no graph, or inside a block that lies in none, has no QID.
        const vqGraph* g = p->getPlatformInfo().getOwnerGraph();
        if (!g) return std::string();
        p = g->getOwnerBlock();
        if (!p) return local;
        // A plain subsystem adds nothing: block 9 in plain subsystem 7, itself inside a
        // space-opening block 5 of the root graph, gives "5:9".
        if (opensQIDSpace(p)) local = p->getQIDId() + ":" + local;
    }
}

}  // namespace vqhost::detail

namespace {
class ModelContext : public vqBlockDiagramContext {
public:
    VQBlock* findBlockFromQID(const VQRootBD* bd, std::string& localQID) const override {
        return bd ? vqhost::detail::findByLocalQID(bd, localQID) : nullptr;
    }
};
}  // namespace

vqBlockDiagramContext& vqBlockDiagramContext::get(const VQRootBD*) {
    static ModelContext ctx;
    return ctx;
}

VQBlock* vqBlockDiagramContext::findBlockFromQID(const VQRootBD*, std::string&) const { return nullptr; }

std::string QIDServiceVQ::getQIDFullStringNoDiagnostic(const VQBlock* block) {
    std::string local = vqhost::detail::localQIDOf(block);
    if (local.empty()) return local;
    const VQRootBD* bd = block->getPlatformInfo().getGrBlockDiagram();
    // UTF-8, as find and nameToBlockDiagram read the model part.
    return (bd ? xqs::string::cvt_ustring_string(bd->getName().ustr()) : std::string()) + ":" + local;
}

std::string QIDServiceVQ::getCompactQID(const VQBlock* block) {
    if (!block->getCompactQIDText().empty()) return block->getCompactQIDText();
    return vqhost::detail::localQIDOf(block);
}

VQSVQZObjectBase* QIDServiceVQ::find(const std::string& fullQID, void*) {
    // Only the first colon separates the model: "m:5:9" splits into "m" and "5:9", while "m" alone
    // yields the diagram itself.
    auto pos = fullQID.find(':');
    if (pos == std::string::npos) return vqBlockDiagramSet::nameToBlockDiagram(fullQID);
    VQRootBD* bd = vqBlockDiagramSet::nameToBlockDiagram(fullQID.substr(0, pos));
    if (!bd) return nullptr;
    std::string local = fullQID.substr(pos + 1);
    return vqBlockDiagramContext::get(bd).findBlockFromQID(bd, local);
}

bool QIDServiceVQ::needOwnQIDSpace(const VQBlock* block) { return block->hasOwnQIDSpaceFlag(); }

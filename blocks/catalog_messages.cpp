/*
 * Builds block mapping messages in three layers: blkMapMessage makes the catalog message,
 * blkMapDiagnostic wraps it, and throwBlkMapDiagnostic throws the wrapped form. The path and name
 * helpers supply arguments that callers can ask for without testing their objects first.
 */
#include "blocks/catalog_messages.hpp"

#include "vq/block.hpp"
#include "vq/diagnostic.hpp"
#include "vq/diagram.hpp"
#include "vq/graph.hpp"
#include "zqk/blkmap/shared_constants.hpp"

namespace zqk::blkmap::detail {

mirel_core::BaseMsgID blkMapMessage(const char* key, const std::vector<std::u16string>& args) {
    // The arguments keep the caller's order, so a call has to list them in the order its message
    // expects.
    std::vector<mirel_core::BaseMsgID::Arg> slots(args.begin(), args.end());
    return mirel_core::BaseMsgID(sharedutils::kBlkMapMessageCatalog, key, std::move(slots));
}

vqsvDiagnosticImpl* blkMapDiagnostic(const char* key, const std::vector<std::u16string>& args) {
    return vqsvCreateDiagnostic(blkMapMessage(key, args), std::string());
}

void throwBlkMapDiagnostic(const char* key, const std::vector<std::u16string>& args) {
    vqsvThrowIExceptionFromDiagnostic(blkMapDiagnostic(key, args));
}

std::u16string blockPathOf(const VQBlock* block) {
    return block ? block->getFullPath(false) : std::u16string();
}

std::u16string graphPathOf(const vqGraph* graph) { return graph ? graph->getFullPath() : std::u16string(); }

std::u16string modelNameOf(const VQRootBD* bd) { return bd ? bd->getName().ustr() : std::u16string(); }

VQRootBD* diagramOf(const VQBlock* block) {
    return block ? block->getPlatformInfo().getGrBlockDiagram() : nullptr;
}

}  // namespace zqk::blkmap::detail

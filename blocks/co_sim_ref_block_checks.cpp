// The context block's own checks: where it may be placed, and which context model it may name.
#include "blocks/catalog_messages.hpp"
#include "vq/block.hpp"
#include "vq/diagnostic.hpp"
#include "vq/diagram.hpp"
#include "vq/exception.hpp"
#include "vq/graph.hpp"
#include "vq/valid_name.hpp"
#include "zqk/blkmap/block_classification.hpp"
#include "zqk/blkmap/co_sim_ref_block.hpp"

using namespace zqk::blkmap;
using detail::blockPathOf;
using detail::graphPathOf;

namespace {

// setCtxMdlName accepts the placeholder and CheckPrmsAndCreateDlgPrmCache refuses it: a block may
// be edited back to having no real model, but its parameters do not pass the check in that state.
bool isPlaceholderModelName(const vqsvString& name) { return name == mdlref::GetModelRefDefaultModelName(); }

// Libraries that may hold context blocks, so that users can pick them from there.
bool isContextBlockLibrary(const vqsvString& name) {
    return name.ustr() == u"xqvalelib" || name.ustr() == u"ostrolib";
}

// While the diagram is being loaded or saved its blocks' parameters are being restored, not edited.
bool isBeingLoadedOrSaved(const VQRootBD* bd) {
    const vqBlockDiagramLoadSave* rec = vqBlockDiagramLoadSave::get(bd);
    // No record, or a record with its lowest bit clear, counts as ordinary editing.
    return rec && (rec->stateWord & 1u) != 0;
}

}  // namespace

// Throws at the first rule broken and returns quietly when the graph will do. The argument list is
// built before the tests because the three messages share it; graphPathOf copes with a null graph.
void CoSimRefBlock::checkCanAddToGraph(bool rootGraph, const vqGraph* graph) const {
    const VQRootBD* bd = vqGraph::GraphGetBlockDiagram(graph);
    const std::vector<std::u16string> args{sharedutils::GetMappingContextTypeStrFromBlock(this),
                                           graphPathOf(graph)};
    if (!bd || !rootGraph) detail::throwBlkMapDiagnostic("CannotAddContextBlockInNonRootGraph", args);
    const int type = bd->getDiagramType();
    // Diagram types 1 and 2 take the block only under one of the two names in
    // isContextBlockLibrary; a diagram of another type goes straight on to the next test.
    if ((type == 1 || type == 2) && !isContextBlockLibrary(bd->getName()))
        detail::throwBlkMapDiagnostic("CannotAddContextBlockInLibrary", args);
    // A block placed in model M must not name M, or the model would be opened in a context that
    // lies inside itself.
    if (bd->getName() == getContextMdlName())
        detail::throwBlkMapDiagnostic("CannotAddContextBlockToReferencingModel", args);
}

void CoSimRefBlock::CheckPrmsAndCreateDlgPrmCache(vqEvalParamsSimulationMode) {
    const vqsvString name = getContextMdlName();
    if (name.empty() || isPlaceholderModelName(name) || !wqIsValidVariableName(name.ustr())) {
        const MappingContextType type = getMappingContextType();
        detail::throwBlkMapDiagnostic("InvalidContextModelName",
                                      {sharedutils::GetContextMdlTypeStr(type), name.ustr(),
                                       sharedutils::GetMappingContextTypeStr(type), blockPathOf(this)});
    }
}

// Returns null once the parameter is written, or else a diagnostic that says why not. Dialogs are
// closed only after the tests of the block and the name have passed, so a refused name leaves them
// alone, and the parameter is written last.
vqsvDiagnosticImpl* CoSimRefBlock::setCtxMdlName(VQBlock* blk, const std::u16string& newName,
                                                 PrmDescID prmId) {
    const std::u16string ctxType = sharedutils::GetMappingContextTypeStrFromBlock(blk);
    const std::u16string ctxMdlType = sharedutils::GetContextMdlTypeStrFromContextBlock(blk);
    const std::u16string path = blockPathOf(blk);
    // Only a block of this framework knows its context; any other block has no name to set here.
    auto* ref = dynamic_cast<CoSimRefBlock*>(blk);
    if (!ref)
        return detail::blkMapDiagnostic("InvalidContextModelName", {ctxMdlType, newName, ctxType, path});

    const VQRootBD* bd = detail::diagramOf(blk);
    const vqsvString active = ref->getContextMdlNameIfActive();
    // While a load or save restores the parameter, this refusal is skipped, so the block can come
    // to name another model than the one open through it. getContextMdlNameIfActive allows for
    // that.
    if (bd && !isBeingLoadedOrSaved(bd) && !active.empty())
        return detail::blkMapDiagnostic("CannotChangeCtxMdlNameParamForActiveCtxBlk",
                                        {ctxMdlType, path, ctxType, active.ustr()});
    const vqsvString name(newName);
    if (!wqIsValidVariableName(newName) && !isPlaceholderModelName(name))
        return detail::blkMapDiagnostic("InvalidContextModelName", {ctxMdlType, newName, ctxType, path});
    if (bd && bd->getName() == name)
        return detail::blkMapDiagnostic("CtxBlkCannotReferenceResidingMdl", {ctxType, path});
    if (vqsvDiagnosticImpl* dialogs = ref->closeDialogsForCtxBlk()) return dialogs;
    try {
        VQRootBlock::setGrParamValue(blk, prmId, newName);
    } catch (const tovrin::core::except::IException& e) {
        // A host exception becomes the return value; exceptions of other types pass on to the
        // caller.
        return vqsvCreateDiagnosticFromIException(e, true);
    }
    return nullptr;
}

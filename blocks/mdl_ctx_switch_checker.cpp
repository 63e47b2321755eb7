/*
 * Moves a model between standing alone and being open in a block's context, after checking that it
 * may. The constructor queues four checks and then the conversion, all working on the same
 * ctxBlock, mdl and toContexted. The first two checks concern only the way into a context: the
 * block must name the model, and the chain of contexts must not close on itself. The compile
 * checks apply in both directions. Refusals are recorded as critical errors, and BlkMapManager
 * does the actual conversion.
 */
#include "zqk/blkmap/mdl_ctx_switch_checker.hpp"

#include <unordered_set>

#include "blocks/catalog_messages.hpp"
#include "vq/diagram.hpp"
#include "vq/dirty_flag.hpp"
#include "zqk/blkmap/blkmap_manager.hpp"
#include "zqk/blkmap/block_classification.hpp"
#include "zqk/blkmap/co_sim_ref_block.hpp"
#include "zqk/blkmap/map_ctx_tag.hpp"

namespace zqk::blkmap {

namespace {

// Simulation status codes of a compilation under way.
constexpr int kFirstCompilingStatus = 6;
constexpr int kLastCompilingStatus = 11;

// Both ends of the range count: statuses 6 and 11 are compiling, while 5 and 12 are so only if the
// phase test says it.
bool isCompiling(const VQRootBD* bd) {
    const int status = bd->getSimulationStatus();
    return (status >= kFirstCompilingStatus && status <= kLastCompilingStatus) ||
           bd->isBDPhaseAtOrAfter(BDModelPhases::Compile);
}

}  // namespace

MdlCtxSwitchChecker::MdlCtxSwitchChecker(VQBlock* ctxBlock, VQRootBD* mdl, bool toContexted)
    : ctxBlock(ctxBlock), mdl(mdl), toContexted(toContexted) {
    populateMdlCtxSwitchCheckList();
}

MdlCtxSwitchChecker::~MdlCtxSwitchChecker() = default;

void MdlCtxSwitchChecker::populateMdlCtxSwitchCheckList() {
    checkList.emplace_back([this] { checkIfMdlReferencedByCtxBlk(); });
    checkList.emplace_back([this] { checkForCtxMdlLoop(); });
    checkList.emplace_back([this] { checkIfCtxMdlInCompile(); });
    checkList.emplace_back([this] { checkIfDesignInCompile(); });
    // The conversion has to stay last, because the checks judge the model as it was before the
    // switch.
    checkList.emplace_back([this] { switchContext(); });
}

std::shared_ptr<MdlCtxSwitchChecker> MdlCtxSwitchChecker::getMdlCtxSwitchChecker(VQBlock* ctxBlock,
                                                                                 VQRootBD* mdl,
                                                                                 bool toContexted) {
    const std::unique_ptr<MapCtxTag> tag(
        BlkMapManager::getInstance()->createMapCtxTag(sharedutils::GetMappingContextType(ctxBlock)));
    // A block whose context type has no tag gets no checker, so callers must expect null.
    if (!tag) return nullptr;
    return std::shared_ptr<MdlCtxSwitchChecker>(tag->createMdlCtxSwitchChecker(ctxBlock, mdl, toContexted));
}

void MdlCtxSwitchChecker::checkIfMdlReferencedByCtxBlk() {
    if (!toContexted || !mdl) return;
    // An active context of any kind is refused, even ctxBlock itself.
    // CtxMdlPreLoadChecker::checkAndSwitchCtx therefore asks for this checker only when the model
    // has none.
    if (const VQBlock* current = mdl->activeContextBlock) {
        recordAsCriticalError(detail::blkMapMessage(
            "MdlAlreadyInContext",
            {detail::modelNameOf(mdl), sharedutils::GetMappingContextTypeStrFromBlock(ctxBlock),
             detail::blockPathOf(ctxBlock), sharedutils::GetMappingContextTypeStrFromBlock(current),
             detail::blockPathOf(current)}));
        return;
    }
    // Only a context block of the framework can name a context model.
    const auto* ref = dynamic_cast<const CoSimRefBlock*>(ctxBlock);
    if (!sharedutils::BlockIsCoSimRefBlock(ctxBlock) || !ref) {
        recordAsCriticalError(detail::blkMapMessage(
            "CannotSwitchContextToNonCtxBlk", {detail::modelNameOf(mdl), detail::blockPathOf(ctxBlock)}));
        return;
    }
    // The block must name this very model at the time of the switch; being a context block is not
    // enough.
    if (ref->getContextMdlName() != mdl->getName())
        recordAsCriticalError(detail::blkMapMessage(
            "CtxBlkNotReferencingCtxMdl",
            {detail::modelNameOf(mdl), sharedutils::GetMappingContextTypeStrFromBlock(ctxBlock),
             detail::blockPathOf(ctxBlock)}));
}

// Say M is to open through a block in D, and D is open through a block in M. The visited set
// starts as {M}; D is added, the walk moves to D's active context block, its diagram is M, the
// insertion fails and the loop is reported. A block that lies in M itself is caught in the first
// round.
void MdlCtxSwitchChecker::checkForCtxMdlLoop() {
    if (!toContexted || !mdl) return;
    // From the model that holds the block to the block it is open through, and so on: the chain
    // ends at a standalone model unless it comes round to a diagram it passed.
    std::unordered_set<const VQRootBD*> visited{mdl};
    for (const VQBlock* b = ctxBlock; b;) {
        const VQRootBD* bd = detail::diagramOf(b);
        // A block in no model ends the chain with nothing to report.
        if (!bd) return;
        if (!visited.insert(bd).second) {
            recordAsCriticalError(detail::blkMapMessage(
                "CtxMdlLoopDetected",
                {detail::modelNameOf(mdl), sharedutils::GetMappingContextTypeStrFromBlock(ctxBlock),
                 detail::blockPathOf(ctxBlock)}));
            return;
        }
        b = bd->activeContextBlock;
    }
}

// toContexted is not asked, so a compiling model can neither enter a context nor leave one.
void MdlCtxSwitchChecker::checkIfCtxMdlInCompile() {
    if (!mdl || !isCompiling(mdl)) return;
    recordAsCriticalError(detail::blkMapMessage(
        "CannotSwitchContextDuringCompile",
        {sharedutils::GetContextMdlTypeStrFromContextBlock(ctxBlock), detail::modelNameOf(mdl)}));
}

void MdlCtxSwitchChecker::checkIfDesignInCompile() {
    const VQRootBD* design = detail::diagramOf(ctxBlock);
    if (!mdl || !design || !isCompiling(design)) return;
    recordAsCriticalError(detail::blkMapMessage("CannotSwitchContextDuringDesignCompile",
                                                {sharedutils::GetContextMdlTypeStrFromContextBlock(ctxBlock),
                                                 detail::modelNameOf(mdl), detail::modelNameOf(design)}));
}

void MdlCtxSwitchChecker::switchContext() {
    // Nothing to switch without a model, and no context to open a model in without a context
    // block that lies in a model.
    if (!mdl || !ctxBlock) return;
    // Only the way into a context needs the block to lie in a model; the way back converts mdl
    // alone.
    if (toContexted && !detail::diagramOf(ctxBlock)) return;
    PreserveBlockDiagramDirtyFlag keepDirty(mdl);
    // The guard spans just the conversion and is disabled on both ways out, so an exception does
    // not leave it enabled.
    keepDirty.enable();
    vqsvDiagnosticImpl* d = nullptr;
    try {
        BlkMapManager* manager = BlkMapManager::getInstance();
        d = toContexted ? manager->convertStandaloneMdlToContexted(mdl, ctxBlock)
                        : manager->convertContextedMdlToStandalone(mdl);
    } catch (...) {
        keepDirty.disable();
        throw;
    }
    keepDirty.disable();
    // A diagnostic returned by the manager is recorded here, whereas an exception from it has
    // already gone on to the caller.
    recordAsCriticalError(d);
}

}  // namespace zqk::blkmap

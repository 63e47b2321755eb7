/*
 * Opens the model that a context block names, in that block's context. The constructor queues two
 * steps that share ctxBd: the first loads the model into it, and the second either switches that
 * model into the context through a MdlCtxSwitchChecker or reports that another block already has
 * it open. A host exception during loading is recorded as a critical error instead of reaching the
 * caller.
 */
#include "zqk/blkmap/ctx_mdl_pre_load_checker.hpp"

#include "blocks/catalog_messages.hpp"
#include "vq/diagnostic.hpp"
#include "vq/diagram.hpp"
#include "vq/exception.hpp"
#include "zqk/blkmap/blkmap_manager.hpp"
#include "zqk/blkmap/block_classification.hpp"
#include "zqk/blkmap/co_sim_ref_block.hpp"
#include "zqk/blkmap/map_ctx_tag.hpp"
#include "zqk/blkmap/mdl_ctx_switch_checker.hpp"

namespace zqk::blkmap {

CtxMdlPreLoadChecker::CtxMdlPreLoadChecker(VQBlock* ctxBlock) : ctxBlock(ctxBlock), ctxBd(nullptr) {
    populateCtxMdlPreLoadCheckList();
}

CtxMdlPreLoadChecker::~CtxMdlPreLoadChecker() = default;

void CtxMdlPreLoadChecker::populateCtxMdlPreLoadCheckList() {
    // Loading must come first, as the switch works on the ctxBd it sets. The lambdas hold this, so
    // the checker must stay at its address while the list is in use.
    checkList.emplace_back([this] { loadMdlFromCtxBlk(); });
    checkList.emplace_back([this] { checkAndSwitchCtx(); });
}

std::unique_ptr<MdlCtxSwitchChecker> CtxMdlPreLoadChecker::getCtxSwitchChecker(VQBlock* ctxBlock,
                                                                               VQRootBD* mdl,
                                                                               bool toContexted) {
    return std::make_unique<MdlCtxSwitchChecker>(ctxBlock, mdl, toContexted);
}

std::unique_ptr<CtxMdlPreLoadChecker> CtxMdlPreLoadChecker::getCtxMdlPreLoadChecker(VQBlock* ctxBlock) {
    // The tag is destroyed on return, so the checker it creates must not keep a pointer to it.
    const std::unique_ptr<MapCtxTag> tag(
        BlkMapManager::getInstance()->createMapCtxTag(sharedutils::GetMappingContextType(ctxBlock)));
    if (!tag) return nullptr;
    return std::unique_ptr<CtxMdlPreLoadChecker>(tag->createCtxMdlPreLoadChecker(ctxBlock));
}

void CtxMdlPreLoadChecker::loadMdlFromCtxBlk() {
    // Only a context block of the framework knows how to load its model.
    const auto* ref = dynamic_cast<const CoSimRefBlock*>(ctxBlock);
    if (!ref) return;
    try {
        ctxBd = ref->getOrLoadMdlForCoSimRefBlock();
    } catch (const tovrin::core::except::IException& e) {
        recordAsCriticalError(vqsvCreateDiagnosticFromIException(e, true));
    }
}

void CtxMdlPreLoadChecker::checkAndSwitchCtx() {
    // A block that gave no model without failing leaves nothing to switch.
    if (!ctxBd) return;
    const VQBlock* current = ctxBd->activeContextBlock;
    if (!current) {
        const std::unique_ptr<MdlCtxSwitchChecker> sw = getCtxSwitchChecker(ctxBlock, ctxBd, true);
        // A true result from the nested checker makes this one critical too.
        if (sw && appendResultFromAnotherChecker(*sw)) hasCriticalError = true;
        return;
    }
    // The model is already open through this very block, so there is nothing to switch and nothing
    // to report.
    if (current == ctxBlock) return;
    recordAsCriticalError(detail::blkMapMessage(
        "CtxMdlAlreadyOpenInAnotherContext",
        {sharedutils::GetContextMdlTypeStrFromContextBlock(ctxBlock), detail::modelNameOf(ctxBd),
         detail::blockPathOf(ctxBlock), sharedutils::GetMappingContextTypeStrFromBlock(ctxBlock)}));
}

}  // namespace zqk::blkmap

// Save, model close and the access checks that guard them. What is not built yet fails loudly.
#include "registry/blkmap_manager_impl.hpp"
#include "registry/not_implemented.hpp"
#include "vq/block.hpp"
#include "vq/diagnostic.hpp"
#include "vq/message.hpp"
#include "zqk/blkmap/block_classification.hpp"

namespace zqk::blkmap {

vqsvDiagnosticImpl* BlkMapManagerImpl::PreModelSave(VQRootBD*, const vqsvString&, const vqsvString&) {
    failNotImplemented("PreModelSave");
}
vqsvDiagnosticImpl* BlkMapManagerImpl::PostModelSave(VQRootBD*, const vqsvString&, const vqsvString&) {
    failNotImplemented("PostModelSave");
}
vqsvDiagnosticImpl* BlkMapManagerImpl::modelBeingDestroyed(VQRootBD*, vqGraph*) {
    failNotImplemented("modelBeingDestroyed");
}
vqsvDiagnosticImpl* BlkMapManagerImpl::checkBlockDeleteAccess(const VQBlock* blk) {
    const vqsvString activeModel = getActiveMdlNameForCtxBlk(blk);
    if (activeModel.empty()) return nullptr;
    return vqsvCreateDiagnostic(
        mirel_core::BaseMsgID("Vornix:ZqkBlkMap", "CannotDeleteCtxBlkWithCtxMdlOpen",
                              {sharedutils::GetMappingContextTypeStrFromBlock(blk), blk->getFullPath(false),
                               sharedutils::GetContextMdlTypeStrFromContextBlock(blk), activeModel.ustr()}),
        std::string());
}
std::vector<VQRootBD*> BlkMapManagerImpl::checkModelCloseAccess(VQRootBD*) {
    failNotImplemented("checkModelCloseAccess");
}
vqsvDiagnosticImpl* BlkMapManagerImpl::switchAllInContextModelsForBD(VQRootBD*) {
    failNotImplemented("switchAllInContextModelsForBD");
}
std::vector<VQRootBD*> BlkMapManagerImpl::getOpenContextModelsForBD(VQRootBD*) {
    failNotImplemented("getOpenContextModelsForBD");
}
void BlkMapManagerImpl::storeContextMappings(const std::shared_ptr<MappingContext>&) {
    failNotImplemented("storeContextMappings");
}
void BlkMapManagerImpl::closeDialogForContext(vqsvDiagnosticImpl*&, const std::shared_ptr<MappingContext>&) {
    failNotImplemented("closeDialogForContext");
}

}  // namespace zqk::blkmap

// Save and model close. Not built yet: every operation fails loudly until it is.
#include "registry/blkmap_manager_impl.hpp"
#include "registry/not_implemented.hpp"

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
vqsvDiagnosticImpl* BlkMapManagerImpl::checkBlockDeleteAccess(const VQBlock*) {
    failNotImplemented("checkBlockDeleteAccess");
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

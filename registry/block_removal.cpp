// Block deletion and destruction. Not built yet: every operation fails loudly
// until it is.
#include "registry/blkmap_manager_impl.hpp"
#include "registry/not_implemented.hpp"

namespace zqk::blkmap {

vqsvDiagnosticImpl* BlkMapManagerImpl::blockBeingDeleted(VQRootBD*, VQBlock*) {
    failNotImplemented("blockBeingDeleted");
}
vqsvDiagnosticImpl* BlkMapManagerImpl::blockBeingDestroyed(VQRootBD*, VQBlock*) {
    failNotImplemented("blockBeingDestroyed");
}
vqsvDiagnosticImpl* BlkMapManagerImpl::destroyBlocksInGraph(VQRootBD*, vqGraph*, VQBlock*) {
    failNotImplemented("destroyBlocksInGraph");
}
void BlkMapManagerImpl::removeMappingBlockVQBlock(VQBlock*) {
    failNotImplemented("removeMappingBlockVQBlock");
}
void BlkMapManagerImpl::removeMappingContextVQBlock(VQBlock*) {
    failNotImplemented("removeMappingContextVQBlock");
}

}  // namespace zqk::blkmap

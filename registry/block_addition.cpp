// Block addition, block-node liveness and clipboard copies. Not built yet: every
// operation fails loudly until it is.
#include "registry/blkmap_manager_impl.hpp"
#include "registry/not_implemented.hpp"

namespace zqk::blkmap {

vqsvDiagnosticImpl* BlkMapManagerImpl::blockBeingAdded(VQRootBD*, VQBlock*, bool, VQBlock*) {
    failNotImplemented("blockBeingAdded");
}
vqsvDiagnosticImpl* BlkMapManagerImpl::addBlocksInGraph(VQRootBD*, vqGraph*, VQBlock*) {
    failNotImplemented("addBlocksInGraph");
}
void BlkMapManagerImpl::loadContextMappings(const std::shared_ptr<MappingContext>&) {
    failNotImplemented("loadContextMappings");
}
void BlkMapManagerImpl::updateBlockNodesByQID(VQBlock*, int) { failNotImplemented("updateBlockNodesByQID"); }
void BlkMapManagerImpl::updateBlockNodesByBlock(VQBlock*, int) {
    failNotImplemented("updateBlockNodesByBlock");
}
void BlkMapManagerImpl::refreshHierElementEntries(HierElement*) {
    failNotImplemented("refreshHierElementEntries");
}
void BlkMapManagerImpl::copyBlockMappingsToScrapGraph(VQBlock*) {
    failNotImplemented("copyBlockMappingsToScrapGraph");
}
void BlkMapManagerImpl::endCopyToScrapGraph(std::unordered_set<VQBlock*>*) {
    failNotImplemented("endCopyToScrapGraph");
}
void BlkMapManagerImpl::scrapGraphCleared() { failNotImplemented("scrapGraphCleared"); }

}  // namespace zqk::blkmap

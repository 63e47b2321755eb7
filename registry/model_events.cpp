// Model load, parameter, signal, QID, link and reference events. Not built yet:
// every operation fails loudly until it is.
#include "registry/blkmap_manager_impl.hpp"
#include "registry/not_implemented.hpp"

namespace zqk::blkmap {

vqsvDiagnosticImpl* BlkMapManagerImpl::loadModelComplete(VQRootBD*, vqGraph*) {
    failNotImplemented("loadModelComplete");
}
void BlkMapManagerImpl::rebindContextToModel(const std::shared_ptr<MappingContext>&, std::string) {
    failNotImplemented("rebindContextToModel");
}
void BlkMapManagerImpl::removeUnsavedEntriesOfContext(const std::shared_ptr<MappingContext>&) {
    failNotImplemented("removeUnsavedEntriesOfContext");
}
vqsvDiagnosticImpl* BlkMapManagerImpl::BlockParamChanged(VQRootBD*, VQBlock*, VQPrmDesc*) {
    failNotImplemented("BlockParamChanged");
}
void BlkMapManagerImpl::signalNameChanged(VQRootBD*, vqPort*, const vqsvString&) {
    failNotImplemented("signalNameChanged");
}
void BlkMapManagerImpl::signalLabelChanged(VQRootBD*, vqPort*, const vqsvString&) {
    failNotImplemented("signalLabelChanged");
}
void BlkMapManagerImpl::forwardSignalChangeToTags(vqPort*, vqsvString, vqsvString) {
    failNotImplemented("forwardSignalChangeToTags");
}
void BlkMapManagerImpl::findAndUpdateHierElementInMaps(std::shared_ptr<HierElement>,
                                                       std::shared_ptr<HierElement>) {
    failNotImplemented("findAndUpdateHierElementInMaps");
}
vqsvDiagnosticImpl* BlkMapManagerImpl::blockQIDChanged(VQBlock*, const std::string&, const std::string&) {
    failNotImplemented("blockQIDChanged");
}
void BlkMapManagerImpl::LibraryLinkBroken(VQRootBD*, VQBlock*) { failNotImplemented("LibraryLinkBroken"); }
void BlkMapManagerImpl::ReferenceBlockInstantiated(VQRootBD*, VQBlock*) {
    failNotImplemented("ReferenceBlockInstantiated");
}
void BlkMapManagerImpl::ReferenceBlockReinstantiated(VQRootBD*, VQBlock*) {
    failNotImplemented("ReferenceBlockReinstantiated");
}

}  // namespace zqk::blkmap

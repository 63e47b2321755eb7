// Host-language calls and context switching. Not built yet: every operation
// fails loudly until it is.
#include "registry/blkmap_manager_impl.hpp"
#include "registry/not_implemented.hpp"

namespace zqk::blkmap {

vqsvDiagnosticImpl* BlkMapManagerImpl::callHostFunction(const std::string&, matrix::unique_array) {
    failNotImplemented("callHostFunction");
}
vqsvDiagnosticImpl* BlkMapManagerImpl::callHostFunctionWithResult(const std::string&, matrix::unique_array,
                                                                  matrix::unique_array&) {
    failNotImplemented("callHostFunctionWithResult");
}
vqsvDiagnosticImpl* BlkMapManagerImpl::convertStandaloneMdlToContexted(VQRootBD*, VQBlock*) {
    failNotImplemented("convertStandaloneMdlToContexted");
}
vqsvDiagnosticImpl* BlkMapManagerImpl::convertContextedMdlToStandalone(VQRootBD*) {
    failNotImplemented("convertContextedMdlToStandalone");
}

}  // namespace zqk::blkmap

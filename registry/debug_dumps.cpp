// Debug dumps. Not built yet: every operation fails loudly until it is.
#include "registry/blkmap_manager_impl.hpp"
#include "registry/not_implemented.hpp"

namespace zqk::blkmap {

void BlkMapManagerImpl::printDebugMaps(const std::string&, bool) { failNotImplemented("printDebugMaps"); }
void BlkMapManagerImpl::printDebugMapsDefault() { failNotImplemented("printDebugMapsDefault"); }

}  // namespace zqk::blkmap

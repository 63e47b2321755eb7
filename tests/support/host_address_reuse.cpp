#include "host_address_reuse.hpp"

// Declared weak, and without the host's header, so that this builds and runs against a host
// library that does not have the switch yet: the address is then null. Once every host library
// this is built against has it, include vq/builder.hpp and call vqhost::reuseHostAddresses here.
namespace vqhost {
__attribute__((weak)) void reuseHostAddresses(bool on);
}  // namespace vqhost

namespace zqk::blkmap::test {

bool reuseHostAddressesIfAvailable(bool on) {
    if (!vqhost::reuseHostAddresses) return false;
    vqhost::reuseHostAddresses(on);
    return true;
}

}  // namespace zqk::blkmap::test

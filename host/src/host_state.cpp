#include "host_state.hpp"

namespace vqhost::detail {

HostState& state() {
    // Never destroyed: blocks and diagrams may be torn down during static destruction.
    static auto* s = new HostState();
    return *s;
}

}  // namespace vqhost::detail

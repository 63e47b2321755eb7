#include "vq/compile.hpp"

#include "host_state.hpp"

using vqhost::detail::state;

bool IsCompileActive(const VQBlock* block) { return state().compileActive.count(block) != 0; }
bool IsBdCompiled(const VQRootBD* bd) { return state().compiledBds.count(bd) != 0; }

namespace VqGrClasses {
void VQContext::ctxBlockEvalParams(VQBlock* block, bool, bool, bool, void*) {
    state().evalParamsCalls.push_back(block);
}
VQContext& GetVQContext() {
    static VQContext ctx;
    return ctx;
}
}  // namespace VqGrClasses

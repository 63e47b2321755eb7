#include "session_setup.hpp"

#include <memory>

#include "core/core_tags.hpp"
#include "vq/array.hpp"
#include "vq/block_types.hpp"
#include "vq/builder.hpp"
#include "vq/eval.hpp"

namespace zqk::blkmap::test {

void registerSaveAndCloseFunctions() {
    vqhost::registerFunction(
        "Vornix.zqkblkmap.internal.getMdlsToBeClosed",
        [](int nlhs, wqArray_tag** plhs, int nrhs, wqArray_tag* const* prhs) -> vqsvDiagnosticImpl* {
            if (nlhs >= 1 && nrhs >= 1) plhs[0] = wqDuplicateArray(prhs[0]);
            return nullptr;
        });
    vqhost::registerFunction(
        "Vornix.zqkblkmap.internal.closeDialogForCtxBlk",
        [](int, wqArray_tag**, int, wqArray_tag* const*) -> vqsvDiagnosticImpl* { return nullptr; });
}

VQBlock& placeContextBlock(vqhost::HostSession& session, vqGraph* g, const std::string& name,
                           const std::string& ctxModel, bool injector) {
    std::unique_ptr<VQBlock> b = vqhost::makeBlock(
        VQ_BLOCKTYPE_PLUGIN, vqsvStringFrom8(injector ? "InjectorReference" : "ObserverReference"));
    vqhost::setParam(*b, injector ? core::kInjectorModelNamePrm : core::kObserverModelNamePrm, ctxModel);
    return session.add(g, std::move(b), name);
}

}  // namespace zqk::blkmap::test

// Host-language calls by name that never throw, and the switch of a model into or out of the
// context of a context block.
#include <algorithm>
#include <memory>
#include <vector>

#include "registry/blkmap_manager_impl.hpp"
#include "registry/caught_exception.hpp"
#include "vq/array.hpp"
#include "vq/block.hpp"
#include "vq/diagnostic.hpp"
#include "vq/diagram.hpp"
#include "vq/dirty_flag.hpp"
#include "vq/eval.hpp"
#include "zqk/blkmap/map_blk_tag.hpp"
#include "zqk/blkmap/map_ctx_tag.hpp"
#include "zqk/blkmap/mapping_block.hpp"
#include "zqk/blkmap/mapping_context.hpp"

namespace zqk::blkmap {

namespace {

// The mapping blocks of the model that the context accepts and that stand in it, taken before any
// tag is called: a redraw may raise events that change the pool.
std::vector<std::shared_ptr<MappingBlock>> blocksToRedraw(const MappingBlockPool& pool, const VQRootBD* bd,
                                                          const MappingContext* ctx) {
    std::vector<std::shared_ptr<MappingBlock>> inModel;
    // A context that is not recorded, or has no tag, accepts nothing.
    if (!ctx || !ctx->tag) return inModel;
    for (const auto& record : pool.byMdlName(bd->getName())) inModel.push_back(record);
    std::vector<std::shared_ptr<MappingBlock>> accepted;
    for (const auto& record : inModel)
        if (ctx->tag->acceptsMapBlkType(record->getMapBlkType())) accepted.push_back(record);
    return accepted;
}

// Redraws the blocks without counting as a change of the model.
void redrawKeepingDirtyFlag(VQRootBD* bd, const std::vector<std::shared_ptr<MappingBlock>>& records) {
    PreserveBlockDiagramDirtyFlag keepDirtyFlag(bd);
    keepDirtyFlag.enable();
    for (const auto& record : records) {
        // Read at the call: an earlier redraw may have removed or unbound a block. A record with no
        // block (a stored mapping still waiting for it) has nothing to draw.
        if (record->deleted || !record->mapVQBlk || !record->tag) continue;
        record->tag->refreshBlockAppearance(record->mapVQBlk);
    }
    keepDirtyFlag.disable();
}

}  // namespace

vqsvDiagnosticImpl* BlkMapManagerImpl::callHostFunction(const std::string& functionName,
                                                        matrix::unique_array input) {
    try {
        wqArray_tag* prhs[] = {input.get()};
        return vqsvFEVAL_NoThrow(0, nullptr, 1, prhs, functionName.c_str(), nullptr, true, nullptr);
    } catch (...) {
        return diagnosticOfCaughtException();
    }
}

vqsvDiagnosticImpl* BlkMapManagerImpl::callHostFunctionWithResult(const std::string& functionName,
                                                                  matrix::unique_array input,
                                                                  matrix::unique_array& output) {
    // Owned here until it is handed to the caller: the function may set it and then fail or throw.
    matrix::unique_array raw;
    vqsvDiagnosticImpl* d = nullptr;
    try {
        wqArray_tag* prhs[] = {input.get()};
        d = vqsvFEVAL_NoThrow(1, raw.out(), 1, prhs, functionName.c_str(), nullptr, true, nullptr);
    } catch (...) {
        d = diagnosticOfCaughtException();
    }
    // On failure the caller's holder keeps what it held and the raw output goes with `raw`.
    if (d) return d;
    output = matrix::from_tabulon(raw.release());
    return nullptr;
}

vqsvDiagnosticImpl* BlkMapManagerImpl::convertStandaloneMdlToContexted(VQRootBD* model, VQBlock* ctxBlock) {
    // Without a model or a block there is no switch to make.
    if (!model || !ctxBlock) return nullptr;
    std::shared_ptr<MappingContext> ctx = mappingContextPool.findMappingContextByBlock(ctxBlock);
    if (model->activeContextBlock) noteLeft(model->activeContextBlock, model->getName());
    model->activeContextBlock = ctxBlock;
    noteOpenedIn(ctxBlock, model);
    redrawKeepingDirtyFlag(model, blocksToRedraw(mappingBlockPool, model, ctx.get()));
    return nullptr;
}

void BlkMapManagerImpl::noteOpenedIn(const VQBlock* ctxBlock, const VQRootBD* model) {
    std::vector<vqsvString>& names = openContextModelNames[ctxBlock];
    if (std::find(names.begin(), names.end(), model->getName()) == names.end())
        names.push_back(model->getName());
}

void BlkMapManagerImpl::noteLeft(const VQBlock* ctxBlock, const vqsvString& modelName) {
    auto opened = openContextModelNames.find(ctxBlock);
    if (opened == openContextModelNames.end()) return;
    std::vector<vqsvString>& names = opened->second;
    names.erase(std::remove(names.begin(), names.end(), modelName), names.end());
    if (names.empty()) openContextModelNames.erase(opened);
}

std::vector<VQRootBD*> BlkMapManagerImpl::modelsOpenIn(const VQBlock* ctxBlock,
                                                       const MappingContext* ctx) const {
    std::vector<VQRootBD*> models;
    if (!ctxBlock) return models;
    auto take = [&](const vqsvString& name) {
        VQRootBD* m = vqBlockDiagramSet::nameToBlockDiagram(name);
        if (m && m->activeContextBlock == ctxBlock &&
            std::find(models.begin(), models.end(), m) == models.end())
            models.push_back(m);
    };
    if (ctx) take(ctx->ctxMdlName);
    auto opened = openContextModelNames.find(ctxBlock);
    if (opened != openContextModelNames.end())
        for (const vqsvString& name : opened->second) take(name);
    return models;
}

void BlkMapManagerImpl::releaseFromContext(VQRootBD* model) {
    if (!model || !model->activeContextBlock) return;
    VQBlock* ctxBlock = model->activeContextBlock;
    std::shared_ptr<MappingContext> ctx = mappingContextPool.findMappingContextByBlock(ctxBlock);
    // Taken while the context's tag can still say what it takes; the block may be on its way out.
    std::vector<std::shared_ptr<MappingBlock>> redraw = blocksToRedraw(mappingBlockPool, model, ctx.get());
    noteLeft(ctxBlock, model->getName());
    model->activeContextBlock = nullptr;
    redrawKeepingDirtyFlag(model, redraw);
}

vqsvDiagnosticImpl* BlkMapManagerImpl::convertContextedMdlToStandalone(VQRootBD* model) {
    // A model that is standalone already has nothing to leave.
    if (!model || !model->activeContextBlock) return nullptr;
    if (vqsvDiagnosticImpl* d = closeContextDialogs(model->activeContextBlock)) return d;
    releaseFromContext(model);
    return nullptr;
}

}  // namespace zqk::blkmap

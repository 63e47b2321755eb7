#include "zqk/blkmap/hierarchy_conflict.hpp"

#include <initializer_list>
#include <string>

#include "vq/block.hpp"
#include "vq/diagnostic.hpp"
#include "vq/diagram.hpp"
#include "zqk/blkmap/block_classification.hpp"
#include "zqk/blkmap/shared_constants.hpp"
#include "zqk/blkmap/zqk_blkmap_messages.hpp"

namespace zqk::blkmap::sharedutils {

namespace {

const VQBlock* contextBlockOf(const VQRootBD* model) { return model ? model->activeContextBlock : nullptr; }

// The model holding the model's active context block; null for a standalone model and for a
// context block that lies in no model.
const VQRootBD* designOf(const VQRootBD* model) {
    const VQBlock* ctx = contextBlockOf(model);
    return ctx ? ctx->getPlatformInfo().getGrBlockDiagram() : nullptr;
}

// The same diagram object; a missing model is none.
bool isModel(const VQRootBD* a, const VQRootBD* b) { return a != nullptr && a == b; }

vqsvString nameOf(const VQRootBD* model) { return model ? model->getName() : vqsvString(); }

// Empty for a standalone model.
std::u16string contextTypeOf(const VQRootBD* model) {
    return GetMappingContextTypeStrFromBlock(contextBlockOf(model));
}

vqsvDiagnosticImpl* conflict(const mirel_core::BaseMsgID& id) { return vqsvCreateDiagnostic(id, ""); }

vqsvDiagnosticImpl* conflict(const char* key, std::initializer_list<std::u16string> args) {
    return conflict(mirel_core::BaseMsgID(kBlkMapMessageCatalog, key, {args.begin(), args.end()}));
}

}  // namespace

vqsvDiagnosticImpl* checkForBlkMapHierarchyConflict(const VQRootBD* referencedModel,
                                                    const VQRootBD* referencingModel) {
    const VQRootBD* a = referencedModel;
    const VQRootBD* b = referencingModel;
    const std::u16string typeA = contextTypeOf(a);
    const std::u16string typeB = contextTypeOf(b);
    if (!contextBlockOf(a) && !contextBlockOf(b)) return nullptr;

    const VQRootBD* designA = designOf(a);
    if (isModel(designA, b))
        return conflict("DesignReferringCtxMdlAsRefMdl", {nameOf(b).ustr(), nameOf(a).ustr(), typeA});
    if (!contextBlockOf(b)) return nullptr;

    const VQRootBD* designB = designOf(b);
    if (isModel(designB, a))
        return conflict("CtxMdlReferringDesignAsRefMdl", {nameOf(b).ustr(), nameOf(designB).ustr(), typeB});
    if (isModel(designA, designB))
        return conflict(Vornix::ZqkBlkMap::CtxMdlReferringAnotherCtxMdlAsRefMdl(
            nameOf(b), nameOf(a), nameOf(designB), typeB, typeA));

    // Sharing a referenced model: the compilation the referenced model belongs to is led by the
    // design or by another of its context models. A compiled diagram without a link to its top
    // model counts as none.
    const VQCompBD* compiled = a ? a->getCompBd(true) : nullptr;
    const VQRootBD* top = compiled ? compiled->getTopModel() : nullptr;
    if (!top) return nullptr;
    const std::u16string typeTop = contextTypeOf(top);
    if (top == a || top == b) return nullptr;
    if (isModel(top, designB))
        return conflict("DesignAndCtxMdlShareRefMdl",
                        {nameOf(top).ustr(), nameOf(b).ustr(), nameOf(a).ustr(), typeB});
    if (isModel(designOf(top), designB))
        return conflict(Vornix::ZqkBlkMap::TwoCtxMdlsShareRefMdl(nameOf(b), nameOf(top), nameOf(designB),
                                                                 nameOf(a), typeB, typeTop));
    return nullptr;
}

}  // namespace zqk::blkmap::sharedutils

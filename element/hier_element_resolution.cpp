// Resolution of an element to the live host object behind it.
#include <string>
#include <vector>

#include "element/host_lookups.hpp"
#include "vq/block.hpp"
#include "vq/diagram.hpp"
#include "zqk/blkmap/blkmap_manager.hpp"
#include "zqk/blkmap/hier_element.hpp"
#include "zqk/blkmap/mapped_element.hpp"

namespace zqk::blkmap {

namespace {

bool hasComponentReference(const VQBlock* blk) {
    const auto* mdlRef = dynamic_cast<const ModelRefBlock*>(blk);
    return mdlRef && mdlRef->getComponentReference() != nullptr;
}

bool liesIn(const VQBlock* blk, const VQRootBD* model) {
    return blk && blk->getPlatformInfo().getGrBlockDiagram() == model;
}

}  // namespace

int HierElement::getMappedObjInternal(VQSVQZObjectBase** out, std::vector<VQBlock*>* mdlRefBlks, bool load,
                                      bool stopAtMdlRef) const {
    VQSVQZObjectBase* sink = nullptr;
    if (!out) out = &sink;
    *out = nullptr;
    if (blockNodes.empty()) return 0;

    // expected: the name the next model node must carry; lookup: the name the current model is
    // loaded under (they differ only behind a component reference).
    vqsvString expected(xqs::string::cvt_string_ustring(blockNodes.front()->getBlockNodeStr()));
    vqsvString lookup = expected;
    // The first model is never loaded here: an element of a closed top model is simply not found.
    VQRootBD* model = vqBlockDiagramSet::nameToBlockDiagram(expected);
    if (!model) return 0;
    VQBlock* lastBlock = nullptr;

    // Enters the model of a model node; false when the walk ends, with status set.
    auto enterModel = [&](const BlockNode& node, int& status) {
        if (node.getBlockNodeStr() != xqs::string::cvt_ustring_string(expected.ustr())) {
            status = 0;
            return false;
        }
        model = vqBlockDiagramSet::nameToBlockDiagram(lookup);
        if (!model || node.isDeleted()) {
            if (!load) {
                *out = lastBlock;
                status = 1;
                return false;
            }
            model = VQRootBD::loadSystem(lookup);
            if (!model) {
                if (lastBlock && get_model_blk_sim_mode(lastBlock) != 0 && mdlRefBlks)
                    mdlRefBlks->push_back(lastBlock);
                status = 0;
                return false;
            }
        }
        // Two model nodes in a row cross no block; there is nothing to record then.
        if (mdlRefBlks && lastBlock) mdlRefBlks->push_back(lastBlock);
        return true;
    };

    const std::size_t n = blockNodes.size();
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const BlockNode& node = *blockNodes[i];
        const BlockNode& next = *blockNodes[i + 1];
        if (node.isModelNode()) {
            int status = 0;
            if (!enterModel(node, status)) return status;
            continue;
        }
        if (node.isDeleted()) return 0;
        VQBlock* blk = getBlockFromMdlNameAndQID(lookup, node.getBlockNodeStr());
        if (!liesIn(blk, model)) return 0;
        lastBlock = blk;
        if (next.isBlockNode()) {
            if (blk->getBlockTypeCode() == VQ_BLOCKTYPE_RESOLVED) {
                if (!load) {
                    *out = blk;
                    return 1;
                }
                // A block that provides its own content, or none, leaves nothing to walk into.
                VQBlock* content = blk->resolveContentBlock(true);
                if (!content || content == blk) return 0;
            }
            continue;
        }
        // The next node is the model this block references.
        if (stopAtMdlRef) {
            *out = blk;
            return 2;
        }
        if (blk->getBlockTypeCode() != VQ_BLOCKTYPE_MODELREF) return 0;
        if (mdlref::didModelBlockReferenceProtectedModelAtLastRefresh(blk)) {
            if (mdlRefBlks) mdlRefBlks->push_back(blk);
            return 0;
        }
        expected = sharedutils::referencedModelName(blk);
        // Behind a component reference the model is loaded under a name only the sibling library
        // knows; without that library the name is empty and the model is not found.
        lookup = hasComponentReference(blk) ? BlkMapManager::getInstance()->getCompRefBdNameForMdlRefBlk(blk)
                                            : expected;
    }

    const BlockNode& last = *blockNodes[n - 1];
    if (last.isBlockNode()) {
        if (last.isDeleted()) return 0;
        VQBlock* blk = getBlockFromMdlNameAndQID(lookup, last.getBlockNodeStr());
        if (!liesIn(blk, model)) return 0;
        *out = blk;
        return 2;
    }
    // A path that ends at a model resolves to that model. The top model was found above; a
    // referenced one is entered the way a model in the middle of the path is.
    if (n > 1) {
        int status = 0;
        if (!enterModel(last, status)) return status;
    }
    *out = model;
    return 2;
}

VQSVQZObjectBase* HierElement::getBlockNodeObj(bool load) const {
    VQSVQZObjectBase* obj = nullptr;
    return getMappedObjInternal(&obj, nullptr, load, false) == 2 ? obj : nullptr;
}

MappedElement* HierElement::getMappedElement(bool load, bool stopAtMdlRef) const {
    return new MappedElement(this, load, stopAtMdlRef);
}

}  // namespace zqk::blkmap

#include "zqk/blkmap/mapping_context.hpp"

#include "registry/blkmap_manager_impl.hpp"
#include "registry/weak_owner.hpp"
#include "vq/block.hpp"
#include "vq/diagram.hpp"
#include "vq/graph.hpp"
#include "zqk/blkmap/blkmap_manager.hpp"
#include "zqk/blkmap/hier_block.hpp"
#include "zqk/blkmap/hier_element.hpp"
#include "zqk/blkmap/map_ctx_tag.hpp"
#include "zqk/blkmap/qid_utils.hpp"

namespace zqk::blkmap {

MappingContext::MappingContext(VQBlock* block, MappingContextType type)
    : rootBD(block->getPlatformInfo().getGrBlockDiagram()),
      rootGraph(rootBD ? rootBD->getRootGraph() : nullptr),
      ctxVQBlk(block),
      mdlName(),
      ctxMdlName(),
      hierElement(HierBlock::getOrCreateHierBlock(sharedutils::getBlockFullQID(block))),
      tag(BlkMapManager::getInstance()->createMapCtxTag(type)),
      deleted(false),
      dialogNeedsRefresh(false) {
    if (rootBD) mdlName = rootBD->getName();
    readContextMdlNameOrDropTag();
}

MappingContext::MappingContext(vqGraph* graph, VQBlock* block, MappingContextType type)
    : rootBD(nullptr),
      rootGraph(graph),
      ctxVQBlk(block),
      mdlName(),
      ctxMdlName(),
      hierElement(HierElement::getDefaultHierElement()),
      tag(BlkMapManager::getInstance()->createMapCtxTag(type)),
      deleted(false),
      dialogNeedsRefresh(false) {
    readContextMdlNameOrDropTag();
}

// The tag is only a pointer member, so a constructor that fails after making it must destroy it.
void MappingContext::readContextMdlNameOrDropTag() {
    try {
        ctxMdlName = getContextMdlName();
    } catch (...) {
        delete tag;
        tag = nullptr;
        throw;
    }
}

MappingContext::~MappingContext() {
    // The last share is gone, so the self pointers have expired; the entry table finds the
    // entries by owner all the same. The shared owner's own pointer is used, so a record whose
    // weakPtrCache was never set still takes its entries with it.
    std::weak_ptr<MappingContext> self = weak_from_this();
    if (!hasOwner(self)) self = weakPtrCache;
    if (hasOwner(self)) BlkMapManager::getInstance()->removeMappingContext(self);
    // Once its record is gone the block can be destroyed without the registry hearing of it, so
    // the clone map forgets it now rather than keep a pointer that may dangle.
    BlkMapManager::getInstance()->getImpl()->forgetClonesOf(ctxVQBlk);
    delete tag;
    tag = nullptr;
}

std::string MappingContext::getHierElementStr() const { return hierElement->getHierElementStr(); }

MappingContextType MappingContext::getMapCtxType() const {
    return tag ? tag->getMapCtxType() : MappingContextNone;
}

vqsvString MappingContext::getContextMdlName() const {
    if (!tag || !ctxVQBlk) return vqsvString();
    // A block without the parameter has no descriptor, and the host reads a null descriptor as
    // the empty value.
    const VQPrmDesc* desc = ctxVQBlk->getGrPrmDesc(tag->getCtxMdlNamePrmName());
    return vqsvString(ctxVQBlk->getGrPrmUValue(desc));
}

}  // namespace zqk::blkmap

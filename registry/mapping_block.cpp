#include "zqk/blkmap/mapping_block.hpp"

#include "registry/blkmap_manager_impl.hpp"
#include "registry/weak_owner.hpp"
#include "vq/block.hpp"
#include "vq/diagram.hpp"
#include "vq/graph.hpp"
#include "zqk/blkmap/blkmap_manager.hpp"
#include "zqk/blkmap/hier_block.hpp"
#include "zqk/blkmap/hier_element.hpp"
#include "zqk/blkmap/map_blk_tag.hpp"
#include "zqk/blkmap/qid_utils.hpp"

namespace zqk::blkmap {

namespace {
// A record of a stored row is bound to its block when its model is loaded and holds the block;
// it stays deleted otherwise.
void bindToLoadedModel(MappingBlock& record, const std::string& fullQID) {
    record.rootBD = vqBlockDiagramSet::nameToBlockDiagram(record.mdlName);
    if (!record.rootBD) return;
    record.rootGraph = record.rootBD->getRootGraph();
    record.mapVQBlk = sharedutils::getBlockFromFullQID(fullQID);
    record.deleted = record.mapVQBlk == nullptr;
}
}  // namespace

MappingBlock::MappingBlock(const std::shared_ptr<HierElement>& element, MappingBlockType type)
    : rootBD(nullptr),
      rootGraph(nullptr),
      mapVQBlk(nullptr),
      mdlName(xqs::string::cvt_string_ustring(element->getLocalModelName(), false)),
      hierElement(element),
      tag(nullptr),
      deleted(true),
      saved(false) {
    bindToLoadedModel(*this, element->getBlockNodeStr());
    // Last, so no failure of the look-ups can leave the tag behind.
    tag = BlkMapManager::getInstance()->createMapBlkTag(type);
}

MappingBlock::MappingBlock(const vqsvString& modelName, const std::string& fullQID, MappingBlockType type)
    : rootBD(nullptr),
      rootGraph(nullptr),
      mapVQBlk(nullptr),
      mdlName(modelName),
      hierElement(HierBlock::getOrCreateHierBlock(fullQID)),
      tag(nullptr),
      deleted(true),
      saved(false) {
    bindToLoadedModel(*this, fullQID);
    // Last, so no failure of the look-ups can leave the tag behind.
    tag = BlkMapManager::getInstance()->createMapBlkTag(type);
}

MappingBlock::MappingBlock(VQBlock* block, MappingBlockType type)
    : rootBD(block->getPlatformInfo().getGrBlockDiagram()),
      rootGraph(rootBD ? rootBD->getRootGraph() : nullptr),
      mapVQBlk(block),
      mdlName(),
      hierElement(HierBlock::getOrCreateHierBlock(sharedutils::getBlockFullQID(block))),
      tag(BlkMapManager::getInstance()->createMapBlkTag(type)),
      deleted(false),
      saved(false) {
    if (rootBD) mdlName = rootBD->getName();
}

MappingBlock::MappingBlock(vqGraph* graph, VQBlock* block, MappingBlockType type)
    : rootBD(nullptr),
      rootGraph(graph),
      mapVQBlk(block),
      mdlName(),
      hierElement(HierElement::getDefaultHierElement()),
      tag(BlkMapManager::getInstance()->createMapBlkTag(type)),
      deleted(false),
      saved(false) {}

MappingBlock::~MappingBlock() {
    // The last share is gone, so the self pointers have expired; the entry table finds the
    // entries by owner all the same. The shared owner's own pointer is used, so a record whose
    // weakPtrCache was never set still takes its entries with it.
    std::weak_ptr<MappingBlock> self = weak_from_this();
    if (!hasOwner(self)) self = weakPtrCache;
    if (hasOwner(self)) BlkMapManager::getInstance()->removeMappingBlock(self);
    // Once its record is gone the block can be destroyed without the registry hearing of it, so
    // the clone map forgets it now rather than keep a pointer that may dangle.
    BlkMapManager::getInstance()->getImpl()->forgetClonesOf(mapVQBlk);
    delete tag;
    tag = nullptr;
}

std::string MappingBlock::getHierElementStr() const { return hierElement->getHierElementStr(); }

MappingBlockType MappingBlock::getMapBlkType() const { return tag ? tag->getMapBlkType() : MappingBlockNone; }

}  // namespace zqk::blkmap

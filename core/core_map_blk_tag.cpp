/*
 * Serves the mapping blocks of one type: makes their default mapped object, colours them by
 * whether their model is open in a context, and writes a changed signal name and label into their
 * parameters.
 */
#include "core_tags.hpp"
#include "vq/diagram.hpp"
#include "vq/graph.hpp"
#include "zqk/blkmap/hier_element_object.hpp"

namespace zqk::blkmap::core {

MappableObject* CoreMapBlkTag::createDefaultMappableObject() {
    // The cast keeps the number of type_, so that number must mean the same in MappableObjType.
    return new HierElementObject(static_cast<MappableObjType>(type_));
}

void CoreMapBlkTag::refreshBlockAppearance(VQBlock* mapBlock) {
    if (!mapBlock) return;
    VQRootBD* bd = mapBlock->getPlatformInfo().getGrBlockDiagram();
    const bool inContext = bd && bd->activeContextBlock;
    blk_SetFGColorPtr(mapBlock, nullptr, inContext ? &kInContextColor : &kStandaloneColor);
    // The colour is part of the saved block, so the model has changed.
    if (bd) vqbd_dirtyNotUpdatingBlockMTimes(bd, false);
}

void CoreMapBlkTag::updateForSignalNameChange(VQBlock* mapBlock, vqsvString signalName,
                                              vqsvString signalLabel) {
    if (!mapBlock) return;
    mapBlock->setParam(kSignalNamePrm, signalName.ustr());
    mapBlock->setParam(kSignalLabelPrm, signalLabel.ustr());
}

}  // namespace zqk::blkmap::core

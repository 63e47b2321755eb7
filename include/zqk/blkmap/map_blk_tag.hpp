// The sibling core library's behaviour for one mapping block: one tag per
// mapping-block record, plus short-lived tags for single questions.
//
// Called by slot: the order of the virtual operations never changes.
#pragma once

#include "vq/string.hpp"
#include "zqk/blkmap/enums.hpp"

class VQBlock;

namespace zqk::blkmap {

class MappableObject;

class MapBlkTag {
public:
    virtual ~MapBlkTag() = default;

    // The type the tag was made for.
    virtual MappingBlockType getMapBlkType() = 0;
    // A new object that a fresh entry maps to; the caller owns it. Every call makes a new one.
    virtual MappableObject* createDefaultMappableObject() = 0;
    // Redraws the mapping block for its context state; may mark its model changed.
    virtual void refreshBlockAppearance(VQBlock* mapBlock) = 0;
    // Tells the block that a signal it relates to now has this name and label.
    virtual void updateForSignalNameChange(VQBlock* mapBlock, vqsvString signalName,
                                           vqsvString signalLabel) = 0;
};

}  // namespace zqk::blkmap

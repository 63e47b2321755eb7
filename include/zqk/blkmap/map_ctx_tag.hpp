// The sibling core library's behaviour for one context block: one tag per
// context record, plus short-lived tags for single questions (the checker
// factories of the context checkers use one each).
//
// Called by slot: the order of the virtual operations never changes.
#pragma once

#include <memory>
#include <vector>

#include "zqk/blkmap/enums.hpp"

class VQBlock;
class VQRootBD;
class vqGraph;

namespace zqk::blkmap {

class HierElement;
class MappableObject;
class MapCtxBlkAdditionChecker;
class CtxMdlPreLoadChecker;
class MdlCtxSwitchChecker;

class MapCtxTag {
public:
    virtual ~MapCtxTag() = default;

    // The type the tag was made for.
    virtual MappingContextType getMapCtxType() = 0;
    // Name of the context block's parameter that holds the context model's name. The text stays
    // valid for as long as the tag lives.
    virtual const char* getCtxMdlNamePrmName() = 0;
    // Whether a context of this type maps mapping blocks of that type.
    virtual bool acceptsMapBlkType(MappingBlockType type) = 0;
    // Reads the mapping table stored in the context block into the three lists, which the caller
    // passes empty: row i is elements[i] (the mapping block's element), types[i] and objects[i]
    // (a new object the caller owns). The lists always have the same length.
    virtual void loadMappingTable(VQBlock* ctxBlock, std::vector<std::shared_ptr<HierElement>>& elements,
                                  std::vector<MappingBlockType>& types,
                                  std::vector<MappableObject*>& objects) = 0;
    // Writes the mapping table into the context block, one row per index of the parallel lists:
    // the address of a mapping-block record's element, its type and the entry's current object.
    // Nothing is taken over; the pointers are only read during the call.
    virtual void storeMappingTable(VQBlock* ctxBlock,
                                   const std::vector<const std::shared_ptr<HierElement>*>& elements,
                                   const std::vector<MappingBlockType>& types,
                                   const std::vector<MappableObject*>& objects) = 0;

    // Checker factories. Each answers a new checker that the caller owns, or null when the tag
    // builds no checker of that kind. Raw owning pointers keep this interface independent of the
    // checkers' definitions; the checkers' own factories wrap them.
    virtual MapCtxBlkAdditionChecker* createMapCtxBlkAdditionChecker(vqGraph* graph) = 0;
    virtual CtxMdlPreLoadChecker* createCtxMdlPreLoadChecker(VQBlock* ctxBlock) = 0;
    virtual MdlCtxSwitchChecker* createMdlCtxSwitchChecker(VQBlock* ctxBlock, VQRootBD* model,
                                                           bool toContexted) = 0;
};

}  // namespace zqk::blkmap

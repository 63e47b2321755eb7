// The stand-in sibling core library: the creator and the tags that give each
// context and mapping block type its behaviour.
//
// What it does, as a shipped core library would:
// - An observer context maps observer ports; an injector context maps injector
//   inports, injector outports and injector subsystems.
// - A context block names its context model in the parameter kObserverModelNamePrm
//   or kInjectorModelNamePrm.
// - A context block stores its mapping table as a host array in its user data under
//   kMappingTableKey: a struct array of one row per mapping with the fields
//     "MapBlk"     the mapping block's element, element host-array form with strip
//                  (the context model's name taken out),
//     "MapBlkType" the MappingBlockType, a double scalar,
//     "MapObj"     the object's elements, element host-array form with strip (the
//                  name of the context block's own model taken out),
//     "MapObjType" the object's MappableObjType, a double scalar.
//   Stripping keeps a table valid when either model is saved under a new name.
// - A default mappable object is a HierElementObject of the default element whose
//   object type is the number of the mapping block's type.
// - Refreshing a mapping block's appearance sets its foreground colour (kInContextColor
//   while its model is open in a context, kStandaloneColor otherwise) and so marks its
//   model changed.
// - A signal rename is written into the mapping block's parameters kSignalNamePrm and
//   kSignalLabelPrm.
// - The model behind a model-reference block is its "ModelName" parameter.
// - The context checkers are the library's own: each context tag builds them for its type.
// - It is a block library as well: its ports and references are classes of the plug-in's block
//   framework (core_blocks.hpp).
#pragma once

#include <memory>
#include <vector>

#include "vq/block.hpp"
#include "zqk/blkmap/blk_map_util_creator.hpp"
#include "zqk/blkmap/map_blk_tag.hpp"
#include "zqk/blkmap/map_ctx_tag.hpp"

namespace zqk::blkmap::core {

inline constexpr const char* kObserverModelNamePrm = "ObserverModelName";
inline constexpr const char* kInjectorModelNamePrm = "InjectorModelName";
inline constexpr const char* kNoContextModelNamePrm = "ContextModelName";
inline constexpr const char* kMappingTableKey = "ZqkBlkMapMappingTable";
inline constexpr const char* kSignalNamePrm = "SignalName";
inline constexpr const char* kSignalLabelPrm = "SignalLabel";
inline constexpr VQColor kInContextColor{0.0, 0.45, 0.74};
inline constexpr VQColor kStandaloneColor{0.5, 0.5, 0.5};

class CoreMapBlkTag : public MapBlkTag {
public:
    explicit CoreMapBlkTag(MappingBlockType type) : type_(type) {}

    MappingBlockType getMapBlkType() override { return type_; }
    MappableObject* createDefaultMappableObject() override;
    void refreshBlockAppearance(VQBlock* mapBlock) override;
    void updateForSignalNameChange(VQBlock* mapBlock, vqsvString signalName, vqsvString signalLabel) override;

private:
    MappingBlockType type_;
};

class CoreMapCtxTag : public MapCtxTag {
public:
    explicit CoreMapCtxTag(MappingContextType type) : type_(type) {}

    MappingContextType getMapCtxType() override { return type_; }
    const char* getCtxMdlNamePrmName() override;
    bool acceptsMapBlkType(MappingBlockType type) override;
    void loadMappingTable(VQBlock* ctxBlock, std::vector<std::shared_ptr<HierElement>>& elements,
                          std::vector<MappingBlockType>& types,
                          std::vector<MappableObject*>& objects) override;
    void storeMappingTable(VQBlock* ctxBlock,
                           const std::vector<const std::shared_ptr<HierElement>*>& elements,
                           const std::vector<MappingBlockType>& types,
                           const std::vector<MappableObject*>& objects) override;
    MapCtxBlkAdditionChecker* createMapCtxBlkAdditionChecker(vqGraph* graph) override;
    CtxMdlPreLoadChecker* createCtxMdlPreLoadChecker(VQBlock* ctxBlock) override;
    MdlCtxSwitchChecker* createMdlCtxSwitchChecker(VQBlock* ctxBlock, VQRootBD* model,
                                                   bool toContexted) override;

private:
    MappingContextType type_;
};

class CoreCreator : public BlkMapUtilCreator {
public:
    MapBlkTag* createMapBlkTag(MappingBlockType type) override { return new CoreMapBlkTag(type); }
    MapCtxTag* createMapCtxTag(MappingContextType type) override { return new CoreMapCtxTag(type); }
    vqsvString getCompRefBdNameForMdlRefBlk(VQBlock* mdlRefBlock) override;
};

}  // namespace zqk::blkmap::core

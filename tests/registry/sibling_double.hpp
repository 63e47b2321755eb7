// A test double of the sibling core library, installed through the host's
// in-process loader under the library's file name, so the registry loads it as
// it would load the real one. Tests choose what the creator and its tags answer
// and read back what they were asked.
//
//     SiblingDouble& sib = SiblingDouble::install();   // in SetUp
//     sib.factoryAnswersNull = true;                    // and so on
//     SiblingDouble::uninstall();                       // in TearDown
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "vq/block.hpp"
#include "vq/diagram.hpp"
#include "vq/dirty_flag.hpp"
#include "vq/loader.hpp"
#include "zqk/blkmap/blk_map_util_creator.hpp"
#include "zqk/blkmap/ctx_mdl_pre_load_checker.hpp"
#include "zqk/blkmap/hier_element.hpp"
#include "zqk/blkmap/hier_element_object.hpp"
#include "zqk/blkmap/map_blk_tag.hpp"
#include "zqk/blkmap/map_ctx_blk_addition_checker.hpp"
#include "zqk/blkmap/map_ctx_tag.hpp"
#include "zqk/blkmap/mdl_ctx_switch_checker.hpp"

namespace zqk::blkmap::test {

struct SiblingDouble {
    // ---- What tests control ----
    bool factoryAnswersNull = false;
    // Default objects: made by this when set, else a HierElementObject of the default element.
    std::function<MappableObject*(MappingBlockType)> makeDefaultObject;
    // Whether refreshBlockAppearance marks the block's model changed.
    bool refreshDirtiesModel = false;
    // Run by refreshBlockAppearance after it is recorded, with the block, when set.
    std::function<void(VQBlock*)> onRefresh;
    std::map<MappingContextType, std::set<MappingBlockType>> accepted = {
        {MappingContextObserver, {MappingBlockObserverPort}},
        {MappingContextInjector,
         {MappingBlockInjectorInport, MappingBlockInjectorOutport, MappingBlockInjectorSubsystem}}};
    std::map<MappingContextType, std::string> ctxMdlNamePrm = {{MappingContextNone, "CtxModel"},
                                                               {MappingContextObserver, "CtxModel"},
                                                               {MappingContextInjector, "CtxModel"}};
    // getCtxMdlNamePrmName throws std::runtime_error while set.
    bool ctxMdlNamePrmThrows = false;
    std::map<const VQBlock*, vqsvString> compRefBdNames;
    // Rows loadMappingTable answers for a block; each call makes fresh objects.
    struct StoredRow {
        std::shared_ptr<HierElement> element;
        MappingBlockType type;
        std::vector<std::shared_ptr<HierElement>> objElements;
    };
    std::map<const VQBlock*, std::vector<StoredRow>> storedTables;
    // While set, the rows storeMappingTable is given are also kept under the block's full path,
    // and loadMappingTable reads them back for a block that storedTables has no rows for: a table
    // that outlives its block, as one saved with the block's model does.
    bool tablesOutliveBlocks = false;
    std::map<std::u16string, std::vector<StoredRow>> keptTables;
    // Run by loadMappingTable before it reads, with the block, when set; it may throw.
    std::function<void(VQBlock*)> onLoadTable;
    // The checker factories build the library's own checkers unless this is set.
    bool checkerFactoriesAnswerNull = false;
    // Builds the switch checker (block, model, toContexted) in place of the library's own, when set.
    std::function<MdlCtxSwitchChecker*(VQBlock*, VQRootBD*, bool)> makeSwitchChecker;

    // ---- What tests read ----
    int factoryCalls = 0;
    int liveBlkTags = 0;
    int liveCtxTags = 0;
    struct Refresh {
        VQBlock* block;
        bool guarded;
    };
    std::vector<Refresh> refreshes;
    struct SignalUpdate {
        VQBlock* block;
        vqsvString name;
        vqsvString label;
    };
    std::vector<SignalUpdate> signalUpdates;
    std::vector<std::pair<MappingContextType, MappingBlockType>> acceptQuestions;
    // One snapshot per storeMappingTable call: element strings, types and object element strings.
    struct StoreCall {
        VQBlock* block;
        std::vector<std::string> elementStrs;
        std::vector<MappingBlockType> types;
        std::vector<std::vector<std::string>> objElementStrs;
    };
    std::vector<StoreCall> storeCalls;
    std::vector<VQBlock*> compRefQuestions;
    // One entry per checker factory call: the tag's type and what the factory was given.
    struct CheckerRequest {
        std::string kind;  // "addition", "preLoad" or "switch"
        MappingContextType tagType;
        vqGraph* graph;
        VQBlock* block;
        VQRootBD* model;
        bool toContexted;
    };
    std::vector<CheckerRequest> checkerRequests;

    static SiblingDouble*& current() {
        static SiblingDouble* d = nullptr;
        return d;
    }
    static SiblingDouble& get() { return *current(); }

    static SiblingDouble& install();
    static void uninstall();
};

class DoubleBlkTag : public MapBlkTag {
public:
    explicit DoubleBlkTag(MappingBlockType type) : type_(type) { ++SiblingDouble::get().liveBlkTags; }
    ~DoubleBlkTag() override { --SiblingDouble::get().liveBlkTags; }
    MappingBlockType getMapBlkType() override { return type_; }
    MappableObject* createDefaultMappableObject() override {
        SiblingDouble& d = SiblingDouble::get();
        if (d.makeDefaultObject) return d.makeDefaultObject(type_);
        return new HierElementObject(static_cast<MappableObjType>(type_));
    }
    void refreshBlockAppearance(VQBlock* block) override {
        SiblingDouble& d = SiblingDouble::get();
        VQRootBD* bd = block ? block->getPlatformInfo().getGrBlockDiagram() : nullptr;
        d.refreshes.push_back({block, bd && PreserveBlockDiagramDirtyFlag::isGuarded(bd)});
        if (d.refreshDirtiesModel && bd) bd->setDirty(true);
        if (d.onRefresh) d.onRefresh(block);
    }
    void updateForSignalNameChange(VQBlock* block, vqsvString name, vqsvString label) override {
        SiblingDouble::get().signalUpdates.push_back({block, name, label});
    }

private:
    MappingBlockType type_;
};

class DoubleCtxTag : public MapCtxTag {
public:
    explicit DoubleCtxTag(MappingContextType type)
        : type_(type), prmName_(SiblingDouble::get().ctxMdlNamePrm[type]) {
        ++SiblingDouble::get().liveCtxTags;
    }
    ~DoubleCtxTag() override { --SiblingDouble::get().liveCtxTags; }
    MappingContextType getMapCtxType() override { return type_; }
    const char* getCtxMdlNamePrmName() override {
        if (SiblingDouble::get().ctxMdlNamePrmThrows) throw std::runtime_error("no parameter name");
        return prmName_.c_str();
    }
    bool acceptsMapBlkType(MappingBlockType type) override {
        SiblingDouble& d = SiblingDouble::get();
        d.acceptQuestions.emplace_back(type_, type);
        return d.accepted[type_].count(type) != 0;
    }
    void loadMappingTable(VQBlock* block, std::vector<std::shared_ptr<HierElement>>& elements,
                          std::vector<MappingBlockType>& types,
                          std::vector<MappableObject*>& objects) override {
        SiblingDouble& d = SiblingDouble::get();
        if (d.onLoadTable) d.onLoadTable(block);
        const std::vector<SiblingDouble::StoredRow>* rows = &d.storedTables[block];
        if (rows->empty() && d.tablesOutliveBlocks && block) rows = &d.keptTables[block->getFullPath(false)];
        for (const auto& row : *rows) {
            elements.push_back(row.element);
            types.push_back(row.type);
            objects.push_back(new HierElementObject(
                static_cast<MappableObjType>(row.type),
                row.objElements.empty() ? HierElement::getDefaultHierElement() : row.objElements.front()));
        }
    }
    void storeMappingTable(VQBlock* block, const std::vector<const std::shared_ptr<HierElement>*>& elements,
                           const std::vector<MappingBlockType>& types,
                           const std::vector<MappableObject*>& objects) override {
        SiblingDouble::StoreCall call{block, {}, types, {}};
        for (const auto* e : elements) call.elementStrs.push_back((*e)->getHierElementStr());
        for (const auto* o : objects) {
            std::vector<std::string> strs;
            for (const auto& e : o->getHierElements()) strs.push_back(e->getHierElementStr());
            call.objElementStrs.push_back(std::move(strs));
        }
        SiblingDouble& d = SiblingDouble::get();
        d.storeCalls.push_back(std::move(call));
        if (!d.tablesOutliveBlocks || !block) return;
        std::vector<SiblingDouble::StoredRow> rows;
        for (std::size_t i = 0; i < elements.size() && i < types.size() && i < objects.size(); ++i)
            rows.push_back({*elements[i], types[i], objects[i]->getHierElements()});
        d.keptTables[block->getFullPath(false)] = std::move(rows);
    }
    MapCtxBlkAdditionChecker* createMapCtxBlkAdditionChecker(vqGraph* graph) override {
        SiblingDouble& d = SiblingDouble::get();
        d.checkerRequests.push_back({"addition", type_, graph, nullptr, nullptr, false});
        return d.checkerFactoriesAnswerNull ? nullptr : new MapCtxBlkAdditionChecker(graph, type_);
    }
    CtxMdlPreLoadChecker* createCtxMdlPreLoadChecker(VQBlock* block) override {
        SiblingDouble& d = SiblingDouble::get();
        d.checkerRequests.push_back({"preLoad", type_, nullptr, block, nullptr, false});
        return d.checkerFactoriesAnswerNull ? nullptr : new CtxMdlPreLoadChecker(block);
    }
    MdlCtxSwitchChecker* createMdlCtxSwitchChecker(VQBlock* block, VQRootBD* model,
                                                   bool toContexted) override {
        SiblingDouble& d = SiblingDouble::get();
        d.checkerRequests.push_back({"switch", type_, nullptr, block, model, toContexted});
        if (d.checkerFactoriesAnswerNull) return nullptr;
        if (d.makeSwitchChecker) return d.makeSwitchChecker(block, model, toContexted);
        return new MdlCtxSwitchChecker(block, model, toContexted);
    }

private:
    MappingContextType type_;
    std::string prmName_;
};

class DoubleCreator : public BlkMapUtilCreator {
public:
    MapBlkTag* createMapBlkTag(MappingBlockType type) override { return new DoubleBlkTag(type); }
    MapCtxTag* createMapCtxTag(MappingContextType type) override { return new DoubleCtxTag(type); }
    vqsvString getCompRefBdNameForMdlRefBlk(VQBlock* block) override {
        SiblingDouble& d = SiblingDouble::get();
        d.compRefQuestions.push_back(block);
        auto it = d.compRefBdNames.find(block);
        return it == d.compRefBdNames.end() ? vqsvString() : it->second;
    }
};

// The factory the in-process library exports. Each call answers a creator of its own, kept for
// the rest of the process as the registry never destroys one.
inline BlkMapUtilCreator* doubleFactory() {
    SiblingDouble& d = SiblingDouble::get();
    ++d.factoryCalls;
    if (d.factoryAnswersNull) return nullptr;
    static std::vector<std::unique_ptr<DoubleCreator>> creators;
    creators.push_back(std::make_unique<DoubleCreator>());
    return creators.back().get();
}

inline SiblingDouble& SiblingDouble::install() {
    delete current();
    current() = new SiblingDouble();
    vqhost::registerInProcessLibrary(kBlkMapUtilCoreLibraryName, {{kBlkMapUtilCreatorFactoryName,
                                                                   reinterpret_cast<void*>(&doubleFactory)}});
    return *current();
}

inline void SiblingDouble::uninstall() {
    vqhost::unregisterInProcessLibrary(kBlkMapUtilCoreLibraryName);
    // Tags still alive (none should be) keep counting into a live double.
    if (current() && current()->liveBlkTags == 0 && current()->liveCtxTags == 0) {
        delete current();
        current() = nullptr;
    }
}

}  // namespace zqk::blkmap::test

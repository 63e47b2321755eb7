// The situation the query tests start from, built through the host session: a design model "top"
// whose gain G has one outport, two observer contexts of the context model "ctx" (Obs inside the
// subsystem TS, Obs2 at the top), and in "ctx" the observer port P inside the subsystem CS, which
// Obs maps to G's outport. Obs2 maps P to nothing (its default object).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/core_tags.hpp"
#include "support/session_scenario.hpp"
#include "vq/block.hpp"
#include "vq/graph.hpp"
#include "zqk/blkmap/blkmap_manager.hpp"
#include "zqk/blkmap/hier_element_object.hpp"
#include "zqk/blkmap/hier_outport.hpp"
#include "zqk/blkmap/map_ctx_tag.hpp"
#include "zqk/blkmap/mapping_block.hpp"
#include "zqk/blkmap/mapping_context.hpp"
#include "zqk/blkmap/qid_utils.hpp"

namespace zqk::blkmap::test {

// The object type the stand-in sibling gives observer ports.
inline constexpr auto kObserverObjType = static_cast<MappableObjType>(MappingBlockObserverPort);

class QueryScenarioTest : public SessionScenarioTest {
protected:
    void SetUp() override {
        SessionScenarioTest::SetUp();
        top = &vqhost::newModel("top");
        ctx = &vqhost::newModel("ctx");
        gain = &vqhost::addBlock(top->getRootGraph(), 1, "Gain", "G");
        gain->setNumOutputPorts(1);
        ts = &host().addSubsystem(top->getRootGraph(), "TS");
        obs = &placeContext(ts->get_subsystem_graph(), "Obs", "ctx");
        obs2 = &placeContext(top->getRootGraph(), "Obs2", "ctx");
        cs = &host().addSubsystem(ctx->getRootGraph(), "CS");
        p = &placePort(cs->get_subsystem_graph(), "P");
        mapTo(*obs, *p, gainOutport());
    }

    static BlkMapManager& manager() { return *BlkMapManager::getInstance(); }

    VQBlock& placePort(vqGraph* g, const std::string& name, const std::string& qid = {}) {
        return placeObserverPort(g, name, qid);
    }

    static std::string qidOf(const VQBlock* b) { return sharedutils::getBlockFullQID(b); }
    static std::shared_ptr<MappingContext> contextOf(const VQBlock* b) {
        return impl().mappingContextPool.findMappingContextByBlock(b);
    }
    static std::shared_ptr<MappingBlock> recordOf(const VQBlock* b) {
        return impl().mappingBlockPool.findMappingBlockByBlock(b);
    }
    static const BlkMapEntry* entryOf(const VQBlock& ctxBlock, const VQBlock& port) {
        return impl().entryTable.findEntry(contextOf(&ctxBlock), recordOf(&port));
    }
    // Maps the port in the context of ctxBlock to the element, as the sibling's dialog does.
    static void mapTo(VQBlock& ctxBlock, const VQBlock& port, const std::shared_ptr<HierElement>& element) {
        manager().setMappableObjForCtxAndBlkPair(&ctxBlock, qidOf(&port),
                                                 new HierElementObject(kObserverObjType, element), false);
    }
    std::shared_ptr<HierElement> gainOutport() const {
        return HierOutport::getOrCreateHierOutport(qidOf(gain), 0);
    }
    // The records that the clipboard holds.
    static std::shared_ptr<MappingContext> clipboardContext() {
        auto found = impl().mappingContextPool.byRootGraph(vqGraph::getClipboardGraph());
        return found.empty() ? nullptr : *found.begin();
    }
    static std::shared_ptr<MappingBlock> clipboardMappingBlock() {
        auto found = impl().mappingBlockPool.byRootGraph(vqGraph::getClipboardGraph());
        return found.empty() ? nullptr : *found.begin();
    }

    // Stores a table of Obs with one row, the element row mapped to G's outport, and ends the
    // session: "top" is saved, the plug-in starts again empty and the host opens "top"; "ctx" is
    // closed first unless it is kept. Obs's row then comes back as a record of its own.
    void reopenDesign(const std::shared_ptr<HierElement>& row, bool keepContextModel) {
        HierElementObject mapped(kObserverObjType, gainOutport());
        std::unique_ptr<MapCtxTag> tag(impl().createMapCtxTag(MappingContextObserver));
        ASSERT_NE(tag, nullptr);
        tag->storeMappingTable(obs, {&row}, {MappingBlockObserverPort}, {&mapped});
        vqhost::saveModel(top);
        manager().clearMaps();
        impl().entryTable.clear();
        // Closed as the host closes a model: the plug-in is told first.
        if (!keepContextModel) {
            host().hooks().destroyModel(ctx);
            vqhost::closeModel(ctx);
            ctx = nullptr;
            p = nullptr;
            cs = nullptr;
        } else {
            // The plug-in started again without hearing of them.
            unannounced().insert(p);
        }
        host().hooks().destroyModel(top);
        vqhost::closeModel(top);
        expectRegistrySound("after closing the models");
        top = host().open("top");
        ASSERT_NE(top, nullptr);
        gain = name_to_block(vqsvString(u"G"), top->getRootGraph());
        ts = static_cast<SubsystemBlock*>(name_to_block(vqsvString(u"TS"), top->getRootGraph()));
        ASSERT_NE(ts, nullptr);
        obs = name_to_block(vqsvString(u"Obs"), ts->get_subsystem_graph());
        obs2 = name_to_block(vqsvString(u"Obs2"), top->getRootGraph());
        ASSERT_NE(obs, nullptr);
        ASSERT_NE(contextOf(obs), nullptr);
    }

    VQRootBD* top = nullptr;
    VQRootBD* ctx = nullptr;
    VQBlock* gain = nullptr;
    SubsystemBlock* ts = nullptr;
    VQBlock* obs = nullptr;
    VQBlock* obs2 = nullptr;
    SubsystemBlock* cs = nullptr;
    VQBlock* p = nullptr;
};

}  // namespace zqk::blkmap::test

// Subsystems linked to a library in a context model: instantiated, re-instantiated, removed and
// brought back, saved and opened again in either order, through the host, with the registry
// checked after every step.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/core_tags.hpp"
#include "support/session_scenario.hpp"
#include "vq/block.hpp"
#include "vq/graph.hpp"
#include "zqk/blkmap/co_sim_port_block.hpp"
#include "zqk/blkmap/hier_element.hpp"
#include "zqk/blkmap/hier_element_object.hpp"
#include "zqk/blkmap/hier_outport.hpp"
#include "zqk/blkmap/mappable_object.hpp"
#include "zqk/blkmap/mapping_block.hpp"
#include "zqk/blkmap/mapping_context.hpp"
#include "zqk/blkmap/qid_utils.hpp"

namespace zqk::blkmap::test {
namespace {

class LibraryLinksScenarioTest : public SessionScenarioTest {
protected:
    void SetUp() override {
        SessionScenarioTest::SetUp();
        registerSaveAndCloseFunctions();
        top = &vqhost::newModel("top");
        ctx = &vqhost::newModel("ctx");
        vqhost::addBlock(top->getRootGraph(), 1, "Gain", "G", "1").setNumOutputPorts(2);
        obs = &placeContext(top->getRootGraph(), "Obs", "ctx");
        // The library's subsystem holds a port and a gain; the context model links to it.
        VQRootBD& lib = vqhost::newModel("lib", VQ_BD_LIBRARY);
        SubsystemBlock& libBlock = vqhost::addSubsystem(lib.getRootGraph(), "Ref");
        vqhost::addBlock(libBlock.get_subsystem_graph(), VQ_BLOCKTYPE_PLUGIN, "ObserverPort", "LP", "7");
        vqhost::addBlock(libBlock.get_subsystem_graph(), 1, "Gain", "LG", "8");
        linked = &host().addSubsystem(ctx->getRootGraph(), "R", false, "2");
        vqhost::linkToLibrary(*linked, "lib/Ref");
        host().instantiateReference(*linked);
    }
    static VQBlock* named(const vqGraph* g, const char* name) {
        return name_to_block(vqsvStringFrom8(name), g);
    }
    VQBlock* linkedPort() const { return named(linked->get_subsystem_graph(), "LP"); }
    std::shared_ptr<HierElement> gainOut(int i) const {
        return HierOutport::getOrCreateHierOutport("top:1", i);
    }
    // Saves both models, closes both and opens them again, the context model first when asked.
    void saveCloseAndReopen(bool contextModelFirst) {
        ASSERT_EQ(host().save(*ctx), nullptr);
        ASSERT_EQ(host().save(*top), nullptr);
        ASSERT_TRUE(closeAndReopen("top", "ctx", contextModelFirst));
        top = vqBlockDiagramSet::nameToBlockDiagram(vqsvString(u"top"));
        ctx = vqBlockDiagramSet::nameToBlockDiagram(vqsvString(u"ctx"));
        obs = named(top->getRootGraph(), "Obs");
        linked = static_cast<SubsystemBlock*>(named(ctx->getRootGraph(), "R"));
        ASSERT_NE(obs, nullptr);
        ASSERT_NE(linked, nullptr);
    }

    VQRootBD* top = nullptr;
    VQRootBD* ctx = nullptr;
    VQBlock* obs = nullptr;
    SubsystemBlock* linked = nullptr;
};

TEST_F(LibraryLinksScenarioTest, UndoingTheRemovalOfALinkedSubsystemBringsItsMappingsBack) {
    VQBlock* port = linkedPort();
    ASSERT_NE(recordOf(port), nullptr) << "the instantiation brought the port in";
    mapTo(*obs, *port, gainOut(1));

    ASSERT_TRUE(host().remove(*linked));
    EXPECT_TRUE(recordOf(port)->deleted);
    ASSERT_EQ(host().undoRemove(), linked);
    EXPECT_FALSE(recordOf(port)->deleted) << "the same block is back, link or not";

    saveCloseAndReopen(true);
    EXPECT_EQ(mappedIn(obs, linkedPort()), gainOut(1)->getHierElementStr());
}

TEST_F(LibraryLinksScenarioTest, AMappingInsideALinkComesBackWhicheverModelOpensFirst) {
    mapTo(*obs, *linkedPort(), gainOut(0));
    for (bool contextModelFirst : {false, true}) {
        SCOPED_TRACE(contextModelFirst ? "context model opened first" : "design opened first");
        saveCloseAndReopen(contextModelFirst);
        ASSERT_NE(linkedPort(), nullptr);
        EXPECT_EQ(mappedIn(obs, linkedPort()), gainOut(0)->getHierElementStr());
    }
}

TEST_F(LibraryLinksScenarioTest, AReinstantiatedLinkHandsItsMappingsToTheNewContents) {
    VQBlock* old = linkedPort();
    ASSERT_NE(dynamic_cast<CoSimPortBlock*>(old), nullptr) << "the sibling library's class, as in a host";
    mapTo(*obs, *old, gainOut(1));

    // The host destroys the old contents, which only their classes hear of, and makes new ones.
    host().reinstantiateReference(*linked);
    VQBlock* port = linkedPort();
    ASSERT_NE(port, nullptr);
    ASSERT_NE(recordOf(port), nullptr);
    EXPECT_EQ(mappedIn(obs, port), gainOut(1)->getHierElementStr());
    const auto pairs = BlkMapManager::getInstance()->getMapBlkAndObjPairsForCtxBlk(obs, true, true);
    ASSERT_EQ(pairs.size(), 1u) << "one port maps, and it is the new one";
    EXPECT_EQ(pairs[0].first->mapVQBlk, port);

    // Opening the context model in the context redraws what it maps: the new port, nothing else.
    ASSERT_EQ(BlkMapManager::getInstance()->convertStandaloneMdlToContexted(ctx, obs), nullptr);
    expectRegistrySound("after switching into the context");
    const VQColor* drawn = vqhost::foregroundColorSetOn(port);
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->b, core::kInContextColor.b) << "drawn as mapped in a context";
    ASSERT_EQ(BlkMapManager::getInstance()->convertContextedMdlToStandalone(ctx), nullptr);
    expectRegistrySound("after switching out of the context");
}

TEST_F(LibraryLinksScenarioTest, ACopiedLinkMapsAsItsSourceAndLeavesNothingBehindWhenReinstantiated) {
    mapTo(*obs, *linkedPort(), gainOut(1));
    // The copy is a link too: the host instantiates it, and its port maps what its source maps.
    VQBlock& copy = host().customClone(*linked, ctx->getRootGraph());
    auto* copied = dynamic_cast<SubsystemBlock*>(&copy);
    ASSERT_NE(copied, nullptr);
    VQBlock* copiedPort = named(copied->get_subsystem_graph(), "LP");
    ASSERT_NE(recordOf(copiedPort), nullptr);
    EXPECT_EQ(mappedIn(obs, copiedPort), gainOut(1)->getHierElementStr());
    // Re-instantiated, the copy's old contents go without an event; no clone pair may name them.
    host().reinstantiateReference(*copied);
    EXPECT_TRUE(impl().blkCloneMap.empty());
    EXPECT_EQ(mappedIn(obs, named(copied->get_subsystem_graph(), "LP")), gainOut(1)->getHierElementStr());
}

TEST_F(LibraryLinksScenarioTest, AMappingSetForABlockLandsOnItsOwnRecord) {
    VQBlock* removedPort = linkedPort();
    mapTo(*obs, *removedPort, gainOut(0));
    ASSERT_TRUE(host().remove(*removedPort));
    ASSERT_TRUE(host().remove(*named(linked->get_subsystem_graph(), "LG")));
    // Instantiated again, the link holds a new port beside the removed one, kept for undo.
    host().instantiateReference(*linked);
    VQBlock* port = linkedPort();
    ASSERT_NE(port, nullptr);
    ASSERT_NE(port, removedPort);

    BlkMapManager::getInstance()->setMappableObjForCtxAndBlkPair(
        obs, sharedutils::getBlockFullQID(port),
        new HierElementObject(static_cast<MappableObjType>(1), gainOut(1)), false);
    expectRegistrySound("after setting the mapping");
    EXPECT_EQ(mappedIn(obs, port), gainOut(1)->getHierElementStr());
    EXPECT_EQ(mappedIn(obs, removedPort), gainOut(0)->getHierElementStr()) << "the removed one keeps its own";
    std::unique_ptr<MappableObject> asked =
        BlkMapManager::getInstance()->getMapObjForMappingCtxAndBlk(obs, sharedutils::getBlockFullQID(port));
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->getHierElement(0)->getHierElementStr(), gainOut(1)->getHierElementStr());
}

}  // namespace
}  // namespace zqk::blkmap::test

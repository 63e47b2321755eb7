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
#include "zqk/blkmap/hier_element.hpp"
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
    void TearDown() override {
        vqhost::clearFunctions();
        SessionScenarioTest::TearDown();
    }

    static VQBlock* named(const vqGraph* g, const char* name) {
        return name_to_block(vqsvStringFrom8(name), g);
    }
    VQBlock* linkedPort() const { return named(linked->get_subsystem_graph(), "LP"); }
    std::shared_ptr<HierElement> gainOut(int i) const {
        return HierOutport::getOrCreateHierOutport("top:1", i);
    }
    // What the context block maps the block to, by the entry of the two; "none" without an entry.
    static std::string mappedIn(const VQBlock* ctxBlock, const VQBlock* port) {
        const BlkMapEntry* e = impl().entryTable.findEntry(contextOf(ctxBlock), recordOf(port));
        if (!e) return "none";
        return e->MapObj->getNumHierElements() ? e->MapObj->getHierElement(0)->getHierElementStr() : "-";
    }
    // Saves both models, closes both and opens them again, the context model first when asked.
    void saveCloseAndReopen(bool contextModelFirst) {
        ASSERT_EQ(host().save(*ctx), nullptr);
        ASSERT_EQ(host().save(*top), nullptr);
        ASSERT_TRUE(host().close(*ctx));
        ASSERT_TRUE(host().close(*top));
        if (contextModelFirst) ctx = host().open("ctx");
        top = host().open("top");
        if (!contextModelFirst) ctx = host().open("ctx");
        ASSERT_NE(top, nullptr);
        ASSERT_NE(ctx, nullptr);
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

}  // namespace
}  // namespace zqk::blkmap::test

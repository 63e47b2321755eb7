// The plug-in in a host session whose sibling core library cannot be had: refused by the loader, or
// loaded without its factory. Meanwhile records are made without tags and ask nothing a tag
// answers, an element behind a component reference stops at the reference, and the registry stays
// sound through the host's events; once the library can be had, the next request loads it from
// disk and all of that works again.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "support/session_scenario.hpp"
#include "zqk/blkmap/hier_block.hpp"
#include "zqk/blkmap/mapped_element.hpp"
#include "zqk/blkmap/mapping_block.hpp"
#include "zqk/blkmap/mapping_context.hpp"

namespace zqk::blkmap::test {
namespace {

struct SiblingFault {
    const char* name;
    std::function<void(bool)> set;
};

const SiblingFault kSiblingFaults[] = {
    {"LibraryMissing", [](bool on) { vqhost::failLibraryLoad(kBlkMapUtilCoreLibraryName, on); }},
    {"FactoryMissing", [](bool on) { vqhost::failSymbolLookup(kBlkMapUtilCreatorFactoryName, on); }},
};

void PrintTo(const SiblingFault& fault, std::ostream* os) { *os << fault.name; }

// A design model "top" with an observer reference to the context model "ctx" and a component
// reference (QID 5) to "sub", whose block 7 an element names through it.
class SiblingFaultScenarioTest : public SessionScenarioTest,
                                 public ::testing::WithParamInterface<SiblingFault> {
protected:
    void SetUp() override {
        SessionScenarioTest::SetUp();
        top = &vqhost::newModel("top");
        obs = &vqhost::addBlock(top->getRootGraph(), VQ_BLOCKTYPE_PLUGIN, "ObserverReference", "Obs");
        vqhost::setParam(*obs, "ObserverModelName", "ctx");
        vqhost::addModelRef(top->getRootGraph(), "Ref", "sub", "5").setComponentReference(true);
        VQRootBD& sub = vqhost::newModel("sub");
        vqhost::addBlock(sub.getRootGraph(), VQ_BLOCKTYPE_GENERIC, "Gain", "G", "7");
        ctxMdl = &vqhost::newModel("ctx");
        port = &vqhost::addBlock(ctxMdl->getRootGraph(), VQ_BLOCKTYPE_PLUGIN, "ObserverPort", "P");
    }
    void TearDown() override {
        GetParam().set(false);
        SessionScenarioTest::TearDown();
    }

    static int statusOf(const HierElement& e) {
        return std::unique_ptr<MappedElement>(e.getMappedElement(false, false))->getStatus();
    }

    // The host's events that reach handlers of the registry while no sibling is held.
    void runHostEvents() {
        host().compile(*top);
        host().simulate();
        host().destroyCompiledDiagram(*top);
        host().reportEditBatch(*top);
    }

    VQRootBD* top = nullptr;
    VQRootBD* ctxMdl = nullptr;
    VQBlock* obs = nullptr;
    VQBlock* port = nullptr;
};

TEST_P(SiblingFaultScenarioTest, RecordsWithoutTagsUntilTheLibraryCanBeHad) {
    const std::shared_ptr<HierElement> behindRef = HierBlock::getOrCreateHierBlock("top:5|sub:7");
    vqhost::resetLoaderCounters();
    GetParam().set(true);

    auto ctx = impl().mappingContextPool.createMappingContext(obs, MappingContextObserver);
    auto blk = impl().mappingBlockPool.createMappingBlock(port, MappingBlockObserverPort);
    EXPECT_EQ(ctx->tag, nullptr);
    EXPECT_EQ(blk->tag, nullptr);
    EXPECT_EQ(ctx->getMapCtxType(), MappingContextNone);
    EXPECT_EQ(blk->getMapBlkType(), MappingBlockNone);
    EXPECT_TRUE(ctx->ctxMdlName.empty());
    // Without the sibling no name is known for the model behind the reference: the walk stops there.
    EXPECT_EQ(statusOf(*behindRef), 1);
    expectRegistrySound("records made without the sibling");
    runHostEvents();
    EXPECT_TRUE(vqhost::warningLog().empty());
    EXPECT_EQ(impl().creator, nullptr);
    EXPECT_EQ(vqhost::libraryLoadAttempts(kBlkMapUtilCoreLibraryName), 3) << "every request tries again";

    GetParam().set(false);
    EXPECT_EQ(statusOf(*behindRef), 2);
    EXPECT_NE(impl().creator, nullptr);
    auto later = impl().mappingBlockPool.createMappingBlock(
        &vqhost::addBlock(ctxMdl->getRootGraph(), VQ_BLOCKTYPE_PLUGIN, "ObserverPort", "Q"),
        MappingBlockObserverPort);
    ASSERT_NE(later->tag, nullptr) << vqhost::lastLoaderError();
    EXPECT_EQ(later->getMapBlkType(), MappingBlockObserverPort);
    EXPECT_EQ(blk->tag, nullptr) << "a record keeps the tag it was made with";
    expectRegistrySound("records made once the sibling was back");
    runHostEvents();
    EXPECT_TRUE(vqhost::warningLog().empty());
}

INSTANTIATE_TEST_SUITE_P(Faults, SiblingFaultScenarioTest, ::testing::ValuesIn(kSiblingFaults),
                         [](const ::testing::TestParamInfo<SiblingFault>& info) { return info.param.name; });

}  // namespace
}  // namespace zqk::blkmap::test

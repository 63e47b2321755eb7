// Compiling and simulating a model through the host session leaves the block map as it was, and
// the end of a compilation empties the clone map.
#include <gtest/gtest.h>

#include "support/session_scenario.hpp"
#include "zqk/blkmap/mapping_block.hpp"
#include "zqk/blkmap/mapping_context.hpp"

namespace zqk::blkmap::test {
namespace {

class CompileEventsScenarioTest : public SessionScenarioTest {};

TEST_F(CompileEventsScenarioTest, CompilingAndSimulatingChangeNothingButTheCloneMap) {
    VQRootBD& top = vqhost::newModel("top");
    VQBlock& ref = vqhost::addBlock(top.getRootGraph(), VQ_BLOCKTYPE_PLUGIN, "ObserverReference", "Obs");
    vqhost::setParam(ref, "ObserverModelName", "ctx");
    VQBlock& gain = vqhost::addBlock(top.getRootGraph(), 1, "Gain", "G");
    auto ctx = impl().mappingContextPool.createMappingContext(&ref, MappingContextObserver);
    ASSERT_NE(ctx->tag, nullptr) << "the sibling stand-in was not loaded";
    impl().blockCloned(&gain, &ref);

    host().compile(top);
    host().simulate();
    EXPECT_EQ(impl().blkCloneMap.size(), 1u);
    host().destroyCompiledDiagram(top);
    EXPECT_TRUE(impl().blkCloneMap.empty());
    EXPECT_EQ(impl().mappingContextPool.size(), 1u);
    EXPECT_TRUE(vqhost::warningLog().empty());

    impl().blockCloned(&gain, &ref);
    host().reportEditBatch(top);
    EXPECT_TRUE(impl().blkCloneMap.empty());
    EXPECT_TRUE(ctx->dialogNeedsRefresh);
}

}  // namespace
}  // namespace zqk::blkmap::test

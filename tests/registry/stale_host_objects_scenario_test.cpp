// Host objects the registry must let go of: the blocks of a closed model, removed ones included;
// a block saved under a new name or renumbered, which its old node no longer names; a context
// block whose model closes while a context model is open in it under a name it has changed since.
// Through the host, with the registry checked after every step (no node, record, context or
// diagram may hold what the host destroyed).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/core_tags.hpp"
#include "support/session_scenario.hpp"
#include "vq/block.hpp"
#include "vq/diagram.hpp"
#include "vq/eval.hpp"
#include "vq/graph.hpp"
#include "zqk/blkmap/block_node.hpp"
#include "zqk/blkmap/co_sim_ref_block.hpp"
#include "zqk/blkmap/hier_block.hpp"
#include "zqk/blkmap/hier_element_object.hpp"
#include "zqk/blkmap/hier_outport.hpp"
#include "zqk/blkmap/mapping_block.hpp"
#include "zqk/blkmap/mapping_context.hpp"
#include "zqk/blkmap/qid_utils.hpp"

namespace zqk::blkmap::test {
namespace {

class StaleHostObjectsScenarioTest : public SessionScenarioTest {
protected:
    void SetUp() override {
        SessionScenarioTest::SetUp();
        registerSaveAndCloseFunctions();
        top = &vqhost::newModel("top");
        ctx = &vqhost::newModel("ctx");
        gain = &vqhost::addBlock(top->getRootGraph(), 1, "Gain", "G", "5");
        gain->setNumOutputPorts(1);
        obs = &placeContext(top->getRootGraph(), "Obs", "ctx");
        p = &placeObserverPort(ctx->getRootGraph(), "P", "3");
        mapTo(*obs, *p, HierOutport::getOrCreateHierOutport("top:5", 0));
    }
    // The object the pooled node of that string holds; null when it holds none or there is no node.
    static const VQSVQZObjectBase* heldBy(const std::string& nodeStr) {
        auto node = impl().blockNodePool.findByNodeStr(nodeStr);
        return node ? node->getVQObj() : nullptr;
    }
    static std::string drawn(const VQBlock* b) {
        const VQColor* c = vqhost::foregroundColorSetOn(b);
        if (!c) return "not drawn";
        return c->b == core::kInContextColor.b ? "in context" : "standalone";
    }

    VQRootBD* top = nullptr;
    VQRootBD* ctx = nullptr;
    VQBlock* gain = nullptr;
    VQBlock* obs = nullptr;
    VQBlock* p = nullptr;
};

TEST_F(StaleHostObjectsScenarioTest, AClosedModelsRemovedBlocksLeaveNoNodeHoldingThem) {
    ASSERT_EQ(host().save(*ctx), nullptr);
    ASSERT_EQ(host().save(*top), nullptr);
    // A mapping block, whose class hears of its end, and a plain block, which does not.
    ASSERT_TRUE(host().remove(*p));
    ASSERT_TRUE(host().remove(*gain));
    ASSERT_EQ(heldBy("ctx:3"), p) << "a removed block may come back";
    ASSERT_EQ(heldBy("top:5"), gain);
    // Elements held elsewhere (a caller's object, a dialog) keep the nodes alive past the close.
    std::vector<std::shared_ptr<HierElement>> held;
    for (const char* node : {"ctx:3", "top:5"}) held.push_back(HierBlock::getOrCreateHierBlock(node));
    // The host destroys the removed blocks with their models, and raises nothing for them.
    ASSERT_TRUE(host().close(*ctx));
    ASSERT_TRUE(host().close(*top));
    for (const char* node : {"ctx:3", "ctx", "top:5", "top"}) EXPECT_EQ(heldBy(node), nullptr) << node;
}

TEST_F(StaleHostObjectsScenarioTest, ABlockMadeWhereAClosedModelsBlockLayIsNoneOfItsBlocks) {
    ASSERT_EQ(host().save(*top), nullptr);
    std::shared_ptr<HierElement> held = HierBlock::getOrCreateHierBlock("top:5");
    ASSERT_TRUE(host().remove(*gain));
    // The host makes the next blocks where the closed model's blocks lay, the removed one among them.
    vqhost::reuseHostAddresses(true);
    std::set<const void*> closed{gain, obs};
    ASSERT_TRUE(host().close(*top));
    for (int i = 0; i < 2; ++i) {
        VQBlock& made = host().addBlock(ctx->getRootGraph(), 1, "Gain", "X" + std::to_string(i));
        EXPECT_TRUE(closed.count(&made)) << "the storage of a destroyed block was not reused";
        EXPECT_EQ(heldBy("top:5"), nullptr) << "no node of the closed model comes to life";
        ASSERT_TRUE(host().remove(made));
        EXPECT_EQ(heldBy("top:5"), nullptr);
    }
    vqhost::reuseHostAddresses(false);
}

TEST_F(StaleHostObjectsScenarioTest, ANodeHoldsOnlyTheBlockItsStringNamesNow) {
    ASSERT_EQ(host().save(*ctx), nullptr);
    ASSERT_EQ(host().save(*top), nullptr);
    // An element held elsewhere keeps the old node of a renumbered block alive.
    std::shared_ptr<HierElement> heldOld = HierBlock::getOrCreateHierBlock("top:5");
    host().renumberQIDSpace(*gain, "8");
    EXPECT_EQ(heldBy("top:5"), nullptr);
    EXPECT_EQ(heldBy("top:8"), gain);

    // Saved under a new name, the model's blocks go by it; the old name is the file left behind.
    ASSERT_EQ(host().saveAs(*ctx, "ctx2"), nullptr);
    EXPECT_EQ(heldBy("ctx:3"), nullptr);
    EXPECT_EQ(heldBy("ctx2:3"), p);
    EXPECT_EQ(heldBy("ctx"), nullptr);
    EXPECT_EQ(heldBy("ctx2"), ctx);
    host().destroy(*p);
    EXPECT_EQ(heldBy("ctx2:3"), nullptr);
    EXPECT_EQ(heldBy("ctx:3"), nullptr);
}

TEST_F(StaleHostObjectsScenarioTest, ASaveUnderANewNameBindsNoRecordToABlockThatTookItsQID) {
    ASSERT_EQ(host().save(*ctx), nullptr);
    // Destroyed, the port keeps its record for the file; a subsystem takes its identifier.
    host().destroy(*p);
    SubsystemBlock& taker = host().addSubsystem(ctx->getRootGraph(), "Taker", false, "3");
    ASSERT_EQ(sharedutils::getBlockFullQID(&taker), "ctx:3");
    ASSERT_EQ(host().saveAs(*ctx, "ctx2"), nullptr);
    for (const auto& r : impl().mappingBlockPool.records())
        EXPECT_NE(r->mapVQBlk, &taker) << r->getHierElementStr();
    host().destroy(taker);
}

TEST_F(StaleHostObjectsScenarioTest, AContextModelOpenUnderAnEarlierNameOfItsContextIsLetGoAtClose) {
    ASSERT_EQ(BlkMapManager::getInstance()->convertStandaloneMdlToContexted(ctx, obs), nullptr);
    expectRegistrySound("after switching into the context");
    EXPECT_EQ(drawn(p), "in context");
    // While the design loads or saves, the context-model name may change with the model open.
    host().setParameter(*obs, core::kObserverModelNamePrm, "ctx2");
    ASSERT_EQ(ctx->activeContextBlock, obs);
    EXPECT_FALSE(host().remove(*obs)) << "its context model is still open in it";
    const VQPrmDesc* prm = obs->getGrPrmDesc(core::kObserverModelNamePrm);
    ASSERT_NE(prm, nullptr);
    vqhost::DiagnosticPtr refused(CoSimRefBlock::setCtxMdlName(obs, u"ctx3", prm->getId()));
    EXPECT_NE(refused, nullptr) << "its name stays while a model is open in it";
    ASSERT_TRUE(host().close(*top));
    top = nullptr;
    EXPECT_EQ(ctx->activeContextBlock, nullptr);
    EXPECT_EQ(drawn(p), "standalone");
}

TEST_F(StaleHostObjectsScenarioTest, AContextModelThatFailsToLeaveAtCloseIsDrawnStandalone) {
    ASSERT_EQ(BlkMapManager::getInstance()->convertStandaloneMdlToContexted(ctx, obs), nullptr);
    expectRegistrySound("after switching into the context");
    EXPECT_EQ(drawn(p), "in context");
    const bool wasDirty = ctx->isDirty();
    vqhost::registerFunction("Vornix.zqkblkmap.internal.closeDialogForCtxBlk",
                             [](int, wqArray_tag**, int, wqArray_tag* const*) -> vqsvDiagnosticImpl* {
                                 return vqsvCreateDiagnostic(mirel_core::BaseMsgID("Test", "NoClose"), "");
                             });
    ASSERT_TRUE(host().close(*top));
    top = nullptr;
    EXPECT_EQ(ctx->activeContextBlock, nullptr);
    EXPECT_EQ(drawn(p), "standalone");
    EXPECT_EQ(ctx->isDirty(), wasDirty) << "redrawn as a switch-out redraws, keeping the dirty flag";
}

}  // namespace
}  // namespace zqk::blkmap::test

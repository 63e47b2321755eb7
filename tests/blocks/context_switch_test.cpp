// A switch that passes its checks is carried out by the registry: the model's context is set or
// cleared, the mapping blocks its context takes are redrawn, and the model's dirty flag is kept;
// what the conversion answers decides the run.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "blocks_fixture.hpp"
#include "catalog_expectations.hpp"
#include "checker_doubles.hpp"
#include "vq/builder.hpp"
#include "vq/dirty_flag.hpp"
#include "vq/eval.hpp"
#include "vq/graph.hpp"

namespace zqk::blkmap::test {
namespace {

constexpr const char* kCloseDialogs = "Vornix.zqkblkmap.internal.closeDialogForCtxBlk";

class ContextSwitchTest : public BlocksTest {
protected:
    void SetUp() override {
        BlocksTest::SetUp();
        vqhost::clearFunctions();
        vqhost::registerFunction(kCloseDialogs, [](int, wqArray_tag**, int, wqArray_tag* const*) {
            return static_cast<vqsvDiagnosticImpl*>(nullptr);
        });
        top = &vqhost::newModel("top");
        ctx = &vqhost::newModel("ctx");
        obs = &placeRef(top->getRootGraph(), "Obs", "ctx");
        ASSERT_EQ(manager()->blockBeingAdded(top, obs), nullptr);
        port = &placePort(ctx->getRootGraph(), "P", MappingBlockObserverPort);
        inport = &placePort(ctx->getRootGraph(), "In", MappingBlockInjectorInport);
        ASSERT_EQ(manager()->blockBeingAdded(ctx, port), nullptr);
        ASSERT_EQ(manager()->blockBeingAdded(ctx, inport), nullptr);
        sib->refreshes.clear();
        sib->refreshDirtiesModel = true;
    }
    void TearDown() override {
        for (VQRootBD* bd : vqBlockDiagramSet::loadedDiagrams()) bd->activeContextBlock = nullptr;
        vqhost::clearFunctions();
        vqhost::clearFunctionCalls();
        BlocksTest::TearDown();
    }
    static TakenResult run(VQBlock* block, VQRootBD* mdl, bool toContexted) {
        MdlCtxSwitchChecker c(block, mdl, toContexted);
        return TakenResult(c.check());
    }
    std::vector<VQBlock*> redrawn() const {
        std::vector<VQBlock*> out;
        for (const auto& r : sib->refreshes) {
            EXPECT_TRUE(r.guarded) << "redrawn without the dirty-flag guard";
            out.push_back(r.block);
        }
        return out;
    }

    VQRootBD* top = nullptr;
    VQRootBD* ctx = nullptr;
    TestRefBlock* obs = nullptr;
    TestPortBlock* port = nullptr;
    TestPortBlock* inport = nullptr;
};

TEST_F(ContextSwitchTest, SwitchingInOpensTheModelInTheContextAndRedrawsTheBlocksItTakes) {
    for (bool dirty : {false, true}) {
        SCOPED_TRACE(dirty ? "dirty" : "clean");
        ctx->activeContextBlock = nullptr;
        sib->refreshes.clear();
        ctx->setDirty(dirty);
        const TakenResult r = run(obs, ctx, true);
        EXPECT_FALSE(r.critical);
        EXPECT_EQ(r.errors, nullptr);
        EXPECT_EQ(ctx->activeContextBlock, obs);
        EXPECT_EQ(redrawn(), std::vector<VQBlock*>{port});
        EXPECT_EQ(ctx->isDirty(), dirty) << "the switch keeps the dirty flag";
        EXPECT_FALSE(PreserveBlockDiagramDirtyFlag::isGuarded(ctx));
        EXPECT_EQ(port->getGrCoSimContext(), obs);
        EXPECT_FALSE(port->isVirtual(VQBlkVirtualQueryType::Kind1));
        EXPECT_EQ(inport->getGrCoSimContext(), nullptr);
    }
}

TEST_F(ContextSwitchTest, SwitchingOutLeavesTheContextAfterItsDialogsClosed) {
    ctx->activeContextBlock = obs;
    ctx->setDirty(false);
    const TakenResult r = run(obs, ctx, false);
    EXPECT_FALSE(r.critical);
    EXPECT_EQ(r.errors, nullptr);
    EXPECT_EQ(ctx->activeContextBlock, nullptr);
    EXPECT_EQ(redrawn(), std::vector<VQBlock*>{port});
    EXPECT_FALSE(ctx->isDirty());
    ASSERT_EQ(vqhost::functionCalls().size(), 1u);
    EXPECT_EQ(vqhost::functionCalls()[0].name, kCloseDialogs);
    EXPECT_EQ(port->getGrCoSimContext(), nullptr);
    EXPECT_TRUE(port->isVirtual(VQBlkVirtualQueryType::Kind1));
}

TEST_F(ContextSwitchTest, AModelIsSwitchedOutThoughItsContextBlockNoLongerNamesIt) {
    ctx->activeContextBlock = obs;
    obs->setContextMdlName(vqsvString(u"other"));
    const TakenResult r = run(obs, ctx, false);
    EXPECT_FALSE(r.critical);
    EXPECT_EQ(ctx->activeContextBlock, nullptr);
}

TEST_F(ContextSwitchTest, DialogsThatDoNotCloseMakeTheRunCriticalAndKeepTheContext) {
    const mirel_core::BaseMsgID busy("Vornix:Host", "DialogBusy", {u"Obs"});
    vqhost::registerFunction(kCloseDialogs, [busy](int, wqArray_tag**, int, wqArray_tag* const*) {
        return vqsvCreateDiagnostic(busy, std::string());
    });
    ctx->activeContextBlock = obs;
    const TakenResult r = run(obs, ctx, false);
    EXPECT_TRUE(r.critical);
    ASSERT_EQ(vqsvGetNumItemsInDiagnostic(r.errors.get()), 1u);
    EXPECT_EQ(r.errors->items()[0], busy);
    EXPECT_EQ(ctx->activeContextBlock, obs);
    EXPECT_TRUE(sib->refreshes.empty());
}

TEST_F(ContextSwitchTest, AConversionAnsweringADiagnosticWithoutItemsIsCriticalYetAddsNoError) {
    vqhost::registerFunction(
        kCloseDialogs, [](int, wqArray_tag**, int, wqArray_tag* const*) { return new vqsvDiagnosticImpl(); });
    ctx->activeContextBlock = obs;
    const TakenResult r = run(obs, ctx, false);
    EXPECT_TRUE(r.critical);
    EXPECT_EQ(r.errors, nullptr);
}

TEST_F(ContextSwitchTest, AConversionThatThrowsLetsTheExceptionThroughWithTheDirtyFlagGuardReleased) {
    sib->onRefresh = [](VQBlock*) { throw std::runtime_error("redraw failed"); };
    for (bool dirty : {false, true}) {
        SCOPED_TRACE(dirty ? "dirty" : "clean");
        ctx->activeContextBlock = nullptr;
        ctx->setDirty(dirty);
        MdlCtxSwitchChecker c(obs, ctx, true);
        EXPECT_THROW(c.check(), std::runtime_error);
        EXPECT_FALSE(PreserveBlockDiagramDirtyFlag::isGuarded(ctx));
        EXPECT_EQ(ctx->isDirty(), dirty);
    }
}

TEST_F(ContextSwitchTest, ACriticalErrorBeforeTheSwitchLeavesTheModelAlone) {
    ctx->setSimulationStatus(8);
    const TakenResult r = run(obs, ctx, true);
    EXPECT_TRUE(r.critical);
    EXPECT_EQ(ctx->activeContextBlock, nullptr);
    EXPECT_TRUE(sib->refreshes.empty());
    ctx->activeContextBlock = obs;
    const TakenResult out = run(obs, ctx, false);
    EXPECT_TRUE(out.critical);
    EXPECT_EQ(ctx->activeContextBlock, obs);
    EXPECT_TRUE(vqhost::functionCalls().empty()) << "not even the dialogs were asked to close";
}

TEST_F(ContextSwitchTest, APreLoadOpensAStandaloneModelInTheBlocksContext) {
    ctx->setDirty(false);
    CtxMdlPreLoadChecker c(obs);
    const TakenResult r(c.check());
    EXPECT_FALSE(r.critical);
    EXPECT_EQ(r.errors, nullptr);
    EXPECT_EQ(c.getCtxBd(), ctx);
    EXPECT_EQ(ctx->activeContextBlock, obs);
    EXPECT_EQ(redrawn(), std::vector<VQBlock*>{port});
    EXPECT_FALSE(ctx->isDirty());

    // Opening it again through the same block changes nothing.
    sib->refreshes.clear();
    const TakenResult again(c.check());
    EXPECT_FALSE(again.critical);
    EXPECT_TRUE(sib->refreshes.empty());
}

}  // namespace
}  // namespace zqk::blkmap::test

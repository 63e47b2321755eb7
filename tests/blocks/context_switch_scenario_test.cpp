// A context model opened through its context block and taken out of its context again, through
// the host session with the real plug-in and the sibling stand-in from disk, the registry checked
// after every step: the checkers made by the sibling library switch the model, the mapping blocks
// of the context's kind are redrawn and bound, and the model's dirty flag is kept.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "catalog_expectations.hpp"
#include "checker_doubles.hpp"
#include "core/core_tags.hpp"
#include "support/session_scenario.hpp"
#include "test_blocks.hpp"
#include "vq/builder.hpp"
#include "vq/eval.hpp"
#include "vq/graph.hpp"
#include "zqk/blkmap/mapping_context.hpp"

namespace zqk::blkmap::test {
namespace {

// The colour the sibling library last drew the block in; the library has its own copy of the colour
// constants, so they compare by value.
bool drawnIn(const VQBlock& block, const VQColor& colour) {
    const VQColor* c = vqhost::foregroundColorSetOn(&block);
    return c && c->r == colour.r && c->g == colour.g && c->b == colour.b;
}

class ContextSwitchScenarioTest : public SessionScenarioTest {
protected:
    void SetUp() override {
        SessionScenarioTest::SetUp();
        vqhost::registerFunction("Vornix.zqkblkmap.internal.closeDialogForCtxBlk",
                                 [](int, wqArray_tag**, int, wqArray_tag* const*) {
                                     return static_cast<vqsvDiagnosticImpl*>(nullptr);
                                 });
        // The context model waits in its file with an observer port and an injector inport.
        VQRootBD& file = vqhost::newModel("ctx");
        placePort(file.getRootGraph(), "P", MappingBlockObserverPort);
        placePort(file.getRootGraph(), "In", MappingBlockInjectorInport);
        vqhost::saveModel(&file);
        vqhost::closeModel(&file);

        top = &vqhost::newModel("top");
        obs = &placeContextBlock("Obs", MappingContextObserver);
    }
    void TearDown() override {
        vqhost::clearFunctions();
        SessionScenarioTest::TearDown();
    }

    TestRefBlock& placeContextBlock(const std::string& name, MappingContextType type) {
        auto block = std::make_unique<TestRefBlock>(type);
        block->setContextMdlName(vqsvString(u"ctx"));
        // Opening the model is the host's: the session loads it and tells the plug-in.
        block->loader = [this](const vqsvString& model) { return host().open(model.str8()); };
        return host().add(top->getRootGraph(), std::move(block), name);
    }
    TestPortBlock& portNamed(const char* name) const {
        return dynamic_cast<TestPortBlock&>(*name_to_block(vqsvStringFrom8(name), ctx->getRootGraph()));
    }
    static TakenResult run(BlkMapChecker& checker) {
        TakenResult r(checker.check());
        expectRegistrySound("after the check");
        return r;
    }

    VQRootBD* top = nullptr;
    VQRootBD* ctx = nullptr;
    TestRefBlock* obs = nullptr;
};

TEST_F(ContextSwitchScenarioTest, OpeningAndLeavingTheContextRedrawsTheBlocksItTakesAndKeepsTheDirtyFlag) {
    const std::unique_ptr<CtxMdlPreLoadChecker> preLoad = CtxMdlPreLoadChecker::getCtxMdlPreLoadChecker(obs);
    ASSERT_NE(preLoad, nullptr) << "the sibling library builds the checker";
    const TakenResult opened = run(*preLoad);
    EXPECT_FALSE(opened.critical);
    EXPECT_EQ(opened.errors, nullptr);
    ctx = preLoad->getCtxBd();
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(ctx->activeContextBlock, obs);
    TestPortBlock& p = portNamed("P");
    TestPortBlock& in = portNamed("In");
    EXPECT_EQ(p.getGrCoSimContext(), obs);
    EXPECT_FALSE(p.isVirtual(VQBlkVirtualQueryType::Kind1));
    EXPECT_EQ(in.getGrCoSimContext(), nullptr);
    EXPECT_TRUE(in.isVirtual(VQBlkVirtualQueryType::Kind1));
    EXPECT_TRUE(drawnIn(p, core::kInContextColor));
    EXPECT_EQ(obs->getContextMdlNameIfActive(), vqsvString(u"ctx"));

    // Leaving it: through the checker the registry itself runs when a model closes.
    ctx->setDirty(true);
    const std::shared_ptr<MdlCtxSwitchChecker> leave =
        MdlCtxSwitchChecker::getMdlCtxSwitchChecker(obs, ctx, false);
    ASSERT_NE(leave, nullptr);
    const TakenResult left = run(*leave);
    EXPECT_FALSE(left.critical);
    EXPECT_EQ(ctx->activeContextBlock, nullptr);
    EXPECT_TRUE(drawnIn(p, core::kStandaloneColor));
    EXPECT_TRUE(ctx->isDirty()) << "the dirty flag is kept either way";
    EXPECT_TRUE(p.isVirtual(VQBlkVirtualQueryType::Kind1));
}

TEST_F(ContextSwitchScenarioTest, OpeningAnAlreadyLoadedCleanModelLeavesItClean) {
    ctx = host().open("ctx");
    ASSERT_NE(ctx, nullptr);
    ctx->setDirty(false);
    const auto preLoad = CtxMdlPreLoadChecker::getCtxMdlPreLoadChecker(obs);
    const TakenResult opened = run(*preLoad);
    EXPECT_FALSE(opened.critical);
    EXPECT_EQ(ctx->activeContextBlock, obs);
    EXPECT_TRUE(drawnIn(portNamed("P"), core::kInContextColor));
    EXPECT_FALSE(ctx->isDirty());
}

TEST_F(ContextSwitchScenarioTest, AModelOpenInOneContextIsNotOpenedInAnotherAndStaysWhereItIs) {
    TestRefBlock& second = placeContextBlock("Second", MappingContextObserver);
    const TakenResult first = run(*CtxMdlPreLoadChecker::getCtxMdlPreLoadChecker(obs));
    ASSERT_FALSE(first.critical);
    ctx = vqBlockDiagramSet::nameToBlockDiagram(vqsvString(u"ctx"));
    vqhost::clearLogs();

    const TakenResult refused = run(*CtxMdlPreLoadChecker::getCtxMdlPreLoadChecker(&second));
    EXPECT_TRUE(refused.critical);
    EXPECT_TRUE(
        holdsOnly(refused.errors.get(), "CtxMdlAlreadyOpenInAnotherContext",
                  {u"Observer model", u"ctx", u"top/Second", u"Observer"},
                  u"The Observer model 'ctx' of block 'top/Second' is already open in another Observer "
                  u"context."));
    EXPECT_EQ(ctx->activeContextBlock, obs);
    EXPECT_EQ(vqhost::foregroundColorSetOn(&portNamed("P")), nullptr) << "nothing was redrawn";

    // Switching it in directly meets the same wall first, and nothing after it runs.
    ctx->setSimulationStatus(9);
    const TakenResult direct = run(*MdlCtxSwitchChecker::getMdlCtxSwitchChecker(&second, ctx, true));
    EXPECT_TRUE(
        holdsOnly(direct.errors.get(), "MdlAlreadyInContext",
                  {u"ctx", u"Observer", u"top/Second", u"Observer", u"top/Obs"},
                  u"Model 'ctx' cannot be opened in the context of Observer block 'top/Second', because it "
                  u"is already open in the context of Observer block 'top/Obs'."));
    EXPECT_EQ(ctx->activeContextBlock, obs);
}

TEST_F(ContextSwitchScenarioTest, AContextBlockDestroyedWithItsModelOpenLeavesTheModelStandalone) {
    const TakenResult opened = run(*CtxMdlPreLoadChecker::getCtxMdlPreLoadChecker(obs));
    ASSERT_FALSE(opened.critical);
    ctx = vqBlockDiagramSet::nameToBlockDiagram(vqsvString(u"ctx"));
    host().destroy(*obs);
    EXPECT_EQ(ctx->activeContextBlock, nullptr);
    EXPECT_EQ(impl().mappingContextPool.size(), 0u);
    EXPECT_EQ(portNamed("P").getGrCoSimContext(), nullptr);
}

TEST_F(ContextSwitchScenarioTest, ABoundPortReadsTheObjectOfItsEntryInTheActiveContext) {
    const TakenResult opened = run(*CtxMdlPreLoadChecker::getCtxMdlPreLoadChecker(obs));
    ASSERT_FALSE(opened.critical);
    ctx = vqBlockDiagramSet::nameToBlockDiagram(vqsvString(u"ctx"));
    TestPortBlock& p = portNamed("P");
    EXPECT_EQ(p.getMappableObjectType(), static_cast<MappableObjType>(MappingBlockObserverPort));
    ASSERT_EQ(p.getNumHierElements(), 1u);
    EXPECT_EQ(p.getHierElement(0)->getHierElementStr(), "UNK|");
    expectRegistrySound("after reading through the port");
}

}  // namespace
}  // namespace zqk::blkmap::test

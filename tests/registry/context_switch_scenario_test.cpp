// A context model switched into and out of a context block's context through the host, with the
// real sibling stand-in drawing the mapping blocks and the registry checked after every step.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/core_tags.hpp"
#include "support/session_scenario.hpp"
#include "vq/block.hpp"
#include "vq/diagnostic.hpp"
#include "vq/eval.hpp"
#include "zqk/blkmap/hier_element_object.hpp"
#include "zqk/blkmap/mapping_block.hpp"
#include "zqk/blkmap/mapping_context.hpp"

namespace zqk::blkmap::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

const char* const kCloseDialog = "Vornix.zqkblkmap.internal.closeDialogForCtxBlk";

using DiagnosticPtr = std::unique_ptr<vqsvDiagnosticImpl, vqsvDiagnosticDeleter>;

bool sameColour(const VQColor& a, const VQColor& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// How the block was last drawn since the logs were cleared.
std::string drawnAs(const VQBlock& b) {
    const VQColor* c = vqhost::foregroundColorSetOn(&b);
    if (!c) return "not drawn";
    if (sameColour(*c, core::kInContextColor)) return "in context";
    if (sameColour(*c, core::kStandaloneColor)) return "standalone";
    return "other";
}

class ContextSwitchScenarioTest : public SessionScenarioTest {
protected:
    void SetUp() override {
        SessionScenarioTest::SetUp();
        vqhost::clearFunctions();
        top = &vqhost::newModel("top");
        ctx = &vqhost::newModel("ctx");
        obs = &placeContext("Obs", false);
        inj = &placeContext("Inj", true);
        port = &host().addBlock(ctx->getRootGraph(), VQ_BLOCKTYPE_PLUGIN, "ObserverPort", "P");
        inport = &host().addBlock(ctx->getRootGraph(), VQ_BLOCKTYPE_PLUGIN, "InjectorInport", "In");
        removed = &host().addBlock(ctx->getRootGraph(), VQ_BLOCKTYPE_PLUGIN, "ObserverPort", "Removed");
        EXPECT_TRUE(host().remove(*removed));
        closeDialogAnswers(nullptr);
        settle();
    }
    void TearDown() override {
        vqhost::clearFunctions();
        SessionScenarioTest::TearDown();
    }

    VQBlock& placeContext(const std::string& name, bool injector) {
        auto b = std::make_unique<VQBlock>(static_cast<InternalBlockTypeEnum>(VQ_BLOCKTYPE_PLUGIN), nullptr);
        b->setBlockTypeName(vqsvStringFrom8(injector ? "InjectorReference" : "ObserverReference"));
        vqhost::setParam(*b, injector ? core::kInjectorModelNamePrm : core::kObserverModelNamePrm, "ctx");
        return host().add(top->getRootGraph(), std::move(b), name);
    }
    // The host's dialog closing answers a copy of refusal (none: it closes the dialog).
    void closeDialogAnswers(const char* refusalKey) {
        const std::string key = refusalKey ? refusalKey : "";
        vqhost::registerFunction(kCloseDialog, [key](int, wqArray_tag**, int, wqArray_tag* const*) {
            return key.empty() ? nullptr
                               : vqsvCreateDiagnostic(mirel_core::BaseMsgID("Test:Dialog", key), "");
        });
    }
    // The model as saved and nothing drawn or called since.
    void settle() {
        ctx->setDirty(false);
        vqhost::clearLogs();
        vqhost::clearFunctionCalls();
        vqhost::clearWarningLog();
    }
    static std::vector<double> closedDialogs() {
        std::vector<double> handles;
        for (const auto& call : vqhost::functionCalls())
            if (call.name == kCloseDialog && call.inputs.size() == 1)
                handles.push_back(wqGetScalar(call.inputs[0]));
        return handles;
    }
    static std::vector<std::string> warningKeys() {
        std::vector<std::string> keys;
        for (const auto& entry : vqhost::warningLog())
            for (const auto& item : entry) keys.push_back(item.getKey());
        return keys;
    }
    DiagnosticPtr switchIn(VQBlock* ctxBlock) {
        DiagnosticPtr d(BlkMapManager::getInstance()->convertStandaloneMdlToContexted(ctx, ctxBlock));
        expectRegistrySound("after switching into a context");
        return d;
    }
    DiagnosticPtr switchOut() {
        DiagnosticPtr d(BlkMapManager::getInstance()->convertContextedMdlToStandalone(ctx));
        expectRegistrySound("after switching out of a context");
        return d;
    }
    static std::shared_ptr<MappingContext> contextOf(const VQBlock* b) {
        return impl().mappingContextPool.findMappingContextByBlock(b);
    }

    VQRootBD* top = nullptr;
    VQRootBD* ctx = nullptr;
    VQBlock* obs = nullptr;
    VQBlock* inj = nullptr;
    VQBlock* port = nullptr;
    VQBlock* inport = nullptr;
    VQBlock* removed = nullptr;
};

TEST_F(ContextSwitchScenarioTest, AModelOpenInAContextShowsItsBlocksInItAndLeavesItAsItWas) {
    EXPECT_EQ(switchIn(obs), nullptr);
    EXPECT_EQ(ctx->activeContextBlock, obs);
    EXPECT_EQ(drawnAs(*port), "in context");
    EXPECT_EQ(drawnAs(*inport), "not drawn") << "the observer does not take injector blocks";
    EXPECT_EQ(drawnAs(*removed), "not drawn");
    EXPECT_FALSE(ctx->isDirty()) << "opening a model in a context is no edit of it";
    EXPECT_THAT(closedDialogs(), IsEmpty());
    EXPECT_EQ(BlkMapManager::getInstance()->getActiveMdlNameForCtxBlk(obs), vqsvString(u"ctx"));

    // While the model is open in the context, a port placed in it is drawn in it, and the context
    // block may not go.
    VQBlock& added = host().addBlock(ctx->getRootGraph(), VQ_BLOCKTYPE_PLUGIN, "ObserverPort", "Added");
    EXPECT_EQ(drawnAs(added), "in context");
    EXPECT_FALSE(host().remove(*obs));
    EXPECT_THAT(warningKeys(), ElementsAre("CannotDeleteCtxBlkWithCtxMdlOpen"));
    settle();

    EXPECT_EQ(switchOut(), nullptr);
    EXPECT_EQ(ctx->activeContextBlock, nullptr);
    EXPECT_THAT(closedDialogs(), ElementsAre(obs->getHandle()));
    EXPECT_EQ(drawnAs(*port), "standalone");
    EXPECT_EQ(drawnAs(added), "standalone");
    EXPECT_EQ(drawnAs(*inport), "not drawn");
    EXPECT_FALSE(ctx->isDirty());
    EXPECT_TRUE(BlkMapManager::getInstance()->getActiveMdlNameForCtxBlk(obs).empty());

    // Standalone again, the context block may go, and the removed port back in the model is drawn
    // as what it is.
    EXPECT_TRUE(host().remove(*obs));
    ASSERT_EQ(host().undoRemove(), obs);
    EXPECT_EQ(switchIn(obs), nullptr);
    EXPECT_EQ(drawnAs(*port), "in context");
}

TEST_F(ContextSwitchScenarioTest, TheInjectorContextShowsOnlyTheInjectorBlocks) {
    EXPECT_EQ(switchIn(inj), nullptr);
    EXPECT_EQ(drawnAs(*inport), "in context");
    EXPECT_EQ(drawnAs(*port), "not drawn");
    settle();
    EXPECT_EQ(switchOut(), nullptr);
    EXPECT_THAT(closedDialogs(), ElementsAre(inj->getHandle()));
    EXPECT_EQ(drawnAs(*inport), "standalone");
    EXPECT_EQ(drawnAs(*port), "not drawn");
}

TEST_F(ContextSwitchScenarioTest, ADialogThatDoesNotCloseKeepsTheModelInItsContext) {
    ASSERT_EQ(switchIn(obs), nullptr);
    closeDialogAnswers("StillOpen");
    settle();

    DiagnosticPtr d = switchOut();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->items().size(), 1u);
    EXPECT_EQ(d->items()[0].getKey(), "StillOpen");
    EXPECT_EQ(ctx->activeContextBlock, obs);
    EXPECT_EQ(drawnAs(*port), "not drawn");
    EXPECT_FALSE(host().remove(*obs)) << "still open in it";

    closeDialogAnswers(nullptr);
    settle();
    EXPECT_EQ(switchOut(), nullptr);
    EXPECT_EQ(ctx->activeContextBlock, nullptr);
    EXPECT_EQ(drawnAs(*port), "standalone");
}

// A context block destroyed while the model is open in it takes the model out of the context, so
// the switch back has nothing left to do.
TEST_F(ContextSwitchScenarioTest, AfterItsContextBlockIsDestroyedTheModelHasNoContextToLeave) {
    ASSERT_EQ(switchIn(obs), nullptr);
    host().destroy(*obs);
    obs = nullptr;
    EXPECT_EQ(ctx->activeContextBlock, nullptr);
    settle();

    EXPECT_EQ(switchOut(), nullptr);
    EXPECT_THAT(closedDialogs(), IsEmpty());
    EXPECT_EQ(drawnAs(*port), "not drawn");
}

}  // namespace
}  // namespace zqk::blkmap::test

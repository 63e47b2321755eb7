// Switching a model into and out of a context block's context, with the sibling double: which
// mapping blocks are redrawn, under what guard, and what happens when the context, its record, its
// tag or the host's dialog call is missing or fails.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "registry_fixture.hpp"
#include "vq/array.hpp"
#include "vq/builder.hpp"
#include "vq/diagnostic.hpp"
#include "vq/eval.hpp"
#include "vq/exception.hpp"

namespace zqk::blkmap::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

const char* const kCloseDialog = "Vornix.zqkblkmap.internal.closeDialogForCtxBlk";

using DiagnosticPtr = std::unique_ptr<vqsvDiagnosticImpl, vqsvDiagnosticDeleter>;

std::vector<std::string> itemsOf(const vqsvDiagnosticImpl* d) {
    std::vector<std::string> items;
    if (d)
        for (const auto& item : d->items()) items.push_back(item.getCatalog() + ":" + item.getKey());
    return items;
}

class ContextSwitchTest : public RegistryTest {
protected:
    void SetUp() override {
        RegistryTest::SetUp();
        vqhost::clearFunctions();
        vqhost::clearFunctionCalls();
        arrays_ = vqhost::liveArrayCount();
        diagnostics_ = vqhost::liveDiagnosticCount();
        top = &vqhost::newModel("top");
        ctxMdl = &vqhost::newModel("ctxModel");
        other = &vqhost::newModel("other");
        sib->refreshDirtiesModel = true;
    }
    void TearDown() override {
        ctxMdl->activeContextBlock = nullptr;
        vqhost::clearFunctions();
        vqhost::clearFunctionCalls();
        vqhost::clearArrayCreationFailure();
        RegistryTest::TearDown();
        EXPECT_EQ(vqhost::liveArrayCount(), arrays_) << "host arrays leaked";
        EXPECT_EQ(vqhost::liveDiagnosticCount(), diagnostics_) << "diagnostics leaked";
    }

    VQBlock* addContext(const std::string& name, MappingContextType type = MappingContextObserver) {
        VQBlock* b = &addObserverRef(top->getRootGraph(), name, "ctxModel");
        impl()->mappingContextPool.createMappingContext(b, type);
        return b;
    }
    VQBlock* addMapping(VQRootBD* bd, const std::string& name,
                        MappingBlockType type = MappingBlockObserverPort) {
        VQBlock* b = &addObserverPort(bd->getRootGraph(), name);
        impl()->mappingBlockPool.createMappingBlock(b, type);
        return b;
    }
    static std::shared_ptr<MappingBlock> recordOf(const VQBlock* b) {
        return impl()->mappingBlockPool.findMappingBlockByBlock(b);
    }
    std::vector<VQBlock*> redrawn() const {
        std::vector<VQBlock*> blocks;
        for (const auto& r : sib->refreshes) blocks.push_back(r.block);
        return blocks;
    }
    // Every redraw ran under a guard of the model's dirty flag.
    void expectAllGuarded() const {
        for (const auto& r : sib->refreshes) EXPECT_TRUE(r.guarded);
    }
    void closeDialogAnswers(std::function<vqsvDiagnosticImpl*()> answer) {
        vqhost::registerFunction(kCloseDialog,
                                 [answer](int, wqArray_tag**, int, wqArray_tag* const*) { return answer(); });
    }
    static vqsvDiagnosticImpl* refusal() {
        return vqsvCreateDiagnostic(mirel_core::BaseMsgID("Test:Dialog", "Refused"), "");
    }

    VQRootBD* top = nullptr;
    VQRootBD* ctxMdl = nullptr;
    VQRootBD* other = nullptr;

private:
    long arrays_ = 0;
    long diagnostics_ = 0;
};

// The blocks of the model that the context takes and that stand in it are redrawn, nothing else:
// not those of another type, removed ones, ones without a block, nor those of another model.
TEST_F(ContextSwitchTest, IntoAContextRedrawsTheAcceptedBlocksOfTheModelOnly) {
    VQBlock* obs = addContext("Obs");
    VQBlock* p1 = addMapping(ctxMdl, "P1");
    VQBlock* p2 = addMapping(ctxMdl, "P2");
    addMapping(ctxMdl, "Inport", MappingBlockInjectorInport);
    VQBlock* removed = addMapping(ctxMdl, "Removed");
    impl()->mappingBlockPool.modify(recordOf(removed).get(), [](MappingBlock& r) { r.deleted = true; });
    VQBlock* unbound = addMapping(ctxMdl, "Unbound");
    // Not deleted, yet without a block: nothing to draw.
    impl()->mappingBlockPool.modify(recordOf(unbound).get(), [](MappingBlock& r) { r.mapVQBlk = nullptr; });
    addMapping(other, "Elsewhere");
    ctxMdl->setDirty(false);

    DiagnosticPtr d(manager()->convertStandaloneMdlToContexted(ctxMdl, obs));
    EXPECT_EQ(d, nullptr);
    EXPECT_EQ(ctxMdl->activeContextBlock, obs);
    EXPECT_THAT(redrawn(), UnorderedElementsAre(p1, p2));
    expectAllGuarded();
    EXPECT_FALSE(ctxMdl->isDirty()) << "a switch is no edit of the model";
    EXPECT_THAT(vqhost::functionCalls(), IsEmpty()) << "entering a context closes no dialog";

    // A model that was changed stays changed.
    sib->refreshes.clear();
    ctxMdl->activeContextBlock = nullptr;
    ctxMdl->setDirty(true);
    DiagnosticPtr again(manager()->convertStandaloneMdlToContexted(ctxMdl, obs));
    EXPECT_EQ(again, nullptr);
    EXPECT_THAT(redrawn(), UnorderedElementsAre(p1, p2));
    EXPECT_TRUE(ctxMdl->isDirty());
}

TEST_F(ContextSwitchTest, OutOfAContextClosesTheBlocksDialogThenRedrawsTheAcceptedBlocks) {
    VQBlock* inj = addContext("Inj", MappingContextInjector);
    addMapping(ctxMdl, "P");
    VQBlock* in = addMapping(ctxMdl, "In", MappingBlockInjectorInport);
    VQBlock* out = addMapping(ctxMdl, "Out", MappingBlockInjectorOutport);
    closeDialogAnswers([] { return nullptr; });
    ctxMdl->activeContextBlock = inj;
    ctxMdl->setDirty(false);

    DiagnosticPtr d(manager()->convertContextedMdlToStandalone(ctxMdl));
    EXPECT_EQ(d, nullptr);
    EXPECT_EQ(ctxMdl->activeContextBlock, nullptr);
    EXPECT_THAT(redrawn(), UnorderedElementsAre(in, out));
    expectAllGuarded();
    EXPECT_FALSE(ctxMdl->isDirty());

    // The dialog call had the context block's handle as a 1-by-1 real double.
    ASSERT_EQ(vqhost::functionCalls().size(), 1u);
    const vqhost::FunctionCall& call = vqhost::functionCalls().front();
    EXPECT_EQ(call.name, kCloseDialog);
    EXPECT_EQ(call.nlhs, 0);
    ASSERT_EQ(call.inputs.size(), 1u);
    ASSERT_TRUE(wqIsDouble(call.inputs[0]));
    EXPECT_EQ(wqGetM(call.inputs[0]), 1u);
    EXPECT_EQ(wqGetN(call.inputs[0]), 1u);
    EXPECT_EQ(wqGetScalar(call.inputs[0]), inj->getHandle());
}

// However the dialog call fails, the model stays in its context, nothing is redrawn, and the
// failure comes back as a diagnostic.
struct DialogFailure {
    const char* name;
    vqhost::HostFunction closeDialog;  // empty: the host has no such function
    std::vector<std::string> items;
};

void PrintTo(const DialogFailure& f, std::ostream* os) { *os << f.name; }

vqsvDiagnosticImpl* answersRefusal(int, wqArray_tag**, int, wqArray_tag* const*) {
    return vqsvCreateDiagnostic(mirel_core::BaseMsgID("Test:Dialog", "Refused"), "");
}
vqsvDiagnosticImpl* throwsHostException(int, wqArray_tag**, int, wqArray_tag* const*) {
    throw tovrin::core::except::IException(mirel_core::BaseMsgID("Test:Dialog", "Thrown"));
}
vqsvDiagnosticImpl* throwsAnythingElse(int, wqArray_tag**, int, wqArray_tag* const*) { throw 3; }

class DialogFailureTest : public ContextSwitchTest, public ::testing::WithParamInterface<DialogFailure> {};

TEST_P(DialogFailureTest, KeepsTheModelInItsContext) {
    VQBlock* obs = addContext("Obs");
    addMapping(ctxMdl, "P");
    if (GetParam().closeDialog) vqhost::registerFunction(kCloseDialog, GetParam().closeDialog);
    ctxMdl->activeContextBlock = obs;

    DiagnosticPtr d(manager()->convertContextedMdlToStandalone(ctxMdl));
    ASSERT_NE(d, nullptr) << "a failed dialog call is no success";
    EXPECT_EQ(itemsOf(d.get()), GetParam().items);
    EXPECT_EQ(ctxMdl->activeContextBlock, obs);
    EXPECT_THAT(redrawn(), IsEmpty());
    EXPECT_EQ(vqhost::functionCalls().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, DialogFailureTest,
    ::testing::Values(DialogFailure{"AnswersDiagnostic", answersRefusal, {"Test:Dialog:Refused"}},
                      DialogFailure{"ThrowsHostException", throwsHostException, {"Test:Dialog:Thrown"}},
                      // Nothing to say, yet a failure.
                      DialogFailure{"ThrowsAnythingElse", throwsAnythingElse, {}},
                      DialogFailure{"HostHasNoSuchFunction", nullptr, {"Vornix:Host:UndefinedFunction"}}),
    [](const ::testing::TestParamInfo<DialogFailure>& info) { return info.param.name; });

// ---- Situations the switch checker never makes: nothing to do, never a crash -----------------------

TEST_F(ContextSwitchTest, AStandaloneModelHasNoContextToLeave) {
    addContext("Obs");
    addMapping(ctxMdl, "P");
    closeDialogAnswers([] { return refusal(); });

    DiagnosticPtr d(manager()->convertContextedMdlToStandalone(ctxMdl));
    EXPECT_EQ(d, nullptr);
    EXPECT_EQ(ctxMdl->activeContextBlock, nullptr);
    EXPECT_THAT(vqhost::functionCalls(), IsEmpty()) << "no context block, no dialog to close";
    EXPECT_THAT(redrawn(), IsEmpty());

    EXPECT_EQ(manager()->convertContextedMdlToStandalone(nullptr), nullptr);
    EXPECT_EQ(manager()->convertStandaloneMdlToContexted(nullptr, nullptr), nullptr);
    EXPECT_EQ(manager()->convertStandaloneMdlToContexted(ctxMdl, nullptr), nullptr);
    EXPECT_EQ(ctxMdl->activeContextBlock, nullptr);
    EXPECT_THAT(redrawn(), IsEmpty());
}

// A context block without a record accepts nothing: the switch is made, nothing is redrawn.
TEST_F(ContextSwitchTest, AContextBlockWithoutARecordAcceptsNothing) {
    VQBlock* unrecorded = &addObserverRef(top->getRootGraph(), "Unrecorded", "ctxModel");
    addMapping(ctxMdl, "P");
    closeDialogAnswers([] { return nullptr; });

    EXPECT_EQ(DiagnosticPtr(manager()->convertStandaloneMdlToContexted(ctxMdl, unrecorded)), nullptr);
    EXPECT_EQ(ctxMdl->activeContextBlock, unrecorded);
    EXPECT_EQ(DiagnosticPtr(manager()->convertContextedMdlToStandalone(ctxMdl)), nullptr);
    EXPECT_EQ(ctxMdl->activeContextBlock, nullptr);
    EXPECT_EQ(vqhost::functionCalls().size(), 1u) << "its dialog is the host's and is closed all the same";
    EXPECT_THAT(redrawn(), IsEmpty());
    EXPECT_THAT(sib->acceptQuestions, IsEmpty());
}

// Without the sibling library no record has a tag: no tag is asked and nothing is redrawn.
TEST_F(ContextSwitchTest, RecordsWithoutTagsAreLeftAlone) {
    sib->factoryAnswersNull = true;
    VQBlock* obs = addContext("Obs");
    VQBlock* p = addMapping(ctxMdl, "P");
    ASSERT_EQ(impl()->mappingContextPool.findMappingContextByBlock(obs)->tag, nullptr);
    ASSERT_EQ(recordOf(p)->tag, nullptr);
    closeDialogAnswers([] { return nullptr; });

    EXPECT_EQ(DiagnosticPtr(manager()->convertStandaloneMdlToContexted(ctxMdl, obs)), nullptr);
    EXPECT_EQ(ctxMdl->activeContextBlock, obs);
    EXPECT_EQ(DiagnosticPtr(manager()->convertContextedMdlToStandalone(ctxMdl)), nullptr);
    EXPECT_EQ(ctxMdl->activeContextBlock, nullptr);
    EXPECT_THAT(redrawn(), IsEmpty());
    EXPECT_THAT(sib->acceptQuestions, IsEmpty());
}

// A redraw that takes the model's blocks out of the pool, its own among them (as a tag that raises
// host events could), does not disturb the switch: the blocks were taken before the first redraw,
// and each one is looked at again when its turn comes.
TEST_F(ContextSwitchTest, ARedrawThatDropsTheModelsBlocksLeavesTheOthersUndrawn) {
    VQBlock* obs = addContext("Obs");
    for (int i = 0; i < 16; ++i) addMapping(ctxMdl, "P" + std::to_string(i));
    bool dropped = false;
    sib->onRefresh = [this, &dropped](VQBlock*) {
        if (dropped) return;
        dropped = true;
        std::vector<std::shared_ptr<MappingBlock>> all;
        for (const auto& r : impl()->mappingBlockPool.byMdlName(ctxMdl->getName())) all.push_back(r);
        for (const auto& r : all) {
            impl()->mappingBlockPool.modify(r.get(), [](MappingBlock& m) { m.deleted = true; });
            impl()->mappingBlockPool.erase(r.get());
        }
    };

    EXPECT_EQ(DiagnosticPtr(manager()->convertStandaloneMdlToContexted(ctxMdl, obs)), nullptr);
    EXPECT_EQ(redrawn().size(), 1u);
    EXPECT_TRUE(impl()->mappingBlockPool.empty());
    sib->onRefresh = nullptr;
}

}  // namespace
}  // namespace zqk::blkmap::test

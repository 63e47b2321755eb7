// The three checkers' own checks, in the order they run, with every finding against the catalog,
// and their factories through the context tag. The switch itself is left out here (a checker that
// makes every check but the switch stands in), so these tests show what the checks decide alone.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "blocks_fixture.hpp"
#include "catalog_expectations.hpp"
#include "checker_doubles.hpp"
#include "vq/builder.hpp"
#include "vq/graph.hpp"
#include "zqk/blkmap/map_ctx_blk_addition_checker.hpp"

namespace zqk::blkmap::test {
namespace {

// A missing diagnostic gives an empty list, so a test that expected a finding fails in the
// comparison instead of reading through null. The keys keep the order in which the findings were
// added.
std::vector<std::string> keysOf(const vqsvDiagnosticImpl* d) {
    std::vector<std::string> keys;
    if (d)
        for (const auto& item : d->items()) keys.push_back(item.getKey());
    return keys;
}

// ---- Adding a context block -----------------------------------------------------------------------

using AdditionCheckerTest = BlocksTest;

TEST_F(AdditionCheckerTest, ANestedGraphIsAnErrorThatIsNotCritical) {
    VQRootBD& top = vqhost::newModel("top");
    SubsystemBlock& sub = vqhost::addSubsystem(top.getRootGraph(), "Sub");
    MapCtxBlkAdditionChecker c(sub.get_subsystem_graph(), MappingContextInjector);
    // The checker gives out its findings as plain pointers, and TakenResult takes ownership of
    // them, so each result of check() may be wrapped only once.
    const TakenResult r(c.check());
    EXPECT_FALSE(r.critical);
    EXPECT_TRUE(
        holdsOnly(r.errors.get(), "CannotAddContextBlockInNonRootGraph", {u"Injector", u"top/Sub"},
                  u"A Injector block can only be added at the root level of a model, not in 'top/Sub'."));
    EXPECT_EQ(r.warnings, nullptr);

    // The same checker object runs twice. One item, not two, shows that the findings of the first
    // run are not carried over.
    const TakenResult again(c.check());
    EXPECT_EQ(vqsvGetNumItemsInDiagnostic(again.errors.get()), 1u) << "a second run starts afresh";
}

// A graph counts as nested when its owner kind is not 0 and it has an owner block. Each row lacks
// at least one of the two, and none may give a finding.
TEST_F(AdditionCheckerTest, OnlyAGraphWithAnOwnerKindAndAnOwnerBlockIsNested) {
    VQRootBD& top = vqhost::newModel("top");
    SubsystemBlock& sub = vqhost::addSubsystem(top.getRootGraph(), "Sub");
    vqGraph* inner = sub.get_subsystem_graph();
    struct {
        const char* name;
        vqGraph* graph;
        int kind;
        VQBlock* owner;
    } cases[] = {{"root", top.getRootGraph(), 0, nullptr},
                 {"kind without owner", inner, 1, nullptr},
                 {"owner without kind", inner, 0, &sub},
                 {"no graph", nullptr, 0, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The kind and owner of a row are written only to the inner graph. The root graph is left
        // as the host made it, and the null row has nothing to write to.
        if (c.graph && c.graph != top.getRootGraph()) {
            c.graph->setOwnerKind(c.kind);
            c.graph->setOwnerBlock(c.owner);
        }
        MapCtxBlkAdditionChecker checker(c.graph, MappingContextObserver);
        const TakenResult r(checker.check());
        EXPECT_FALSE(r.critical);
        EXPECT_EQ(r.errors, nullptr);
        EXPECT_EQ(r.warnings, nullptr);
    }
    // The loop leaves the inner graph without its owner data, so both values are put back before
    // the fixture takes the model down.
    inner->setOwnerKind(VQ_GRAPH_SUBSYSTEM);
    inner->setOwnerBlock(&sub);
}

// ---- Switching a model into or out of a context -----------------------------------------------------

class SwitchChecksTest : public BlocksTest {
protected:
    // Both blocks lie in top and name ctx, so either can open it without breaking the rule about
    // names. Each test then spoils just what it wants to see refused.
    void SetUp() override {
        BlocksTest::SetUp();
        top = &vqhost::newModel("top");
        ctx = &vqhost::newModel("ctx");
        obs = &placeRef(top->getRootGraph(), "Obs", "ctx");
        inj = &placeRef(top->getRootGraph(), "Inj", "ctx", MappingContextInjector);
    }
    // Many tests leave a slot filled, and the blocks in the slots belong to other models or to the
    // test itself. All slots are emptied before the base class clears up, so that no model keeps a
    // pointer to a block that goes away first.
    void TearDown() override {
        for (VQRootBD* bd : vqBlockDiagramSet::loadedDiagrams()) bd->activeContextBlock = nullptr;
        BlocksTest::TearDown();
    }
    // The checker ends when this returns, while the findings live on in the TakenResult. The slot
    // of the model is not changed, since the checker used here has had its switching step removed.
    static TakenResult run(VQBlock* block, VQRootBD* mdl, bool toContexted) {
        ChecksOnlySwitchChecker c(block, mdl, toContexted);
        return TakenResult(c.check());
    }

    VQRootBD* top = nullptr;
    VQRootBD* ctx = nullptr;
    TestRefBlock* obs = nullptr;
    TestRefBlock* inj = nullptr;
};

TEST_F(SwitchChecksTest, AStandaloneModelNamedByAContextBlockPassesEveryCheck) {
    const TakenResult r = run(obs, ctx, true);
    EXPECT_FALSE(r.critical);
    EXPECT_EQ(r.errors, nullptr);
    EXPECT_EQ(r.warnings, nullptr);
}

TEST_F(SwitchChecksTest, AModelAlreadyInAContextGivesOneCriticalErrorAndNothingElseRuns) {
    ctx->activeContextBlock = inj;
    // Every later check would fail too.
    obs->setContextMdlName(vqsvString(u"other"));
    // Status 6 counts as compiling, as the table of compile states further down shows. With it set
    // on both models, each compile check would have a finding of its own if it were reached.
    ctx->setSimulationStatus(6);
    top->setSimulationStatus(6);
    // The loop and compile checks come later in the list, so a single finding proves that a
    // critical error ends the run.
    const TakenResult r = run(obs, ctx, true);
    EXPECT_TRUE(r.critical);
    EXPECT_TRUE(holdsOnly(
        r.errors.get(), "MdlAlreadyInContext", {u"ctx", u"Observer", u"top/Obs", u"Injector", u"top/Inj"},
        u"Model 'ctx' cannot be opened in the context of Observer block 'top/Obs', because it is "
        u"already open in the context of Injector block 'top/Inj'."));
    EXPECT_EQ(ctx->activeContextBlock, inj);
}

TEST_F(SwitchChecksTest, ABlockThatIsNoContextBlockIsRefused) {
    VQBlock& gain = vqhost::addBlock(top->getRootGraph(), 1, "Gain", "G");
    // This block has the type name of an observer block but not the framework's class, and it is
    // refused just like the gain block.
    VQBlock& plain = addObserverRef(top->getRootGraph(), "Plain", "ctx");  // not of the framework
    for (VQBlock* block : {&gain, &plain}) {
        SCOPED_TRACE(block->getName().str8());
        const TakenResult r = run(block, ctx, true);
        EXPECT_TRUE(r.critical);
        EXPECT_TRUE(holdsOnly(r.errors.get(), "CannotSwitchContextToNonCtxBlk",
                              {u"ctx", block->getFullPath(false)},
                              u"Model 'ctx' cannot be opened in the context of block '" +
                                  block->getFullPath(false) + u"', because that block is no context block."));
    }
    // A null block gets the same key as a wrong one, so switching in with no block is an error.
    // Switching out with none is not, as a later test shows.
    const TakenResult none = run(nullptr, ctx, true);
    EXPECT_TRUE(none.critical);
    EXPECT_EQ(keysOf(none.errors.get()), std::vector<std::string>{"CannotSwitchContextToNonCtxBlk"});
}

TEST_F(SwitchChecksTest, AContextBlockThatNamesAnotherModelIsRefused) {
    obs->setContextMdlName(vqsvString(u"other"));
    const TakenResult r = run(obs, ctx, true);
    EXPECT_TRUE(r.critical);
    EXPECT_TRUE(
        holdsOnly(r.errors.get(), "CtxBlkNotReferencingCtxMdl", {u"ctx", u"Observer", u"top/Obs"},
                  u"Model 'ctx' cannot be opened in the context of Observer block 'top/Obs', because the "
                  u"block does not name it as its context model."));
}

// The percent sign marks where loopText puts the path of the block; it has no other meaning in
// this text.
const std::u16string kLoopText =
    u"Model 'ctx' cannot be opened in the context of Observer block '%', because that would make a loop of "
    u"context models.";

// Works on a copy, so the template keeps its mark for the next call. For 'ctx/Self' the mark
// becomes that path. The text must contain the mark, because replace throws when find comes back
// with no position.
std::u16string loopText(const std::u16string& path) {
    std::u16string t = kLoopText;
    return t.replace(t.find(u'%'), 1, path);
}

// The shortest loop: the block lies in the very model it would open, so the walk ends at its first
// step.
TEST_F(SwitchChecksTest, AContextBlockInsideTheModelItWouldOpenMakesALoop) {
    TestRefBlock& inside = placeRef(ctx->getRootGraph(), "Self", "ctx");
    const TakenResult r = run(&inside, ctx, true);
    EXPECT_TRUE(r.critical);
    EXPECT_TRUE(holdsOnly(r.errors.get(), "CtxMdlLoopDetected", {u"ctx", u"Observer", u"ctx/Self"},
                          loopText(u"ctx/Self")));
}

TEST_F(SwitchChecksTest, ADesignOpenThroughABlockOfTheModelMakesALoop) {
    TestRefBlock& back = placeRef(ctx->getRootGraph(), "Back", "top");
    // From obs the walk goes to its model top, then through the slot of top to the block Back, and
    // that one lies in ctx, the model being switched. Opening ctx through obs would close the
    // ring.
    top->activeContextBlock = &back;
    const TakenResult r = run(obs, ctx, true);
    EXPECT_TRUE(holdsOnly(r.errors.get(), "CtxMdlLoopDetected", {u"ctx", u"Observer", u"top/Obs"},
                          loopText(u"top/Obs")));
}

// A chain of models m1 .. mN, each open in the context of a block of the next; the last one is
// open through a block of the model being switched, or standalone.
class LongChainTest : public SwitchChecksTest, public ::testing::WithParamInterface<bool> {};

// The walk starts in m1, because the first block lies there, and goes up model by model to m500. A
// limit on the number of steps, or a loop found too early, would give the wrong key in one of the
// two cases.
TEST_P(LongChainTest, IsFollowedToItsEndHoweverLong) {
    const bool closesTheLoop = GetParam();
    constexpr int kModels = 500;
    std::vector<VQRootBD*> chain;
    for (int i = 1; i <= kModels; ++i) chain.push_back(&vqhost::newModel("m" + std::to_string(i)));
    TestRefBlock& first = placeRef(chain[0]->getRootGraph(), "Ref", "ctx");
    // Links each model to the next. For i = 0, m1 is opened through a block in m2 that names m1;
    // for i = 498, m499 is opened through one in m500. The last model has no next one, hence the
    // bound i + 1.
    for (int i = 0; i + 1 < kModels; ++i)
        chain[i]->activeContextBlock =
            &placeRef(chain[i + 1]->getRootGraph(), "Ref", "m" + std::to_string(i + 1));
    // Opens m500 through a block in ctx, so the walk comes back to the model being switched.
    // Otherwise the slot of m500 stays empty and the walk ends there.
    if (closesTheLoop)
        chain.back()->activeContextBlock =
            &placeRef(ctx->getRootGraph(), "Back", "m" + std::to_string(kModels));
    ctx->setSimulationStatus(6);  // a later check shows the loop check let the switch go on

    const TakenResult r = run(&first, ctx, true);
    EXPECT_TRUE(r.critical);
    // Exactly one key is expected. The loop finding stops the run before the compile check, and
    // without a loop the compile check is the first to object.
    EXPECT_EQ(
        keysOf(r.errors.get()),
        std::vector<std::string>{closesTheLoop ? "CtxMdlLoopDetected" : "CannotSwitchContextDuringCompile"});
}

INSTANTIATE_TEST_SUITE_P(Chains, LongChainTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "ComingRound" : "EndingStandalone"; });

// The walk goes from a to b and back to a, and never meets ctx. A walk that only compared each
// model with ctx would never end, so models already seen have to count as a loop too.
TEST_F(SwitchChecksTest, AChainReachingAModelASecondTimeIsALoopEvenWithoutTheSwitchedModel) {
    VQRootBD& a = vqhost::newModel("a");
    VQRootBD& b = vqhost::newModel("b");
    TestRefBlock& inA = placeRef(a.getRootGraph(), "Ref", "ctx");
    a.activeContextBlock = &placeRef(b.getRootGraph(), "Ref", "a");
    b.activeContextBlock = &placeRef(a.getRootGraph(), "Other", "b");
    const TakenResult r = run(&inA, ctx, true);
    EXPECT_EQ(keysOf(r.errors.get()), std::vector<std::string>{"CtxMdlLoopDetected"});
}

TEST_F(SwitchChecksTest, ABlockInNoModelEndsTheLoopWalkWithoutAFinding) {
    // The block names ctx, so the check of the name passes and the loop check is reached. It finds
    // no model to start from, and there is no design that could be compiling either.
    TestRefBlock loose;
    loose.setContextMdlName(vqsvString(u"ctx"));
    const TakenResult r = run(&loose, ctx, true);
    EXPECT_FALSE(r.critical);
    EXPECT_EQ(r.errors, nullptr);
}

// A compile state of the model being switched or of the design that holds the context block.
struct CompileCase {
    // Also the suffix of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    int status;
    // What the model answers when asked whether it is at or after the compile phase; it is set
    // apart from the status so that each can be tested alone.
    bool phase;
    // The expected outcome: true when the status or the phase makes the model count as compiling.
    bool compiling;
};

void PrintTo(const CompileCase& c, std::ostream* os) { *os << c.name; }

class CompileChecksTest : public SwitchChecksTest, public ::testing::WithParamInterface<CompileCase> {};

TEST_P(CompileChecksTest, TheContextModelCompilingStopsTheSwitchInBothDirections) {
    const CompileCase& c = GetParam();
    ctx->setSimulationStatus(c.status);
    ctx->setPhaseAtOrAfter(BDModelPhases::Compile, c.phase);
    for (bool toContexted : {true, false}) {
        SCOPED_TRACE(toContexted ? "in" : "out");
        // Switching in needs an empty slot, or the check for a model already in a context would
        // object first. Switching out starts with obs in the slot, as it would in real use.
        ctx->activeContextBlock = toContexted ? nullptr : obs;
        const TakenResult r = run(obs, ctx, toContexted);
        EXPECT_EQ(r.critical, c.compiling);
        if (c.compiling)
            EXPECT_TRUE(
                holdsOnly(r.errors.get(), "CannotSwitchContextDuringCompile", {u"Observer model", u"ctx"},
                          u"Cannot switch the context of Observer model 'ctx' while it is being compiled."));
        else
            EXPECT_EQ(r.errors, nullptr);
    }
}

// Now ctx is idle and top, the model that holds the block, is compiling. The injector block is
// used here, so the label in the message changes with the block's type, and the design's name is
// added as a third argument.
TEST_P(CompileChecksTest, TheDesignCompilingStopsTheSwitchInBothDirections) {
    const CompileCase& c = GetParam();
    top->setSimulationStatus(c.status);
    top->setPhaseAtOrAfter(BDModelPhases::Compile, c.phase);
    for (bool toContexted : {true, false}) {
        SCOPED_TRACE(toContexted ? "in" : "out");
        ctx->activeContextBlock = toContexted ? nullptr : inj;
        const TakenResult r = run(inj, ctx, toContexted);
        EXPECT_EQ(r.critical, c.compiling);
        if (c.compiling)
            EXPECT_TRUE(holdsOnly(
                r.errors.get(), "CannotSwitchContextDuringDesignCompile", {u"Injector model", u"ctx", u"top"},
                u"Cannot switch the context of Injector model 'ctx' while its design 'top' is "
                u"being compiled."));
        else
            EXPECT_EQ(r.errors, nullptr);
    }
}

// Statuses 6 to 11 count as compiling; the rows take both ends and the neighbours 5 and 12. The
// last two rows show that the compile phase is enough by itself, even with a status outside that
// range.
INSTANTIATE_TEST_SUITE_P(States, CompileChecksTest,
                         ::testing::Values(CompileCase{"Status5", 5, false, false},
                                           CompileCase{"Status6", 6, false, true},
                                           CompileCase{"Status11", 11, false, true},
                                           CompileCase{"Status12", 12, false, false},
                                           CompileCase{"Status5InCompilePhase", 5, true, true},
                                           CompileCase{"Status12InCompilePhase", 12, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SwitchChecksTest, SwitchingOutMakesOnlyTheCompileChecks) {
    // Already in a context, named by no block and looping: switching out asks none of that.
    TestRefBlock& inside = placeRef(ctx->getRootGraph(), "Self", "elsewhere");
    // The block lies in ctx, names another model and already fills the slot, so switching in would
    // fail the checks for context, name and loop. Only the flag false keeps them from running.
    ctx->activeContextBlock = &inside;
    const TakenResult r = run(&inside, ctx, false);
    EXPECT_FALSE(r.critical);
    EXPECT_EQ(r.errors, nullptr);
}

TEST_F(SwitchChecksTest, BothCompileChecksMeetTheContextModelFirst) {
    ctx->setSimulationStatus(6);
    top->setSimulationStatus(6);
    // Both models are compiling, yet one key comes back: the check of the context model comes
    // first, and its critical finding ends the run.
    const TakenResult r = run(obs, ctx, true);
    EXPECT_EQ(keysOf(r.errors.get()), std::vector<std::string>{"CannotSwitchContextDuringCompile"});
}

TEST_F(SwitchChecksTest, WithoutAModelNothingIsCheckedOrSwitched) {
    top->setSimulationStatus(6);
    for (bool toContexted : {true, false}) {
        // This is the real checker with its switching step, so the test also covers that step with
        // a null model. The design is compiling, and even that is not reported when there is no
        // model to switch.
        MdlCtxSwitchChecker c(obs, nullptr, toContexted);
        const TakenResult r(c.check());
        EXPECT_FALSE(r.critical);
        EXPECT_EQ(r.errors, nullptr);
    }
}

TEST_F(SwitchChecksTest, SwitchingOutThroughNoBlockSwitchesNothing) {
    // Again the real checker. Neither the design check nor the switch has a block to work from,
    // and both pass without a finding.
    MdlCtxSwitchChecker c(nullptr, ctx, false);
    const TakenResult r(c.check());
    EXPECT_FALSE(r.critical);
    EXPECT_EQ(r.errors, nullptr);
}

TEST_F(SwitchChecksTest, SwitchingIntoTheContextOfABlockInNoModelSwitchesNothing) {
    TestRefBlock loose;
    loose.setContextMdlName(vqsvString(u"ctx"));
    // The checks pass as in the loop test above, so the switching step really runs. It must leave
    // ctx standalone, because a block in no model has no design to open it in.
    MdlCtxSwitchChecker c(&loose, ctx, true);
    const TakenResult r(c.check());
    EXPECT_FALSE(r.critical);
    EXPECT_EQ(ctx->activeContextBlock, nullptr);
}

// ---- Opening a context model ----------------------------------------------------------------------

class PreLoadChecksTest : public SwitchChecksTest {};

TEST_F(PreLoadChecksTest, AStandaloneModelIsSwitchedInThroughANestedSwitchChecker) {
    // The pre-load checker loads the model and then asks its own virtual method for a switch
    // checker. The double records that request and returns a checker that does not switch, so the
    // nested checks are run but the slot stays empty.
    CountingPreLoadChecker c(obs);
    const TakenResult r(c.check());
    EXPECT_FALSE(r.critical);
    EXPECT_EQ(r.errors, nullptr);
    EXPECT_EQ(c.getCtxBd(), ctx);
    ASSERT_EQ(c.requests.size(), 1u);
    EXPECT_EQ(c.requests[0].ctxBlock, obs);
    EXPECT_EQ(c.requests[0].mdl, ctx);
    EXPECT_TRUE(c.requests[0].toContexted);
    // One load for one run: the model is kept for the steps that follow and is not fetched again.
    EXPECT_EQ(obs->loadCalls, 1);
}

TEST_F(PreLoadChecksTest, TheContextModelIsLoadedWhenItIsNotLoadedYet) {
    // The model is saved before it is closed so that it can be loaded again by name. From here on
    // the fixture's pointer ctx must not be used; the reloaded model is reached through
    // getCtxBd().
    vqhost::saveModel(ctx);
    vqhost::closeModel(ctx);
    CountingPreLoadChecker c(obs);
    const TakenResult r(c.check());
    ASSERT_NE(c.getCtxBd(), nullptr);
    EXPECT_EQ(c.getCtxBd()->getName(), vqsvString(u"ctx"));
    EXPECT_EQ(vqhost::loadRequests().back(), u"ctx");
    EXPECT_EQ(c.requests.size(), 1u);
}

TEST_F(PreLoadChecksTest, ALoadThatThrowsEndsWithOneCriticalErrorAndNoSwitch) {
    obs->loadFailure = mirel_core::BaseMsgID("Test:Blocks", "CannotLoad", {u"ctx"});
    CountingPreLoadChecker c(obs);
    const TakenResult r(c.check());
    EXPECT_TRUE(r.critical);
    ASSERT_EQ(vqsvGetNumItemsInDiagnostic(r.errors.get()), 1u);
    // The message thrown by the load is handed on unchanged, and the run turns critical, so the
    // request for a switch checker is never made.
    EXPECT_EQ(r.errors->items()[0], *obs->loadFailure);
    EXPECT_EQ(r.warnings, nullptr);
    EXPECT_EQ(c.getCtxBd(), nullptr);
    EXPECT_TRUE(c.requests.empty());
}

TEST_F(PreLoadChecksTest, AModelOpenInThisBlocksContextIsLeftAsItIs) {
    // The model is already where the run would bring it. A nested switch would refuse it as
    // already in a context, so the run must leave that step out.
    ctx->activeContextBlock = obs;
    CountingPreLoadChecker c(obs);
    const TakenResult r(c.check());
    EXPECT_FALSE(r.critical);
    EXPECT_EQ(r.errors, nullptr);
    EXPECT_EQ(c.getCtxBd(), ctx);
    EXPECT_TRUE(c.requests.empty());
}

TEST_F(PreLoadChecksTest, AModelOpenInAnotherContextIsRefused) {
    TestRefBlock& second = placeRef(top->getRootGraph(), "Second", "ctx");
    // The slot holds a block of the same type that names the same model, so the comparison has to
    // be by the block itself. The message names the block that asked, not the one that holds the
    // model.
    ctx->activeContextBlock = &second;
    CountingPreLoadChecker c(obs);
    const TakenResult r(c.check());
    EXPECT_TRUE(r.critical);
    EXPECT_TRUE(holdsOnly(r.errors.get(), "CtxMdlAlreadyOpenInAnotherContext",
                          {u"Observer model", u"ctx", u"top/Obs", u"Observer"},
                          u"The Observer model 'ctx' of block 'top/Obs' is already open in another Observer "
                          u"context."));
    EXPECT_TRUE(c.requests.empty());
    EXPECT_EQ(ctx->activeContextBlock, &second);
}

TEST_F(PreLoadChecksTest, ANestedSwitchThatFailsBringsItsFindingsAsPlainErrorsAndACriticalRun) {
    // Status 7 lies within the compiling range of 6 to 11. The load still works, so the error
    // comes from the nested checker, and its text appears without a second message around it.
    ctx->setSimulationStatus(7);
    CountingPreLoadChecker c(obs);
    const TakenResult r(c.check());
    EXPECT_TRUE(r.critical);
    EXPECT_TRUE(holdsOnly(r.errors.get(), "CannotSwitchContextDuringCompile", {u"Observer model", u"ctx"},
                          u"Cannot switch the context of Observer model 'ctx' while it is being compiled."));
    EXPECT_EQ(c.getCtxBd(), ctx) << "the model was loaded before the switch failed";
}

TEST_F(PreLoadChecksTest, ABlockThatGivesNoModelLoadsAndSwitchesNothing) {
    // A loader that returns null without throwing is no error: the run ends clean with no model.
    // That is different from a load that throws, which is critical.
    obs->loader = [](const vqsvString&) -> VQRootBD* { return nullptr; };
    VQBlock& plain = addObserverRef(top->getRootGraph(), "Plain", "ctx");
    CoSimRefBlock base(VQ_BLOCKTYPE_PLUGIN, nullptr);
    // The four ways to end without a model: a framework block whose load gives none, a block of
    // another class, the base class itself, and no block at all.
    for (VQBlock* block : std::vector<VQBlock*>{obs, &plain, &base, nullptr}) {
        CountingPreLoadChecker c(block);
        const TakenResult r(c.check());
        EXPECT_FALSE(r.critical);
        EXPECT_EQ(r.errors, nullptr);
        EXPECT_EQ(c.getCtxBd(), nullptr);
        EXPECT_TRUE(c.requests.empty());
    }
    EXPECT_EQ(ctx->activeContextBlock, nullptr);
}

TEST_F(PreLoadChecksTest, TheLibrarysOwnSwitchCheckerIsMadeWithTheGivenArguments) {
    CtxMdlPreLoadChecker c(obs);
    // The arguments differ on purpose from the block the pre-load checker was made with, so a
    // checker built from its own block or model would show up below.
    const std::unique_ptr<MdlCtxSwitchChecker> sw = c.getCtxSwitchChecker(inj, top, false);
    ASSERT_NE(sw, nullptr);
    // The exact type is compared, so a derived checker would not pass.
    EXPECT_EQ(typeid(*sw), typeid(MdlCtxSwitchChecker));
    // Switching the design out through the injector block: the design compiling is what it checks.
    top->setSimulationStatus(6);
    const TakenResult r(sw->check());
    EXPECT_EQ(keysOf(r.errors.get()), std::vector<std::string>{"CannotSwitchContextDuringCompile"});
    // Argument 1 is the model's name. 'top' proves that the given model is checked, not ctx, which
    // the block names.
    EXPECT_EQ(r.errors->items()[0].getArgAsUString(1), u"top");
}

// ---- Factories ------------------------------------------------------------------------------------

using CheckerFactoryTest = SwitchChecksTest;

// Each static factory gets a tag, asks it for a checker and lets the tag go. The sibling records
// the requests in call order, so entry 0 is the addition, 1 the pre-load and 2 the switch.
TEST_F(CheckerFactoryTest, EachFactoryAsksATagOfTheRightTypeAndDestroysIt) {
    VQRootBD& lib = vqhost::newModel("lib");
    const auto add =
        MapCtxBlkAdditionChecker::getMapCtxBlkAdditionChecker(lib.getRootGraph(), MappingContextInjector);
    const auto preLoad = CtxMdlPreLoadChecker::getCtxMdlPreLoadChecker(obs);
    const auto sw = MdlCtxSwitchChecker::getMdlCtxSwitchChecker(inj, ctx, false);
    EXPECT_NE(add, nullptr);
    EXPECT_NE(preLoad, nullptr);
    EXPECT_NE(sw, nullptr);
    // Nothing else holds on to the switch checker, so the caller alone decides how long it lives.
    EXPECT_EQ(sw.use_count(), 1);
    ASSERT_EQ(sib->checkerRequests.size(), 3u);
    const auto& r = sib->checkerRequests;
    EXPECT_EQ(r[0].kind, "addition");
    EXPECT_EQ(r[0].tagType, MappingContextInjector);
    EXPECT_EQ(r[0].graph, lib.getRootGraph());
    EXPECT_EQ(r[1].kind, "preLoad");
    EXPECT_EQ(r[1].tagType, MappingContextObserver) << "the type the block is classified as";
    EXPECT_EQ(r[1].block, obs);
    EXPECT_EQ(r[2].kind, "switch");
    EXPECT_EQ(r[2].tagType, MappingContextInjector);
    EXPECT_EQ(r[2].block, inj);
    EXPECT_EQ(r[2].model, ctx);
    EXPECT_FALSE(r[2].toContexted);
    EXPECT_EQ(sib->liveCtxTags, 0);
}

// The tags are made here but build nothing. The factories hand the null on, and the tags must
// still be destroyed.
TEST_F(CheckerFactoryTest, ATagThatBuildsNoCheckerGivesNone) {
    sib->checkerFactoriesAnswerNull = true;
    EXPECT_EQ(
        MapCtxBlkAdditionChecker::getMapCtxBlkAdditionChecker(top->getRootGraph(), MappingContextObserver),
        nullptr);
    EXPECT_EQ(CtxMdlPreLoadChecker::getCtxMdlPreLoadChecker(obs), nullptr);
    EXPECT_EQ(MdlCtxSwitchChecker::getMdlCtxSwitchChecker(obs, ctx, true), nullptr);
    EXPECT_EQ(sib->liveCtxTags, 0);
}

TEST_F(CheckerFactoryTest, WithoutTheSiblingLibraryNoCheckerIsMade) {
    sib->factoryAnswersNull = true;
    manager()->clearMaps();  // forget the creator loaded while the blocks were placed
    EXPECT_EQ(
        MapCtxBlkAdditionChecker::getMapCtxBlkAdditionChecker(top->getRootGraph(), MappingContextObserver),
        nullptr);
    EXPECT_EQ(CtxMdlPreLoadChecker::getCtxMdlPreLoadChecker(obs), nullptr);
    EXPECT_EQ(MdlCtxSwitchChecker::getMdlCtxSwitchChecker(obs, ctx, true), nullptr);
    // Without the library there is no tag to ask, so the factories give up before a request can be
    // recorded. In the test before, the tag existed and answered null.
    EXPECT_TRUE(sib->checkerRequests.empty());
}

}  // namespace
}  // namespace zqk::blkmap::test

// A context block's own checks: where it may be placed, which context model name it may be given,
// and which name its parameters may hold, each refusal with its catalogued message.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "blocks_fixture.hpp"
#include "catalog_expectations.hpp"
#include "vq/builder.hpp"
#include "vq/exception.hpp"
#include "vq/graph.hpp"
#include "vq/valid_name.hpp"

namespace zqk::blkmap::test {
namespace {

// The diagnostic a host exception carries when the call throws one; null when it returns.
template <class F>
DiagnosticPtr thrownBy(F&& call) {
    // An exception of another type is not caught here and fails the test, so a null result means
    // that the call returned normally.
    try {
        call();
    } catch (const tovrin::core::except::IException& e) {
        // The diagnostic is copied because the one inside the exception may end with it when the
        // handler is left.
        return DiagnosticPtr(new vqsvDiagnosticImpl(*e.getDiagnostic()));
    }
    return nullptr;
}

// ---- Placement --------------------------------------------------------------------------------

struct PlacementCase {
    // Used as the suffix of the test's name, so it must be unique and hold letters, digits or
    // underscores only.
    const char* name;
    int diagramType;
    const char* diagramName;
    bool nested;      // into a subsystem graph instead of the root graph
    // Passed to the check apart from the graph, so the two may disagree: NotARootGraphOfALibrary
    // hands over a library's root graph with the flag false.
    bool rootFlag;    // what the host says of the graph
    const char* key;  // null: the block may go there
    // The whole message as the user reads it, with the arguments filled in; it is not read when
    // key is null.
    const char* text;
};

void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

class PlacementCheckTest : public BlocksTest, public ::testing::WithParamInterface<PlacementCase> {};

// Where two steps would refuse, the expected key shows which comes first. A library's graph with a
// false root flag gets the non-root message, so that step runs before the library step.
TEST_P(PlacementCheckTest, TheFirstFailingStepRefusesTheBlockWithItsMessage) {
    const PlacementCase& c = GetParam();
    VQRootBD& bd = vqhost::newModel(c.diagramName, c.diagramType);
    SubsystemBlock& sub = vqhost::addSubsystem(bd.getRootGraph(), "Sub");
    const vqGraph* graph = c.nested ? sub.get_subsystem_graph() : bd.getRootGraph();
    TestRefBlock obs;
    // This name matters in the case TheModelItNames, where the model that would receive the block
    // is also called ctxModel. In the other cases the two names differ.
    obs.setContextMdlName(vqsvString(u"ctxModel"));

    // The block is never placed. The check is called directly with the flag and the graph, so
    // nothing needs to be undone after a refusal.
    const DiagnosticPtr refusal = thrownBy([&] { obs.checkCanAddToGraph(c.rootFlag, graph); });
    if (!c.key) {
        EXPECT_EQ(refusal, nullptr);
        return;
    }
    // The arguments are the label of the block's type and the full path of the graph. For a root
    // graph that path is just the model's name, as in 'mylib'; for the nested one it is 'top/Sub'.
    EXPECT_TRUE(holdsOnly(refusal.get(), c.key, {u"Observer", graph->getFullPath()},
                          xqs::string::cvt_string_ustring(c.text)));
}

// Both library kinds are refused, but a library called xqvalelib or ostrolib is let through. These
// two cases use one library kind each.
INSTANTIATE_TEST_SUITE_P(
    Graphs, PlacementCheckTest,
    ::testing::Values(
        PlacementCase{"ModelRoot", VQ_BD_MODEL, "top", false, true, nullptr, nullptr},
        PlacementCase{"NotARootGraph", VQ_BD_MODEL, "top", true, false, "CannotAddContextBlockInNonRootGraph",
                      "A Observer block can only be added at the root level of a model, not in 'top/Sub'."},
        PlacementCase{"NotARootGraphOfALibrary", VQ_BD_LIBRARY, "mylib", false, false,
                      "CannotAddContextBlockInNonRootGraph",
                      "A Observer block can only be added at the root level of a model, not in 'mylib'."},
        PlacementCase{"Library", VQ_BD_LIBRARY, "mylib", false, true, "CannotAddContextBlockInLibrary",
                      "A Observer block cannot be added to library 'mylib'."},
        PlacementCase{"LibraryOfTheOtherKind", VQ_BD_LIBRARY2, "mylib", false, true,
                      "CannotAddContextBlockInLibrary",
                      "A Observer block cannot be added to library 'mylib'."},
        PlacementCase{"ValidationLibrary", VQ_BD_LIBRARY, "xqvalelib", false, true, nullptr, nullptr},
        PlacementCase{"OstroLibrary", VQ_BD_LIBRARY2, "ostrolib", false, true, nullptr, nullptr},
        PlacementCase{
            "TheModelItNames", VQ_BD_MODEL, "ctxModel", false, true,
            "CannotAddContextBlockToReferencingModel",
            "A Observer block cannot be added to 'ctxModel', because the model is referenced by another "
            "model."}),
    [](const auto& info) { return std::string(info.param.name); });

using ContextBlockChecksTest = BlocksTest;

// The root flag is true in both calls, so the flag alone does not let a block in: the clipboard
// graph is refused as if it were nested, and a null graph is refused too.
TEST_F(ContextBlockChecksTest, AGraphOfNoModelIsNoRootGraph) {
    TestRefBlock inj(MappingContextInjector);
    const DiagnosticPtr refusal =
        thrownBy([&] { inj.checkCanAddToGraph(true, vqGraph::getClipboardGraph()); });
    EXPECT_TRUE(
        holdsOnly(refusal.get(), "CannotAddContextBlockInNonRootGraph", {u"Injector", u"<clipboard>"},
                  u"A Injector block can only be added at the root level of a model, not in '<clipboard>'."));
    EXPECT_NE(thrownBy([&] { inj.checkCanAddToGraph(true, nullptr); }), nullptr);
}

// ---- The context model name parameter -----------------------------------------------------------

class SetContextModelNameTest : public BlocksTest {
protected:
    void SetUp() override {
        BlocksTest::SetUp();
        top = &vqhost::newModel("top");
        obs = &placeRef(top->getRootGraph(), "Obs", "ctx");
        prm = obs->nameParameterId();
    }
    // The static setter returns a diagnostic that the caller owns, so it is wrapped at once. Null
    // means the name was accepted and written.
    DiagnosticPtr set(const std::u16string& name) {
        return DiagnosticPtr(CoSimRefBlock::setCtxMdlName(obs, name, prm));
    }
    // Reads the name back from the block, so a test sees what was really stored and not just what
    // the setter answered.
    std::u16string written() const { return obs->getContextMdlName().ustr(); }

    VQRootBD* top = nullptr;
    TestRefBlock* obs = nullptr;
    // The id of the name parameter of obs. The setter is told which parameter to write by this id,
    // so it has to come from the block that is passed along with it.
    PrmDescID prm = 0;
};

TEST_F(SetContextModelNameTest, AValidNameIsWrittenAfterTheDialogsClosed) {
    EXPECT_EQ(set(u"other"), nullptr);
    EXPECT_EQ(written(), u"other");
    EXPECT_EQ(obs->dialogCloseCalls, 1);
}

TEST_F(SetContextModelNameTest, ThePlaceholderNameIsWrittenThoughTheHostCallsItInvalid) {
    const std::u16string placeholder = mdlref::GetModelRefDefaultModelName().ustr();
    // Without this the test would prove nothing: if the host found the placeholder valid, the
    // setter would need no exception for it.
    ASSERT_FALSE(wqIsValidVariableName(placeholder));
    EXPECT_EQ(set(placeholder), nullptr);
    EXPECT_EQ(written(), placeholder);
}

TEST_F(SetContextModelNameTest, AnInvalidNameIsRefusedAndNothingIsWritten) {
    const DiagnosticPtr d = set(u"1st");
    EXPECT_TRUE(holdsOnly(d.get(), "InvalidContextModelName",
                          {u"Observer model", u"1st", u"Observer", u"top/Obs"},
                          u"Invalid Observer model name '1st' for Observer block 'top/Obs'."));
    EXPECT_EQ(written(), u"ctx");
    EXPECT_EQ(obs->dialogCloseCalls, 0) << "the dialogs stay open for a name that is refused";

    // The word looks like a good name, and the host is told to call it invalid. A setter with its
    // own pattern for names would accept it and fail here.
    vqhost::setNameValidity(u"fine", false);
    EXPECT_NE(set(u"fine"), nullptr) << "the host's own test decides";
}

TEST_F(SetContextModelNameTest, TheModelThatHoldsTheBlockIsRefused) {
    // 'top' passes as a variable name, so the refusal comes from comparing it with the model that
    // holds the block.
    const DiagnosticPtr d = set(u"top");
    EXPECT_TRUE(
        holdsOnly(d.get(), "CtxBlkCannotReferenceResidingMdl", {u"Observer", u"top/Obs"},
                  u"Observer block 'top/Obs' cannot name the model that contains it as its context model."));
    EXPECT_EQ(written(), u"ctx");
}

TEST_F(SetContextModelNameTest, AnActiveContextKeepsItsNameUnlessTheModelIsBeingLoadedOrSaved) {
    VQRootBD& ctx = vqhost::newModel("ctx");
    ctx.activeContextBlock = obs;
    // '1st' would also fail the name test. Getting the message about the active context instead
    // shows that this step comes first.
    const DiagnosticPtr d = set(u"1st");
    EXPECT_TRUE(
        holdsOnly(d.get(), "CannotChangeCtxMdlNameParamForActiveCtxBlk",
                  {u"Observer model", u"top/Obs", u"Observer", u"ctx"},
                  u"Cannot change the Observer model name of block 'top/Obs' while this Observer block is "
                  u"active with 'ctx' open in its context."))
        << "the active context is checked before the name";
    EXPECT_EQ(written(), u"ctx");

    // The state is set on top, the model that holds the block, not on ctx. It lifts the step for
    // the active context and no other: '1st' is still refused, while 'other' is now written
    // although ctx is still open through obs.
    vqBlockDiagramLoadSave::ensure(top).stateWord = 1;
    EXPECT_NE(set(u"1st"), nullptr) << "the later steps still run";
    EXPECT_EQ(set(u"other"), nullptr);
    EXPECT_EQ(written(), u"other");
    ctx.activeContextBlock = nullptr;
}

TEST_F(SetContextModelNameTest, DialogsThatDoNotCloseAnswerTheirOwnDiagnosticAndNothingIsWritten) {
    obs->dialogRefusal = mirel_core::BaseMsgID("Vornix:Host", "DialogBusy", {u"Obs"});
    const DiagnosticPtr d = set(u"other");
    ASSERT_EQ(vqsvGetNumItemsInDiagnostic(d.get()), 1u);
    // The item must equal the one the dialog gave, arguments included, so the setter passes it on
    // without wrapping it in a message of its own.
    EXPECT_EQ(d->items()[0], *obs->dialogRefusal);
    EXPECT_EQ(written(), u"ctx");
}

TEST_F(SetContextModelNameTest, AWriteTheHostRefusesComesBackAsItsDiagnostic) {
    // The dialogs close and the name is valid, so the write itself is the step that fails. Its
    // diagnostic is returned, and the old name stays.
    obs->setRefuseParamWrites(true);
    const DiagnosticPtr d = set(u"other");
    ASSERT_EQ(vqsvGetNumItemsInDiagnostic(d.get()), 1u);
    EXPECT_EQ(d->items()[0].getKey(), "ParameterRefused");
    EXPECT_EQ(written(), u"ctx");
}

TEST_F(SetContextModelNameTest, ABlockOfAnotherClassIsRefusedAndKeepsItsParameter) {
    VQBlock& plain = addObserverRef(top->getRootGraph(), "Plain", "ctx");
    // The id is taken from the plain block itself, so the refusal is not caused by an id that
    // belongs to another block.
    const PrmDescID id = plain.getGrPrmDesc("CtxModel")->getId();
    const DiagnosticPtr d(CoSimRefBlock::setCtxMdlName(&plain, u"other", id));
    // The labels still say Observer although the block is not of the framework's class, so the
    // message is worded by the block's type, not by its class.
    EXPECT_TRUE(holdsOnly(d.get(), "InvalidContextModelName",
                          {u"Observer model", u"other", u"Observer", u"top/Plain"},
                          u"Invalid Observer model name 'other' for Observer block 'top/Plain'."));
    EXPECT_EQ(plain.getGrPrmUValue(plain.getGrPrmDesc("CtxModel")), u"ctx");

    // With no block there is no type and no path, so three of the four arguments are empty. That
    // leaves the double spaces in the expected text.
    const DiagnosticPtr none(CoSimRefBlock::setCtxMdlName(nullptr, u"other", id));
    EXPECT_TRUE(holdsOnly(none.get(), "InvalidContextModelName", {u"", u"other", u"", u""},
                          u"Invalid  name 'other' for  block ''."));
}

// ---- The parameter check ------------------------------------------------------------------------

struct ParameterCase {
    const char* name;
    std::u16string contextModel;
    bool refused;
};

void PrintTo(const ParameterCase& c, std::ostream* os) { *os << c.name; }

class ParameterCheckTest : public BlocksTest, public ::testing::WithParamInterface<ParameterCase> {};

// The check throws its refusal, so the test catches it and compares it. The name is set directly
// on the block, since the setter tested above would refuse 'a-b' itself.
TEST_P(ParameterCheckTest, RefusesEveryNameThatCannotNameAModel) {
    const ParameterCase& c = GetParam();
    VQRootBD& top = vqhost::newModel("top");
    TestRefBlock& inj = placeRef(top.getRootGraph(), "Inj", "", MappingContextInjector);
    inj.setContextMdlName(vqsvString(c.contextModel));
    const DiagnosticPtr refusal =
        thrownBy([&] { inj.CheckPrmsAndCreateDlgPrmCache(vqEvalParamsSimulationMode::Normal); });
    if (!c.refused) {
        EXPECT_EQ(refusal, nullptr);
        return;
    }
    // The refused name is quoted as it stands, so the empty one gives "Invalid Injector model name
    // '' for Injector block 'top/Inj'."
    EXPECT_TRUE(
        holdsOnly(refusal.get(), "InvalidContextModelName",
                  {u"Injector model", c.contextModel, u"Injector", u"top/Inj"},
                  u"Invalid Injector model name '" + c.contextModel + u"' for Injector block 'top/Inj'."));
}

// The placeholder is refused here although the setter above writes it: a block may hold it for a
// while, but it does not pass the check of its parameters.
INSTANTIATE_TEST_SUITE_P(Names, ParameterCheckTest,
                         ::testing::Values(ParameterCase{"Valid", u"ctx", false},
                                           ParameterCase{"Empty", u"", true},
                                           ParameterCase{"Placeholder", u"<Enter Model Name>", true},
                                           ParameterCase{"NotAName", u"a-b", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContextBlockChecksTest, TheParameterCheckNamesTheTypesOfTheBlocksOwnContextType) {
    // Classified as an observer by its type name, an injector by its class.
    VQRootBD& top = vqhost::newModel("top");
    // The empty name makes the check fail, which is needed to get a message whose labels can be
    // read.
    TestRefBlock& odd = placeRef(top.getRootGraph(), "Odd", "", MappingContextInjector);
    odd.setBlockTypeName(sharedutils::kObserverReferenceTypeName);
    const DiagnosticPtr refusal =
        thrownBy([&] { odd.CheckPrmsAndCreateDlgPrmCache(vqEvalParamsSimulationMode::Normal); });
    // Arguments 0 and 2 are the two type labels. Both must say Injector, so this check takes them
    // from the block's class, while the setter above words them by the type name.
    ASSERT_EQ(vqsvGetNumItemsInDiagnostic(refusal.get()), 1u);
    EXPECT_EQ(refusal->items()[0].getArgAsUString(0), u"Injector model");
    EXPECT_EQ(refusal->items()[0].getArgAsUString(2), u"Injector");

    // The name 'ctx' passes in the case Valid above, so the refusal here can come only from the
    // host's changed answer.
    vqhost::setNameValidity(u"ctx", false);
    odd.setContextMdlName(vqsvString(u"ctx"));
    EXPECT_NE(thrownBy([&] { odd.CheckPrmsAndCreateDlgPrmCache(vqEvalParamsSimulationMode::Normal); }),
              nullptr)
        << "the host's own test decides";
}

}  // namespace
}  // namespace zqk::blkmap::test

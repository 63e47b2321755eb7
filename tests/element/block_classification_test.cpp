/*
 * Checks that blocks are sorted into kinds by their type code, type name and subsystem state, and
 * that these kinds turn into the right names and catalog texts. Tests that need blocks add them to
 * a root graph made anew for each test. Most checks are tables: a row says how to build a block or
 * make a call and what must come back, and a loop puts the row to the functions under test.
 * Catalog texts are overridden in the host during a test and put back afterwards, since one test
 * reads the shipped wording.
 */
#include "zqk/blkmap/block_classification.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "vq/builder.hpp"
#include "vq/message.hpp"
#include "zqk/blkmap/shared_constants.hpp"

namespace zqk::blkmap {
namespace {

using namespace sharedutils;

// Gives each test a fresh model whose root graph takes the blocks under test. GoogleTest builds a
// new fixture object per test, so blocks from one test are not seen through root_ in the next.
class BlockClassificationTest : public ::testing::Test {
protected:
    // The reset comes before the model is made, so that root_ belongs to the host state the test
    // then works in. Swapping the two would reset the host under a graph already in use.
    void SetUp() override {
        vqhost::resetHost();
        root_ = vqhost::newModel("top").getRootGraph();
    }
    // Catalog overrides are undone here as well as the host state. A text left over from one test
    // would otherwise be taken for shipped wording by the localized-name test.
    void TearDown() override {
        vqhost::resetCatalogTexts();
        vqhost::resetHost();
    }

    // A plain pointer into the host's model. Do not use it after TearDown has reset the host.
    vqGraph* root_ = nullptr;
};

// How a row's block is made.
enum class Make { Plain, Subsystem, InjectorSubsystem, Null };

// One row of the classification table. The code and the name are read for Make::Plain alone; the
// other rows carry 0 and a null name, which must not reach addBlock.
struct ClassifyCase {
    const char* label;
    Make make;
    int typeCode;                 // Plain only
    const char* typeName;         // Plain only
    // The strings must match the names in allTests() exactly. A misspelt name is never looked up,
    // and the function it was meant for is then expected to answer false.
    std::set<std::string> holds;  // the tests that answer true; every other one answers false
    MappingContextType contextType;
    MappingBlockType blockType;
};

// Pairs each yes/no function with the name used in ClassifyCase::holds. The list is built on the
// first call and shared by reference afterwards. A new function is covered by the table only once
// it is added here, and rows where it answers true must then name it.
const std::vector<std::pair<std::string, std::function<bool(const VQBlock*)>>>& allTests() {
    static const std::vector<std::pair<std::string, std::function<bool(const VQBlock*)>>> tests = {
        {"ObserverRef", BlockIsObserverRefBlock},    {"InjectorRef", BlockIsInjectorRefBlock},
        {"CoSimRef", BlockIsCoSimRefBlock},          {"MappingContext", BlockIsMappingContext},
        {"ObserverPort", BlockIsObserverPort},       {"InjectorInport", BlockIsInjectorInport},
        {"InjectorOutport", BlockIsInjectorOutport}, {"CoSimInport", BlockIsCoSimInportBlock},
        {"CoSimOutport", BlockIsCoSimOutportBlock},  {"CoSimPort", BlockIsCoSimPortBlock},
        {"InjectorPort", BlockIsInjectorPort},       {"InjectorSubsystem", BlockIsInjectorSubsystem},
        {"MappingBlock", BlockIsMappingBlock},
    };
    return tests;
}

// Puts every row to all thirteen functions, so a row also proves what a block is not. For code 165
// with "ObserverReference", three functions must answer true and the other ten false. Code and
// name must both fit: "ObserverPort" under code 1 and "observerport" under 165 are no kind at all.
TEST_F(BlockClassificationTest, EveryTestAndGetterAnswersByTypeCodeTypeNameAndSubsystemFlag) {
    // clang-format off
    const ClassifyCase cases[] = {
        {"observer reference", Make::Plain, 165, "ObserverReference",
         {"ObserverRef", "CoSimRef", "MappingContext"}, MappingContextObserver, MappingBlockNone},
        {"injector reference", Make::Plain, 165, "InjectorReference",
         {"InjectorRef", "CoSimRef", "MappingContext"}, MappingContextInjector, MappingBlockNone},
        {"observer port", Make::Plain, 165, "ObserverPort",
         {"ObserverPort", "CoSimInport", "CoSimPort", "MappingBlock"},
         MappingContextNone, MappingBlockObserverPort},
        {"injector inport", Make::Plain, 165, "InjectorInport",
         {"InjectorInport", "CoSimInport", "CoSimPort", "InjectorPort", "MappingBlock"},
         MappingContextNone, MappingBlockInjectorInport},
        {"injector outport", Make::Plain, 165, "InjectorOutport",
         {"InjectorOutport", "CoSimOutport", "CoSimPort", "InjectorPort", "MappingBlock"},
         MappingContextNone, MappingBlockInjectorOutport},
        {"injector subsystem", Make::InjectorSubsystem, 0, nullptr,
         {"InjectorSubsystem", "MappingBlock"}, MappingContextNone, MappingBlockInjectorSubsystem},
        {"other plug-in block", Make::Plain, 165, "Scope", {}, MappingContextNone, MappingBlockNone},
        {"plug-in name in another case", Make::Plain, 165, "observerport", {},
         MappingContextNone, MappingBlockNone},
        {"port name under another code", Make::Plain, 1, "ObserverPort", {},
         MappingContextNone, MappingBlockNone},
        {"reference name under the subsystem code", Make::Plain, 140, "InjectorReference", {},
         MappingContextNone, MappingBlockNone},
        {"plain subsystem", Make::Subsystem, 0, nullptr, {}, MappingContextNone, MappingBlockNone},
        {"subsystem code on a non-subsystem object", Make::Plain, 140, "SubSystem", {},
         MappingContextNone, MappingBlockNone},
        {"null block", Make::Null, 0, nullptr, {}, MappingContextNone, MappingBlockNone},
    };
    // clang-format on

    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The counter gives each row its own block name, since all rows add to the same root
        // graph.
        const std::string name = "b" + std::to_string(n++);
        // Stays null for the Make::Null row, which is how the functions get their null input.
        const VQBlock* block = nullptr;
        switch (c.make) {
            case Make::Plain:
                block = &vqhost::addBlock(root_, c.typeCode, c.typeName, name);
                break;
            case Make::Subsystem:
                block = &vqhost::addSubsystem(root_, name);
                break;
            case Make::InjectorSubsystem: {
                SubsystemBlock& ss = vqhost::addSubsystem(root_, name);
                // The flag alone makes the difference between this row and the plain subsystem
                // row; both are built by addSubsystem.
                ss.injector = true;
                block = &ss;
                break;
            }
            // Nothing is built, so each function must answer false for null and both getters must
            // give their None value.
            case Make::Null:
                break;
        }
        for (const auto& [testName, test] : allTests()) {
            // A set holds a name at most once, so count is 0 or 1 and the comparison gives the
            // expected answer as a bool.
            EXPECT_EQ(c.holds.count(testName) == 1, test(block)) << testName;
        }
        // The two families exclude each other: no row expects both a context type and a block
        // type. A reference has only the first; ports and the injector subsystem have only the
        // second.
        EXPECT_EQ(c.contextType, GetMappingContextType(block));
        EXPECT_EQ(c.blockType, GetMappingBlockType(block));
    }
}

// Starts each row from a plain subsystem and changes one property, then asks all six kind
// functions. This shows both that the property is enough for its kind and that it does not leak
// into another.
TEST_F(BlockClassificationTest, SubsystemKindsReadTheSubsystemAndItsGraph) {
    struct Case {
        const char* label;
        // Runs on a subsystem that is already in the root graph, because several rows need its
        // inner graph.
        std::function<void(SubsystemBlock&)> arrange;
        std::set<std::string> holds;
    };
    const std::vector<std::pair<std::string, std::function<bool(const VQBlock*)>>> kinds = {
        {"Cond", BlockIsCondSS},         {"Iter", BlockIsIterSS},
        {"Fcn", BlockIsVornixFcn},       {"IRT", BlockIsIRTSS},
        {"Dataflow", BlockIsDataflowSS}, {"SelfModMask", BlockIsSelfModifiableMaskSS},
    };
    // The two IRT rows differ only in the second argument of setConfiguratorBlockMgr. A manager
    // that exists but holds no block does not make an IRT subsystem.
    const Case cases[] = {
        {"plain", [](SubsystemBlock&) {}, {}},
        // A single condition already makes a subsystem conditional.
        {"one condition",
         [](SubsystemBlock& ss) { ss.get_subsystem_graph()->setConditionCount(1); },
         {"Cond"}},
        {"two conditions",
         [](SubsystemBlock& ss) { ss.get_subsystem_graph()->setConditionCount(2); },
         {"Cond"}},
        {"iterator",
         [](SubsystemBlock& ss) {
             // The iterator block is added to the subsystem's own graph, not to root_, and then
             // registered there with setIteratorBlock.
             vqGraph* g = ss.get_subsystem_graph();
             g->setIteratorBlock(&vqhost::addBlock(g, 1, "ForIterator", "it"));
         },
         {"Iter"}},
        {"function block", [](SubsystemBlock& ss) { ss.vornixFunction = true; }, {"Fcn"}},
        {"IRT manager holding a block",
         [](SubsystemBlock& ss) { ss.get_subsystem_graph()->setConfiguratorBlockMgr(true, true); },
         {"IRT"}},
        {"IRT manager holding nothing",
         [](SubsystemBlock& ss) { ss.get_subsystem_graph()->setConfiguratorBlockMgr(true, false); },
         {}},
        {"dataflow", [](SubsystemBlock& ss) { ss.dataflow = true; }, {"Dataflow"}},
        {"self-modifiable mask",
         [](SubsystemBlock& ss) { ss.getPlatformInfo().maskSelfModifiable = true; },
         {"SelfModMask"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A new subsystem for each row keeps the flags set by earlier rows out of this one.
        SubsystemBlock& ss = vqhost::addSubsystem(root_, "ss" + std::to_string(n++));
        c.arrange(ss);
        for (const auto& [kindName, kind] : kinds) {
            EXPECT_EQ(c.holds.count(kindName) == 1, kind(&ss)) << kindName;
        }
    }
}

// The mask property is read from the platform info of a block of any type, unlike the other kinds.
// The same port is asked before and after the flag is set, so the flag alone changes the answer.
TEST_F(BlockClassificationTest, SelfModifiableMaskIsReadFromAnyBlock) {
    VQBlock& port = vqhost::addBlock(root_, 165, "ObserverPort", "p");
    EXPECT_FALSE(BlockIsSelfModifiableMaskSS(&port));
    port.getPlatformInfo().maskSelfModifiable = true;
    EXPECT_TRUE(BlockIsSelfModifiableMaskSS(&port));
}

TEST_F(BlockClassificationTest, SubsystemKindsOfANonSubsystemObjectAnswerFalse) {
    // Carries the subsystem code but is no SubsystemBlock: must not be treated as one.
    VQBlock& fake = vqhost::addBlock(root_, 140, "SubSystem", "fake");
    // BlockIsSelfModifiableMaskSS is left out on purpose of this loop's claim: it also answers for
    // blocks that are no subsystems, as the test above shows.
    for (auto kind : {BlockIsCondSS, BlockIsIterSS, BlockIsVornixFcn, BlockIsIRTSS, BlockIsDataflowSS}) {
        EXPECT_FALSE(kind(&fake));
        EXPECT_FALSE(kind(nullptr));
    }
}

// Letter case and trailing blanks count, and empty or null text gives the Unknown value instead of
// failing.
TEST(TypeNames, ParsersMatchNamesExactlyAndAnswerZeroOtherwise) {
    EXPECT_EQ(StateActivityLeaf, getStateActivityType("Leaf"));
    EXPECT_EQ(StateActivitySelf, getStateActivityType("Self"));
    EXPECT_EQ(StateActivityUnknown, getStateActivityType("self"));
    EXPECT_EQ(StateActivityUnknown, getStateActivityType("Leaf "));
    EXPECT_EQ(StateActivityUnknown, getStateActivityType(""));
    EXPECT_EQ(StateActivityUnknown, getStateActivityType(nullptr));

    EXPECT_EQ(QFDataParameter, getQFDataType("Parameter"));
    EXPECT_EQ(QFDataLocal, getQFDataType("Local"));
    EXPECT_EQ(QFDataUnknown, getQFDataType(""));
    EXPECT_EQ(QFDataUnknown, getQFDataType("local"));

    EXPECT_EQ(ElementTypeQFState, getElementType("QFState"));
    EXPECT_EQ(ElementTypeMessage, getElementType("Message"));
    // A near miss of "Model" is not accepted as a short form.
    EXPECT_EQ(ElementTypeUnknown, getElementType("Mdl"));
}

TEST(TypeNames, NamesRoundTripThroughTheParsersAndOutOfRangeValuesHaveNoName) {
    // Values 0 to 7 are the ones with a name; 8 is checked below as the first without. The round
    // trip is weak for 0, since a text that is no name parses to 0 as well.
    for (int v = 0; v <= 7; ++v) {
        EXPECT_EQ(v, getElementType(getElementTypeName(static_cast<ElementType>(v)))) << v;
    }
    for (int v = 0; v <= 3; ++v) {
        EXPECT_EQ(v, getStateActivityType(getStateActivityTypeName(static_cast<StateActivityType>(v)))) << v;
    }
    for (int v = 0; v <= 2; ++v) {
        EXPECT_EQ(v, getQFDataType(getQFDataTypeName(static_cast<QFDataType>(v)))) << v;
    }
    EXPECT_STREQ("Outport", getElementTypeName(ElementTypeOutport));
    EXPECT_STREQ("Child", getStateActivityTypeName(StateActivityChild));
    // The answer must be an empty text and not null: EXPECT_STREQ treats the two as different.
    // Values are tried both past the end and below zero.
    EXPECT_STREQ("", getElementTypeName(static_cast<ElementType>(8)));
    EXPECT_STREQ("", getStateActivityTypeName(static_cast<StateActivityType>(-1)));
    EXPECT_STREQ("", getQFDataTypeName(static_cast<QFDataType>(3)));
}

// Each localized-name call with the catalog key it must read; values without a key have no text.
struct LocalizedCase {
    const char* label;
    // Deferred on purpose: the test runs it twice, before and after the catalog text is changed,
    // and compares the answers.
    std::function<std::u16string()> call;
    const char* key;  // null: the answer is empty
};

// Lists the calls by number instead of by enumerator, so values just outside each range stand
// beside the valid ones.
std::vector<LocalizedCase> localizedCases() {
    // The calls run after this function has returned, so [=] must copy these cast helpers into
    // them. Capturing by reference would leave dangling references.
    auto ctx = [](int v) { return static_cast<MappingContextType>(v); };
    // The enum type picks the overload of GetContextMdlTypeStr. The number 3 shows the difference:
    // as a context type it has no text, as a block type it gives "InjectorModel".
    auto blk = [](int v) { return static_cast<MappingBlockType>(v); };
    auto ss = [](int v) { return static_cast<CheckSubsystemType>(v); };
    auto act = [](int v) { return static_cast<StateActivityType>(v); };
    return {
        {"context 1", [=] { return GetMappingContextTypeStr(ctx(1)); }, "Observer"},
        {"context 2", [=] { return GetMappingContextTypeStr(ctx(2)); }, "Injector"},
        {"context 0", [=] { return GetMappingContextTypeStr(ctx(0)); }, nullptr},
        {"context 3", [=] { return GetMappingContextTypeStr(ctx(3)); }, nullptr},
        {"block 1", [=] { return GetMappingBlockTypeStr(blk(1)); }, "ObserverPort"},
        {"block 2", [=] { return GetMappingBlockTypeStr(blk(2)); }, "InjectorInport"},
        {"block 3", [=] { return GetMappingBlockTypeStr(blk(3)); }, "InjectorOutport"},
        {"block 4", [=] { return GetMappingBlockTypeStr(blk(4)); }, "InjectorSubsystem"},
        {"block 0", [=] { return GetMappingBlockTypeStr(blk(0)); }, nullptr},
        {"block 5", [=] { return GetMappingBlockTypeStr(blk(5)); }, nullptr},
        {"context model of context 1", [=] { return GetContextMdlTypeStr(ctx(1)); }, "ObserverModel"},
        {"context model of context 2", [=] { return GetContextMdlTypeStr(ctx(2)); }, "InjectorModel"},
        {"context model of context 3", [=] { return GetContextMdlTypeStr(ctx(3)); }, nullptr},
        {"context model of block 1", [=] { return GetContextMdlTypeStr(blk(1)); }, "ObserverModel"},
        {"context model of block 2", [=] { return GetContextMdlTypeStr(blk(2)); }, "InjectorModel"},
        {"context model of block 3", [=] { return GetContextMdlTypeStr(blk(3)); }, "InjectorModel"},
        {"context model of block 4", [=] { return GetContextMdlTypeStr(blk(4)); }, "InjectorModel"},
        {"context model of block 0", [=] { return GetContextMdlTypeStr(blk(0)); }, nullptr},
        {"context model of block -1", [=] { return GetContextMdlTypeStr(blk(-1)); }, nullptr},
        {"context model of block 5", [=] { return GetContextMdlTypeStr(blk(5)); }, nullptr},
        {"subsystem 1", [=] { return getInvalidSSTypeStrFromSSType(ss(1)); }, "ConditionalSubsystem"},
        {"subsystem 2", [=] { return getInvalidSSTypeStrFromSSType(ss(2)); }, "IteratorSubsystem"},
        {"subsystem 3", [=] { return getInvalidSSTypeStrFromSSType(ss(3)); }, "VornixFunction"},
        {"subsystem 4", [=] { return getInvalidSSTypeStrFromSSType(ss(4)); }, "IRTSubsystem"},
        {"subsystem 5", [=] { return getInvalidSSTypeStrFromSSType(ss(5)); }, "DataflowSubsystem"},
        {"subsystem 6", [=] { return getInvalidSSTypeStrFromSSType(ss(6)); },
         "SelfModifiableMaskedSubsystem"},
        {"subsystem 0", [=] { return getInvalidSSTypeStrFromSSType(ss(0)); }, nullptr},
        {"subsystem 7", [=] { return getInvalidSSTypeStrFromSSType(ss(7)); }, nullptr},
        {"activity 1", [=] { return getStateActivityTypeMsgStr(act(1)); }, "SelfActivity"},
        {"activity 2", [=] { return getStateActivityTypeMsgStr(act(2)); }, "ChildActivity"},
        {"activity 3", [=] { return getStateActivityTypeMsgStr(act(3)); }, "LeafActivity"},
        {"activity 0", [=] { return getStateActivityTypeMsgStr(act(0)); }, nullptr},
        {"activity 4", [=] { return getStateActivityTypeMsgStr(act(4)); }, nullptr},
    };
}

// Reads each text twice: as shipped, then with the catalog entry replaced. The second read would
// fail for a text fixed in the library or kept from the first call.
TEST_F(BlockClassificationTest, LocalizedNamesAreTheCatalogTextsOfTheirKeys) {
    for (const auto& c : localizedCases()) {
        SCOPED_TRACE(c.label);
        // Without a key there is no catalog entry to replace, so the empty answer is the whole
        // check.
        if (c.key == nullptr) {
            EXPECT_EQ(u"", c.call());
            continue;
        }
        const std::u16string shipped = c.call();
        // An unknown key comes back as "Catalog:Key"; the shipped catalog must word every key.
        EXPECT_FALSE(shipped.empty());
        EXPECT_EQ(std::u16string::npos, shipped.find(u"Vornix:ZqkBlkMap:"));
        // And the answer follows the catalog, not a text of the library's own.
        vqhost::setCatalogText(kBlkMapMessageCatalog, c.key, u"<" + std::u16string(shipped) + u">");
        // Overrides stay in force from row to row. "ObserverModel" is used by two rows, so the
        // second reads the text already wrapped as "<...>" and expects "<<...>>"; the comparison
        // holds because it starts from the text just read.
        EXPECT_EQ(u"<" + shipped + u">", c.call());
    }
}

// The four overrides differ from one another, so a mix-up between kind name and model name shows,
// and the checks do not hang on shipped wording.
TEST_F(BlockClassificationTest, BlockFormsNameTheKindOfTheBlock) {
    vqhost::setCatalogText(kBlkMapMessageCatalog, "Injector", u"Inj");
    vqhost::setCatalogText(kBlkMapMessageCatalog, "InjectorModel", u"InjMdl");
    vqhost::setCatalogText(kBlkMapMessageCatalog, "InjectorOutport", u"InjOut");
    vqhost::setCatalogText(kBlkMapMessageCatalog, "InjectorSubsystem", u"InjSS");

    const VQBlock& ref = vqhost::addBlock(root_, 165, "InjectorReference", "ref");
    const VQBlock& out = vqhost::addBlock(root_, 165, "InjectorOutport", "out");
    SubsystemBlock& ss = vqhost::addSubsystem(root_, "ss");
    ss.injector = true;
    // Belongs to neither family, so it has no model name.
    const VQBlock& other = vqhost::addBlock(root_, 1, "Gain", "gain");

    EXPECT_EQ(u"Inj", GetMappingContextTypeStrFromBlock(&ref));
    EXPECT_EQ(u"InjMdl", GetContextMdlTypeStrFromContextBlock(&ref));
    EXPECT_EQ(u"InjOut", GetMappingBlockTypeStrFromBlock(&out));
    // The port and the reference lead to the same model text by different routes: one through its
    // mapping block type, the other through its context type.
    EXPECT_EQ(u"InjMdl", GetContextMdlTypeStrFromMappingBlock(&out));
    EXPECT_EQ(u"InjSS", GetMappingBlockTypeStrFromBlock(&ss));
    EXPECT_EQ(u"InjMdl", GetContextMdlTypeStrFromMappingBlock(&ss));

    // A block of the other family, of no kind, or no block at all has no name of that family.
    EXPECT_EQ(u"", GetMappingBlockTypeStrFromBlock(&ref));
    EXPECT_EQ(u"", GetMappingContextTypeStrFromBlock(&out));
    EXPECT_EQ(u"", GetContextMdlTypeStrFromContextBlock(&out));
    EXPECT_EQ(u"", GetContextMdlTypeStrFromMappingBlock(&other));
    // Null has no kind, and a value of no kind has the empty text.
    EXPECT_EQ(u"", GetMappingContextTypeStrFromBlock(nullptr));
}

}  // namespace
}  // namespace zqk::blkmap

// The five element kinds: their strings, pooled factories, copies, construction
// from live host objects and the earlier outport string format.
#include <gtest/gtest.h>

#include <boost/lexical_cast.hpp>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "registry/blkmap_manager_impl.hpp"
#include "vq/builder.hpp"
#include "vq/diagram.hpp"
#include "vq/graph.hpp"
#include "zqk/blkmap/blkmap_manager.hpp"
#include "zqk/blkmap/hier_block.hpp"
#include "zqk/blkmap/hier_model.hpp"
#include "zqk/blkmap/hier_outport.hpp"
#include "zqk/blkmap/hier_qf_data.hpp"
#include "zqk/blkmap/hier_qf_state.hpp"

namespace zqk::blkmap {
namespace {

// Answers a reference into the live pool, so the sizes and look-ups of a test see the pool as it
// is at that moment, not a copy taken earlier.
HierElementPool& elementPool() { return BlkMapManager::getInstance()->getImpl()->hierElementPool; }

// The pools are process-wide, so the checks at the end apply to what this test still holds. Locals
// of a test body are gone by then, but an element kept in a fixture member would still be alive
// and fail them.
class ElementKindsTest : public ::testing::Test {
protected:
    void SetUp() override { vqhost::resetHost(); }
    void TearDown() override {
        // Both pools are looked at before the host is reset, so a failure shows what the test body
        // itself left behind.
        EXPECT_TRUE(BlkMapManager::getInstance()->isBlockNodeMapEmpty());
        EXPECT_TRUE(elementPool().empty());
        vqhost::resetHost();
    }
};

// Keeps the order of the node list, outermost first: an element over "top:6|ref" built from host
// objects gives {"top:6", "ref"}.
std::vector<std::string> nodeStrs(const HierElement& e) {
    std::vector<std::string> out;
    for (const auto& n : e.getBlockNodes()) out.push_back(n->getBlockNodeStr());
    return out;
}

// ---------------------------------------------------------------------------
// Strings and pooled factories

struct KindCase {
    const char* label;
    // A callable, not a ready element: nothing is pooled until the case runs, and a test can call
    // it again to see whether the second call hits the same element.
    std::function<std::shared_ptr<HierElement>()> make;
    ElementType type;
    // Made up of the kind's prefix, the block node string and specStr, as in "OPT|" + "top:5" +
    // "|1".
    std::string fullStr;
    // Empty for models and blocks, which add nothing after the block node string.
    std::string specStr;
    // The kind's own fields, as the accessors answer them.
    std::function<void(const HierElement&)> checkFields;
};

// The expected strings are written out as literals instead of being put together with the
// construct functions, so a mistake shared by a builder and its element would still show.
std::vector<KindCase> kindCases() {
    // The index is captured by value because the check outlives this call. The cast to a reference
    // throws std::bad_cast for an element of another kind, so the check covers the dynamic type
    // too.
    auto outport = [](int index) {
        return [index](const HierElement& e) {
            EXPECT_EQ(dynamic_cast<const HierOutport&>(e).getMappedPortIndex(), index);
        };
    };
    // cqid comes in by reference, often from a temporary; the inner lambda holds its own copy, so
    // nothing dangles when the check runs later.
    auto state = [](const std::string& cqid, StateActivityType act) {
        return [cqid, act](const HierElement& e) {
            const auto& s = dynamic_cast<const HierQFState&>(e);
            EXPECT_EQ(s.getCQID(), cqid);
            EXPECT_EQ(s.getStateActType(), act);
        };
    };
    auto data = [](const std::string& cqid) {
        return
            [cqid](const HierElement& e) { EXPECT_EQ(dynamic_cast<const HierQFData&>(e).getCQID(), cqid); };
    };
    // Models and blocks have no fields to check, yet the callable must be there: calling an empty
    // std::function throws.
    auto none = [](const HierElement&) {};
    // Outport strings carry the index plus one: 0 gives "|1", 4 gives "|5", -1 gives "|0" and -5
    // gives "|-4". Three state rows share the full string "QFS|top:5|Unknown|3"; they don't meet
    // in the pool, since a loop that drops its element at the end of each round lets it die before
    // the next row.
    return {
        {"model", [] { return HierModel::getOrCreateHierModel("top:5"); }, ElementTypeModel, "MDL|top:5", "",
         none},
        {"model behind a reference", [] { return HierModel::getOrCreateHierModel("top:5|ref"); },
         ElementTypeModel, "MDL|top:5|ref", "", none},
        {"block", [] { return HierBlock::getOrCreateHierBlock("top:5"); }, ElementTypeBlock, "BLK|top:5", "",
         none},
        {"outport 0", [] { return HierOutport::getOrCreateHierOutport("top:5", 0); }, ElementTypeOutport,
         "OPT|top:5|1", "|1", outport(0)},
        {"outport 4", [] { return HierOutport::getOrCreateHierOutport("top:5:9", 4); }, ElementTypeOutport,
         "OPT|top:5:9|5", "|5", outport(4)},
        {"outport -1", [] { return HierOutport::getOrCreateHierOutport("top:5", -1); }, ElementTypeOutport,
         "OPT|top:5|0", "|0", outport(-1)},
        {"outport -5", [] { return HierOutport::getOrCreateHierOutport("top:5", -5); }, ElementTypeOutport,
         "OPT|top:5|-4", "|-4", outport(-5)},
        // The port number wraps in 32 bits instead of overflowing.
        {"outport INT_MAX", [] { return HierOutport::getOrCreateHierOutport("top:5", INT_MAX); },
         ElementTypeOutport, "OPT|top:5|-2147483648", "|-2147483648", outport(INT_MAX)},
        {"state leaf", [] { return HierQFState::getOrCreateHierQFState("top:5", "17", StateActivityLeaf); },
         ElementTypeQFState, "QFS|top:5|Leaf|17", "|Leaf|17", state("17", StateActivityLeaf)},
        {"state child",
         [] { return HierQFState::getOrCreateHierQFState("top:5:9", "17", StateActivityChild); },
         ElementTypeQFState, "QFS|top:5:9|Child|17", "|Child|17", state("17", StateActivityChild)},
        {"state self", [] { return HierQFState::getOrCreateHierQFState("top:5", "3", StateActivitySelf); },
         ElementTypeQFState, "QFS|top:5|Self|3", "|Self|3", state("3", StateActivitySelf)},
        {"state unknown",
         [] { return HierQFState::getOrCreateHierQFState("top:5", "3", StateActivityUnknown); },
         ElementTypeQFState, "QFS|top:5|Unknown|3", "|Unknown|3", state("3", StateActivityUnknown)},
        // An activity without a name is the unknown activity, in the fields and in the string.
        {"state activity 9",
         [] { return HierQFState::getOrCreateHierQFState("top:5", "3", static_cast<StateActivityType>(9)); },
         ElementTypeQFState, "QFS|top:5|Unknown|3", "|Unknown|3", state("3", StateActivityUnknown)},
        {"state activity -1",
         [] { return HierQFState::getOrCreateHierQFState("top:5", "3", static_cast<StateActivityType>(-1)); },
         ElementTypeQFState, "QFS|top:5|Unknown|3", "|Unknown|3", state("3", StateActivityUnknown)},
        {"data", [] { return HierQFData::getOrCreateHierQFData("top:5", "17"); }, ElementTypeQFData,
         "QFD|top:5|17", "|17", data("17")},
        {"data 23", [] { return HierQFData::getOrCreateHierQFData("top:5:9", "23"); }, ElementTypeQFData,
         "QFD|top:5:9|23", "|23", data("23")},
    };
}

TEST_F(ElementKindsTest, FactoriesAnswerOnePooledElementPerFullString) {
    for (const KindCase& c : kindCases()) {
        SCOPED_TRACE(c.label);
        // Held for the whole round. The pool does not keep elements alive, so without this pointer
        // the second make() below would build a new element instead of finding this one.
        std::shared_ptr<HierElement> e = c.make();
        ASSERT_TRUE(e);
        EXPECT_EQ(e->getHierElementType(), c.type);
        EXPECT_EQ(e->getHierElementStr(), c.fullStr);
        EXPECT_EQ(e->getHierElementSpecStr(), c.specStr);
        c.checkFields(*e);
        EXPECT_EQ(e->getSPtrFromSelf(), e);
        EXPECT_TRUE(elementPool().contains(e.get()));
        // A hit must answer the same object, not merely one with an equal string; shared_ptr
        // equality compares addresses.
        EXPECT_EQ(c.make(), e);
        // The element is listed once in each of its nodes.
        for (const auto& node : e->getBlockNodes()) {
            std::size_t listed = 0;
            // The entries are weak pointers. Each comparison adds 0 or 1, so a double entry would
            // count as 2 and a missing one as 0.
            for (const auto& w : node->getHierElems()) listed += w.lock() == e;
            EXPECT_EQ(listed, 1u) << node->getBlockNodeStr();
        }
    }
}

// The static builders give the pool key without making an element, so they must spell exactly what
// getHierElementStr() answers, or a look-up would miss an element that is there.
TEST_F(ElementKindsTest, StringBuildersMatchTheElementsTheyKey) {
    EXPECT_EQ(HierModel::constructHierModelStr("top:5|ref"), "MDL|top:5|ref");
    EXPECT_EQ(HierBlock::constructHierBlockStr("top:5:9"), "BLK|top:5:9");
    EXPECT_EQ(HierOutport::constructHierOutportStr("top:5:9", 1), "OPT|top:5:9|2");
    EXPECT_EQ(HierQFState::constructHierQFStateStr("top:5:9", "17", StateActivityChild),
              "QFS|top:5:9|Child|17");
    EXPECT_EQ(HierQFData::constructHierQFDataStr("top:5:9", "23"), "QFD|top:5:9|23");
    EXPECT_EQ(HierModel::constructHierModelSpecStr(), "");
    EXPECT_EQ(HierBlock::constructHierBlockSpecStr(), "");
    // The low end does not wrap: INT_MIN plus one is -2147483647. Only INT_MAX wraps.
    EXPECT_EQ(HierOutport::constructHierOutportSpecStr(INT_MIN), "|-2147483647");
}

TEST_F(ElementKindsTest, KindsWithTheSameBlockNodeStringAreDifferentElementsOverSharedNodes) {
    std::vector<std::shared_ptr<HierElement>> all = {
        HierModel::getOrCreateHierModel("top:5"),
        HierBlock::getOrCreateHierBlock("top:5"),
        HierOutport::getOrCreateHierOutport("top:5", 0),
        HierQFState::getOrCreateHierQFState("top:5", "17", StateActivityLeaf),
        HierQFData::getOrCreateHierQFData("top:5", "17"),
    };
    // Compares each pair once by starting j after i: ten pairs for five elements.
    for (std::size_t i = 0; i < all.size(); ++i) {
        for (std::size_t j = i + 1; j < all.size(); ++j) EXPECT_NE(all[i], all[j]);
        // The lists hold shared pointers, so equality here means the very same node objects, not
        // just nodes with equal strings.
        EXPECT_EQ(all[i]->getBlockNodes(), all[0]->getBlockNodes());
        EXPECT_EQ(all[i]->getBlockNodeStr(), "top:5");
    }
    EXPECT_EQ(all[0]->getBlockNodes()[1]->getHierElems().size(), all.size());
}

TEST_F(ElementKindsTest, ADeadElementIsMadeAnew) {
    // The factory's result is a temporary, and only a weak pointer is kept, so the element dies at
    // the end of this statement.
    std::weak_ptr<HierElement> first = HierQFData::getOrCreateHierQFData("top:5", "17");
    EXPECT_TRUE(first.expired());
    // The dying element has to take its pool entry with it; a stale entry would still count here.
    EXPECT_TRUE(elementPool().empty());
    auto again = HierQFData::getOrCreateHierQFData("top:5", "17");
    EXPECT_EQ(again->getHierElementStr(), "QFD|top:5|17");
}

// ---------------------------------------------------------------------------
// Copies

TEST_F(ElementKindsTest, ClonesKeepKindAndFieldsButStayOutsideThePoolAndTheNodes) {
    for (const KindCase& c : kindCases()) {
        SCOPED_TRACE(c.label);
        std::shared_ptr<HierElement> pooled = c.make();
        const std::size_t pooledCount = elementPool().size();
        // Taken before the clone is made, as the baseline for the checks during and after the
        // clone's life.
        const std::size_t listed = pooled->getBlockNodes().back()->getHierElems().size();
        {
            // clone() hands over a raw pointer that the caller owns. The inner scope ends the
            // copy's life before the last checks of the round.
            std::unique_ptr<HierElement> copy(pooled->clone());
            // typeid on a dereferenced polymorphic object gives the dynamic type, so a clone
            // sliced to a base class would fail.
            EXPECT_EQ(typeid(*copy), typeid(*pooled));
            EXPECT_EQ(copy->getHierElementType(), c.type);
            EXPECT_EQ(copy->getHierElementStr(), c.fullStr);
            EXPECT_EQ(copy->getHierElementSpecStr(), c.specStr);
            c.checkFields(*copy);
            EXPECT_FALSE(copy->getSPtrFromSelf());
            EXPECT_FALSE(elementPool().contains(copy.get()));
            EXPECT_EQ(copy->getBlockNodes(), pooled->getBlockNodes());
            EXPECT_EQ(pooled->getBlockNodes().back()->getHierElems().size(), listed);
        }
        EXPECT_EQ(elementPool().size(), pooledCount);
        // The count must also hold once the copy is destroyed: its destructor must not remove the
        // original's entry from nodes they share.
        EXPECT_EQ(pooled->getBlockNodes().back()->getHierElems().size(), listed);
        // The same goes for the pool: the copy has the original's full string, and its death must
        // not drop the entry kept under that string.
        EXPECT_EQ(c.make(), pooled);
    }
}

TEST_F(ElementKindsTest, ConstructedElementsAreNotPooled) {
    HierOutport direct("top:5", 2);
    EXPECT_EQ(direct.getHierElementStr(), "OPT|top:5|3");
    EXPECT_FALSE(direct.getSPtrFromSelf());
    EXPECT_FALSE(elementPool().contains(&direct));
    // Its nodes are the pooled ones all the same.
    auto block = HierBlock::getOrCreateHierBlock("top:5");
    EXPECT_EQ(direct.getBlockNodes(), block->getBlockNodes());
}

// ---------------------------------------------------------------------------
// Elements from live host objects

class LiveElementKindsTest : public ElementKindsTest {
protected:
    void SetUp() override {
        // Has to come first, because it resets the host; run after the models below are made, it
        // would reset them too.
        ElementKindsTest::SetUp();
        VQRootBD& top = vqhost::newModel("top");
        ref_ = &vqhost::newModel("ref");
        SubsystemBlock& sub = vqhost::addSubsystem(top.getRootGraph(), "Sub", true, "5");
        // The chart "9" sits inside subsystem "5" of top, which the tests below spell "top:5:9".
        chart_ = &vqhost::addBlock(sub.getChildGraph(), 1, "Chart", "Chart", "9");
        // Gives the chart a port at index 1, which the outport test asks for.
        chart_->setNumOutputPorts(3);
        // Block "6" of top refers to model "ref", so paths through it read "top:6|ref" and, for
        // the gain inside, "top:6|ref:7".
        mdlRef_ = &vqhost::addModelRef(top.getRootGraph(), "Ref", "ref", "6");
        inner_ = &vqhost::addBlock(ref_->getRootGraph(), 1, "Gain", "Gain", "7");
    }

    // Plain pointers to objects of the host; the fixture never deletes them, and they are set
    // afresh for each test.
    VQRootBD* ref_ = nullptr;
    VQBlock* chart_ = nullptr;
    VQBlock* mdlRef_ = nullptr;
    VQBlock* inner_ = nullptr;
};

TEST_F(LiveElementKindsTest, PathConstructorsSpellTheGrammarWithUnpooledNodes) {
    const std::vector<VQBlock*> none;
    // The path lists the model reference blocks passed on the way down. It is empty for the chart,
    // which lies in the top model itself.
    const std::vector<VQBlock*> viaRef = {mdlRef_};

    HierModel model(viaRef, ref_);
    EXPECT_EQ(model.getHierElementStr(), "MDL|top:6|ref");
    EXPECT_EQ(nodeStrs(model), (std::vector<std::string>{"top:6", "ref"}));

    HierBlock block(viaRef, inner_);
    EXPECT_EQ(block.getHierElementStr(), "BLK|top:6|ref:7");
    // The last node leads back to the exact block passed in, not to one found again by its string.
    EXPECT_EQ(block.getBlockNodes().back()->getVQObj(), inner_);

    HierQFState state(none, chart_, "17", StateActivityChild);
    EXPECT_EQ(state.getHierElementStr(), "QFS|top:5:9|Child|17");
    EXPECT_EQ(state.getStateActType(), StateActivityChild);

    HierQFData data(none, chart_, "23");
    EXPECT_EQ(data.getHierElementStr(), "QFD|top:5:9|23");
    EXPECT_EQ(data.getCQID(), "23");

    for (const HierElement* e : std::vector<const HierElement*>{&model, &block, &state, &data}) {
        EXPECT_FALSE(e->getSPtrFromSelf());
        for (const auto& node : e->getBlockNodes()) EXPECT_FALSE(node->getSPtrFromSelf());
    }
    // Checked while all four elements are still alive, so an empty map means their nodes never
    // entered it.
    EXPECT_TRUE(BlkMapManager::getInstance()->isBlockNodeMapEmpty());
}

TEST_F(LiveElementKindsTest, AnOutportFromAPortEndsAtItsOwningBlock) {
    vqPort* port = chart_->getOutputPort(1);
    HierOutport outport(std::vector<VQBlock*>{}, port);
    // Port indices count from zero and the string from one, so index 1 is written "|2".
    EXPECT_EQ(outport.getHierElementStr(), "OPT|top:5:9|2");
    EXPECT_EQ(outport.getMappedPortIndex(), 1);

    // Without the owner flag the port names no block: the path alone is left.
    port->setFlags(0);
    HierOutport orphan(std::vector<VQBlock*>{mdlRef_}, port);
    // Only the reference block's node remains. The port index is still read from the port.
    EXPECT_EQ(orphan.getBlockNodeStr(), "top:6");
    EXPECT_EQ(orphan.getMappedPortIndex(), 1);

    HierOutport noPort(std::vector<VQBlock*>{}, nullptr);
    // With no path and no port the block node string is empty, which leaves two bars side by side,
    // and the index falls back to 0, written "|1".
    EXPECT_EQ(noPort.getHierElementStr(), "OPT||1");
    EXPECT_TRUE(noPort.getBlockNodes().empty());
}

// ---------------------------------------------------------------------------
// The earlier outport string format

struct LegacyCase {
    std::string input;
    const char* mdlName;  // null: the plain parser
    std::string fullStr;  // empty: bad_lexical_cast
    // Not compared for rows that throw or that expect "UNK|".
    int portIndex;
};

TEST_F(ElementKindsTest, LegacyOutportStringsParseOrThrowWithoutPooling) {
    // The text before the first "|" is ignored, as "X|top:5|1" shows, and the text after the last
    // one is the port number, one above the index: "-3" gives -4, and -2147483648 wraps to
    // INT_MAX. A model name goes before the first node only: "5|ref:7" in top becomes
    // "top:5|ref:7". The number must fill its field: blanks, a lone sign, an empty field and
    // 2147483648, one past the int range, all throw.
    const std::vector<LegacyCase> cases = {
        {"", nullptr, "UNK|", 0},
        {"", "top", "UNK|", 0},
        {"OPT|top:5:9|2", nullptr, "OPT|top:5:9|2", 1},
        {"OPT|5:9|3", "top", "OPT|top:5:9|3", 2},
        {"X|top:5|1", nullptr, "OPT|top:5|1", 0},
        {"OPT|top:5|+3", nullptr, "OPT|top:5|3", 2},
        {"OPT|top:5|-3", nullptr, "OPT|top:5|-3", -4},
        {"OPT|top:5|0", nullptr, "OPT|top:5|0", -1},
        {"OPT|top:5|ref:7|4", nullptr, "OPT|top:5|ref:7|4", 3},
        {"OPT|5|ref:7|4", "top", "OPT|top:5|ref:7|4", 3},
        // One "|": the number follows it and the block node string runs to the end.
        {"A|5", nullptr, "OPT|5|5", 4},
        // No "|": the whole string is both.
        {"7", nullptr, "OPT|7|7", 6},
        {"7", "top", "OPT|top:7|7", 6},
        {"OPT|top:5|-2147483648", nullptr, "OPT|top:5|-2147483648", INT_MAX},
        {"OPT|top:5|x", nullptr, "", 0},
        {"OPT|top:5|", nullptr, "", 0},
        {"OPT|top:5| 1", nullptr, "", 0},
        {"OPT|top:5|1 ", nullptr, "", 0},
        {"OPT|top:5|1.0", nullptr, "", 0},
        {"OPT|top:5|2147483648", nullptr, "", 0},
        {"OPT|top:5|+", nullptr, "", 0},
        {"OPT|5|x", "top", "", 0},
        {"top:5", nullptr, "", 0},
    };
    for (const LegacyCase& c : cases) {
        SCOPED_TRACE(c.input + (c.mdlName ? std::string(" in ") + c.mdlName : std::string()));
        // Wrapped in a lambda so that the call runs inside EXPECT_THROW for the bad rows and as an
        // ordinary call for the others.
        auto parse = [&] {
            return c.mdlName ? HierOutport::legacyGetOrCreateHierOutportRawBlockNodeStr(c.input, c.mdlName)
                             : HierOutport::legacyGetOrCreateHierOutport(c.input);
        };
        if (c.fullStr.empty()) {
            EXPECT_THROW(parse(), boost::bad_lexical_cast);
            // The element of the previous round is already dead here, so anything found in the
            // pools was put there by the parse that threw.
            EXPECT_TRUE(elementPool().empty());
            EXPECT_TRUE(BlkMapManager::getInstance()->isBlockNodeMapEmpty());
            continue;
        }
        std::shared_ptr<HierElement> e = parse();
        ASSERT_TRUE(e);
        EXPECT_EQ(e->getHierElementStr(), c.fullStr);
        if (c.fullStr == "UNK|") {
            // The empty input answers the shared unknown element; e keeps it alive, so the factory
            // must find this same object.
            EXPECT_EQ(e, HierElement::getOrCreateHierElement());
        } else {
            EXPECT_EQ(dynamic_cast<const HierOutport&>(*e).getMappedPortIndex(), c.portIndex);
            EXPECT_EQ(e->getSPtrFromSelf(), e);
        }
    }
}

}  // namespace
}  // namespace zqk::blkmap

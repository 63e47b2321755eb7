/*
 * Checks how a block node string such as "top:5|ref:7" turns into a list of nodes, how elements,
 * copies and nodes share their lifetimes, and how an element answers questions about the loaded
 * models. Nodes are shared through a pool and look their host object up when they are made, so the
 * order in which models and elements are created matters in many tests. Later tests run on a small
 * set of loaded models and use case tables that pair a path and a start node with the expected
 * string.
 */
#include "zqk/blkmap/hier_element.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "element/node_count_hint.hpp"
#include "element_fixture.hpp"
#include "reference/regex_forms.hpp"
#include "vq/builder.hpp"
#include "vq/diagram.hpp"
#include "vq/graph.hpp"
#include "zqk/blkmap/blkmap_manager.hpp"
#include "zqk/blkmap/block_node.hpp"

namespace zqk::blkmap::test {
namespace {

// Short names for the tables below: a node string without a colon is a model node, one with a
// colon a block node.
constexpr BlockNodeKind M = BlockNodeKindModel;
constexpr BlockNodeKind B = BlockNodeKindBlock;

using HierElementTest = ElementTest;

// ---------------------------------------------------------------------------
// Node lists of block node strings

struct NodeListCase {
    std::string blockNodeStr;
    std::vector<std::string> nodes;
    std::vector<BlockNodeKind> kinds;
};

// Builds a path of numbered levels with a crossing into a new model after each multiple of
// hopsEvery, which must not be zero. With 5 levels and 2 it gives "top:1:2|ref2:3:4|ref4:5"; the
// last level gets no crossing, so the path ends in a block.
std::string deepString(int levels, int hopsEvery) {
    std::string s = "top";
    for (int i = 1; i <= levels; ++i) {
        s += ":" + std::to_string(i);
        if (i % hopsEvery == 0 && i < levels) s += "|ref" + std::to_string(i);
    }
    return s;
}

std::vector<NodeListCase> nodeListCases() {
    // The bar separates segments, and within a segment each colon followed by text adds a longer
    // prefix as a node. An empty segment still gives one model node with an empty string, a
    // segment of colons alone gives none, and a trailing colon adds nothing. Colons in a row do
    // not split: "top::9" has no node "top:".
    std::vector<NodeListCase> cases = {
        {"top", {"top"}, {M}},
        {"top:5:9|ref:7", {"top", "top:5", "top:5:9", "ref", "ref:7"}, {M, B, B, M, B}},
        {"top:5|ref", {"top", "top:5", "ref"}, {M, B, M}},
        {"top|ref:7", {"top", "ref", "ref:7"}, {M, M, B}},
        {"", {""}, {M}},
        {":", {}, {}},
        {"::", {}, {}},
        {"|", {"", ""}, {M, M}},
        {"a||b", {"a", "", "b"}, {M, M, M}},
        {"|top", {"", "top"}, {M, M}},
        {"top|", {"top", ""}, {M, M}},
        {"top::9", {"top", "top::9"}, {M, B}},
        {":5", {":5"}, {B}},
        {":5:6", {":5", ":5:6"}, {B, B}},
        {"a:", {"a"}, {M}},
        {"a:|b", {"a", "b"}, {M, M}},
        {"a::b:c", {"a", "a::b", "a::b:c"}, {M, B, B}},
        {"top:5:", {"top", "top:5"}, {M, B}},
    };

    // A long path: one node per level plus one model node per crossing.
    NodeListCase deep{deepString(300, 7), {}, {}};
    // Builds the expected list by hand beside the string: the item grows level by level and starts
    // over at a crossing. 300 levels with crossings at 7, 14 and so on up to 294 give 1 + 300 + 42
    // = 343 nodes.
    std::string item = "top";
    deep.nodes.push_back(item);
    deep.kinds.push_back(M);
    for (int i = 1; i <= 300; ++i) {
        item += ":" + std::to_string(i);
        deep.nodes.push_back(item);
        deep.kinds.push_back(B);
        if (i % 7 == 0 && i < 300) {
            item = "ref" + std::to_string(i);
            deep.nodes.push_back(item);
            deep.kinds.push_back(M);
        }
    }
    cases.push_back(deep);
    return cases;
}

TEST_F(HierElementTest, NodeListHoldsOnePooledNodePerPrefixWithKindByColon) {
    for (const NodeListCase& c : nodeListCases()) {
        // The trace shows the first 60 characters only, since the deep path is far longer.
        SCOPED_TRACE("block node string \"" + c.blockNodeStr.substr(0, 60) + "\"");
        auto e = TestBlockElement::getOrCreate(c.blockNodeStr);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->getBlockNodeStr(), c.blockNodeStr);
        EXPECT_EQ(nodeStrs(*e), c.nodes);
        EXPECT_EQ(nodeKinds(*e), c.kinds);
        for (const auto& node : e->getBlockNodes()) {
            // Every node is the pool's node for its string, and carries its self pointer.
            EXPECT_EQ(manager()->getOrCreateBlockNode(node->getBlockNodeStr()), node);
            EXPECT_EQ(node->getSPtrFromSelf(), node);
            EXPECT_FALSE(node->isDeleted());
            EXPECT_EQ(node->getVQObj(), nullptr) << "no model is loaded";
        }
        // The local model name is simply the first node's string, whatever its kind: ":5" answers
        // ":5". For ":" the list is empty and both answers are empty strings rather than a
        // failure.
        EXPECT_EQ(e->getLocalModelName(), c.nodes.empty() ? std::string() : c.nodes.front());
        EXPECT_EQ(e->getLastNodeStr(), c.nodes.empty() ? std::string() : c.nodes.back());
    }
}

TEST_F(HierElementTest, RepeatedItemsShareOneNodeListedOnceForTheElement) {
    // Splits into a, an empty string and a. Both nodes called a are one object, and although the
    // element meets it twice it has a single entry there.
    auto e = TestBlockElement::getOrCreate("a||a");
    ASSERT_EQ(e->getBlockNodes().size(), 3u);
    EXPECT_EQ(e->getBlockNodes()[0], e->getBlockNodes()[2]);
    EXPECT_EQ(e->getBlockNodes()[0]->getHierElems().size(), 1u);
    EXPECT_EQ(e->getBlockNodes()[1]->getHierElems().size(), 1u);
}

TEST_F(HierElementTest, NodeListReservationIsTheRegexMatchCountPlusOne) {
    // The hint is the regular expression's count, and the node list is reserved
    // once, from empty, so its capacity is the hint as long as the string yields
    // no more nodes than that. Every string up to length 7 over the characters
    // that matter, plus a few realistic ones.
    std::vector<std::string> strings = {"top:5:9|ref:7", "top:5:9|ref:7:3|deep:1:2:3", deepString(120, 5),
                                        "top:\n|x", "a:\t:b"};
    const std::string alphabet = "a:|";
    std::vector<std::string> layer = {""};
    // Each pass adds the strings of one length and builds the next length from them by appending
    // one of the three characters: 1 + 3 + 9 and so on up to length 7, 3280 strings in total.
    for (int len = 0; len <= 7; ++len) {
        std::vector<std::string> next;
        for (const std::string& s : layer) {
            strings.push_back(s);
            for (char ch : alphabet) next.push_back(s + ch);
        }
        layer.swap(next);
    }

    for (const std::string& s : strings) {
        // Built on the stack, outside the element pool, so its nodes go again at the end of the
        // pass and the many strings do not pile up.
        HierElement e(s);
        const std::size_t hint = reference::nodeCountByRegex(s);
        EXPECT_EQ(nodeCountHint(s), hint) << "\"" << s.substr(0, 60) << "\"";
        EXPECT_LE(e.getBlockNodes().size(), hint) << "\"" << s << "\" yields more nodes than reserved";
        // A longer list would have made the vector grow, and its capacity would no longer tell
        // what was reserved. The exact comparison relies on reserve giving an empty vector just
        // what was asked for, as the common standard libraries do, though the standard promises no
        // less rather than no more.
        if (e.getBlockNodes().size() <= hint) {
            EXPECT_EQ(e.getBlockNodes().capacity(), hint) << "\"" << s.substr(0, 60) << "\"";
        }
    }
}

TEST_F(HierElementTest, NodesLookTheirHostObjectUpWhenMade) {
    // The models have to exist before the element is made, because a node looks for its object at
    // its own creation.
    VQRootBD& top = vqhost::newModel("top");
    SubsystemBlock& s5 = vqhost::addSubsystem(top.getRootGraph(), "S", true, "5");
    VQBlock& b9 = vqhost::addBlock(s5.get_subsystem_graph(), VQ_BLOCKTYPE_GENERIC, "Gain", "G", "9");

    auto e = TestBlockElement::getOrCreate("top:5:9|ref:7");
    ASSERT_EQ(e->getBlockNodes().size(), 5u);
    EXPECT_EQ(e->getBlockNodes()[0]->getVQObj(), &top);
    EXPECT_EQ(e->getBlockNodes()[1]->getVQObj(), &s5);
    EXPECT_EQ(e->getBlockNodes()[2]->getVQObj(), &b9);
    EXPECT_EQ(e->getBlockNodes()[3]->getVQObj(), nullptr) << "model ref is not loaded";
    EXPECT_EQ(e->getBlockNodes()[4]->getVQObj(), nullptr);
}

TEST_F(HierElementTest, PooledElementsWithACommonPrefixShareTheNodesOfIt) {
    auto inner = TestBlockElement::getOrCreate("top:5:9");
    auto across = TestBlockElement::getOrCreate("top:5:9|ref:7");
    ASSERT_EQ(inner->getBlockNodes().size(), 3u);
    ASSERT_EQ(across->getBlockNodes().size(), 5u);
    // The three nodes of the shorter path are the first three of the longer one, the same objects,
    // so they list both elements. The nodes ref and ref:7 list the longer one alone.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(inner->getBlockNodes()[i], across->getBlockNodes()[i]) << "node " << i;
        EXPECT_EQ(inner->getBlockNodes()[i]->getHierElems().size(), 2u) << "node " << i;
    }
    for (std::size_t i = 3; i < 5; ++i) EXPECT_EQ(across->getBlockNodes()[i]->getHierElems().size(), 1u);

    // An element is a node parent when its node list is a prefix of the other's, compared by node
    // object. An element's own list counts as its prefix, so it is its own parent.
    EXPECT_TRUE(inner->isBlockNodeParentOf(across));
    EXPECT_FALSE(across->isBlockNodeParentOf(inner));
    EXPECT_TRUE(inner->isBlockNodeParentOf(inner));
    // Same strings, other nodes: "top:5" is not a prefix of "top:59" at node granularity.
    auto sibling = TestBlockElement::getOrCreate("top:59");
    EXPECT_FALSE(sibling->isBlockNodeParentOf(inner));
}

// ---------------------------------------------------------------------------
// Lifetimes

TEST_F(HierElementTest, ElementAndItsOwnNodesLeaveThePoolsWithTheLastOwner) {
    auto shared = TestBlockElement::getOrCreate("top:5");
    auto first = TestBlockElement::getOrCreate("top:5:9|ref:7");
    auto second = first;
    // Kept to ask the pool about the address after the element has died; it is not dereferenced.
    HierElement* raw = first.get();

    first.reset();
    EXPECT_TRUE(elementPool().contains(raw));
    EXPECT_TRUE(manager()->isBlockDataBeingObserved(nullptr, "ref:7", nullptr));

    second.reset();
    EXPECT_FALSE(elementPool().contains(raw));
    // Nodes only the dead element held are gone; the nodes the survivor holds stay,
    // and list the survivor alone.
    for (const char* gone : {"top:5:9", "ref", "ref:7"})
        EXPECT_FALSE(manager()->isBlockDataBeingObserved(nullptr, gone, nullptr)) << gone;
    for (const auto& node : shared->getBlockNodes()) {
        ASSERT_EQ(node->getHierElems().size(), 1u) << node->getBlockNodeStr();
        EXPECT_EQ(node->getHierElems().begin()->lock(), shared);
    }
}

TEST_F(HierElementTest, ANodeMadeAgainLooksItsHostObjectUpAnew) {
    auto before = TestBlockElement::getOrCreate("top:5");
    EXPECT_EQ(before->getBlockNodes()[1]->getVQObj(), nullptr);

    VQRootBD& top = vqhost::newModel("top");
    VQBlock& b5 = vqhost::addBlock(top.getRootGraph(), VQ_BLOCKTYPE_GENERIC, "Gain", "G", "5");
    // Looked up once, when made: the live node does not notice the new block.
    EXPECT_EQ(TestBlockElement::getOrCreate("top:5")->getBlockNodes()[1]->getVQObj(), nullptr);

    // The old nodes have to leave the pool first. Had anything kept top or top:5 alive, the next
    // element would be given those nodes again, still without an object.
    before.reset();
    ASSERT_TRUE(manager()->isBlockNodeMapEmpty());
    auto after = TestBlockElement::getOrCreate("top:5");
    EXPECT_EQ(after->getBlockNodes()[0]->getVQObj(), &top);
    EXPECT_EQ(after->getBlockNodes()[1]->getVQObj(), &b5);
}

TEST_F(HierElementTest, ACopyIsNeitherPooledNorListedAndLeavesPoolsAsTheyWere) {
    auto pooled = TestBlockElement::getOrCreate("top:5|ref:7");
    // A made-up address that serves as a token in the cache. It points to nothing, so it may be
    // compared but not followed, and it is taken out again before the element dies.
    auto* fakeObj = reinterpret_cast<MappableObject*>(static_cast<std::uintptr_t>(0x1000));
    pooled->insertMapObjCache(fakeObj);

    // How many elements each node lists before copying; a copy must neither raise these counts
    // while it lives nor lower them when it dies.
    std::vector<std::size_t> listed;
    for (const auto& node : pooled->getBlockNodes()) listed.push_back(node->getHierElems().size());
    const std::size_t poolSize = elementPool().size();

    for (int how = 0; how < 2; ++how) {
        SCOPED_TRACE(how == 0 ? "copy constructor" : "clone");
        // The copy constructor builds a plain HierElement, cutting off the derived part, while
        // clone hands over a raw pointer that the unique pointer takes ownership of.
        std::unique_ptr<HierElement> copy(how == 0 ? new HierElement(*pooled) : pooled->clone());
        EXPECT_EQ(copy->getBlockNodeStr(), pooled->getBlockNodeStr());
        EXPECT_EQ(copy->getBlockNodes(), pooled->getBlockNodes()) << "the same node objects";
        EXPECT_EQ(copy->getMapObjCache(), pooled->getMapObjCache());
        EXPECT_FALSE(copy->getSPtrFromSelf());
        EXPECT_FALSE(copy->isPooled());
        EXPECT_FALSE(elementPool().contains(copy.get()));
        EXPECT_EQ(elementPool().size(), poolSize);
        // The copy dies while the original is still pooled over the same nodes, so its destructor
        // must not remove the original's pool entry or node entries.
        copy.reset();
        EXPECT_EQ(elementPool().size(), poolSize);
        EXPECT_TRUE(elementPool().contains(pooled.get()));
        for (std::size_t i = 0; i < listed.size(); ++i)
            EXPECT_EQ(pooled->getBlockNodes()[i]->getHierElems().size(), listed[i]);
    }
    pooled->removeMapObjCache(fakeObj);
}

TEST_F(HierElementTest, ACopyKeepsTheNodesAliveAfterThePooledOriginalDies) {
    auto pooled = TestBlockElement::getOrCreate("top:5");
    HierElement copy(*pooled);
    // The original's death empties the element pool, but the copy holds its own shared pointers to
    // the nodes. They stay pooled, with no element listed, because the copy was never entered on
    // them.
    pooled.reset();
    EXPECT_TRUE(elementPool().empty());
    ASSERT_TRUE(manager()->isBlockDataBeingObserved(nullptr, "top:5", nullptr));
    for (const auto& node : copy.getBlockNodes()) EXPECT_TRUE(node->getHierElems().empty());
}

TEST_F(HierElementTest, AnElementBuiltDirectlyTakesPooledNodesButStaysOutsideThePool) {
    auto pooled = TestBlockElement::getOrCreate("top:5");
    // A direct construction goes through the same node pool but skips the step that files and
    // lists the element, so the nodes still list just the pooled one and there is no self pointer.
    TestBlockElement direct("top:5");
    EXPECT_EQ(direct.getBlockNodes(), pooled->getBlockNodes());
    EXPECT_FALSE(direct.getSPtrFromSelf());
    EXPECT_FALSE(elementPool().contains(&direct));
    for (const auto& node : direct.getBlockNodes()) EXPECT_EQ(node->getHierElems().size(), 1u);
    // The pool still answers the element it made for that full string.
    EXPECT_EQ(TestBlockElement::getOrCreate("top:5"), pooled);
}

TEST_F(HierElementTest, ElementsDyingDuringAWalkOverANodesElementsDoNotDisturbIt) {
    // Walk a node's element set the way a rename does: take the entries as the
    // walk starts, lock each, and let the element go at the end of its visit;
    // an element nobody else holds dies there and erases its own entry.
    auto node = manager()->getOrCreateBlockNode("top");
    std::vector<std::shared_ptr<HierElement>> holders;
    for (const char* s : {"top:1", "top:2", "top:3", "top:4", "top:5"})
        holders.push_back(TestBlockElement::getOrCreate(s));
    // A second owner for "top:3", the one element that outlives its visit.
    auto keep = holders[2];
    ASSERT_EQ(node->getHierElems().size(), 5u);

    // A copy of the entries, so erasing from the node's live set during the walk cannot invalidate
    // the iteration. The copies are weak and keep no element alive.
    std::vector<std::weak_ptr<HierElement>> entries(node->getHierElems().begin(), node->getHierElems().end());
    std::size_t visited = 0;
    std::size_t expectedLeft = 5;
    for (const auto& weak : entries) {
        std::shared_ptr<HierElement> elem = weak.lock();
        ASSERT_TRUE(elem) << "an entry expired before its visit";
        ++visited;
        // Gives up the holder's reference, leaving elem as the last owner, except for the element
        // that keep holds too.
        for (auto& h : holders)
            if (h == elem) h.reset();
        // Decided before the reset, which empties elem and would make the comparison meaningless.
        const bool dies = elem != keep;
        elem.reset();
        if (dies) --expectedLeft;
        EXPECT_EQ(node->getHierElems().size(), expectedLeft);
    }
    EXPECT_EQ(visited, 5u);
    ASSERT_EQ(node->getHierElems().size(), 1u);
    EXPECT_EQ(node->getHierElems().begin()->lock(), keep);
    EXPECT_EQ(elementPool().size(), 1u);
}

// ---------------------------------------------------------------------------
// The default element and the block-vector constructor

TEST_F(HierElementTest, DefaultElementIsPooledOnceWithNoNodesAndParentsEveryElement) {
    // Three ways to ask for the default element, one pooled object behind them: the pool size
    // stays at 1.
    auto viaClass = HierElement::getOrCreateHierElement();
    auto viaManager = manager()->getOrCreateDefaultHierElement();
    auto viaDefault = HierElement::getDefaultHierElement();
    ASSERT_TRUE(viaClass);
    EXPECT_EQ(viaClass, viaManager);
    EXPECT_EQ(viaClass, viaDefault);
    EXPECT_EQ(viaClass->getSPtrFromSelf(), viaClass);
    EXPECT_EQ(elementPool().size(), 1u);
    EXPECT_TRUE(manager()->isBlockNodeMapEmpty()) << "the default element has no nodes";

    EXPECT_EQ(viaClass->getHierElementStr(), "UNK|");
    EXPECT_EQ(viaClass->getHierElementSpecStr(), "");
    EXPECT_EQ(viaClass->getHierElementType(), ElementTypeUnknown);
    EXPECT_EQ(viaClass->getHierElementStatus(true), 0);
    EXPECT_EQ(viaClass->getBlockNodeStr(), "");
    EXPECT_TRUE(viaClass->getBlockNodes().empty());
    EXPECT_EQ(viaClass->getLocalModelName(), "");
    EXPECT_EQ(viaClass->getLastNodeStr(), "");
    EXPECT_EQ(viaClass->getLocalInnermostQIDSpaceStr(), "");
    EXPECT_EQ(viaClass->getLocalInnermostQIDSpaceVQObj(), nullptr);

    auto pooled = TestBlockElement::getOrCreate("top:5|ref:7");
    // An empty block vector and no object give an element without nodes that is not pooled, to set
    // against the default one.
    HierElement unpooled(std::vector<VQBlock*>{}, nullptr);
    // An empty node list is a prefix of any list, so the default element is a node parent of
    // elements with a path, of itself and of an unpooled empty one. The reverse fails, since four
    // nodes cannot be a prefix of none.
    EXPECT_TRUE(viaClass->isBlockNodeParentOf(pooled));
    EXPECT_TRUE(viaClass->isBlockNodeParentOf(viaClass));
    EXPECT_TRUE(viaClass->isBlockNodeParentOf(std::make_shared<HierElement>(unpooled)));
    EXPECT_FALSE(pooled->isBlockNodeParentOf(viaClass));
}

TEST_F(HierElementTest, BaseFullStringIsTheDefaultOneWhateverThePathHolds) {
    // The base string leaves the path out, so plain elements over different paths report the same
    // full string. A kind that is to be pooled by its path has to override getHierElementStr and
    // put the path in.
    HierElement e("top:5|ref:7");
    EXPECT_EQ(e.getHierElementStr(), "UNK|");
    EXPECT_EQ(e.getHierElementSpecStr(), "");
    EXPECT_EQ(e.getBlockNodes().size(), 4u);
}

// The models behind the tests below. top holds a model reference 5 to ref, a subsystem 6 with
// block 2 in it, and a block 4 of the resolved type; ref holds a subsystem 7 with block 3 in it
// and a resolved block 8.
class HostModelTest : public ElementTest {
protected:
    void SetUp() override {
        ElementTest::SetUp();
        top = &vqhost::newModel("top");
        mdlRef5 = &vqhost::addModelRef(top->getRootGraph(), "R", "ref", "5");
        sub6 = &vqhost::addSubsystem(top->getRootGraph(), "S", true, "6");
        blk6_2 = &vqhost::addBlock(sub6->get_subsystem_graph(), VQ_BLOCKTYPE_GENERIC, "Gain", "G", "2");
        resolved4 = &vqhost::addBlock(top->getRootGraph(), VQ_BLOCKTYPE_RESOLVED, "Resolved", "X", "4");
        ref = &vqhost::newModel("ref");
        sub7 = &vqhost::addSubsystem(ref->getRootGraph(), "S7", true, "7");
        blk7_3 = &vqhost::addBlock(sub7->get_subsystem_graph(), VQ_BLOCKTYPE_GENERIC, "Gain", "G", "3");
        resolvedRef8 = &vqhost::addBlock(ref->getRootGraph(), VQ_BLOCKTYPE_RESOLVED, "Resolved", "X", "8");
        // Has a block 7 of its own, just like ref. A path "top:5|other:7" therefore names a loaded
        // block that the reference at top:5 does not lead to.
        other = &vqhost::newModel("other");
        vqhost::addBlock(other->getRootGraph(), VQ_BLOCKTYPE_GENERIC, "Gain", "G", "7");
    }

    // Borrowed pointers into the host's models. After a test closes ref, the pointers to it and to
    // its blocks must be treated as dangling.
    VQRootBD* top = nullptr;
    ModelRefBlock* mdlRef5 = nullptr;
    SubsystemBlock* sub6 = nullptr;
    VQBlock* blk6_2 = nullptr;
    VQBlock* resolved4 = nullptr;
    VQRootBD* ref = nullptr;
    SubsystemBlock* sub7 = nullptr;
    VQBlock* blk7_3 = nullptr;
    VQBlock* resolvedRef8 = nullptr;
    VQRootBD* other = nullptr;  // loaded, but referenced by no block
};

TEST_F(HostModelTest, BlockVectorConstructorBuildsUnpooledNodesFromLiveObjects) {
    // Builds one node per given object and joins their strings with bars. Unlike the constructor
    // from a string it adds no prefix nodes, so top and ref are missing from the list and the
    // local model name comes out as "top:5".
    HierElement e(std::vector<VQBlock*>{mdlRef5}, sub7);
    EXPECT_EQ(e.getBlockNodeStr(), "top:5|ref:7");
    EXPECT_EQ(nodeStrs(e), (std::vector<std::string>{"top:5", "ref:7"}));
    EXPECT_EQ(nodeKinds(e), (std::vector<BlockNodeKind>{B, B}));
    EXPECT_EQ(e.getBlockNodes()[0]->getVQObj(), mdlRef5);
    EXPECT_EQ(e.getBlockNodes()[1]->getVQObj(), sub7);
    EXPECT_EQ(e.getLocalModelName(), "top:5");
    EXPECT_FALSE(e.getSPtrFromSelf());
    EXPECT_TRUE(manager()->isBlockNodeMapEmpty()) << "its nodes never enter the pool";

    auto pooled = TestBlockElement::getOrCreate("top:5|ref:7");
    auto asShared = std::make_shared<HierElement>(e);
    // Equal block node strings are not enough: the lists have two nodes against four, and they
    // hold different node objects, so neither is a parent of the other.
    EXPECT_FALSE(asShared->isBlockNodeParentOf(pooled));
    EXPECT_FALSE(pooled->isBlockNodeParentOf(asShared));
    EXPECT_EQ(pooled->getBlockNodes()[1]->getHierElems().size(), 1u);
}

TEST_F(HostModelTest, BlockVectorConstructorWithAModelGivesOneModelNode) {
    HierElement e(std::vector<VQBlock*>{}, ref);
    EXPECT_EQ(e.getBlockNodeStr(), "ref");
    EXPECT_EQ(nodeStrs(e), std::vector<std::string>{"ref"});
    EXPECT_EQ(nodeKinds(e), std::vector<BlockNodeKind>{M});
    EXPECT_EQ(e.getBlockNodes()[0]->getVQObj(), ref);
    // Its node "ref" is a node of its own, not the pooled one: it is a node parent of no pooled element.
    auto pooled = TestBlockElement::getOrCreate("ref:7");
    EXPECT_FALSE(std::make_shared<HierElement>(e)->isBlockNodeParentOf(pooled));
    // Let go here so that the check for an empty node map at the end speaks about the directly
    // built elements alone.
    pooled.reset();

    // The blocks are taken as given: 6 and 5 both lie in top and neither leads into the other, yet
    // they become neighbouring segments of the path.
    HierElement crossing(std::vector<VQBlock*>{sub6, mdlRef5}, ref);
    EXPECT_EQ(crossing.getBlockNodeStr(), "top:6|top:5|ref");
    EXPECT_EQ(nodeKinds(crossing), (std::vector<BlockNodeKind>{B, B, M}));
    EXPECT_TRUE(manager()->isBlockNodeMapEmpty());
}

// A host object that is neither a model nor a block.
class NeitherModelNorBlock : public VQSVQZObjectBase {
public:
    int getObjectTypeId() const override { return 3; }
};

TEST_F(HostModelTest, BlockVectorConstructorWithoutModelOrBlockMakesNoObjectNode) {
    // No node stands for a missing object, and the path's last "|" goes with it.
    const NeitherModelNorBlock stranger;
    for (const VQSVQZObjectBase* obj :
         {static_cast<const VQSVQZObjectBase*>(nullptr), static_cast<const VQSVQZObjectBase*>(&stranger)}) {
        SCOPED_TRACE(obj ? "neither model nor block" : "no object");
        // Nothing at all is left here, whereas the string "" given to getOrCreate in the table of
        // node lists yields one model node with an empty string.
        HierElement none(std::vector<VQBlock*>{}, obj);
        EXPECT_EQ(none.getBlockNodeStr(), "");
        EXPECT_TRUE(none.getBlockNodes().empty());

        HierElement pathOnly(std::vector<VQBlock*>{sub6, mdlRef5}, obj);
        EXPECT_EQ(pathOnly.getBlockNodeStr(), "top:6|top:5");
        EXPECT_EQ(nodeStrs(pathOnly), (std::vector<std::string>{"top:6", "top:5"}));
        EXPECT_EQ(nodeKinds(pathOnly), (std::vector<BlockNodeKind>{B, B}));
        EXPECT_EQ(pathOnly.getBlockNodes()[1]->getVQObj(), mdlRef5);
    }
    EXPECT_TRUE(manager()->isBlockNodeMapEmpty());
}

// ---------------------------------------------------------------------------
// Local segment and neighbours

TEST_F(HostModelTest, LocalSegmentGivesTheNodeWhoseQIDSpaceHoldsItsLastNode) {
    struct Case {
        const char* blockNodeStr;
        const char* str;
        const VQSVQZObjectBase* obj;
    };
    // Only the part before the first bar counts. In "top:6:2|ref:7" its last node is top:6:2, so
    // the answer is top:6. A part that is just a model has nothing around it and gives an empty
    // string. For ghost, which is not loaded, the string is still worked out from the path while
    // the object is null.
    const Case cases[] = {
        {"top:6:2", "top:6", sub6},        {"top:6", "top", top}, {"top:5|ref:7", "top", top},
        {"top:6:2|ref:7", "top:6", sub6},  {"top", "", nullptr},  {"top|ref:7", "", nullptr},
        {"ghost:1:2", "ghost:1", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blockNodeStr);
        auto e = TestBlockElement::getOrCreate(c.blockNodeStr);
        EXPECT_EQ(e->getLocalInnermostQIDSpaceStr(), c.str);
        EXPECT_EQ(e->getLocalInnermostQIDSpaceVQObj(), c.obj);
    }
}

TEST_F(HostModelTest, NextNodeInLocalModelStepsOnlyOntoBlockNodes) {
    auto e = TestBlockElement::getOrCreate("top:5|ref:7");
    // The nodes are top, top:5, ref and ref:7. A step that would land on a model node or run past
    // the end answers the node it was given instead of null.
    const auto& n = e->getBlockNodes();
    EXPECT_EQ(e->getNextNodeInLocalModel(n[0]), n[1]);
    EXPECT_EQ(e->getNextNodeInLocalModel(n[1]), n[1]) << "next is the model node ref";
    EXPECT_EQ(e->getNextNodeInLocalModel(n[2]), n[3]);
    EXPECT_EQ(e->getNextNodeInLocalModel(n[3]), n[3]) << "last node";
    // A node that is not in the list also comes back unchanged.
    auto stranger = manager()->getOrCreateBlockNode("elsewhere:1");
    EXPECT_EQ(e->getNextNodeInLocalModel(stranger), stranger);
}

TEST_F(HostModelTest, BlockFromModelNameAndQIDUsesTheNamedModelNotTheQIDPrefix) {
    HierElement e("top");
    // The part of the QID before its first colon is dropped, and "7:3" is looked up in ref, the
    // model named by the first argument.
    EXPECT_EQ(e.getBlockFromMdlNameAndQID(vqsvStringFrom8("ref"), "top:7:3"), blk7_3);
    EXPECT_EQ(e.getBlockFromMdlNameAndQID(vqsvStringFrom8("top"), "top:6:2"), blk6_2);
    // A QID without a block part names no block. A model that is not loaded and a number that does
    // not exist answer null in the same way.
    EXPECT_EQ(e.getBlockFromMdlNameAndQID(vqsvStringFrom8("top"), "top"), nullptr);
    EXPECT_EQ(e.getBlockFromMdlNameAndQID(vqsvStringFrom8("ghost"), "top:6"), nullptr);
    EXPECT_EQ(e.getBlockFromMdlNameAndQID(vqsvStringFrom8("top"), "top:99"), nullptr);
}

// ---------------------------------------------------------------------------
// Loaded-block strings

TEST_F(HostModelTest, OutermostLoadedBlockStr) {
    struct Case {
        const char* label;
        const char* blockNodeStr;
        // Index into the element's node list, where the search starts.
        std::size_t from;
        const char* expected;
    };
    // The nodes of "top:5|ref:7:3" are 0 top, 1 top:5, 2 ref, 3 ref:7 and 4 ref:7:3. The search
    // looks one block ahead. From 1 the next node is a model, so it steps over it to ref:7,
    // provided top:5 is a loaded reference to exactly that model and ref:7 is loaded. Where the
    // step fails, the start node's own path is the answer. The result begins at the start node's
    // segment, which is why starting from 2 gives "ref:7".
    const Case cases[] = {
        {"next block loaded", "top:5|ref:7:3", 0, "top:5"},
        {"crossing into a loaded block", "top:5|ref:7:3", 1, "top:5|ref:7"},
        {"crossing, block after the model missing", "top:5|ref:9", 1, "top:5"},
        {"crossing, nothing after the model", "top:5|ref", 1, "top:5"},
        {"crossing from a block that is no model reference", "top:6|ref:7", 1, "top:6"},
        {"crossing from a block that is not loaded", "top:99|ref:7", 1, "top:99"},
        {"crossing into a model the block does not reference", "top:5|other:7", 1, "top:5"},
        {"from the model node after a crossing", "top:5|ref:7:3", 2, "ref:7"},
        {"next block not loaded", "top:42", 0, "top"},
        {"a model node followed by a model node", "top|ref:7", 0, "top"},
        {"next block not loaded, from a block", "top:6:42", 1, "top:6"},
        {"from the last node", "top:5|ref:7:3", 4, "ref:7:3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto e = TestBlockElement::getOrCreate(c.blockNodeStr);
        EXPECT_EQ(e->getOutermostLoadedBlockStr(nodeAt(*e, c.from)), c.expected);
    }
}

TEST_F(HostModelTest, OutermostLoadedBlockStrNeedsTheReferencedModelLoaded) {
    auto e = TestBlockElement::getOrCreate("top:5|ref:7");
    // Closed after the element and its nodes were made, so the answer has to follow what is loaded
    // at the time of the call, not at creation.
    vqhost::closeModel(ref);
    EXPECT_EQ(e->getOutermostLoadedBlockStr(nodeAt(*e, 1)), "top:5");
}

TEST_F(HostModelTest, OutermostLoadedBlockStrOfANodeOutsideTheListIsThatNodesString) {
    auto e = TestBlockElement::getOrCreate("top:5|ref:7");
    // This node is loaded and pooled but not part of the path, so there is no next node to look
    // at.
    auto stranger = manager()->getOrCreateBlockNode("top:6");
    EXPECT_EQ(e->getOutermostLoadedBlockStr(stranger), "top:6");
}

TEST_F(HierElementTest, InnermostLoadedBlockStrFollowsLoadedBlocksAcrossReferences) {
    struct Case {
        const char* label;
        bool refLoaded;
        // Counts only when the referenced model is loaded, since the block would lie inside it.
        bool ref7_3Loaded;
        bool stopAtMdlRef;
        const char* expected;
    };
    // The walk goes from the start node towards the end and answers the last loaded block before
    // the first missing one. If nothing is missing the answer is empty, not the last block. With
    // the stop at the reference, top:5 is answered even though the blocks behind it are loaded.
    const Case cases[] = {
        {"all loaded: no block is missing", true, true, false, ""},
        {"innermost block missing", true, false, false, "top:5|ref:7"},
        {"innermost block missing, stop at the reference", true, false, true, "top:5"},
        {"all loaded, stop at the reference", true, true, true, "top:5"},
        {"referenced model not loaded", false, false, false, "top:5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case sets up its own models. The element of the case before died with its loop pass
        // and took its nodes along, so the nodes made below look up the new objects.
        vqhost::resetHost();
        VQRootBD& t = vqhost::newModel("top");
        vqhost::addModelRef(t.getRootGraph(), "R", "ref", "5");
        if (c.refLoaded) {
            VQRootBD& r = vqhost::newModel("ref");
            SubsystemBlock& s7 = vqhost::addSubsystem(r.getRootGraph(), "S7", true, "7");
            if (c.ref7_3Loaded)
                vqhost::addBlock(s7.get_subsystem_graph(), VQ_BLOCKTYPE_GENERIC, "Gain", "G", "3");
        }
        auto e = TestBlockElement::getOrCreate("top:5|ref:7:3");
        ASSERT_EQ(e->getBlockNodes().size(), 5u);
        EXPECT_EQ(e->getInnermostLoadedBlockStr(nodeAt(*e, 0), c.stopAtMdlRef), c.expected);
    }
}

TEST_F(HostModelTest, InnermostLoadedBlockStrStopsAtResolvedBlocksAndMissingBlocks) {
    struct Case {
        const char* label;
        const char* blockNodeStr;
        std::size_t from;
        const char* expected;
    };
    // A resolved block ends the walk and is itself the answer, even as the last node: "top:4"
    // gives "top:4", where the fully loaded "top:6:2" gives an empty string. Model nodes are not
    // answered: with ref:42 missing, the answer falls back to top:5 rather than "top:5|ref", and
    // with top:42 missing no block is left to name.
    const Case cases[] = {
        {"block resolved on demand", "top:4:1", 0, "top:4"},
        {"block resolved on demand behind a reference", "top:5|ref:8:1", 0, "top:5|ref:8"},
        {"block resolved on demand as the last node", "top:4", 0, "top:4"},
        {"block resolved on demand, last behind a reference", "top:5|ref:8", 0, "top:5|ref:8"},
        {"missing block after a loaded one", "top:6:42", 0, "top:6"},
        {"missing block right after the model", "top:42", 0, ""},
        {"missing block right after a referenced model", "top:5|ref:42", 0, "top:5"},
        {"start inside the referenced model", "top:5|ref:7:9", 3, "ref:7"},
        {"from the last node", "top:6:2", 2, ""},
        {"all loaded", "top:6:2", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto e = TestBlockElement::getOrCreate(c.blockNodeStr);
        EXPECT_EQ(e->getInnermostLoadedBlockStr(nodeAt(*e, c.from), false), c.expected);
    }
    // Membership is by node object: a node of the same string that the list does not hold is a stranger.
    auto e = TestBlockElement::getOrCreate("top:6:2");
    // Built directly from the model, it has the string and object of the element's first node but
    // is another object. The innermost search answers an empty string for it, the outermost one
    // the node's own string.
    auto lookalike = std::make_shared<BlockNode>(top, "top", BlockNodeKindModel);
    EXPECT_EQ(e->getInnermostLoadedBlockStr(lookalike, false), "");
    EXPECT_EQ(e->getOutermostLoadedBlockStr(lookalike), "top");
}

}  // namespace
}  // namespace zqk::blkmap::test

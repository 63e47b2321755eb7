#include "zqk/blkmap/hierarchy_walks.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "element/hierarchy_walks_internal.hpp"
#include "vq/builder.hpp"
#include "vq/diagram.hpp"
#include "vq/graph.hpp"
#include "zqk/blkmap/hier_element.hpp"
#include "zqk/blkmap/qid_utils.hpp"

namespace zqk::blkmap::sharedutils {
namespace {

using vqhost::addBlock;
using vqhost::addModelRef;
using vqhost::addSubsystem;

std::string q(const VQBlock& b) { return getBlockFullQID(&b); }
std::vector<std::string> names8(const RelativePath& names) {
    std::vector<std::string> out;
    for (const vqsvString& n : names) out.push_back(n.str8());
    return out;
}

// A design model "top" with two subsystems of the same inner names (S, S2), a plain block,
// model references into "ref" and "ref2" (same inner names), and links into the library "lib".
//
//   top  S(5, own QIDs) { A(6) { B(7) }  C(8)  Only(9)  LL(30, own QIDs, link lib/X) { In(1) } }
//        S2(50, own QIDs) { A(6) { B(17) }  C(8)  LL(300, own QIDs, link lib/X) { In(2) } }
//        P(3)  M(11) -> ref  M2(12) -> ref  M3(13) -> ref2
//        L(20, active link lib/X) { In(1) }  L2(21, inactive link lib/X) { In(1) }
//   ref  A(2) { B(4) }  C(6)            ref2  A(3) { B(9) }  C(8)
//   lib  X { In }  Y
class HierarchyWalksTest : public ::testing::Test {
protected:
    void SetUp() override {
        vqhost::resetHost();
        VQRootBD& lib = vqhost::newModel("lib", VQ_BD_LIBRARY);
        libX = &addSubsystem(lib.getRootGraph(), "X");
        libIn = &addBlock(libX->get_subsystem_graph(), 1, "Gain", "In");
        libY = &addBlock(lib.getRootGraph(), 1, "Gain", "Y");

        ref = &vqhost::newModel("ref");
        refA = &addSubsystem(ref->getRootGraph(), "A", false, "2");
        refB = &addBlock(refA->get_subsystem_graph(), 1, "Gain", "B", "4");
        addBlock(ref->getRootGraph(), 1, "Gain", "C", "6");
        ref2 = &vqhost::newModel("ref2");
        SubsystemBlock& r2A = addSubsystem(ref2->getRootGraph(), "A", false, "3");
        ref2B = &addBlock(r2A.get_subsystem_graph(), 1, "Gain", "B", "9");
        addBlock(ref2->getRootGraph(), 1, "Gain", "C", "8");

        top = &vqhost::newModel("top");
        vqGraph* root = top->getRootGraph();
        S = &addSubsystem(root, "S", true, "5");
        A = &addSubsystem(S->get_subsystem_graph(), "A", false, "6");
        B = &addBlock(A->get_subsystem_graph(), 1, "Gain", "B", "7");
        C = &addBlock(S->get_subsystem_graph(), 1, "Gain", "C", "8");
        only = &addBlock(S->get_subsystem_graph(), 1, "Gain", "Only", "9");
        LL = &addSubsystem(S->get_subsystem_graph(), "LL", true, "30");
        vqhost::linkToLibrary(*LL, "lib/X");
        llIn = &addBlock(LL->get_subsystem_graph(), 1, "Gain", "In", "1");

        S2 = &addSubsystem(root, "S2", true, "50");
        A2 = &addSubsystem(S2->get_subsystem_graph(), "A", false, "6");
        B2 = &addBlock(A2->get_subsystem_graph(), 1, "Gain", "B", "17");
        addBlock(S2->get_subsystem_graph(), 1, "Gain", "C", "8");
        LL2 = &addSubsystem(S2->get_subsystem_graph(), "LL", true, "300");
        vqhost::linkToLibrary(*LL2, "lib/X");
        ll2In = &addBlock(LL2->get_subsystem_graph(), 1, "Gain", "In", "2");

        P = &addBlock(root, 1, "Gain", "P", "3");
        M = &addModelRef(root, "M", "ref", "11");
        M2 = &addModelRef(root, "M2", "ref", "12");
        M3 = &addModelRef(root, "M3", "ref2", "13");
        L = &addSubsystem(root, "L", false, "20");
        vqhost::linkToLibrary(*L, "lib/X", true);
        lIn = &addBlock(L->get_subsystem_graph(), 1, "Gain", "In", "1");
        L2 = &addSubsystem(root, "L2", false, "21");
        vqhost::linkToLibrary(*L2, "lib/X", false);
        l2In = &addBlock(L2->get_subsystem_graph(), 1, "Gain", "In", "1");
        vqhost::clearLogs();
    }
    void TearDown() override { vqhost::resetHost(); }

    VQRootBD *top = nullptr, *ref = nullptr, *ref2 = nullptr;
    SubsystemBlock *S = nullptr, *A = nullptr, *LL = nullptr, *S2 = nullptr, *A2 = nullptr, *LL2 = nullptr;
    SubsystemBlock *L = nullptr, *L2 = nullptr, *libX = nullptr, *refA = nullptr;
    VQBlock *B = nullptr, *C = nullptr, *only = nullptr, *llIn = nullptr, *B2 = nullptr, *ll2In = nullptr;
    VQBlock *P = nullptr, *lIn = nullptr, *l2In = nullptr, *libIn = nullptr, *libY = nullptr;
    VQBlock *refB = nullptr, *ref2B = nullptr;
    ModelRefBlock *M = nullptr, *M2 = nullptr, *M3 = nullptr;
};

TEST_F(HierarchyWalksTest, ClimbingToAGraphAnswersTheAncestorLyingDirectlyInIt) {
    struct Case {
        const vqGraph* graph;
        const VQBlock* block;
        const VQBlock* expected;
    } cases[] = {
        {top->getRootGraph(), P, P},
        {top->getRootGraph(), B, S},
        {S->get_subsystem_graph(), B, A},
        {A->get_subsystem_graph(), B, B},
        {ref->getRootGraph(), B, nullptr},
        {S2->get_subsystem_graph(), B, nullptr},
        {nullptr, B, nullptr},
        {top->getRootGraph(), nullptr, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getTopParentBlockInGraph(c.graph, c.block), c.expected);
        EXPECT_EQ(getTopMostParentInGraph(c.graph, c.block), c.expected);
    }
}

TEST_F(HierarchyWalksTest, ChildOfBlockAndChildOfGraphFollowTheNesting) {
    EXPECT_TRUE(BlockIsChildOfBlock(S, S));
    EXPECT_TRUE(BlockIsChildOfBlock(S, B));
    EXPECT_TRUE(BlockIsChildOfBlock(A, B));
    EXPECT_FALSE(BlockIsChildOfBlock(B, S));
    EXPECT_FALSE(BlockIsChildOfBlock(S2, B));
    EXPECT_FALSE(BlockIsChildOfBlock(nullptr, B));
    EXPECT_FALSE(BlockIsChildOfBlock(S, nullptr));

    EXPECT_TRUE(BlockIsChildOfGraph(top->getRootGraph(), B));
    EXPECT_TRUE(BlockIsChildOfGraph(S->get_subsystem_graph(), B));
    EXPECT_TRUE(BlockIsChildOfGraph(top->getRootGraph(), P));
    EXPECT_FALSE(BlockIsChildOfGraph(A->get_subsystem_graph(), C));
    EXPECT_FALSE(BlockIsChildOfGraph(ref->getRootGraph(), B));
    EXPECT_FALSE(BlockIsChildOfGraph(S->get_subsystem_graph(), S));
}

TEST_F(HierarchyWalksTest, ClimbsStopAtAGraphMarkedRootOrWithoutOwner) {
    // The graph still lies inside S2's hierarchy, but its marks say the climb ends there.
    A2->get_subsystem_graph()->setOwnerKind(VQ_GRAPH_ROOT);
    EXPECT_EQ(getTopParentBlockInGraph(top->getRootGraph(), B2), nullptr);
    EXPECT_FALSE(BlockIsChildOfGraph(top->getRootGraph(), B2));
    A2->get_subsystem_graph()->setOwnerKind(VQ_GRAPH_SUBSYSTEM);
    A2->get_subsystem_graph()->setOwnerBlock(nullptr);
    EXPECT_EQ(getTopParentBlockInGraph(top->getRootGraph(), B2), nullptr);
    EXPECT_FALSE(BlockIsChildOfGraph(top->getRootGraph(), B2));
    A2->get_subsystem_graph()->setOwnerBlock(A2);
    EXPECT_EQ(getTopParentBlockInGraph(top->getRootGraph(), B2), S2);
}

TEST_F(HierarchyWalksTest, ContextOfTheBlocksModel) {
    EXPECT_EQ(getContextForMdlContainingBlock(B), nullptr);
    top->activeContextBlock = P;
    EXPECT_EQ(getContextForMdlContainingBlock(B), P);
    EXPECT_EQ(getContextForMdlContainingBlock(refB), nullptr);
}

TEST_F(HierarchyWalksTest, LinksAreFoundOnTheBlockOrItsAncestors) {
    EXPECT_EQ(getParentLinkedBlock(lIn), L);
    EXPECT_EQ(getParentLinkedBlock(L), L);
    EXPECT_EQ(getParentLinkedBlock(l2In), L2);
    EXPECT_EQ(getParentLinkedBlock(llIn), LL);
    EXPECT_EQ(getParentLinkedBlock(B), nullptr);
    EXPECT_EQ(getParentLinkedBlock(nullptr), nullptr);
    EXPECT_TRUE(BlockIsInActiveOrInactiveLink(l2In));
    EXPECT_FALSE(BlockIsInActiveOrInactiveLink(P));
}

TEST_F(HierarchyWalksTest, CommentedBlocksAndOwnQIDSpaces) {
    vqhost::setCommented(*A, true);
    EXPECT_TRUE(BlockIsInCommentedBlock(B));
    EXPECT_TRUE(BlockIsInCommentedBlock(A));
    EXPECT_FALSE(BlockIsInCommentedBlock(C));
    EXPECT_FALSE(BlockIsInCommentedBlock(nullptr));

    EXPECT_TRUE(BlockHasOwnQIDSpace(M));
    EXPECT_TRUE(BlockHasOwnQIDSpace(S));
    EXPECT_FALSE(BlockHasOwnQIDSpace(A));
    EXPECT_FALSE(BlockHasOwnQIDSpace(P));
}

TEST_F(HierarchyWalksTest, LibraryBlockOfALinkNeedsItsLibraryLoaded) {
    EXPECT_EQ(getLibBlockForLinkedBlock(L), libX);
    EXPECT_EQ(getLibBlockForLinkedBlock(L2), libX);
    EXPECT_EQ(getLibBlockForLinkedBlock(lIn), nullptr);  // inside a link, but no link itself
    EXPECT_EQ(getLibBlockForLinkedBlock(P), nullptr);
    vqhost::linkToLibrary(*P, "lib/Missing");
    EXPECT_EQ(getLibBlockForLinkedBlock(P), nullptr);
    vqhost::closeModel(vqBlockDiagramSet::nameToBlockDiagram(std::string("lib")));
    EXPECT_EQ(getLibBlockForLinkedBlock(L), nullptr);
    EXPECT_EQ(getAncestorForImplicitLink(lIn), nullptr);
}

TEST_F(HierarchyWalksTest, ImplicitLinkAncestorIsTheCounterpartInTheLibrarySubsystem) {
    EXPECT_EQ(getAncestorForImplicitLink(lIn), libIn);
    EXPECT_EQ(getAncestorForImplicitLink(l2In), libIn);
    EXPECT_EQ(getAncestorForImplicitLink(L), libX);
    EXPECT_EQ(getAncestorForImplicitLink(P), nullptr);

    // A link that is no subsystem, and a subsystem linked to a library block that is none.
    vqhost::linkToLibrary(*P, "lib/X");
    EXPECT_EQ(getAncestorForImplicitLink(P), nullptr);
    vqhost::linkToLibrary(*L, "lib/Y");
    EXPECT_EQ(getLibBlockForLinkedBlock(L), libY);
    EXPECT_EQ(getAncestorForImplicitLink(lIn), nullptr);
    EXPECT_EQ(getAncestorForImplicitLink(L), nullptr);
}

TEST_F(HierarchyWalksTest, ChildGraphOfEachKindOfBlock) {
    VQBlock& resolved = addBlock(top->getRootGraph(), VQ_BLOCKTYPE_RESOLVED, "Resolved", "R");
    VQBlock& fake140 = addBlock(top->getRootGraph(), VQ_BLOCKTYPE_SUBSYSTEM, "SubSystem", "F");
    EXPECT_EQ(getChildGraphOfBlock(S, false), S->get_subsystem_graph());
    EXPECT_EQ(getChildGraphOfBlock(P, true), nullptr);
    EXPECT_EQ(getChildGraphOfBlock(&fake140, true), nullptr);
    EXPECT_EQ(getChildGraphOfBlock(nullptr, true), nullptr);
    EXPECT_EQ(getChildGraphOfBlock(M, false), ref->getRootGraph());
    EXPECT_EQ(getChildGraphOfBlock(M3, false), ref2->getRootGraph());

    // A type-112 block opens the graph of the block it resolves to, only when loading is allowed.
    EXPECT_EQ(getChildGraphOfBlock(&resolved, true), nullptr);  // resolves to itself
    resolved.setContentBlock(S2);
    EXPECT_EQ(getChildGraphOfBlock(&resolved, true), S2->get_subsystem_graph());
    EXPECT_EQ(getChildGraphOfBlock(&resolved, false), nullptr);
    resolved.setContentBlock(P);
    EXPECT_EQ(getChildGraphOfBlock(&resolved, true), nullptr);
    resolved.setContentBlock(nullptr);
    EXPECT_EQ(getChildGraphOfBlock(&resolved, true), nullptr);
}

TEST_F(HierarchyWalksTest, ModelReferenceOpensItsModelLoadingItOnlyWhenAsked) {
    VQRootBD& disk = vqhost::newModel("disk");
    addBlock(disk.getRootGraph(), 1, "Gain", "G");
    vqhost::saveModel(&disk);
    vqhost::closeModel(&disk);
    ModelRefBlock& toDisk = addModelRef(top->getRootGraph(), "MD", "disk");
    ModelRefBlock& toNowhere = addModelRef(top->getRootGraph(), "MN", "nowhere");

    EXPECT_EQ(getChildGraphOfBlock(&toDisk, false), nullptr);
    EXPECT_TRUE(vqhost::loadRequests().empty());
    vqGraph* g = getChildGraphOfBlock(&toDisk, true);
    ASSERT_NE(g, nullptr);
    VQRootBD* loaded = vqBlockDiagramSet::nameToBlockDiagram(std::string("disk"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(g, loaded->getRootGraph());
    EXPECT_EQ(getChildGraphOfBlock(&toNowhere, true), nullptr);
    EXPECT_EQ(vqhost::loadRequests(), (std::vector<std::u16string>{u"disk", u"nowhere"}));
}

TEST_F(HierarchyWalksTest, InvalidationGoesDepthFirstThroughSubsystemGraphs) {
    addBlock(top->getRootGraph(), VQ_BLOCKTYPE_SUBSYSTEM, "SubSystem", "F");  // no graph of its own
    InvalidateAllGraphsInGraph(top->getRootGraph());
    std::vector<const vqGraph*> expected = {
        top->getRootGraph(),        S->get_subsystem_graph(),  A->get_subsystem_graph(),
        LL->get_subsystem_graph(),  S2->get_subsystem_graph(), A2->get_subsystem_graph(),
        LL2->get_subsystem_graph(), L->get_subsystem_graph(),  L2->get_subsystem_graph(),
    };
    EXPECT_EQ(vqhost::invalidatedGraphs(), expected);
    vqhost::clearLogs();
    InvalidateAllGraphsInGraph(nullptr);
    EXPECT_TRUE(vqhost::invalidatedGraphs().empty());
}

TEST_F(HierarchyWalksTest, RelativePathNamesTheBlockAndItsAncestorsUpToTheGraph) {
    EXPECT_EQ(names8(Block2RelativePathVector(B, top->getRootGraph())),
              (std::vector<std::string>{"B", "A", "S"}));
    EXPECT_EQ(names8(Block2RelativePathVector(B, S->get_subsystem_graph())),
              (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(names8(Block2RelativePathVector(P, top->getRootGraph())), (std::vector<std::string>{"P"}));
    EXPECT_TRUE(Block2RelativePathVector(B, ref->getRootGraph()).empty());
    EXPECT_TRUE(Block2RelativePathVector(S, S->get_subsystem_graph()).empty());
    EXPECT_TRUE(Block2RelativePathVector(nullptr, top->getRootGraph()).empty());
    EXPECT_TRUE(Block2RelativePathVector(B, nullptr).empty());
}

TEST_F(HierarchyWalksTest, RelativePathLeadsDownFromAnotherStart) {
    RelativePath path = Block2RelativePathVector(B, S->get_subsystem_graph());
    PathHopList hops;
    EXPECT_EQ(RelativePathVector2Block(path, S2, false, &hops), B2);
    EXPECT_EQ(hops, PathHopList{B2});
    EXPECT_EQ(RelativePathVector2Block(path, M, false), refB);
    EXPECT_EQ(RelativePathVector2Block(RelativePath{}, S2, false), S2);
    EXPECT_EQ(RelativePathVector2Block(Block2RelativePathVector(only, S->get_subsystem_graph()), S2, false),
              nullptr);
    EXPECT_EQ(RelativePathVector2Block(path, P, false), nullptr);  // P opens no graph
}

TEST_F(HierarchyWalksTest, HopListsKeepModelReferencesAndTheLastBlock) {
    struct Case {
        PathHopList before;
        VQBlock* block;
        PathHopList after;
    } cases[] = {
        {{S}, P, {P}}, {{M}, P, {M, P}},    {{P}, P, {P}},       {{M}, M, {M}},
        {{}, P, {P}},  {{M, S}, P, {M, P}}, {{S}, nullptr, {S}},
    };
    for (Case& c : cases) {
        appendPathHop(&c.before, c.block);
        EXPECT_EQ(c.before, c.after);
    }
    appendPathHop(nullptr, P);  // no list, nothing to do
}

TEST_F(HierarchyWalksTest, BlockByRelativePathUnderANewRoot) {
    PathHopList hops;
    EXPECT_EQ(FindBlockByRelativePath(S, S, S2, false, &hops), S2);
    EXPECT_EQ(hops, PathHopList{S2});
    hops.clear();
    EXPECT_EQ(FindBlockByRelativePath(B, S, M, false, &hops), refB);
    EXPECT_EQ(hops, (PathHopList{M, refB}));
    hops.clear();
    EXPECT_EQ(FindBlockByRelativePath(P, S, S2, false, &hops), nullptr);  // P is not inside S
    EXPECT_TRUE(hops.empty());
    EXPECT_EQ(FindBlockByRelativePath(only, S, S2, false), nullptr);
}

TEST_F(HierarchyWalksTest, ComparingOldAndNewBlocks) {
    ModelRefBlock& unnamed1 = addModelRef(top->getRootGraph(), "U1", "");
    ModelRefBlock& unnamed2 = addModelRef(top->getRootGraph(), "U2", "");
    struct Case {
        const VQBlock* a;
        const VQBlock* b;
        int expected;
    } cases[] = {
        {L, L2, PathSameContentBelow},  // active and inactive link to the same library block
        {LL, LL2, PathSameContentBelow},
        {M, M2, PathSameContentBelow},
        {M, M3, PathGoesOn},
        {&unnamed1, &unnamed2, PathCannotGoOn},  // no name: decided by the graphs, and there are none
        {L, S, PathGoesOn},                      // link and plain subsystem: decided by the graphs
        {S, S2, PathGoesOn},
        {S, M, PathGoesOn},
        {B, B2, PathCannotGoOn},
        {S, P, PathCannotGoOn},
        {nullptr, S, PathCannotGoOn},
    };
    for (const Case& c : cases) EXPECT_EQ(comparePathInNewBlk(c.a, c.b, false), c.expected);

    vqhost::linkToLibrary(*L2, "lib/Y", false);
    EXPECT_EQ(comparePathInNewBlk(L, L2, false), PathGoesOn);
    vqhost::linkToLibrary(*L2, "", false);
    vqhost::linkToLibrary(*L, "", true);
    EXPECT_EQ(comparePathInNewBlk(L, L2, false), PathGoesOn);  // an empty library path is no match
}

TEST_F(HierarchyWalksTest, PathRewriteIntoAnotherSubsystemOrAModelReference) {
    struct Case {
        std::string path;
        const VQBlock* oldBlk;
        const VQBlock* newBlk;
        std::string expected;
    } cases[] = {
        // Into a subsystem with the same inner names.
        {"BLK|" + q(*B), S, S2, "BLK|" + q(*B2)},
        {q(*B), S, S2, q(*B2)},
        {"BLK|" + q(*S), S, S2, "BLK|" + q(*S2)},
        {"BLK|" + q(*B), A, A2, "BLK|" + q(*B2)},
        // Into a model reference: its QID, "|", the counterpart in the referenced model.
        {"BLK|" + q(*B), S, M, "BLK|" + q(*M) + "|" + q(*refB)},
        {"BLK|" + q(*B), S, M3, "BLK|" + q(*M3) + "|" + q(*ref2B)},
        // From one model reference to another.
        {"BLK|" + q(*M) + "|" + q(*refB), M, M3, "BLK|" + q(*M3) + "|" + q(*ref2B)},
        {"BLK|" + q(*M) + "|" + q(*refB), M, M2, "BLK|" + q(*M2) + "|" + q(*refB)},  // same model below
        // From a model reference back into a subsystem.
        {"BLK|" + q(*M) + "|" + q(*refB), M, S, "BLK|" + q(*B)},
        // Unchanged: nothing of old in it.
        {"BLK|" + q(*refB), S, S2, "BLK|" + q(*refB)},
        {"BLK|" + q(*P), S, S2, "BLK|" + q(*P)},
        {"BLK|" + q(*B2), S, S2, "BLK|" + q(*B2)},
        {"MDL|top", S, S2, "MDL|top"},
        {"", S, S2, ""},
        {"BLK|" + q(*B), nullptr, S2, "BLK|" + q(*B)},  // nothing lies in no block
        // Failed: no counterpart, a token naming no block, a path going on below a plain block.
        {"BLK|" + q(*only), S, S2, ""},
        {"BLK|top:5:99", S, S2, ""},
        {"BLK|" + q(*B), S, P, ""},
        {"BLK|" + q(*B), S, nullptr, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindupdatedPathInNewBlk(c.path, c.oldBlk, c.newBlk, false), c.expected) << c.path;
}

TEST_F(HierarchyWalksTest, PathRewriteKeepsTheTokensAfterTheBlocks) {
    // An element's port number, activity and chart-object identifier follow the block path.
    struct Case {
        std::string path;
        const VQBlock* oldBlk;
        const VQBlock* newBlk;
        std::string expected;
    } cases[] = {
        {"OPT|" + q(*B) + "|2", S, S2, "OPT|" + q(*B2) + "|2"},
        {"OPT|" + q(*S) + "|1", S, S2, "OPT|" + q(*S2) + "|1"},
        {"QFS|" + q(*A) + "|Child|17", S, S2, "QFS|" + q(*A2) + "|Child|17"},
        {"QFD|" + q(*B) + "|23", S, M, "QFD|" + q(*M) + "|" + q(*refB) + "|23"},
        {"OPT|" + q(*M) + "|1", M, M3, "OPT|" + q(*M3) + "|1"},
        // The model reached through a model reference becomes the one the new reference names.
        {"MDL|" + q(*M) + "|ref", M, M3, "MDL|" + q(*M3) + "|ref2"},
        {"MDL|" + q(*M) + "|ref", M, M2, "MDL|" + q(*M2) + "|ref"},
        {"MDL|" + q(*M) + "|ref", M, S, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindupdatedPathInNewBlk(c.path, c.oldBlk, c.newBlk, false), c.expected) << c.path;
}

TEST_F(HierarchyWalksTest, PathRewriteLoadsTheReferencedModelOnlyWhenAsked) {
    VQRootBD& disk = vqhost::newModel("disk");
    SubsystemBlock& dA = addSubsystem(disk.getRootGraph(), "A", false, "40");
    addBlock(dA.get_subsystem_graph(), 1, "Gain", "B", "41");
    vqhost::saveModel(&disk);
    vqhost::closeModel(&disk);
    ModelRefBlock& toDisk = addModelRef(top->getRootGraph(), "MD", "disk", "14");

    EXPECT_EQ(FindupdatedPathInNewBlk("BLK|" + q(*B), S, &toDisk, false), "");
    EXPECT_EQ(vqBlockDiagramSet::nameToBlockDiagram(std::string("disk")), nullptr);
    EXPECT_EQ(FindupdatedPathInNewBlk("BLK|" + q(*B), S, &toDisk, true), "BLK|top:14|disk:41");
}

// Two references naming the same model have the same content below them, so the rewrite ends at
// the reference and keeps the rest of the path as it is: the referenced model need not be loaded
// for the blocks in it to be named the same through the new reference.
TEST_F(HierarchyWalksTest, BelowTwoReferencesToOneModelThePathIsKeptUnread) {
    ASSERT_EQ(q(*M), "top:11");
    ASSERT_EQ(q(*M2), "top:12");
    vqhost::closeModel(ref);
    ref = nullptr;
    const struct {
        std::string path;
        std::string expected;
    } cases[] = {
        {"BLK|top:11|ref:4", "BLK|top:12|ref:4"},
        {"BLK|top:11|ref:2:4", "BLK|top:12|ref:2:4"},
        {"OPT|top:11|ref:2:4|1", "OPT|top:12|ref:2:4|1"},
        {"QFS|top:11|ref:2|Child|17", "QFS|top:12|ref:2|Child|17"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindupdatedPathInNewBlk(c.path, M, M2, false), c.expected) << c.path;
}

// The model reached through a model reference lies below it, as its blocks do: while the new
// reference cannot open its model, that model is no counterpart. The port of the reference
// block itself is not below it and is rewritten all the same.
TEST_F(HierarchyWalksTest, AModelReachedThroughAReferenceNeedsTheNewReferenceToOpenIt) {
    VQRootBD& disk = vqhost::newModel("disk");
    addBlock(disk.getRootGraph(), 1, "Gain", "G", "1");
    vqhost::saveModel(&disk);
    vqhost::closeModel(&disk);
    ModelRefBlock& toDisk = addModelRef(top->getRootGraph(), "MD", "disk", "14");
    auto& unnamed = vqhost::adoptBlock(top->getRootGraph(), std::make_unique<ModelRefBlock>(), "MU", "15");
    const std::string model = "MDL|" + q(*M) + "|ref";

    EXPECT_EQ(FindupdatedPathInNewBlk(model, M, &toDisk, false), "");
    EXPECT_EQ(FindupdatedPathInNewBlk(model, M, &unnamed, true), "");  // names no model
    EXPECT_EQ(FindupdatedPathInNewBlk("OPT|" + q(*M) + "|1", M, &toDisk, false), "OPT|top:14|1");
    EXPECT_EQ(FindupdatedPathInNewBlk(model, M, &toDisk, true), "MDL|top:14|disk");
    // Nor when the old reference cannot open the model the path names.
    vqhost::closeModel(ref);
    EXPECT_EQ(FindupdatedPathInNewBlk(model, M, M3, false), "");
}

TEST_F(HierarchyWalksTest, ADeeperTokenOfAnItemStoppedEarlyNamesTheRealCounterpart) {
    // LL and its counterpart link to the same library block, so the rewrite of the item stops
    // there; the deeper token still names a block inside S and is rewritten from the item start.
    // The identifiers differ in length and in value, so neither splicing the two rewrites nor
    // keeping the old tail could pass.
    ASSERT_EQ(q(*llIn), "top:5:30:1");
    ASSERT_EQ(q(*ll2In), "top:50:300:2");
    EXPECT_EQ(FindupdatedPathInNewBlk("BLK|top:5:30:1", S, S2, false), "BLK|top:50:300:2");
    EXPECT_EQ(FindupdatedPathInNewBlk("OPT|top:5:30:1|1", S, S2, false), "OPT|top:50:300:2|1");
    EXPECT_EQ(FindupdatedPathInNewBlk("BLK|top:5:30", S, S2, false), "BLK|top:50:300");
    // Without the counterpart the rewrite fails rather than keeping a tail that names nothing.
    ll2In->setName(vqsvStringFrom8("Other"));
    EXPECT_EQ(FindupdatedPathInNewBlk("BLK|top:5:30:1", S, S2, false), "");
}

// A model that references itself: the rewrite of an item reached through the reference stops
// at links to the same library block, inside an item that a later token would begin again.
TEST_F(HierarchyWalksTest, AnItemSettledByAnEarlierRewriteBeginsNoSecondOne) {
    VQRootBD& w = vqhost::newModel("w");
    SubsystemBlock& ws = addSubsystem(w.getRootGraph(), "S", true, "1");
    addModelRef(ws.get_subsystem_graph(), "MR", "w", "2");
    SubsystemBlock& wll = addSubsystem(ws.get_subsystem_graph(), "LL", true, "3");
    vqhost::linkToLibrary(wll, "lib/X");
    addBlock(wll.get_subsystem_graph(), 1, "Gain", "In", "4");
    SubsystemBlock& ws2 = addSubsystem(w.getRootGraph(), "S2", true, "10");
    addModelRef(ws2.get_subsystem_graph(), "MR", "v", "2");
    // Also an LL beside it, so that beginning again at the item would find a block to name.
    SubsystemBlock& wll2 = addSubsystem(ws2.get_subsystem_graph(), "LL", true, "7");
    addBlock(wll2.get_subsystem_graph(), 1, "Gain", "In", "8");

    VQRootBD& v = vqhost::newModel("v");
    SubsystemBlock& vs = addSubsystem(v.getRootGraph(), "S", true, "1");
    SubsystemBlock& vll = addSubsystem(vs.get_subsystem_graph(), "LL", true, "3");
    vqhost::linkToLibrary(vll, "lib/X");
    addBlock(vll.get_subsystem_graph(), 1, "Gain", "In", "4");

    EXPECT_EQ(FindupdatedPathInNewBlk("BLK|w:1:2|w:1:3:4", &ws, &ws2, false), "BLK|w:10:2|v:1:3:4");
}

// Owner links that loop: LS's graph claims Z as its owner, so I's ancestors are Z, Y, Z, Y, ...
TEST_F(HierarchyWalksTest, WalksEndWhenOwnerLinksLoop) {
    SubsystemBlock& loopS = addSubsystem(top->getRootGraph(), "LS", true, "70");
    SubsystemBlock& y = addSubsystem(loopS.get_subsystem_graph(), "Y", false, "71");
    SubsystemBlock& z = addSubsystem(y.get_subsystem_graph(), "Z", false, "72");
    VQBlock& inner = addBlock(z.get_subsystem_graph(), 1, "Gain", "I", "73");
    const std::string innerQID = q(inner);
    vqhost::setCommented(loopS, true);
    loopS.get_subsystem_graph()->setOwnerBlock(&z);

    EXPECT_EQ(getTopParentBlockInGraph(top->getRootGraph(), &inner), nullptr);
    EXPECT_FALSE(BlockIsChildOfBlock(&loopS, &inner));
    EXPECT_TRUE(BlockIsChildOfBlock(&y, &inner));
    EXPECT_FALSE(BlockIsChildOfGraph(top->getRootGraph(), &inner));
    EXPECT_EQ(getParentLinkedBlock(&inner), nullptr);
    EXPECT_EQ(getAncestorForImplicitLink(&inner), nullptr);
    EXPECT_FALSE(BlockIsInCommentedBlock(&inner));
    EXPECT_TRUE(Block2RelativePathVector(&inner, top->getRootGraph()).empty());
    EXPECT_EQ(FindBlockByRelativePath(&inner, S, S2, false), nullptr);
    EXPECT_EQ(FindupdatedPathInNewBlk("BLK|" + innerQID, S, S2, false), "BLK|" + innerQID);
    // Rewritten into a counterpart whose own ancestry loops: it has no QID to write.
    EXPECT_EQ(FindupdatedPathInNewBlk("BLK|" + innerQID, &z, &z, false), "");
    HierElement e(innerQID);
    EXPECT_FALSE(e.isWithinMappableArea(C));  // LS is not in S's graph, and I's climb loops

    loopS.get_subsystem_graph()->setOwnerBlock(&loopS);
    EXPECT_EQ(getTopParentBlockInGraph(top->getRootGraph(), &inner), &loopS);
    EXPECT_TRUE(BlockIsInCommentedBlock(&inner));
}

// A block whose content the host resolves elsewhere, holding blocks of its own.
class ResolvedWithContent : public SubsystemBlock {
public:
    ResolvedWithContent() {
        typeCode_ = VQ_BLOCKTYPE_RESOLVED;
        setOwnQIDSpaceFlag(true);
    }
};

TEST_F(HierarchyWalksTest, MappableAreaIsTheGraphHoldingTheBlock) {
    auto& resolved =
        vqhost::adoptBlock(top->getRootGraph(), std::make_unique<ResolvedWithContent>(), "R", "60");
    VQBlock& inside = addBlock(resolved.get_subsystem_graph(), 1, "Gain", "X", "1");
    VQBlock& beside = addBlock(resolved.get_subsystem_graph(), 1, "Gain", "Y", "2");
    ASSERT_EQ(q(inside), "top:60:1");
    struct Case {
        std::string nodes;
        const VQBlock* blk;
        bool expected;
    } cases[] = {
        {q(*B), P, true},      // the nodes top, top:5, top:5:7; S lies in the root graph
        {q(*B), C, true},      // B lies in S's graph at depth
        {q(*llIn), B, false},  // nothing of the local segment lies in A's graph
        {q(inside), P, true},
        {q(inside), &beside, false},            // R (type 112) lies outside its own graph and comes first
        {"top:77:88", P, false},                // names no loaded block
        {q(*M) + "|" + q(*refB), refA, false},  // only the local segment counts
        {q(*M) + "|" + q(*refB), P, true},
    };
    for (const Case& c : cases) {
        HierElement e(c.nodes);
        EXPECT_EQ(e.isWithinMappableArea(c.blk), c.expected) << c.nodes;
    }
    EXPECT_FALSE(HierElement().isWithinMappableArea(P));  // "UNK|": no nodes
}

}  // namespace
}  // namespace zqk::blkmap::sharedutils

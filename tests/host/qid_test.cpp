#include "vq/qid.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "qid_lookups.hpp"
#include "vq/block.hpp"
#include "vq/builder.hpp"
#include "vq/diagram.hpp"
#include "vq/graph.hpp"

namespace {

class HostQID : public ::testing::Test {
protected:
    void SetUp() override { vqhost::resetHost(); }
    void TearDown() override { vqhost::resetHost(); }
};

// A model reference that also holds a graph, to see that type 89 opens a QID space by itself.
class RefWithGraph : public ModelRefBlock {
public:
    RefWithGraph() : graph_(std::make_unique<vqGraph>(nullptr, VQ_GRAPH_SUBSYSTEM, this)) {}
    vqGraph* getChildGraph() const override { return graph_.get(); }

private:
    std::unique_ptr<vqGraph> graph_;
};

using vqhost::test::collect;
using vqhost::test::expectReachable;
using vqhost::test::expectUnreachable;
using vqhost::test::findBlock;

// Every block of the model has its own full QID, and every route finds it by that QID.
void expectUniqueAndReachable(const VQRootBD& bd) {
    std::vector<VQBlock*> all;
    collect(bd.getRootGraph(), all);
    std::set<std::string> seen;
    for (const VQBlock* b : all) {
        const std::string q = QIDServiceVQ::getQIDFullStringNoDiagnostic(b);
        EXPECT_TRUE(seen.insert(q).second) << "duplicate " << q;
        expectReachable(b, q);
    }
}

TEST_F(HostQID, IdentifiersFollowTheQIDSpaces) {
    VQRootBD& top = vqhost::newModel("top");
    vqGraph* root = top.getRootGraph();
    VQBlock& a = vqhost::addBlock(root, VQ_BLOCKTYPE_GENERIC, "Gain", "A");
    SubsystemBlock& shared = vqhost::addSubsystem(root, "Shared");
    VQBlock& inShared = vqhost::addBlock(shared.get_subsystem_graph(), VQ_BLOCKTYPE_GENERIC, "Gain", "X");
    SubsystemBlock& deeper = vqhost::addSubsystem(shared.get_subsystem_graph(), "Deeper");
    VQBlock& inDeeper = vqhost::addBlock(deeper.get_subsystem_graph(), VQ_BLOCKTYPE_GENERIC, "Gain", "X");
    SubsystemBlock& own = vqhost::addSubsystem(root, "Own", true);
    VQBlock& inOwn1 = vqhost::addBlock(own.get_subsystem_graph(), VQ_BLOCKTYPE_GENERIC, "Gain", "Y");
    SubsystemBlock& ownShared = vqhost::addSubsystem(own.get_subsystem_graph(), "OwnShared");
    VQBlock& inOwnShared =
        vqhost::addBlock(ownShared.get_subsystem_graph(), VQ_BLOCKTYPE_GENERIC, "Gain", "Z");
    SubsystemBlock& ownOwn = vqhost::addSubsystem(own.get_subsystem_graph(), "OwnOwn", true);
    VQBlock& inOwnOwn = vqhost::addBlock(ownOwn.get_subsystem_graph(), VQ_BLOCKTYPE_GENERIC, "Gain", "W");
    RefWithGraph& ref = vqhost::adoptBlock(root, std::make_unique<RefWithGraph>(), "Ref");
    VQBlock& inRef = vqhost::addBlock(ref.getChildGraph(), VQ_BLOCKTYPE_GENERIC, "Gain", "V");
    VQBlock& last = vqhost::addBlock(root, VQ_BLOCKTYPE_GENERIC, "Gain", "B");

    const std::pair<const VQBlock*, std::string> expected[] = {
        {&a, "top:1"},        {&shared, "top:2"},       {&inShared, "top:3"},
        {&deeper, "top:4"},   {&inDeeper, "top:5"},     {&own, "top:6"},
        {&inOwn1, "top:6:1"}, {&ownShared, "top:6:2"},  {&inOwnShared, "top:6:3"},
        {&ownOwn, "top:6:4"}, {&inOwnOwn, "top:6:4:1"}, {&ref, "top:7"},
        {&inRef, "top:7:1"},  {&last, "top:8"},
    };
    for (const auto& [block, qid] : expected) expectReachable(block, qid);
    EXPECT_FALSE(QIDServiceVQ::needOwnQIDSpace(&ref));
    EXPECT_TRUE(QIDServiceVQ::needOwnQIDSpace(&own));
    EXPECT_EQ(QIDServiceVQ::getCompactQID(&inOwnOwn), "6:4:1");
    inOwnOwn.setCompactQIDText("c17");
    EXPECT_EQ(QIDServiceVQ::getCompactQID(&inOwnOwn), "c17");
}

TEST_F(HostQID, ExplicitIdentifiersAreKeptAndSkippedByLaterOnes) {
    VQRootBD& top = vqhost::newModel("top");
    vqGraph* root = top.getRootGraph();
    VQBlock& explicitNum = vqhost::addBlock(root, VQ_BLOCKTYPE_GENERIC, "Gain", "A", "42");
    VQBlock& explicitText = vqhost::addBlock(root, VQ_BLOCKTYPE_GENERIC, "Gain", "B", "x7");
    VQBlock& chosen = vqhost::addBlock(root, VQ_BLOCKTYPE_GENERIC, "Gain", "C");
    SubsystemBlock& own = vqhost::addSubsystem(root, "Own", true, "5");
    VQBlock& inOwn = vqhost::addBlock(own.get_subsystem_graph(), VQ_BLOCKTYPE_GENERIC, "Gain", "D", "9");
    VQBlock& nextInOwn = vqhost::addBlock(own.get_subsystem_graph(), VQ_BLOCKTYPE_GENERIC, "Gain", "E");
    expectReachable(&explicitNum, "top:42");
    expectReachable(&explicitText, "top:x7");
    expectReachable(&chosen, "top:43");
    expectReachable(&own, "top:5");
    expectReachable(&inOwn, "top:5:9");
    expectReachable(&nextInOwn, "top:5:10");
    expectUniqueAndReachable(top);
}

// Blocks that join a model with identifiers of their own (a subsystem filled before it is
// placed, a reloaded model, a subsystem that takes its own QID space after it has contents)
// must not collide with the identifiers the host chooses afterwards.
TEST_F(HostQID, IdentifiersStayUniqueWhenFilledSubtreesJoin) {
    VQRootBD& top = vqhost::newModel("top");
    vqGraph* root = top.getRootGraph();
    auto filled = std::make_unique<SubsystemBlock>();
    filled->setQIDId("1");
    auto inner = std::make_unique<VQBlock>(VQ_BLOCKTYPE_GENERIC, nullptr);
    inner->setQIDId("2");
    filled->get_subsystem_graph()->addBlock(std::move(inner));
    vqhost::adoptBlock(root, std::move(filled), "Filled");
    vqhost::addBlock(root, VQ_BLOCKTYPE_GENERIC, "Gain", "After");
    SubsystemBlock& tail = vqhost::addSubsystem(root, "Tail");
    vqhost::addBlock(tail.get_subsystem_graph(), VQ_BLOCKTYPE_GENERIC, "Gain", "TailIn");
    expectUniqueAndReachable(top);

    vqhost::saveModel(&top);
    vqhost::closeModel(&top);
    VQRootBD* again = VQRootBD::loadSystem(vqsvString(u"top"));
    ASSERT_NE(again, nullptr);
    for (const char* name : {"T", "U", "V"})
        vqhost::addBlock(again->getRootGraph(), VQ_BLOCKTYPE_GENERIC, "Gain", name);
    expectUniqueAndReachable(*again);

    VQRootBD& flag = vqhost::newModel("flag");
    SubsystemBlock& later = vqhost::addSubsystem(flag.getRootGraph(), "Later");
    for (const char* name : {"P", "Q"})
        vqhost::addBlock(later.get_subsystem_graph(), VQ_BLOCKTYPE_GENERIC, "Gain", name);
    later.setOwnQIDSpaceFlag(true);
    for (const char* name : {"R", "S"})
        vqhost::addBlock(later.get_subsystem_graph(), VQ_BLOCKTYPE_GENERIC, "Gain", name);
    expectUniqueAndReachable(flag);
}

TEST_F(HostQID, EveryRouteFollowsAChangedIdentifier) {
    VQRootBD& top = vqhost::newModel("top");
    vqGraph* root = top.getRootGraph();
    VQBlock& a = vqhost::addBlock(root, VQ_BLOCKTYPE_GENERIC, "Gain", "A");
    SubsystemBlock& own = vqhost::addSubsystem(root, "Own", true);
    VQBlock& inner = vqhost::addBlock(own.get_subsystem_graph(), VQ_BLOCKTYPE_GENERIC, "Gain", "I");
    SubsystemBlock& shared = vqhost::addSubsystem(root, "Shared");
    VQBlock& inShared = vqhost::addBlock(shared.get_subsystem_graph(), VQ_BLOCKTYPE_GENERIC, "Gain", "J");
    // Look every block up once, so that any cached index is in place before the changes.
    expectUniqueAndReachable(top);

    a.setQIDId("17");
    expectReachable(&a, "top:17");
    expectUnreachable("top:1");

    own.setQIDId("30");
    expectReachable(&inner, "top:30:1");
    expectUnreachable("top:2:1");

    own.setOwnQIDSpaceFlag(false);
    expectReachable(&inner, "top:1");
    expectUnreachable("top:30:1");

    shared.setOwnQIDSpaceFlag(true);
    expectReachable(&inShared, "top:3:4");
    expectUnreachable("top:4");

    // A fresh identifier after the changes is still one of its own.
    vqhost::addBlock(root, VQ_BLOCKTYPE_GENERIC, "Gain", "B");
    expectUniqueAndReachable(top);
}

TEST_F(HostQID, FindAnswersLoadedObjectsOnly) {
    VQRootBD& top = vqhost::newModel("top");
    VQRootBD& other = vqhost::newModel("other");
    VQBlock& a = vqhost::addBlock(top.getRootGraph(), VQ_BLOCKTYPE_GENERIC, "Gain", "A");
    VQBlock& b = vqhost::addBlock(other.getRootGraph(), VQ_BLOCKTYPE_GENERIC, "Gain", "B");
    EXPECT_EQ(vqObjectAsBlockDiagram(QIDServiceVQ::find("top")), &top);
    EXPECT_EQ(findBlock("top:1"), &a);
    EXPECT_EQ(findBlock("other:1"), &b);
    for (const char* missing : {"", "nomodel", "nomodel:1", "top:", "top:2", "top:1:1", ":1", "top::1"})
        EXPECT_EQ(QIDServiceVQ::find(missing), nullptr) << missing;
}

TEST_F(HostQID, ModelNamesOutsideAsciiRoundTrip) {
    for (const std::string name : {"mod\xC3\xA8l", "\xE6\xA8\xA1\xE5\x9E\x8B", "m\xF0\x9F\x98\x80"}) {
        VQRootBD& bd = vqhost::newModel(name);
        SubsystemBlock& own = vqhost::addSubsystem(bd.getRootGraph(), "Own", true);
        VQBlock& b = vqhost::addBlock(own.get_subsystem_graph(), VQ_BLOCKTYPE_GENERIC, "Gain", "A");
        expectReachable(&b, name + ":1:1");
        EXPECT_EQ(vqObjectAsBlockDiagram(QIDServiceVQ::find(name)), &bd);
    }
}

TEST_F(HostQID, ClosedModelsBlocksAreUnreachable) {
    VQRootBD& top = vqhost::newModel("top");
    VQRootBD& other = vqhost::newModel("other");
    SubsystemBlock& own = vqhost::addSubsystem(top.getRootGraph(), "Own", true);
    VQBlock& inner = vqhost::addBlock(own.get_subsystem_graph(), VQ_BLOCKTYPE_GENERIC, "Gain", "A");
    VQBlock& kept = vqhost::addBlock(other.getRootGraph(), VQ_BLOCKTYPE_GENERIC, "Gain", "B");
    const double handles[] = {own.getHandle(), inner.getHandle()};
    expectReachable(&inner, "top:1:1");

    vqhost::closeModel(&top);
    for (const char* q : {"top", "top:1", "top:1:1"}) EXPECT_EQ(QIDServiceVQ::find(q), nullptr) << q;
    for (double h : handles) EXPECT_EQ(VQBlock::Handle2Block(h, false), nullptr);
    EXPECT_EQ(vqBlockDiagramSet::nameToBlockDiagram("top"), nullptr);
    expectReachable(&kept, "other:1");
}

TEST_F(HostQID, BlocksOutsideAModelHaveNoFullQID) {
    VQRootBD& top = vqhost::newModel("top");
    SubsystemBlock& shared = vqhost::addSubsystem(top.getRootGraph(), "Shared");
    VQBlock& inShared = vqhost::addBlock(shared.get_subsystem_graph(), VQ_BLOCKTYPE_GENERIC, "Gain", "A");
    SubsystemBlock& own = vqhost::addSubsystem(top.getRootGraph(), "Own", true);
    VQBlock& inOwn = vqhost::addBlock(own.get_subsystem_graph(), VQ_BLOCKTYPE_GENERIC, "Gain", "B");
    const VQBlock never(VQ_BLOCKTYPE_GENERIC, nullptr);
    EXPECT_EQ(QIDServiceVQ::getQIDFullStringNoDiagnostic(&never), "");

    std::unique_ptr<VQBlock> removedShared = top.getRootGraph()->removeBlock(&shared);
    std::unique_ptr<VQBlock> removedOwn = top.getRootGraph()->removeBlock(&own);
    for (const VQBlock* b : std::vector<const VQBlock*>{&shared, &inShared, &own, &inOwn}) {
        EXPECT_EQ(QIDServiceVQ::getQIDFullStringNoDiagnostic(b), "");
        EXPECT_EQ(b->getPlatformInfo().getGrBlockDiagram(), nullptr);
    }
    for (const char* q : {"top:1", "top:2", "top:3", "top:3:1"}) expectUnreachable(q);

    // Placed again, the subtree keeps its identifiers.
    top.getRootGraph()->addBlock(std::move(removedOwn));
    expectReachable(&inOwn, "top:3:1");
}

TEST_F(HostQID, ClipboardIdentifiersStartAfreshAfterAReset) {
    vqGraph* clip = vqGraph::getClipboardGraph();
    EXPECT_EQ(vqGraph::getClipboardGraph(), clip);
    vqhost::addBlock(clip, VQ_BLOCKTYPE_GENERIC, "Gain", "A");
    vqhost::resetHost();
    EXPECT_EQ(vqhost::addBlock(clip, VQ_BLOCKTYPE_GENERIC, "Gain", "B").getQIDId(), "1");
}

}  // namespace

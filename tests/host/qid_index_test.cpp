// Look-ups by QID while a model changes between them: the host keeps what the look-up reads current as
// blocks join and leave the model, so these tests look blocks up before and after each change.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "qid_lookups.hpp"
#include "vq/block.hpp"
#include "vq/builder.hpp"
#include "vq/diagram.hpp"
#include "vq/graph.hpp"
#include "vq/qid.hpp"

namespace {

class HostQIDIndex : public ::testing::Test {
protected:
    void SetUp() override { vqhost::resetHost(); }
    void TearDown() override { vqhost::resetHost(); }
};

using vqhost::test::collect;
using vqhost::test::expectReachable;
using vqhost::test::expectUnreachable;
using vqhost::test::findInContext;

// Every block of the model is found by its own full QID.
void expectAllReachable(const VQRootBD& bd) {
    std::vector<VQBlock*> all;
    collect(bd.getRootGraph(), all);
    for (const VQBlock* b : all) expectReachable(b, QIDServiceVQ::getQIDFullStringNoDiagnostic(b));
}

// A subsystem filled before it is placed: Filled (50) holds Inner (51) and Nested (52), which has a
// QID space of its own holding Deep (1).
struct FilledSubtree {
    std::unique_ptr<SubsystemBlock> filled = std::make_unique<SubsystemBlock>();
    VQBlock* inner = nullptr;
    SubsystemBlock* nested = nullptr;
    VQBlock* deep = nullptr;

    explicit FilledSubtree(bool ownSpace) {
        filled->setOwnQIDSpaceFlag(ownSpace);
        filled->setQIDId("50");
        vqGraph* g = filled->get_subsystem_graph();
        inner = &vqhost::addBlock(g, VQ_BLOCKTYPE_GENERIC, "Gain", "Inner", "51");
        nested = &vqhost::addSubsystem(g, "Nested", true, "52");
        deep = &vqhost::addBlock(nested->get_subsystem_graph(), VQ_BLOCKTYPE_GENERIC, "Gain", "Deep", "1");
    }
};

TEST_F(HostQIDIndex, FilledSubtreesPlacedAfterALookUpAreFoundThroughout) {
    enum class Into { Root, SharedSubsystem, OwnSubsystem };
    struct Case {
        Into into;
        bool ownSpace;
        const char* inner;
        const char* deep;
    };
    const Case cases[] = {
        {Into::Root, false, "top:51", "top:52:1"},
        {Into::Root, true, "top:50:51", "top:50:52:1"},
        {Into::SharedSubsystem, false, "top:51", "top:52:1"},
        {Into::SharedSubsystem, true, "top:50:51", "top:50:52:1"},
        {Into::OwnSubsystem, false, "top:2:51", "top:2:52:1"},
        {Into::OwnSubsystem, true, "top:2:50:51", "top:2:50:52:1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.inner) + (c.ownSpace ? " (own space)" : " (shared space)"));
        vqhost::resetHost();
        VQRootBD& top = vqhost::newModel("top");
        VQBlock& first = vqhost::addBlock(top.getRootGraph(), VQ_BLOCKTYPE_GENERIC, "Gain", "First");
        SubsystemBlock& holder =
            vqhost::addSubsystem(top.getRootGraph(), "Holder", c.into == Into::OwnSubsystem);
        vqGraph* dest = c.into == Into::Root ? top.getRootGraph() : holder.get_subsystem_graph();
        expectReachable(&first, "top:1");
        expectReachable(&holder, "top:2");

        FilledSubtree sub(c.ownSpace);
        SubsystemBlock& placed = vqhost::adoptBlock(dest, std::move(sub.filled), "Filled");
        expectReachable(sub.inner, c.inner);
        expectReachable(sub.deep, c.deep);
        expectAllReachable(top);

        // Blocks placed after it, below it, are found as well.
        VQBlock& later =
            vqhost::addBlock(sub.nested->get_subsystem_graph(), VQ_BLOCKTYPE_GENERIC, "Gain", "L");
        expectReachable(&later, std::string(c.deep, std::string(c.deep).size() - 1) + "2");

        std::unique_ptr<VQBlock> taken = dest->removeBlock(&placed);
        for (const char* q : {c.inner, c.deep}) expectUnreachable(q);
        expectReachable(&first, "top:1");
    }
}

TEST_F(HostQIDIndex, ChangesAfterBlocksJoinedAreFollowed) {
    VQRootBD& top = vqhost::newModel("top");
    vqGraph* root = top.getRootGraph();
    VQBlock& a = vqhost::addBlock(root, VQ_BLOCKTYPE_GENERIC, "Gain", "A");
    expectReachable(&a, "top:1");
    SubsystemBlock& own = vqhost::addSubsystem(root, "Own", true);
    expectReachable(&own, "top:2");
    VQBlock& inOwn = vqhost::addBlock(own.get_subsystem_graph(), VQ_BLOCKTYPE_GENERIC, "Gain", "B");
    expectReachable(&inOwn, "top:2:1");

    inOwn.setQIDId("9");
    expectReachable(&inOwn, "top:2:9");
    expectUnreachable("top:2:1");

    own.setQIDId("40");
    expectReachable(&inOwn, "top:40:9");
    expectUnreachable("top:2:9");

    own.setOwnQIDSpaceFlag(false);
    expectReachable(&inOwn, "top:9");
    expectUnreachable("top:40:9");

    // Joining again once the index followed the changes.
    VQBlock& next = vqhost::addBlock(own.get_subsystem_graph(), VQ_BLOCKTYPE_GENERIC, "Gain", "C");
    expectReachable(&next, "top:41");
    expectAllReachable(top);

    top.rename(vqsvString(u"renamed"));
    expectUnreachable("top:41");
    expectReachable(&next, "renamed:41");
    VQBlock& afterRename = vqhost::addBlock(root, VQ_BLOCKTYPE_GENERIC, "Gain", "D");
    expectReachable(&afterRename, "renamed:42");
    expectAllReachable(top);
}

// Explicit identifiers can give two blocks of one QID space the same local QID; the QID names the
// block met first walking the model depth-first, whichever joined last.
TEST_F(HostQIDIndex, ALocalQIDHeldTwiceNamesTheBlockMetFirst) {
    struct Case {
        const char* label;
        bool intoSubsystem;  // ahead of T in the walk; otherwise after it
    };
    for (const Case& c : {Case{"ahead", true}, Case{"after", false}}) {
        SCOPED_TRACE(c.label);
        vqhost::resetHost();
        VQRootBD& top = vqhost::newModel("top");
        SubsystemBlock& s = vqhost::addSubsystem(top.getRootGraph(), "S", false, "1");
        VQBlock& t = vqhost::addBlock(top.getRootGraph(), VQ_BLOCKTYPE_GENERIC, "Gain", "T", "5");
        expectReachable(&t, "top:5");

        vqGraph* dest = c.intoSubsystem ? s.get_subsystem_graph() : top.getRootGraph();
        VQBlock& twin = vqhost::addBlock(dest, VQ_BLOCKTYPE_GENERIC, "Gain", "Twin", "5");
        const VQBlock* expected = c.intoSubsystem ? &twin : &t;
        EXPECT_EQ(vqObjectAsBlock(QIDServiceVQ::find("top:5")), expected);
        EXPECT_EQ(findInContext("top:5"), expected);
    }
}

// Blocks leaving a model, coming back and being destroyed after the model was looked up: every look-up
// route follows at once, inside shared and own QID spaces alike.
TEST_F(HostQIDIndex, BlocksThatLeaveComeBackOrGoAreFollowed) {
    VQRootBD& top = vqhost::newModel("top");
    vqGraph* root = top.getRootGraph();
    VQBlock& a = vqhost::addBlock(root, VQ_BLOCKTYPE_GENERIC, "Gain", "A");
    SubsystemBlock& shared = vqhost::addSubsystem(root, "Shared");
    VQBlock& inShared = vqhost::addBlock(shared.get_subsystem_graph(), VQ_BLOCKTYPE_GENERIC, "Gain", "B");
    SubsystemBlock& own = vqhost::addSubsystem(root, "Own", true);
    VQBlock& inOwn = vqhost::addBlock(own.get_subsystem_graph(), VQ_BLOCKTYPE_GENERIC, "Gain", "C");
    expectAllReachable(top);

    std::unique_ptr<VQBlock> takenShared = root->removeBlock(&shared);
    std::unique_ptr<VQBlock> takenOwn = root->removeBlock(&own);
    for (const char* q : {"top:2", "top:3", "top:4", "top:4:1"}) expectUnreachable(q);
    expectReachable(&a, "top:1");

    root->addBlock(std::move(takenOwn));
    root->addBlock(std::move(takenShared));
    expectReachable(&inShared, "top:3");
    expectReachable(&inOwn, "top:4:1");

    // Emptied as a re-instantiation empties it, and filled again.
    own.get_subsystem_graph()->destroyAllBlocks();
    expectUnreachable("top:4:1");
    VQBlock& again = vqhost::addBlock(own.get_subsystem_graph(), VQ_BLOCKTYPE_GENERIC, "Gain", "C", "1");
    expectReachable(&again, "top:4:1");
    root->removeBlock(&a).reset();
    expectUnreachable("top:1");
    expectAllReachable(top);
}

// When the block a twice-held local QID names leaves, the QID names the other one.
TEST_F(HostQIDIndex, ALocalQIDHeldTwiceNamesTheOtherOnceTheFirstLeaves) {
    VQRootBD& top = vqhost::newModel("top");
    SubsystemBlock& s = vqhost::addSubsystem(top.getRootGraph(), "S", false, "1");
    VQBlock& first = vqhost::addBlock(s.get_subsystem_graph(), VQ_BLOCKTYPE_GENERIC, "Gain", "First", "5");
    VQBlock& second = vqhost::addBlock(top.getRootGraph(), VQ_BLOCKTYPE_GENERIC, "Gain", "Second", "5");
    EXPECT_EQ(findInContext("top:5"), &first);

    std::unique_ptr<VQBlock> taken = s.get_subsystem_graph()->removeBlock(&first);
    expectReachable(&second, "top:5");
    s.get_subsystem_graph()->addBlock(std::move(taken));
    EXPECT_EQ(findInContext("top:5"), &first);
    second.setQIDId("6");
    expectReachable(&first, "top:5");
    expectReachable(&second, "top:6");
}

// Owner links a test sets do not change what holds what: blocks join and leave the QID space of the
// graphs that hold them, so one that leaves while a link is off is never found again.
TEST_F(HostQIDIndex, OwnerLinksSetApartFromTheBlocksDoNotMoveThemBetweenSpaces) {
    VQRootBD& top = vqhost::newModel("top");
    SubsystemBlock& s = vqhost::addSubsystem(top.getRootGraph(), "S");
    vqGraph* inside = s.get_subsystem_graph();
    VQBlock& b = vqhost::addBlock(inside, VQ_BLOCKTYPE_GENERIC, "Gain", "B");
    expectReachable(&b, "top:2");

    inside->setOwnerBlock(nullptr);
    inside->removeBlock(&b).reset();
    expectUnreachable("top:2");
    VQBlock& c = vqhost::addBlock(inside, VQ_BLOCKTYPE_GENERIC, "Gain", "C");
    EXPECT_EQ(c.getQIDId(), "3");
    EXPECT_EQ(findInContext("top:3"), &c);

    inside->setOwnerBlock(&s);
    expectAllReachable(top);
}

}  // namespace

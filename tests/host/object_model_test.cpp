#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "vq/block.hpp"
#include "vq/block_path.hpp"
#include "vq/builder.hpp"
#include "vq/diagram.hpp"
#include "vq/dirty_flag.hpp"
#include "vq/graph.hpp"

namespace {

class HostObjectModel : public ::testing::Test {
protected:
    void SetUp() override { vqhost::resetHost(); }
    void TearDown() override { vqhost::resetHost(); }
};

TEST_F(HostObjectModel, TypeIdsAndCasts) {
    VQRootBD& bd = vqhost::newModel("top");
    VQBlock& b = vqhost::addBlock(bd.getRootGraph(), VQ_BLOCKTYPE_GENERIC, "Gain", "A");
    VQSVQZObjectBase* asModel = &bd;
    VQSVQZObjectBase* asBlock = &b;
    EXPECT_EQ(asModel->getObjectTypeId(), 7);
    EXPECT_EQ(asBlock->getObjectTypeId(), 9);
    EXPECT_EQ(vqObjectAsBlockDiagram(asModel), &bd);
    EXPECT_EQ(vqObjectAsBlock(asModel), nullptr);
    EXPECT_EQ(vqObjectAsBlock(asBlock), &b);
    EXPECT_EQ(vqObjectAsBlockDiagram(static_cast<const VQSVQZObjectBase*>(asBlock)), nullptr);
    EXPECT_EQ(vqObjectAsBlock(static_cast<VQSVQZObjectBase*>(nullptr)), nullptr);
}

// A block handle resolves for as long as the block lives, in a graph or not.
TEST_F(HostObjectModel, BlockHandlesResolveWhileTheBlockLives) {
    VQRootBD& bd = vqhost::newModel("top");
    VQBlock& a = vqhost::addBlock(bd.getRootGraph(), VQ_BLOCKTYPE_GENERIC, "Gain", "A");
    VQBlock& b = vqhost::addBlock(bd.getRootGraph(), VQ_BLOCKTYPE_GENERIC, "Gain", "B");
    EXPECT_NE(a.getHandle(), b.getHandle());
    EXPECT_NE(a.getHandle(), bd.getHandle());
    EXPECT_EQ(VQBlock::Handle2Block(a.getHandle(), false), &a);
    EXPECT_EQ(vqBlockDiagramSet::handleToBlockDiagram(bd.getHandle()), &bd);
    EXPECT_EQ(vqBlockDiagramSet::handleToBlockDiagram(a.getHandle()), nullptr);
    EXPECT_EQ(VQBlock::Handle2Block(bd.getHandle(), false), nullptr);

    const double h = a.getHandle();
    std::unique_ptr<VQBlock> removed = bd.getRootGraph()->removeBlock(&a);
    EXPECT_EQ(VQBlock::Handle2Block(h, false), &a);
    removed.reset();
    EXPECT_EQ(VQBlock::Handle2Block(h, false), nullptr);
}

// Handles and liveness stay true for many blocks made and destroyed in any order; a value that no
// block was given answers no block.
TEST_F(HostObjectModel, HandlesAndLivenessHoldForManyBlocks) {
    VQRootBD& bd = vqhost::newModel("top");
    std::vector<VQBlock*> blocks;
    for (int i = 0; i < 5000; ++i)
        blocks.push_back(&vqhost::addBlock(bd.getRootGraph(), VQ_BLOCKTYPE_GENERIC, "Gain", "G"));
    std::vector<std::pair<double, const VQBlock*>> destroyed;
    for (std::size_t i = 0; i < blocks.size(); ++i)
        // Most of the first thousands, and a scattering after them.
        if (i < 3000 ? i % 7 != 3 : i % 5 == 0) {
            destroyed.emplace_back(blocks[i]->getHandle(), blocks[i]);
            bd.getRootGraph()->removeBlock(blocks[i]).reset();
            blocks[i] = nullptr;
        }
    for (int i = 0; i < 2000; ++i)
        blocks.push_back(&vqhost::addBlock(bd.getRootGraph(), VQ_BLOCKTYPE_GENERIC, "Gain", "G"));
    for (const auto& [handle, block] : destroyed) {
        EXPECT_EQ(VQBlock::Handle2Block(handle, false), nullptr);
        // The allocator may have handed the address out again.
        if (vqhost::isLiveBlock(block)) {
            EXPECT_NE(std::find(blocks.begin(), blocks.end(), block), blocks.end());
        }
    }
    for (const VQBlock* b : blocks)
        if (b) {
            EXPECT_EQ(VQBlock::Handle2Block(b->getHandle(), false), b);
            EXPECT_TRUE(vqhost::isLiveBlock(b));
        }
    const double last = blocks.back()->getHandle();
    for (double notGiven : {0.0, -1.0, 1.5, last + 1, last + 1e9})
        EXPECT_EQ(VQBlock::Handle2Block(notGiven, false), nullptr) << notGiven;
}

// A graph keeps its blocks in the order they joined, whichever of them leave and in what order.
TEST_F(HostObjectModel, AGraphKeepsItsOrderWhateverLeaves) {
    VQRootBD& bd = vqhost::newModel("top");
    vqGraph* g = bd.getRootGraph();
    std::vector<VQBlock*> expected;
    for (int i = 0; i < 40; ++i) expected.push_back(&vqhost::addBlock(g, VQ_BLOCKTYPE_GENERIC, "Gain", "G"));
    for (int round = 0; round < 3; ++round) {
        // From the front, the middle and the end, then new ones join.
        for (int where = 0; where < 4; ++where) {
            const std::size_t n = expected.size();
            const std::size_t i = where == 0 ? 0 : where == 1 ? n / 2 : where == 2 ? n - 1 : 3;
            VQBlock* leaving = expected[i];
            expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(i));
            std::unique_ptr<VQBlock> out = g->removeBlock(leaving);
            ASSERT_EQ(out.get(), leaving);
            EXPECT_EQ(g->removeBlock(leaving), nullptr) << "a block left twice";
        }
        EXPECT_EQ(g->blocks(), expected);
        for (int i = 0; i < 2; ++i)
            expected.push_back(&vqhost::addBlock(g, VQ_BLOCKTYPE_GENERIC, "Gain", "N"));
        EXPECT_EQ(g->blocks(), expected);
        EXPECT_EQ(vqgg::blocksOf(g, vqgg::IterationStyle::Direct), expected);
    }
    while (expected.size() > 1) {
        ASSERT_NE(g->removeBlock(expected.front()), nullptr);
        expected.erase(expected.begin());
    }
    VQBlock& joined = vqhost::addBlock(g, VQ_BLOCKTYPE_GENERIC, "Gain", "J");
    expected.push_back(&joined);
    EXPECT_EQ(g->blocks(), expected);
    EXPECT_FALSE(g->empty());
    g->destroyAllBlocks();
    EXPECT_TRUE(g->empty());
    EXPECT_TRUE(g->blocks().empty());
}

// The dirty flag is the same after the guard as before it, whatever happened in between;
// once the guard is off, changes stay.
TEST_F(HostObjectModel, DirtyFlagGuardRestoresTheFlag) {
    VQRootBD& bd = vqhost::newModel("top");
    const std::function<void()> changes[] = {
        [&] { bd.setDirty(!bd.isDirty()); },
        [&] { vqbd_dirtyNotUpdatingBlockMTimes(&bd, true); },
    };
    for (bool initial : {false, true}) {
        for (const auto& change : changes) {
            bd.setDirty(initial);
            {
                PreserveBlockDiagramDirtyFlag guard(&bd);
                EXPECT_FALSE(PreserveBlockDiagramDirtyFlag::isGuarded(&bd));
                guard.enable();
                EXPECT_TRUE(PreserveBlockDiagramDirtyFlag::isGuarded(&bd));
                change();
            }
            EXPECT_EQ(bd.isDirty(), initial);
            EXPECT_FALSE(PreserveBlockDiagramDirtyFlag::isGuarded(&bd));
        }
    }
    EXPECT_EQ(vqhost::dirtyMarks(), std::vector<const VQRootBD*>(2, &bd));

    PreserveBlockDiagramDirtyFlag guard(&bd);
    guard.enable();
    guard.disable();
    bd.setDirty(!bd.isDirty());
    const bool after = bd.isDirty();
    guard.disable();
    EXPECT_EQ(bd.isDirty(), after);
}

// Nested guards on one diagram each put back what they saw, so the outermost one wins.
TEST_F(HostObjectModel, NestedDirtyFlagGuards) {
    VQRootBD& bd = vqhost::newModel("top");
    PreserveBlockDiagramDirtyFlag outer, inner;
    outer.enable(&bd);
    bd.setDirty(true);
    inner.enable(&bd);
    bd.setDirty(false);
    inner.disable();
    EXPECT_TRUE(bd.isDirty());
    EXPECT_TRUE(PreserveBlockDiagramDirtyFlag::isGuarded(&bd));
    outer.disable();
    EXPECT_FALSE(bd.isDirty());
    EXPECT_FALSE(PreserveBlockDiagramDirtyFlag::isGuarded(&bd));

    // Enabling a guard again on another diagram lets go of the first.
    VQRootBD& other = vqhost::newModel("other");
    outer.enable(&bd);
    bd.setDirty(true);
    outer.enable(&other);
    EXPECT_FALSE(bd.isDirty());
    EXPECT_FALSE(PreserveBlockDiagramDirtyFlag::isGuarded(&bd));
    EXPECT_TRUE(PreserveBlockDiagramDirtyFlag::isGuarded(&other));
}

// A guard that outlives its diagram touches nothing when it ends, not even a new diagram
// that happens to take the old one's place in memory.
TEST_F(HostObjectModel, DirtyFlagGuardOutlivingItsDiagram) {
    PreserveBlockDiagramDirtyFlag stale;
    VQRootBD& first = vqhost::newModel("first");
    stale.enable(&first);
    vqhost::closeModel(&first);

    VQRootBD& next = vqhost::newModel("next");
    next.setDirty(true);
    PreserveBlockDiagramDirtyFlag live(&next);
    live.enable();
    stale.disable();
    EXPECT_TRUE(next.isDirty());
    EXPECT_TRUE(PreserveBlockDiagramDirtyFlag::isGuarded(&next));
    next.setDirty(false);
    live.disable();
    EXPECT_TRUE(next.isDirty());
    EXPECT_FALSE(PreserveBlockDiagramDirtyFlag::isGuarded(&next));
}

// The model used by the path tests: lib/{A, S/{B, T/{C}, D}, Own/{E}}, "Own" with a QID space of its own.
struct PathModel {
    VQRootBD* bd;
    VQBlock *a, *s, *b, *t, *c, *d, *own, *e;
};

PathModel buildPathModel() {
    PathModel m{};
    m.bd = &vqhost::newModel("lib", VQ_BD_LIBRARY);
    vqGraph* root = m.bd->getRootGraph();
    m.a = &vqhost::addBlock(root, VQ_BLOCKTYPE_GENERIC, "Gain", "A");
    auto& s = vqhost::addSubsystem(root, "S");
    m.s = &s;
    m.b = &vqhost::addBlock(s.get_subsystem_graph(), VQ_BLOCKTYPE_GENERIC, "Gain", "B");
    auto& t = vqhost::addSubsystem(s.get_subsystem_graph(), "T");
    m.t = &t;
    m.c = &vqhost::addBlock(t.get_subsystem_graph(), VQ_BLOCKTYPE_GENERIC, "Gain", "C");
    m.d = &vqhost::addBlock(s.get_subsystem_graph(), VQ_BLOCKTYPE_GENERIC, "Gain", "D");
    auto& own = vqhost::addSubsystem(root, "Own", true);
    m.own = &own;
    m.e = &vqhost::addBlock(own.get_subsystem_graph(), VQ_BLOCKTYPE_GENERIC, "Gain", "E");
    return m;
}

TEST_F(HostObjectModel, CommentedOutReachesEveryBlockInside) {
    PathModel m = buildPathModel();
    struct Case {
        std::vector<VQBlock*> commented;
        std::vector<VQBlock*> answerTrue;
    };
    const Case cases[] = {
        {{}, {}},
        {{m.c}, {m.c}},
        {{m.t}, {m.t, m.c}},
        {{m.s}, {m.s, m.b, m.t, m.c, m.d}},
        {{m.own}, {m.own, m.e}},
        {{m.b, m.own}, {m.b, m.own, m.e}},
    };
    const std::vector<VQBlock*> all = {m.a, m.s, m.b, m.t, m.c, m.d, m.own, m.e};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        for (VQBlock* b : all) vqhost::setCommented(*b, false);
        for (VQBlock* b : cases[i].commented) vqhost::setCommented(*b, true);
        for (VQBlock* b : all) {
            const auto& yes = cases[i].answerTrue;
            EXPECT_EQ(VQLangBlocksUtil::BlockIsOrInsideCommentedBlock(b),
                      std::find(yes.begin(), yes.end(), b) != yes.end())
                << "case " << i << " block " << xqs::string::cvt_ustring_string(b->getName().ustr());
        }
    }
}

TEST_F(HostObjectModel, BlockPathsSplitAtTheFirstSlash) {
    struct Case {
        std::u16string path, model, rest;
    };
    const Case cases[] = {
        {u"lib/S/T/C", u"lib", u"S/T/C"}, {u"lib/A", u"lib", u"A"}, {u"lib", u"lib", u""},
        {u"lib/", u"lib", u""},           {u"/A", u"", u"A"},       {u"", u"", u""},
    };
    for (const Case& c : cases) {
        const VQBlockPath p(c.path, true);
        EXPECT_EQ(p.getPath(), c.path);
        EXPECT_EQ(p.getModelName(), c.model);
        EXPECT_EQ(p.getBlockPart(), c.rest);
    }
}

TEST_F(HostObjectModel, FindBlockInBlockDiagramWalksTheNames) {
    PathModel m = buildPathModel();
    struct Case {
        std::u16string path;
        VQBlock* found;
    };
    const Case cases[] = {
        {u"lib/A", m.a},           {u"lib/S", m.s},      {u"lib/S/T/C", m.c},   {u"lib/S/D", m.d},
        {u"lib/Own/E", m.e},       {u"lib/C", nullptr},  {u"lib/S/C", nullptr}, {u"lib/A/B", nullptr},
        {u"lib/S/T/C/X", nullptr}, {u"lib/S/", nullptr}, {u"lib", nullptr},     {u"lib/s", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vqFindBlockInBlockDiagram(VQBlockPath(c.path, true), m.bd), c.found)
            << xqs::string::cvt_ustring_string(c.path);
    EXPECT_EQ(vqFindBlockInBlockDiagram(VQBlockPath(u"lib/A", true), nullptr), nullptr);
}

TEST_F(HostObjectModel, FullPathsOfBlocksAndGraphs) {
    PathModel m = buildPathModel();
    VQBlock& uni =
        vqhost::addBlock(m.own->getChildGraph(), VQ_BLOCKTYPE_GENERIC, "Gain", "\xC3\x9C\xE4\xB8\xAD");
    vqGraph* clip = vqGraph::getClipboardGraph();
    VQBlock& pasted = vqhost::addBlock(clip, VQ_BLOCKTYPE_GENERIC, "Gain", "K");
    auto loose = std::make_unique<SubsystemBlock>();
    loose->setName(vqsvString(u"Loose"));
    VQBlock& inLoose = vqhost::addBlock(loose->get_subsystem_graph(), VQ_BLOCKTYPE_GENERIC, "Gain", "L");

    const std::pair<const VQBlock*, std::u16string> blocks[] = {
        {m.a, u"lib/A"},
        {m.c, u"lib/S/T/C"},
        {m.e, u"lib/Own/E"},
        {&uni, u"lib/Own/\u00dc\u4e2d"},
        {&pasted, u"<clipboard>/K"},
        {loose.get(), u"Loose"},
        {&inLoose, u"Loose/L"},
    };
    for (const auto& [b, path] : blocks) EXPECT_EQ(b->getFullPath(false), path);

    const std::pair<const vqGraph*, std::u16string> graphs[] = {
        {m.bd->getRootGraph(), u"lib"},
        {m.t->getChildGraph(), u"lib/S/T"},
        {clip, u"<clipboard>"},
        {loose->get_subsystem_graph(), u"Loose"},
    };
    for (const auto& [g, path] : graphs) EXPECT_EQ(g->getFullPath(), path);
}

// A compilation reaches every loaded model below its top model, through subsystems and through
// other referenced models, and each compiled diagram leads back to that top model while it is loaded.
TEST_F(HostObjectModel, ACompilationLinksEveryModelBelowItsTopModel) {
    VQRootBD& top = vqhost::newModel("top");
    VQRootBD& mid = vqhost::newModel("mid");
    VQRootBD& leaf = vqhost::newModel("leaf");
    VQRootBD& aside = vqhost::newModel("aside");
    SubsystemBlock& s = vqhost::addSubsystem(top.getRootGraph(), "S");
    vqhost::addModelRef(s.get_subsystem_graph(), "toMid", "mid");
    vqhost::addModelRef(top.getRootGraph(), "toMissing", "missing");
    vqhost::addModelRef(mid.getRootGraph(), "toLeaf", "leaf");
    vqhost::addModelRef(leaf.getRootGraph(), "back", "top");  // a loop ends where it began

    vqhost::compileModelHierarchy(top);
    for (const VQRootBD* m : {&top, &mid, &leaf}) {
        ASSERT_NE(m->getCompBd(true), nullptr);
        EXPECT_EQ(m->getCompBd(true)->getTopModel(), &top);
    }
    EXPECT_EQ(aside.getCompBd(true), nullptr);

    // A later compilation of mid takes over what mid reaches: leaf, and top through leaf. Each
    // keeps the compiled diagram it had.
    const VQCompBD* leafCompiled = leaf.getCompBd(true);
    vqhost::compileModelHierarchy(mid);
    for (const VQRootBD* m : {&top, &mid, &leaf}) EXPECT_EQ(m->getCompBd(true)->getTopModel(), &mid);
    EXPECT_EQ(leaf.getCompBd(true), leafCompiled);
    EXPECT_EQ(aside.getCompBd(true), nullptr);

    // Once its top model is closed, a compiled diagram has no link.
    vqhost::closeModel(&mid);
    EXPECT_EQ(leaf.getCompBd(true)->getTopModel(), nullptr);
    EXPECT_EQ(VQCompBD().getTopModel(), nullptr);
}

}  // namespace

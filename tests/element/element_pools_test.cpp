/*
 * Drives the element pool and the block node pool and holds what they answer against what the test
 * itself still owns. An element is pooled under its full string, a kind prefix such as "BLK|" plus
 * its block node string, and it owns the nodes of its path, while the nodes list their elements
 * through weak pointers. The pools own nothing, so dropping the last shared pointer removes an
 * element from its pool and from its nodes, and then the nodes without another holder. The long
 * tests at the end keep a plain map of live objects beside a pool and compare both after shuffled
 * growth and removal.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "element_fixture.hpp"
#include "vq/builder.hpp"
#include "vq/diagram.hpp"
#include "vq/graph.hpp"
#include "zqk/blkmap/blkmap_manager.hpp"
#include "zqk/blkmap/block_node.hpp"
#include "zqk/blkmap/hier_element.hpp"

namespace zqk::blkmap::test {
namespace {

using ElementPoolTest = ElementTest;

TEST_F(ElementPoolTest, GetOrCreateAnswersTheLiveElementAndMakesANewOneAfterItDied) {
    auto first = TestBlockElement::getOrCreate("top:5:9");
    auto again = TestBlockElement::getOrCreate("top:5:9");
    EXPECT_EQ(first, again);
    EXPECT_EQ(first->getSPtrFromSelf(), first);
    EXPECT_TRUE(first->isPooled());
    EXPECT_EQ(elementPool().size(), 1u);
    // "top:5:9" has the nodes top, top:5 and top:5:9. One entry on each shows that the second
    // request, which found the pooled element, did not list it again.
    for (const auto& node : first->getBlockNodes()) {
        ASSERT_EQ(node->getHierElems().size(), 1u) << node->getBlockNodeStr();
        EXPECT_EQ(node->getHierElems().begin()->lock(), first);
    }

    // If the pool held an owning reference, this weak pointer would still lock after both resets,
    // and the element would never leave the pool.
    std::weak_ptr<HierElement> old = first;
    first.reset();
    again.reset();
    EXPECT_TRUE(old.expired());
    EXPECT_TRUE(elementPool().empty());

    // The new element may be allocated at the address of the dead one, so comparing raw addresses
    // would prove nothing; pool membership and the self pointer are checked instead.
    auto fresh = TestBlockElement::getOrCreate("top:5:9");
    EXPECT_TRUE(elementPool().contains(fresh.get()));
    EXPECT_EQ(fresh->getSPtrFromSelf(), fresh);
    EXPECT_EQ(fresh->getBlockNodes().front()->getHierElems().size(), 1u);
}

TEST_F(ElementPoolTest, KindsOverOneBlockNodeStringAreSeparateElementsOnSharedNodes) {
    auto blk = TestBlockElement::getOrCreate("top:5");
    auto oth = TestOtherElement::getOrCreate("top:5");
    ASSERT_NE(blk, oth);
    EXPECT_EQ(blk->getBlockNodes(), oth->getBlockNodes());
    // Index 1 is the node top:5, after top at index 0. It lists one entry per element, so two
    // kinds over the same path give two entries, and the death of one takes away its own entry
    // alone.
    EXPECT_EQ(blk->getBlockNodes()[1]->getHierElems().size(), 2u);
    EXPECT_EQ(elementPool().size(), 2u);
    oth.reset();
    EXPECT_EQ(blk->getBlockNodes()[1]->getHierElems().size(), 1u);
    EXPECT_EQ(TestBlockElement::getOrCreate("top:5"), blk);
}

TEST_F(ElementPoolTest, AnElementMadeUnderAKeyItDoesNotCarryIsPooledUnderItsOwnString) {
    // The pool files an element under its own full string, whatever key it was asked for.
    auto e = manager()->getOrCreateHierElement<TestBlockElement>("not-its-key", "top:5");
    EXPECT_EQ(TestBlockElement::getOrCreate("top:5"), e);
    // The same wrong key misses again although a matching element is pooled. The one made now
    // finds its own string taken by e, so it is handed out without a pool entry.
    auto other = manager()->getOrCreateHierElement<TestBlockElement>("not-its-key", "top:5");
    EXPECT_NE(other, e) << "the key names nothing pooled, so another element is made";
    EXPECT_TRUE(elementPool().contains(e.get()));
    EXPECT_FALSE(elementPool().contains(other.get()));
}

TEST_F(ElementPoolTest, AnElementWhoseStringIsTakenIsAnsweredAndListedButNotPooled) {
    auto pooled = TestBlockElement::getOrCreate("top:5");
    // The element made here has the full string "BLK|top:5", which the first one already occupies.
    // The pool keeps the earlier entry, so the newcomer lives by its caller's pointer alone, yet
    // still gets a self pointer and an entry on each of its nodes.
    auto extra = manager()->getOrCreateHierElement<TestBlockElement>("BLK|mismatch", "top:5");
    ASSERT_TRUE(extra);
    EXPECT_NE(extra, pooled);
    EXPECT_FALSE(elementPool().contains(extra.get()));
    EXPECT_EQ(extra->getSPtrFromSelf(), extra);
    // A reference into the node list of the pooled element, valid for the rest of the test because
    // that element is held to the end.
    const auto& node = pooled->getBlockNodes()[1];
    EXPECT_EQ(node->getHierElems().size(), 2u);

    // Its death removes its own node entries and leaves the pooled element in place.
    extra.reset();
    EXPECT_TRUE(elementPool().contains(pooled.get()));
    EXPECT_EQ(TestBlockElement::getOrCreate("top:5"), pooled);
    ASSERT_EQ(node->getHierElems().size(), 1u);
    EXPECT_EQ(node->getHierElems().begin()->lock(), pooled);
}

// Looks itself up again while it dies, as registry code reached from a destructor would.
class SelfSeekingElement : public HierElement {
public:
    explicit SelfSeekingElement(const std::string& s) : HierElement(s) {}
    // The derived destructor body runs before the base destructor. At this point getHierElementStr
    // still resolves to the override below, blockNodes is still filled and the pool entry still
    // exists. What is seen goes into static members, since the object is gone by the time the test
    // reads them.
    ~SelfSeekingElement() override {
        if (inside) return;  // guard: a faulty pool would hand back a new element that dies here too
        inside = true;
        // The key is this object's own full string, so the lookup meets the entry of the object
        // that is dying. Its shared count has already reached zero and no weak pointer can lock it
        // any more, so the answer has to be empty.
        auto again = manager()->getOrCreateHierElement<SelfSeekingElement>(getHierElementStr(), blockNodeStr);
        answeredDuringDestruction = static_cast<bool>(again);
        poolSizeDuringDestruction = elementPool().size();
        lastNodeStillShared = manager()->getOrCreateBlockNode(getLastNodeStr()) == blockNodes.back();
        // Let go while the guard is still set. Left to the end of the scope, a newly made element
        // would die after inside became false and enter this body again.
        again.reset();
        inside = false;
    }
    std::string getHierElementStr() const override { return "SLF|" + blockNodeStr; }

    static inline bool inside = false;
    // The starting values of these three results are the opposite of what the test expects (false,
    // 2 and true), so a destructor that did not run cannot pass for a correct one.
    static inline bool answeredDuringDestruction = true;
    static inline std::size_t poolSizeDuringDestruction = 0;
    static inline bool lastNodeStillShared = false;
};

TEST_F(ElementPoolTest, LookingUpADyingElementAnswersEmptyAndMakesNothing) {
    // A second pooled element makes the sizes tell something: 2 during the destruction means the
    // dying one is still filed, 1 afterwards means it alone went. It also keeps the node top
    // alive.
    auto keep = TestBlockElement::getOrCreate("top:1");
    // The key equals the string the element reports itself, so it is filed exactly where its
    // destructor will look.
    auto dying = manager()->getOrCreateHierElement<SelfSeekingElement>("SLF|top:5", "top:5");
    ASSERT_EQ(elementPool().size(), 2u);
    dying.reset();
    EXPECT_FALSE(SelfSeekingElement::answeredDuringDestruction);
    EXPECT_EQ(SelfSeekingElement::poolSizeDuringDestruction, 2u)
        << "it is still pooled, and nothing was added";
    EXPECT_TRUE(SelfSeekingElement::lastNodeStillShared)
        << "its nodes live until the base destructor lets them go";
    EXPECT_EQ(elementPool().size(), 1u);
    EXPECT_FALSE(manager()->isBlockDataBeingObserved(nullptr, "top:5", nullptr));
}

TEST_F(ElementPoolTest, ElementsHeldAfterThePoolWasEmptiedStayUsableButArePooledNoMore) {
    // Emptying the element pool is what clearing the maps does to it.
    auto held = TestBlockElement::getOrCreate("top:5");
    // Clearing drops the pool's entries, not the elements: held still owns its element, and
    // through it the nodes top and top:5.
    elementPool().clear();
    EXPECT_FALSE(manager()->isBlockNodeMapEmpty()) << "the node pool is kept";
    EXPECT_EQ(held->getSPtrFromSelf(), held);
    EXPECT_EQ(held->getBlockNodes()[1]->getHierElems().size(), 1u);

    // No entry is left under this string, so a new element is made. The node pool was not touched,
    // so it gets the very same node objects, and top:5 now lists both elements.
    auto second = TestBlockElement::getOrCreate("top:5");
    EXPECT_NE(second, held);
    EXPECT_EQ(second->getBlockNodes(), held->getBlockNodes());
    EXPECT_EQ(held->getBlockNodes()[1]->getHierElems().size(), 2u);

    // The first one's death finds nothing of its own to remove from the pool.
    held.reset();
    EXPECT_TRUE(elementPool().contains(second.get()));
    EXPECT_EQ(TestBlockElement::getOrCreate("top:5"), second);
    EXPECT_EQ(second->getBlockNodes()[1]->getHierElems().size(), 1u);
}

TEST_F(ElementPoolTest, ANodeMetTwiceInAPathListsItsElementOnce) {
    // The path leaves top:1 for the model top again, which gives three list positions but two node
    // objects, the first and last being the same one.
    auto e = TestBlockElement::getOrCreate("top:1|top");
    ASSERT_EQ(nodeStrs(*e), (std::vector<std::string>{"top", "top:1", "top"}));
    const std::shared_ptr<BlockNode> top = e->getBlockNodes().front();
    ASSERT_EQ(top, e->getBlockNodes().back());
    EXPECT_EQ(top->getHierElems().size(), 1u);
    EXPECT_EQ(top->getHierElems().count(e), 1u);

    auto other = TestOtherElement::getOrCreate("top");
    EXPECT_EQ(top->getHierElems().size(), 2u);
    // The dying element holds top twice but has one entry there. That entry goes and the one of
    // the other kind stays.
    e.reset();
    ASSERT_EQ(top->getHierElems().size(), 1u);
    EXPECT_EQ(top->getHierElems().begin()->lock(), other);
}

TEST_F(ElementPoolTest, ANodesElementsAreWalkedInOwnerOrderWhileOthersLeave) {
    std::vector<std::shared_ptr<HierElement>> holders;
    for (int i = 1; i <= 8; ++i) holders.push_back(TestBlockElement::getOrCreate("top:" + std::to_string(i)));
    const std::shared_ptr<BlockNode> top = holders.front()->getBlockNodes().front();
    // A reference to the live set, not a copy, so the deaths below change the container while it
    // is being walked.
    const auto& elems = top->getHierElems();
    ASSERT_EQ(elems.size(), 8u);

    // Each visit lets the last element of the set die, until the walk meets it.
    std::vector<std::weak_ptr<HierElement>> visited;
    // With eight elements, visit 1 drops the 8th, visit 2 the 7th, visit 3 the 6th and visit 4 the
    // 5th; the walk then reaches the end with four visited and four left. The iterator survives
    // because the entry it stands on is never the one erased.
    for (auto it = elems.begin(); it != elems.end(); ++it) {
        visited.push_back(*it);
        const std::shared_ptr<HierElement> last = std::prev(elems.end())->lock();
        if (last != it->lock()) {
            // Resetting the holder leaves the local variable last as the final owner, so the
            // element dies at the end of this loop body, before the iterator moves on.
            for (auto& h : holders)
                if (h == last) h.reset();
        }
    }
    EXPECT_EQ(visited.size(), 4u);
    EXPECT_EQ(elems.size(), 4u);
    EXPECT_TRUE(
        std::is_sorted(visited.begin(), visited.end(), std::owner_less<std::weak_ptr<HierElement>>()));
    for (const auto& weak : visited) EXPECT_EQ(elems.count(weak), 1u);
}

TEST_F(ElementPoolTest, ABlockNodeNoElementHoldsDiesWithItsCaller) {
    auto node = manager()->getOrCreateBlockNode("top:5");
    ASSERT_TRUE(node);
    EXPECT_EQ(manager()->getOrCreateBlockNode("top:5"), node);
    EXPECT_EQ(node->getSPtrFromSelf(), node);
    EXPECT_EQ(node->getKind(), BlockNodeKindBlock);
    EXPECT_TRUE(node->getHierElems().empty());
    EXPECT_TRUE(manager()->isBlockDataBeingObserved(nullptr, "top:5", nullptr));
    node.reset();
    EXPECT_TRUE(manager()->isBlockNodeMapEmpty());
}

TEST_F(ElementPoolTest, BlockDataIsObservedExactlyWhileANodeOfThatStringIsPooled) {
    VQRootBD& top = vqhost::newModel("top");
    VQRootBD& unrelated = vqhost::newModel("unrelated");
    VQBlock& b5 = vqhost::addBlock(top.getRootGraph(), VQ_BLOCKTYPE_GENERIC, "Gain", "G", "5");
    VQBlock& u1 = vqhost::addBlock(unrelated.getRootGraph(), VQ_BLOCKTYPE_GENERIC, "Gain", "G", "1");

    EXPECT_TRUE(manager()->isBlockNodeMapEmpty());
    // The block and its model are loaded, but loading alone makes no node, so the string is not
    // observed yet.
    EXPECT_FALSE(manager()->isBlockDataBeingObserved(&b5, "top:5", &top));
    {
        auto e = TestBlockElement::getOrCreate("top:5");
        EXPECT_FALSE(manager()->isBlockNodeMapEmpty());
        // The block and model arguments play no part.
        EXPECT_TRUE(manager()->isBlockDataBeingObserved(&b5, "top:5", &top));
        EXPECT_TRUE(manager()->isBlockDataBeingObserved(&u1, "top:5", &unrelated));
        EXPECT_TRUE(manager()->isBlockDataBeingObserved(nullptr, "top", nullptr));
        EXPECT_FALSE(manager()->isBlockDataBeingObserved(&b5, "unrelated:1", &top));
        // The string is compared as it stands. A path "top:5:" would split into the nodes top and
        // top:5, but no pooled node carries the string with the trailing colon.
        EXPECT_FALSE(manager()->isBlockDataBeingObserved(&b5, "top:5:", &top));
    }
    EXPECT_FALSE(manager()->isBlockDataBeingObserved(&b5, "top:5", &top));
    EXPECT_TRUE(manager()->isBlockNodeMapEmpty());
}

TEST_F(ElementPoolTest, NodesAreFoundByTheirHostObjectAndFollowItsChanges) {
    VQRootBD& top = vqhost::newModel("top");
    VQBlock& b5 = vqhost::addBlock(top.getRootGraph(), VQ_BLOCKTYPE_GENERIC, "Gain", "G", "5");
    VQBlock& b6 = vqhost::addBlock(top.getRootGraph(), VQ_BLOCKTYPE_GENERIC, "Gain", "G", "6");

    auto e = TestBlockElement::getOrCreate("top:5");
    const auto& node = e->getBlockNodes()[1];
    EXPECT_EQ(nodePool().findBlockNodeByVQObj(&b5), node);
    EXPECT_EQ(nodePool().findBlockNodeByVQObj(&top), e->getBlockNodes()[0]);
    // Block 6 is loaded, yet no node stands for it, so the lookup by object answers empty.
    EXPECT_FALSE(nodePool().findBlockNodeByVQObj(&b6));

    // The change goes through the pool because the node is also indexed by its object: the old
    // block must stop finding it at the same moment the new one starts to. The string change below
    // has the same need for the index by string.
    nodePool().setVQObj(node.get(), &b6);
    EXPECT_EQ(nodePool().findBlockNodeByVQObj(&b6), node);
    EXPECT_FALSE(nodePool().findBlockNodeByVQObj(&b5));

    nodePool().setBlockNodeStr(node.get(), "top:6");
    EXPECT_TRUE(manager()->isBlockDataBeingObserved(nullptr, "top:6", nullptr));
    EXPECT_FALSE(manager()->isBlockDataBeingObserved(nullptr, "top:5", nullptr));
    EXPECT_EQ(manager()->getOrCreateBlockNode("top:6"), node);

    // Marking a node deleted sets a flag on it and does not take it out of the index by object.
    nodePool().setDeleted(node.get(), true);
    EXPECT_TRUE(node->isDeleted());
    EXPECT_EQ(nodePool().findBlockNodeByVQObj(&b6), node);
}

TEST_F(ElementPoolTest, ManyElementsAndNodesComeAndGoWithoutLeftovers) {
    // Grows every index well past its initial buckets, then lets everything go
    // in an order unrelated to creation.
    std::vector<std::shared_ptr<HierElement>> held;
    // The index 40, for example, gives "top:3:40". The leaves are distinct while the middle level
    // repeats, so the nodes number 1 for top, 37 for the middle level and 400 leaves.
    for (int i = 0; i < 400; ++i)
        held.push_back(
            TestBlockElement::getOrCreate("top:" + std::to_string(i % 37) + ":" + std::to_string(i)));
    EXPECT_EQ(elementPool().size(), 400u);
    EXPECT_EQ(nodePool().size(), 1u + 37u + 400u);
    for (int i = 0; i < 400; ++i)
        EXPECT_EQ(TestBlockElement::getOrCreate("top:" + std::to_string(i % 37) + ":" + std::to_string(i)),
                  held[i]);
    // Seven passes in steps of seven reset each index exactly once: 0, 7, 14 and so on, then 1, 8,
    // 15 and so on.
    for (std::size_t stride = 0; stride < 7; ++stride)
        for (std::size_t i = stride; i < held.size(); i += 7) held[i].reset();
}

TEST_F(ElementPoolTest, ThousandsOfElementsLetGoInAnyOrderLeaveEveryOtherOneFoundUnderItsString) {
    // Enough elements at once that the pool grows several times and then runs nearly full, let go
    // one at a time in a random order, so that entries behind a freed one move back, from the
    // start of the pool's table to its end too.
    std::mt19937 rng(11);
    std::vector<std::string> strs;
    for (int i = 0; i < 3000; ++i) strs.push_back("top:" + std::to_string(i) + (i % 3 == 0 ? "" : ":7"));
    std::map<std::string, std::shared_ptr<HierElement>> live;  // by block node string
    std::vector<std::string> gone;
    // Compares the pool with the map by size, by string, by pointer and by full listing. A fatal
    // assertion leaves this lambda only, so the callers wrap it in ASSERT_NO_FATAL_FAILURE to stop
    // the test as well.
    const auto check = [&] {
        ASSERT_EQ(elementPool().size(), live.size());
        for (const auto& [str, e] : live) {
            // Set to the opposite of the expected answer, so a find that leaves the flag untouched
            // is noticed; the loop over the dead strings does the same with true.
            bool found = false;
            ASSERT_EQ(elementPool().find("BLK|" + str, found), e) << str;
            ASSERT_TRUE(found) << str;
            ASSERT_TRUE(elementPool().contains(e.get())) << str;
        }
        for (const std::string& str : gone) {
            bool found = true;
            ASSERT_EQ(elementPool().find("BLK|" + str, found), nullptr) << str;
            ASSERT_FALSE(found) << str;
        }
        std::vector<HierElement*> all = elementPool().all();
        std::vector<HierElement*> expected;
        for (const auto& [str, e] : live) expected.push_back(e.get());
        // The listing's order is not part of what is checked, so both sides are sorted by address
        // before they are compared.
        std::sort(all.begin(), all.end());
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ(all, expected);
    };
    for (int round = 0; round < 3; ++round) {
        std::shuffle(strs.begin(), strs.end(), rng);
        for (const std::string& str : strs)
            if (!live.count(str)) live[str] = TestBlockElement::getOrCreate(str);
        // The strings let go earlier are live again by now, so the list of dead ones has to start
        // empty before the check.
        gone.clear();
        ASSERT_NO_FATAL_FAILURE(check()) << "round " << round << ", all made";
        std::shuffle(strs.begin(), strs.end(), rng);
        for (std::size_t i = 0; i < strs.size() * 3 / 4; ++i) {
            // The map entry is the sole owner, so erasing it destroys the element at once.
            live.erase(strs[i]);
            gone.push_back(strs[i]);
            if (i % 250 == 0) {
                ASSERT_NO_FATAL_FAILURE(check()) << "round " << round << ", " << i << " let go";
            }
        }
        ASSERT_NO_FATAL_FAILURE(check()) << "round " << round << ", three quarters let go";
    }
    live.clear();
    EXPECT_TRUE(elementPool().empty());
}

TEST_F(ElementPoolTest, ThousandsOfNodesChangingObjectAndStringStayFoundByBothWhileLetGoInAnyOrder) {
    // Nodes of a loaded model have their blocks, those of a closed one none; objects move between
    // nodes, to none and back, strings change, and the nodes are let go in a random order while the
    // pool runs nearly full, so that slots behind a freed one move back across the table's end.
    VQRootBD& top = vqhost::newModel("top");
    std::vector<VQBlock*> blocks;
    for (int i = 0; i < 50; ++i)
        blocks.push_back(&vqhost::addBlock(top.getRootGraph(), VQ_BLOCKTYPE_GENERIC, "Gain",
                                           "G" + std::to_string(i), std::to_string(i)));
    std::mt19937 rng(5);
    std::map<std::string, std::shared_ptr<BlockNode>> live;  // by string
    // Compares the pool with the map by string, by object and by full listing. Nodes are grouped
    // by their object, with null as a group of its own, so nodes without an object must be found
    // under null too.
    const auto check = [&] {
        ASSERT_EQ(nodePool().size(), live.size());
        std::map<const VQSVQZObjectBase*, std::set<BlockNode*>> byObj;
        std::vector<BlockNode*> expected;
        for (const auto& [str, node] : live) {
            ASSERT_EQ(node->getBlockNodeStr(), str);
            ASSERT_EQ(nodePool().findByNodeStr(str), node) << str;
            ASSERT_TRUE(nodePool().containsBlockNodeStr(str)) << str;
            byObj[node->getVQObj()].insert(node.get());
            expected.push_back(node.get());
        }
        // Adds an empty group if no live node has this block, so the lookup of an object without
        // nodes is checked as well.
        byObj[blocks[0]];  // an object no node may have
        for (const auto& [obj, nodes] : byObj) {
            std::set<BlockNode*> found;
            for (const auto& node : nodePool().findAllByVQObj(obj)) found.insert(node.get());
            ASSERT_EQ(found, nodes);
            // Several nodes can share an object, and the single lookup may answer whichever it
            // likes of them; it must be empty exactly when the group is.
            const auto first = nodePool().findBlockNodeByVQObj(obj);
            ASSERT_EQ(first == nullptr, nodes.empty());
            if (first) {
                ASSERT_TRUE(nodes.count(first.get()));
            }
        }
        std::vector<BlockNode*> all = nodePool().all();
        std::sort(all.begin(), all.end());
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ(all, expected);
    };
    // The number 4 gives "top:4", which finds its block, and 5 gives "closed:5", whose model is
    // not loaded. Blocks exist for 0 to 49, so "top:52" starts without an object too.
    const auto strOf = [](int i) { return (i % 4 == 0 ? "top:" : "closed:") + std::to_string(i); };
    for (int round = 0; round < 3; ++round) {
        std::vector<int> order(2500);
        std::iota(order.begin(), order.end(), round * 10000);
        std::shuffle(order.begin(), order.end(), rng);
        for (int i : order) live[strOf(i)] = manager()->getOrCreateBlockNode(strOf(i));
        ASSERT_NO_FATAL_FAILURE(check()) << "round " << round << ", all made";
        int step = 0;
        for (auto& [str, node] : live) {
            switch (++step % 5) {
                case 0:
                    // Step 5 picks block 6 and step 245 picks block 1. The index stays within 1 to
                    // 49, and as 500 nodes take this branch in the first round, many nodes come to
                    // share a block.
                    nodePool().setVQObj(node.get(), blocks[1 + step % 49]);
                    break;
                case 1:
                    nodePool().setVQObj(node.get(), nullptr);
                    break;
                case 2:
                    nodePool().setDeleted(node.get(), true);
                    break;
                default:
                    break;
            }
        }
        // A node's string changed to one no other node has, and filed under it.
        auto renamed = live.extract(live.begin());
        nodePool().setBlockNodeStr(renamed.mapped().get(), "moved:" + std::to_string(round));
        renamed.key() = "moved:" + std::to_string(round);
        live.insert(std::move(renamed));
        ASSERT_NO_FATAL_FAILURE(check()) << "round " << round << ", changed";
        // A live node that shares a pooled node's string dies without taking that node's place.
        live.emplace("top:4", manager()->getOrCreateBlockNode("top:4"));
        { BlockNode twin(blocks[4]); }
        ASSERT_NO_FATAL_FAILURE(check()) << "round " << round << ", twin gone";
        std::vector<std::string> strs;
        for (const auto& [str, node] : live) strs.push_back(str);
        std::shuffle(strs.begin(), strs.end(), rng);
        for (std::size_t i = 0; i < strs.size() * 3 / 4; ++i) {
            live.erase(strs[i]);
            if (i % 400 == 0) {
                ASSERT_NO_FATAL_FAILURE(check()) << "round " << round << ", " << i << " let go";
                // The string erased last must be gone at once, with the slots behind it already in
                // order again.
                ASSERT_FALSE(nodePool().containsBlockNodeStr(strs[i])) << strs[i];
            }
        }
        ASSERT_NO_FATAL_FAILURE(check()) << "round " << round << ", three quarters let go";
    }
    live.clear();
    EXPECT_TRUE(nodePool().empty());
}

}  // namespace
}  // namespace zqk::blkmap::test

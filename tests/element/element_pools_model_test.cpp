// Random sequences of get-or-create calls, releases and pool clears, each answer checked against a
// plain map of what the pools must hold: the element of a full string and the node of a node string
// stay the same objects while held, are made anew once they died or the element pool was cleared,
// and every element the pool made is listed exactly once, in owner order, in each of its nodes and
// among the elements that end at its last node.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "element_fixture.hpp"
#include "zqk/blkmap/hier_block.hpp"
#include "zqk/blkmap/hier_model.hpp"
#include "zqk/blkmap/hier_outport.hpp"
#include "zqk/blkmap/hier_qf_data.hpp"
#include "zqk/blkmap/hier_qf_state.hpp"

namespace zqk::blkmap::test {
namespace {

// Node strings of real shapes, and strings that sit inside a kind's prefix or are empty, so that a
// block node string is found at odd places of its full string.
const std::vector<std::string> kNodeStrs = {
    "top",         "top:1", "top:1:2",         "top:10:1", "top:1|ref", "top:1|ref:2", "top:2|ref:10:1",
    "top:2|ref:1", "ref:1", "top:1|ref:2|m:3", "",         "B",         "LK",          "K|",
    "BLK|top:1",   "|top",  "top:1:",          "top::1",   "top:1|top"};
const std::vector<std::string> kCqids = {"", "1", "2:3", "12"};
const std::vector<int> kPortIndices = {0, 1, -1, 12};
const std::vector<StateActivityType> kActivities = {StateActivityUnknown, StateActivitySelf,
                                                    StateActivityLeaf};

// One get-or-create call: the key the pool is asked with, the full string of the element it makes
// on a miss, and the call.
struct Request {
    std::string key;
    std::string fullStr;
    std::function<std::shared_ptr<HierElement>()> call;
};

class PoolModel {
public:
    explicit PoolModel(unsigned seed) : rng_(seed) {}

    void step() {
        const int op = pick(200);
        if (op < 120) {
            getOrCreate();
        } else if (op < 140) {
            getOrCreateNode();
        } else if (op < 197) {
            release();
        } else if (op < 198) {
            manager()->clearMaps();
            pooled_.clear();  // the elements live on outside the pool, still listed in their nodes
        } else {
            held_.clear();
            heldNodes_.clear();
        }
        checkPools();
    }

    void releaseAll() {
        held_.clear();
        heldNodes_.clear();
        checkPools();
    }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    template <class T>
    const T& any(const std::vector<T>& v) {
        return v[static_cast<std::size_t>(pick(static_cast<int>(v.size())))];
    }

    Request request() {
        const std::string node = any(kNodeStrs);
        switch (pick(7)) {
            case 0:
                return {HierBlock::constructHierBlockStr(node), HierBlock::constructHierBlockStr(node),
                        [node] { return HierBlock::getOrCreateHierBlock(node); }};
            case 1:
                return {HierModel::constructHierModelStr(node), HierModel::constructHierModelStr(node),
                        [node] { return HierModel::getOrCreateHierModel(node); }};
            case 2: {
                const int index = any(kPortIndices);
                const std::string full = HierOutport::constructHierOutportStr(node, index);
                return {full, full,
                        [node, index] { return HierOutport::getOrCreateHierOutport(node, index); }};
            }
            case 3: {
                const std::string cqid = any(kCqids);
                const std::string full = HierQFData::constructHierQFDataStr(node, cqid);
                return {full, full, [node, cqid] { return HierQFData::getOrCreateHierQFData(node, cqid); }};
            }
            case 4: {
                const std::string cqid = any(kCqids);
                const StateActivityType act = any(kActivities);
                const std::string full = HierQFState::constructHierQFStateStr(node, cqid, act);
                return {full, full,
                        [node, cqid, act] { return HierQFState::getOrCreateHierQFState(node, cqid, act); }};
            }
            case 5:
                return {"UNK|", "UNK|", [] { return HierElement::getOrCreateHierElement(); }};
            default: {
                // The manager's template given a key as one string, which names the element or another one.
                std::string key = pick(2) == 0 ? HierBlock::constructHierBlockStr(node) : request().key;
                return {key, HierBlock::constructHierBlockStr(node),
                        [key, node] { return manager()->getOrCreateHierElement<HierBlock>(key, node); }};
            }
        }
    }

    Request again(const Request& r) {
        if (pick(3) != 0) return r;
        const std::string key = r.key;
        return {key, HierBlock::constructHierBlockStr("top:1"),
                [key] { return manager()->getOrCreateHierElement<HierBlock>(key, "top:1"); }};
    }

    void getOrCreate() {
        // Asked again for a recent key (given in the same form or, through the template, as one
        // string) as often as for a fresh one, so that about a third of the calls are hits.
        if (recent_.size() == 32) recent_.erase(recent_.begin());
        const Request r = !recent_.empty() && pick(2) == 0 ? again(any(recent_)) : request();
        recent_.push_back(r);
        std::shared_ptr<HierElement> expected = livePooled(r.key);
        std::shared_ptr<HierElement> got = r.call();
        ASSERT_TRUE(got) << r.key;
        if (expected) {
            ASSERT_EQ(got, expected) << "a hit under \"" << r.key << "\" answered another element";
        } else {
            ASSERT_EQ(got->getHierElementStr(), r.fullStr);
            for (const auto& weak : made_)
                ASSERT_NE(weak.lock(), got) << "a miss under \"" << r.key << "\" answered a live element";
            made_.push_back(got);
            if (!livePooled(r.fullStr)) pooled_[r.fullStr] = got;

            for (const auto& node : got->getBlockNodes()) noteNode(node);
        }
        if (pick(6) != 0) held_.push_back(got);
    }

    void getOrCreateNode() {
        const std::string& str = any(kNodeStrs);
        const auto it = nodes_.find(str);
        std::shared_ptr<BlockNode> expected = it == nodes_.end() ? nullptr : it->second.lock();
        std::shared_ptr<BlockNode> got = manager()->getOrCreateBlockNode(str);
        ASSERT_TRUE(got);
        ASSERT_EQ(got->getBlockNodeStr(), str);
        if (expected) {
            ASSERT_EQ(got, expected) << "node \"" << str << "\"";
        }
        noteNode(got);
        if (pick(2) == 0) heldNodes_.push_back(got);
    }

    void release() {
        if (!held_.empty() && (heldNodes_.empty() || pick(4) != 0)) {
            held_.erase(held_.begin() + pick(static_cast<int>(held_.size())));
        } else if (!heldNodes_.empty()) {
            heldNodes_.erase(heldNodes_.begin() + pick(static_cast<int>(heldNodes_.size())));
        }
    }

    std::shared_ptr<HierElement> livePooled(const std::string& fullStr) const {
        const auto it = pooled_.find(fullStr);
        return it == pooled_.end() ? nullptr : it->second.lock();
    }

    void noteNode(const std::shared_ptr<BlockNode>& node) {
        auto& known = nodes_[node->getBlockNodeStr()];
        if (auto live = known.lock()) {
            ASSERT_EQ(live, node) << "two live nodes of \"" << node->getBlockNodeStr() << "\"";
        }
        known = node;
    }

    void checkPools() {
        std::size_t livePooledCount = 0;
        for (const auto& [full, weak] : pooled_) {
            auto e = weak.lock();
            if (!e) continue;
            ++livePooledCount;
            ASSERT_TRUE(elementPool().contains(e.get())) << full;
        }
        ASSERT_EQ(elementPool().size(), livePooledCount);

        // Every element the pool made and that lives is listed once in each of its nodes.
        std::map<const BlockNode*, std::size_t> listed, ending;
        for (const auto& weak : made_) {
            auto e = weak.lock();
            if (!e) continue;
            std::set<const BlockNode*> own;
            for (const auto& node : e->getBlockNodes()) own.insert(node.get());
            for (const BlockNode* node : own) {
                ++listed[node];
                ASSERT_EQ(node->getHierElems().count(e), 1u) << node->getBlockNodeStr();
            }
            if (e->getBlockNodes().empty()) continue;
            const BlockNode* last = e->getBlockNodes().back().get();
            ++ending[last];
            ASSERT_EQ(last->getHierElemsEndingHere().count(e), 1u) << last->getBlockNodeStr();
        }
        std::size_t liveNodes = 0;
        for (const auto& [str, weak] : nodes_) {
            auto node = weak.lock();
            if (!node) {
                ASSERT_FALSE(nodePool().containsBlockNodeStr(str))
                    << "a dead node's string \"" << str << "\"";
                continue;
            }
            ++liveNodes;
            ASSERT_TRUE(nodePool().containsBlockNodeStr(str)) << str;
            ASSERT_EQ(node->getHierElems().size(), listed[node.get()]) << str;
            ASSERT_EQ(node->getHierElemsEndingHere().size(), ending[node.get()]) << str;
            for (const ElementSet* set : {&node->getHierElems(), &node->getHierElemsEndingHere()}) {
                ASSERT_TRUE(
                    std::is_sorted(set->begin(), set->end(), std::owner_less<std::weak_ptr<HierElement>>()))
                    << str;
                for (const auto& weak : *set) ASSERT_TRUE(weak.lock()) << str;
            }
        }
        ASSERT_EQ(nodePool().size(), liveNodes);
    }

    std::mt19937 rng_;
    std::map<std::string, std::weak_ptr<HierElement>> pooled_;  // full string -> the pooled element
    std::map<std::string, std::weak_ptr<BlockNode>> nodes_;     // node string -> the pooled node
    std::vector<std::weak_ptr<HierElement>> made_;              // every element the pool made
    std::vector<Request> recent_;
    std::vector<std::shared_ptr<HierElement>> held_;
    std::vector<std::shared_ptr<BlockNode>> heldNodes_;
};

class ElementPoolModelTest : public ElementTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(ElementPoolModelTest, EveryLookUpAnswersWhatAPlainMapOfTheLiveObjectsSays) {
    PoolModel model(GetParam());
    for (int i = 0; i < 1500; ++i) {
        ASSERT_NO_FATAL_FAILURE(model.step()) << "step " << i;
    }
    ASSERT_NO_FATAL_FAILURE(model.releaseAll());
}

INSTANTIATE_TEST_SUITE_P(Seeds, ElementPoolModelTest, ::testing::Values(1u, 2u, 3u, 17u, 4711u, 90210u),
                         [](const ::testing::TestParamInfo<unsigned>& info) {
                             return "Seed" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace zqk::blkmap::test

// Random sequences of filing, changing and dropping records in both record pools, from fixed
// seeds: after every step each index answers exactly the records a plain list of the pooled ones
// holds under that key. The keys change to values many records share (the null block, one model
// name, the clipboard graph, the default element string "UNK|") and to fresh ones, so groups grow
// large and records leave them from every position.
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/range/size.hpp>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "registry/mapping_block_pool.hpp"
#include "registry/mapping_context_pool.hpp"
#include "registry_fixture.hpp"
#include "vq/builder.hpp"
#include "vq/graph.hpp"
#include "zqk/blkmap/hier_element.hpp"

namespace zqk::blkmap::test {
namespace {

// Gives the typed test one spelling for what the two pools name differently: the record's block
// field, and how a record is made, inserted and found by its block. ContextPoolKind has the same
// members, so what is added to one is needed in the other.
struct BlockPoolKind {
    using Pool = MappingBlockPool;
    using Record = MappingBlock;
    // Selects, through if constexpr, the code that names members used with context records only,
    // such as ctxMdlName and modifyEach; that code is not instantiated for this pool.
    static constexpr bool kContexts = false;
    // Answers a reference to the pointer, so that changeKeys() can assign it. The block is an
    // index key: once a record is pooled, write it only inside the pool's modify().
    static VQBlock*& block(Record& r) { return r.mapVQBlk; }
    static VQBlock* block(const Record& r) { return r.mapVQBlk; }
    static VQBlock& newBlock(vqGraph* g, const std::string& name) { return addObserverPort(g, name); }
    static std::shared_ptr<Record> make(VQBlock* b) {
        auto r = std::make_shared<Record>(b, MappingBlockObserverPort);
        // The record is built directly and not by the pool, so its pointer to itself is filled in
        // here, before any insert.
        r->weakPtrCache = r;
        return r;
    }
    static void insert(Pool& pool, const std::shared_ptr<Record>& r) { pool.insertMappingBlock(r); }
    static std::shared_ptr<Record> findByBlock(const Pool& pool, const VQBlock* b) {
        return pool.findMappingBlockByBlock(b);
    }
};

struct ContextPoolKind {
    using Pool = MappingContextPool;
    using Record = MappingContext;
    static constexpr bool kContexts = true;
    static VQBlock*& block(Record& r) { return r.ctxVQBlk; }
    static VQBlock* block(const Record& r) { return r.ctxVQBlk; }
    // The context model given to the block, "ctxA", is also one of the shared names_.
    static VQBlock& newBlock(vqGraph* g, const std::string& name) { return addObserverRef(g, name, "ctxA"); }
    static std::shared_ptr<Record> make(VQBlock* b) {
        auto r = std::make_shared<Record>(b, MappingContextObserver);
        r->weakPtrCache = r;
        return r;
    }
    static void insert(Pool& pool, const std::shared_ptr<Record>& r) { pool.insertMappingContext(r); }
    static std::shared_ptr<Record> findByBlock(const Pool& pool, const VQBlock* b) {
        return pool.findMappingContextByBlock(b);
    }
};

// Runs the pool beside a plain model of it: pooled_ lists what the pool must hold, loose_ the
// records the test keeps after they left it. step() makes the same change to both, then check()
// compares every index with a scan of pooled_.
template <class Kind>
class RecordPoolSequencesTest : public RegistryTest {
protected:
    using Pool = typename Kind::Pool;
    using Record = typename Kind::Record;
    using Ptr = std::shared_ptr<Record>;

    // The base set-up resets the host, so it must run before any model, block or element is made
    // here.
    void SetUp() override {
        RegistryTest::SetUp();
        VQRootBD& a = vqhost::newModel("mA");
        VQRootBD& b = vqhost::newModel("mB");
        home_ = a.getRootGraph();
        graphs_ = {nullptr, a.getRootGraph(), b.getRootGraph(), vqGraph::getClipboardGraph()};
        // Blocks, names and graphs each start with four shared values, null included for blocks
        // and graphs. They stay at the front of their lists, where probed() finds them on every
        // check.
        for (int i = 0; i < 3; ++i) blocks_.push_back(&Kind::newBlock(home_, "shared" + std::to_string(i)));
        blocks_.push_back(nullptr);
        names_ = {vqsvString(), a.getName(), vqsvString(u"ctxA"), b.getName()};
        elements_ = {HierElement::getDefaultHierElement(), HierBlock::getOrCreateHierBlock("mA:1"),
                     HierBlock::getOrCreateHierBlock("mA:2")};
    }
    // Everything the test holds goes before the base tear-down, which resets the host and expects
    // no live tags. pool_ belongs to the fixture, so the manager's clearMaps() does not empty it,
    // and the fixture itself is destroyed only later.
    void TearDown() override {
        pooled_.clear();
        loose_.clear();
        pool_.clear();
        elements_.clear();
        RegistryTest::TearDown();
    }

    // Uniform over 0 to n - 1. n must be at least 1, so callers make sure that a list is not empty
    // before they pick from it.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    // pick(100) gives 0 to 99, so chance(30) holds for the thirty values 0 to 29.
    bool chance(int percent) { return pick(100) < percent; }
    // The counter is not reset between seeds: models and blocks of earlier seeds are still in the
    // host, and the new names must differ from theirs.
    std::string fresh() { return "f" + std::to_string(++fresh_); }

    // A key value many records share, or one no record has had yet.
    VQBlock* someBlock() {
        // Fresh blocks join the list, so this draw also returns to earlier ones. With the four
        // starting values each comes up 15% of the time; at 60 entries, 1%.
        if (chance(60)) return blocks_[pick(static_cast<int>(blocks_.size()))];
        VQBlock* b = &Kind::newBlock(home_, fresh());
        blocks_.push_back(b);
        return b;
    }
    vqsvString someName() {
        if (chance(60)) return names_[pick(static_cast<int>(names_.size()))];
        names_.push_back(vqsvStringFrom8(fresh()));
        return names_.back();
    }
    vqGraph* someGraph() {
        if (chance(75)) return graphs_[pick(static_cast<int>(graphs_.size()))];
        graphs_.push_back(vqhost::newModel(fresh()).getRootGraph());
        return graphs_.back();
    }
    std::shared_ptr<HierElement> someElement() {
        if (chance(50)) return elements_[pick(static_cast<int>(elements_.size()))];
        // Drops the letter of the fresh name, so "f17" gives the element "mA:17".
        elements_.push_back(HierBlock::getOrCreateHierBlock("mA:" + fresh().substr(1)));
        return elements_.back();
    }

    // Changes some of the record's keys (maybe none: then only a flag).
    void changeKeys(Record& r) {
        // The draws are independent: in the block pool all four keys stay as they were with 0.6 *
        // 0.7 * 0.7 * 0.7, about one call in five. On a pooled record this must run inside
        // modify(), or the indexes keep the old keys.
        if (chance(40)) Kind::block(r) = someBlock();
        if (chance(30)) r.mdlName = someName();
        if (chance(30)) r.rootGraph = someGraph();
        if (chance(30)) r.hierElement = someElement();
        if constexpr (Kind::kContexts) {
            if (chance(30)) r.ctxMdlName = someName();
            // Cleared now and then so that a later marking has something to set; otherwise step()
            // could see a flag left by an earlier marking.
            if (chance(30)) r.dialogNeedsRefresh = false;
            if (chance(10)) r.deleted = !r.deleted;
        } else {
            r.saved = !r.saved;
        }
    }

    // Fills the gap with the last record instead of shifting the rest, so the list's order
    // changes. This is harmless because check() compares multisets, not sequences. i must be a
    // valid index.
    Ptr takeAt(std::vector<Ptr>& from, int i) {
        Ptr r = std::move(from[i]);
        from[i] = std::move(from.back());
        from.pop_back();
        return r;
    }

    // Out of 100 draws about 30 insert, 40 modify, 5 modify a loose record, 17 erase, 5 change
    // every record, 1 clears and 2 mark dialogs. An empty pool turns any draw into an insert, so
    // the later branches can pick from pooled_. With loose_ empty, draws 70 to 74 fall through to
    // the erase.
    void step() {
        const int what = pick(100);
        if (what < 30 || pooled_.empty()) {
            Ptr r;
            if (!loose_.empty() && chance(30)) {
                // The record may have changed keys while it was out, so it must be filed under its
                // present ones, not those it left with.
                r = takeAt(loose_, pick(static_cast<int>(loose_.size())));
                trace_ = "insert again";
            } else {
                r = Kind::make(&Kind::newBlock(home_, fresh()));
                // No modify() is needed yet: the record is not in any index before the insert.
                changeKeys(*r);
                trace_ = "insert";
            }
            Kind::insert(pool_, r);
            pooled_.push_back(r);
        } else if (what < 70) {
            Record* r = pooled_[pick(static_cast<int>(pooled_.size()))].get();
            trace_ = "modify";
            EXPECT_TRUE(pool_.modify(r, [&](Record& x) { changeKeys(x); }));
        } else if (what < 75 && !loose_.empty()) {
            Record* r = loose_[pick(static_cast<int>(loose_.size()))].get();
            trace_ = "modify unpooled";
            bool changed = false;
            // For a record outside the pool, modify() must still run the change but answer false.
            EXPECT_FALSE(pool_.modify(r, [&](Record& x) {
                changeKeys(x);
                changed = true;
            }));
            EXPECT_TRUE(changed);
        } else if (what < 92) {
            Ptr r = takeAt(pooled_, pick(static_cast<int>(pooled_.size())));
            // Kept for the erase, since r may be reset first. The pool then holds the last
            // reference, and after the erase raw is an address only, not to be read.
            const Record* raw = r.get();
            trace_ = "erase";
            // Either kept by the test, or dying inside the erase.
            if (chance(50))
                loose_.push_back(r);
            else
                r.reset();
            EXPECT_TRUE(pool_.erase(raw));
            if (!loose_.empty() && chance(20)) {
                // The last loose record may be the one just erased; a second erase must answer
                // false.
                EXPECT_FALSE(pool_.erase(loose_.back().get()));
            }
        } else if (what < 97) {
            // Only the context pool walks all its records.
            std::multiset<const Record*> visited;
            const auto change = [&](Record& x) {
                // Counted in a multiset, so a record met twice, as when a changed key moves it
                // ahead of the walk, fails the comparison.
                visited.insert(&x);
                if (chance(50)) changeKeys(x);
            };
            if constexpr (Kind::kContexts) {
                trace_ = "modify each";
                pool_.modifyEach(change);
            } else {
                trace_ = "modify all";
                for (const Ptr& r : std::vector<Ptr>(pooled_)) pool_.modify(r.get(), change);
            }
            std::multiset<const Record*> expected;
            for (const Ptr& r : pooled_) expected.insert(r.get());
            EXPECT_EQ(visited, expected) << "each record changed exactly once";
        } else if (what < 98) {
            trace_ = "clear";
            // Cleared while pooled_ still holds the records, so that they outlive the pool and
            // about half can move on to loose_.
            pool_.clear();
            for (Ptr& r : pooled_)
                if (chance(50)) loose_.push_back(std::move(r));
            pooled_.clear();
        } else {
            // In the block pool this draw does nothing, and trace_ keeps the name of the step
            // before.
            if constexpr (Kind::kContexts) {
                trace_ = "mark dialogs";
                pool_.markDialogsForRefresh();
                for (const Ptr& r : pooled_) {
                    // Only records with a block and not deleted must be marked; nothing is asked
                    // of the others.
                    if (r->ctxVQBlk && !r->deleted) {
                        EXPECT_TRUE(r->dialogNeedsRefresh) << "a record missed the marking";
                    }
                }
            }
        }
        // A test that held too many would keep every fresh block alive: drop some.
        if (loose_.size() > 20) loose_.erase(loose_.begin());
    }

    template <class Range>
    static std::multiset<const Record*> recordsIn(const Range& range) {
        // Keeps duplicates, so a record filed twice under one key is noticed. The checks below are
        // EXPECTs because ASSERT cannot be used in a function that returns a value; the test loop
        // stops on them through HasFailure().
        std::multiset<const Record*> out;
        for (const auto& r : range) out.insert(r.get());
        EXPECT_EQ(boost::size(range), out.size());
        EXPECT_EQ(range.empty(), out.empty());
        return out;
    }
    // The expected answer, by a scan of pooled_ that uses no index.
    template <class Key, class KeyOf>
    std::multiset<const Record*> holding(const Key& key, KeyOf keyOf) const {
        std::multiset<const Record*> out;
        for (const Ptr& r : pooled_)
            if (keyOf(*r) == key) out.insert(r.get());
        return out;
    }

    // The values the shared ones started as and the freshest ones made since: keys records had
    // and may have left.
    template <class T>
    static std::vector<T> probed(const std::vector<T>& values) {
        std::vector<T> out(values.begin(), values.begin() + std::min<std::size_t>(values.size(), 4));
        const std::size_t from = values.size() > 30 ? values.size() - 30 : 0;
        // Starts after the values already taken, so none is taken twice. With 50 values it adds 20
        // to 49 to the first four; with 32 it starts at 4, not 2; with 3 it adds nothing.
        out.insert(out.end(), values.begin() + std::max<std::size_t>(from, out.size()), values.end());
        return out;
    }

    // Every index against the plain list, for every key a record has and for keys records had.
    void check() {
        SCOPED_TRACE(trace_);
        std::multiset<const Record*> all;
        for (const Ptr& r : pooled_) all.insert(r.get());
        ASSERT_EQ(recordsIn(pool_.records()), all);
        ASSERT_EQ(pool_.size(), pooled_.size());

        std::vector<VQBlock*> blocks = probed(blocks_);
        std::vector<vqsvString> names = probed(names_);
        std::vector<vqGraph*> graphs = probed(graphs_);
        // step() makes no element of the second string, so it asks for a key without records.
        std::vector<std::string> strs = {"UNK|", "BLK|mA:none"};
        for (const auto& e : probed(elements_)) strs.push_back(e->getHierElementStr());
        std::map<const Record*, std::string> strOf;
        // Keys of loose records are asked for too: the pool must not answer a record that has left
        // it.
        for (const auto* group : {&pooled_, &loose_})
            for (const Ptr& r : *group) {
                blocks.push_back(Kind::block(*r));
                names.push_back(r->mdlName);
                if constexpr (Kind::kContexts) names.push_back(r->ctxMdlName);
                graphs.push_back(r->rootGraph);
                // Each record's string is built once here and looked up in the scans below.
                strs.push_back(strOf[r.get()] = r->getHierElementStr());
            }
        for (VQBlock* b : std::set<VQBlock*>(blocks.begin(), blocks.end())) {
            const auto expected = holding(b, [](const Record& r) { return Kind::block(r); });
            ASSERT_EQ(recordsIn(pool_.byBlock(b)), expected) << "by block";
            // The single lookup must agree with the range: null when it is empty, else its first
            // record.
            const Ptr first = Kind::findByBlock(pool_, b);
            ASSERT_EQ(first == nullptr, expected.empty());
            if (first) {
                ASSERT_EQ(first, *pool_.byBlock(b).begin());
            }
        }
        std::set<const std::u16string*> seen;
        for (const vqsvString& n : names) {
            // Skips a name whose representation was already checked. Equal text behind two
            // pointers would only be checked twice.
            if (!seen.insert(n.rep()).second) continue;
            ASSERT_EQ(recordsIn(pool_.byMdlName(n)), holding(n, [](const Record& r) { return r.mdlName; }))
                << "by model name";
            if constexpr (Kind::kContexts) {
                ASSERT_EQ(recordsIn(pool_.byCtxMdlName(n)),
                          holding(n, [](const Record& r) { return r.ctxMdlName; }))
                    << "by context model name";
            }
        }
        for (vqGraph* g : std::set<vqGraph*>(graphs.begin(), graphs.end()))
            ASSERT_EQ(recordsIn(pool_.byRootGraph(g)),
                      holding(g, [](const Record& r) { return r.rootGraph; }))
                << "by root graph";
        for (const std::string& s : std::set<std::string>(strs.begin(), strs.end()))
            ASSERT_EQ(recordsIn(pool_.byHierElementStr(s)),
                      holding(s, [&](const Record& r) { return strOf.at(&r); }))
                << "by element string " << s;
    }

    std::mt19937 rng_;
    Pool pool_;
    std::vector<Ptr> pooled_;
    std::vector<Ptr> loose_;  // out of the pool, held by the test
    // Every block is made in this graph, whatever root graph its record is given, so the two keys
    // vary independently.
    vqGraph* home_ = nullptr;
    std::vector<VQBlock*> blocks_;
    std::vector<vqsvString> names_;
    std::vector<vqGraph*> graphs_;
    std::vector<std::shared_ptr<HierElement>> elements_;
    int fresh_ = 0;
    std::string trace_;
};

using PoolKinds = ::testing::Types<BlockPoolKind, ContextPoolKind>;
// Names the two instantiations in test output, where gtest would otherwise show an index. A third
// kind would need its own case here.
class PoolKindNames {
public:
    template <class T>
    static std::string GetName(int) {
        return std::is_same_v<T, BlockPoolKind> ? "MappingBlockPool" : "MappingContextPool";
    }
};
TYPED_TEST_SUITE(RecordPoolSequencesTest, PoolKinds, PoolKindNames);

TYPED_TEST(RecordPoolSequencesTest, EveryIndexAnswersWhatThePlainListHolds) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        this->rng_.seed(seed);
        for (int i = 0; i < 300; ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            this->step();
            // A failed ASSERT returns from check() only; this one ends the test as well. The next
            // line does the same for EXPECT failures.
            ASSERT_NO_FATAL_FAILURE(this->check());
            if (this->HasFailure()) return;
        }
        // The lists go first here, so the records still pooled die inside the pool's clear(),
        // unlike in step(). The key values and fresh_ carry over, so a seed's steps also depend on
        // the seeds run before it.
        this->pooled_.clear();
        this->loose_.clear();
        this->pool_.clear();
    }
}

}  // namespace
}  // namespace zqk::blkmap::test

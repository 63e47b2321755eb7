// The mapping-block and context pools: look-ups by every key, and re-filing a
// record whose keys change through modify.
#include <gtest/gtest.h>

#include <boost/range/size.hpp>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "registry_fixture.hpp"
#include "vq/builder.hpp"
#include "vq/graph.hpp"

namespace zqk::blkmap::test {
namespace {

using MappingPoolsTest = RegistryTest;

template <class Range>
std::set<const void*> recordsIn(const Range& range) {
    std::set<const void*> out;
    for (const auto& r : range) out.insert(r.get());
    return out;
}

TEST_F(MappingPoolsTest, BlockRecordsAreFoundByEveryKey) {
    VQRootBD& ctxMdl = vqhost::newModel("ctxModel");
    VQRootBD& other = vqhost::newModel("other");
    auto& pool = impl()->mappingBlockPool;
    VQBlock& p1 = addObserverPort(ctxMdl.getRootGraph(), "p1");
    auto a = pool.createMappingBlock(&p1, MappingBlockObserverPort);
    auto b = pool.createMappingBlock(&addObserverPort(ctxMdl.getRootGraph(), "p2"), MappingBlockObserverPort);
    auto c = pool.createMappingBlock(&addObserverPort(other.getRootGraph(), "p3"), MappingBlockObserverPort);
    // A second record of the same block is allowed.
    auto a2 = std::make_shared<MappingBlock>(&p1, MappingBlockObserverPort);
    a2->weakPtrCache = a2;
    pool.insertMappingBlock(a2);
    EXPECT_EQ(a->weakPtrCache.lock(), a);

    EXPECT_EQ(pool.size(), 4u);
    EXPECT_EQ(recordsIn(pool.byBlock(&p1)), (std::set<const void*>{a.get(), a2.get()}));
    EXPECT_EQ(recordsIn(pool.byMdlName(ctxMdl.getName())),
              (std::set<const void*>{a.get(), a2.get(), b.get()}));
    EXPECT_EQ(recordsIn(pool.byRootGraph(other.getRootGraph())), (std::set<const void*>{c.get()}));
    EXPECT_EQ(recordsIn(pool.byHierElementStr(b->getHierElementStr())), (std::set<const void*>{b.get()}));
    // Of two records of one block, the one met first among the block's records.
    EXPECT_EQ(pool.findMappingBlockByBlock(&p1), *pool.byBlock(&p1).begin());
    EXPECT_EQ(pool.findMappingBlockByBlock(nullptr), nullptr);
    EXPECT_TRUE(pool.byMdlName(vqsvString(u"none")).empty());
}

TEST_F(MappingPoolsTest, ContextRecordsAreFoundByEveryKey) {
    VQRootBD& top = vqhost::newModel("top");
    auto& pool = impl()->mappingContextPool;
    VQBlock& o1 = addObserverRef(top.getRootGraph(), "o1", "ctxA");
    auto a = pool.createMappingContext(&o1, MappingContextObserver);
    auto b =
        pool.createMappingContext(&addObserverRef(top.getRootGraph(), "o2", "ctxB"), MappingContextObserver);
    vqGraph* clip = vqGraph::getClipboardGraph();
    auto copy =
        std::make_shared<MappingContext>(clip, &addObserverRef(clip, "o3", "ctxA"), MappingContextObserver);
    copy->weakPtrCache = copy;
    pool.insertMappingContext(copy);

    EXPECT_EQ(pool.findMappingContextByBlock(&o1), a);
    EXPECT_EQ(recordsIn(pool.byCtxMdlName(vqsvString(u"ctxA"))),
              (std::set<const void*>{a.get(), copy.get()}));
    EXPECT_EQ(recordsIn(pool.byMdlName(top.getName())), (std::set<const void*>{a.get(), b.get()}));
    EXPECT_EQ(recordsIn(pool.byRootGraph(clip)), (std::set<const void*>{copy.get()}));
    EXPECT_EQ(recordsIn(pool.byHierElementStr("UNK|")), (std::set<const void*>{copy.get()}));
    EXPECT_EQ(recordsIn(pool.byBlock(&o1)), (std::set<const void*>{a.get()}));
}

TEST_F(MappingPoolsTest, ABlockWithoutARecordFindsNone) {
    VQRootBD& top = vqhost::newModel("top");
    VQBlock& port = addObserverPort(top.getRootGraph(), "p");
    EXPECT_EQ(impl()->mappingBlockPool.findMappingBlockByBlock(&port), nullptr);
    EXPECT_EQ(impl()->mappingContextPool.findMappingContextByBlock(&port), nullptr);
    EXPECT_TRUE(impl()->mappingBlockPool.byBlock(&port).empty());
}

// Every key a record is filed under follows its changes through modify.
TEST_F(MappingPoolsTest, ModifyReFilesARecordUnderItsNewKeys) {
    VQRootBD& ctxMdl = vqhost::newModel("ctxModel");
    VQRootBD& renamed = vqhost::newModel("renamed");
    auto& pool = impl()->mappingBlockPool;
    VQBlock& port = addObserverPort(ctxMdl.getRootGraph(), "p");
    VQBlock& moved = addObserverPort(renamed.getRootGraph(), "q");
    auto rec = pool.createMappingBlock(&port, MappingBlockObserverPort);
    const std::string oldStr = rec->getHierElementStr();
    auto newElem = HierBlock::getOrCreateHierBlock("renamed:77");

    EXPECT_TRUE(pool.modify(rec.get(), [&](MappingBlock& r) {
        r.mdlName = renamed.getName();
        r.rootGraph = renamed.getRootGraph();
        r.mapVQBlk = &moved;
        r.hierElement = newElem;
    }));
    EXPECT_TRUE(pool.byMdlName(ctxMdl.getName()).empty());
    EXPECT_TRUE(pool.byRootGraph(ctxMdl.getRootGraph()).empty());
    EXPECT_TRUE(pool.byBlock(&port).empty());
    EXPECT_TRUE(pool.byHierElementStr(oldStr).empty());
    EXPECT_EQ(recordsIn(pool.byMdlName(renamed.getName())), (std::set<const void*>{rec.get()}));
    EXPECT_EQ(recordsIn(pool.byRootGraph(renamed.getRootGraph())), (std::set<const void*>{rec.get()}));
    EXPECT_EQ(pool.findMappingBlockByBlock(&moved), rec);
    EXPECT_EQ(recordsIn(pool.byHierElementStr("BLK|renamed:77")), (std::set<const void*>{rec.get()}));

    // A record outside the pool is changed all the same.
    MappingBlock loose(&port, MappingBlockObserverPort);
    EXPECT_FALSE(pool.modify(&loose, [](MappingBlock& r) { r.saved = true; }));
    EXPECT_TRUE(loose.saved);
}

// Re-filing one record out of a group that shares its keys leaves the others where they were,
// also when every record of the pool is changed in one walk.
TEST_F(MappingPoolsTest, ModifyInsideAGroupOfEqualKeysMovesOnlyTheChangedRecords) {
    VQRootBD& top = vqhost::newModel("top");
    auto& pool = impl()->mappingContextPool;
    std::vector<std::shared_ptr<MappingContext>> recs;
    for (int i = 0; i < 6; ++i)
        recs.push_back(pool.createMappingContext(
            &addObserverRef(top.getRootGraph(), "o" + std::to_string(i), "ctxA"), MappingContextObserver));
    pool.modify(recs[2].get(), [](MappingContext& r) { r.ctxMdlName = vqsvString(u"ctxB"); });
    EXPECT_EQ(boost::size(pool.byCtxMdlName(vqsvString(u"ctxA"))), 5);
    EXPECT_EQ(recordsIn(pool.byCtxMdlName(vqsvString(u"ctxB"))), (std::set<const void*>{recs[2].get()}));

    int visits = 0;
    pool.modifyEach([&](MappingContext& r) {
        ++visits;
        if (r.ctxMdlName == vqsvString(u"ctxA")) r.ctxMdlName = vqsvString(u"ctxC");
        r.dialogNeedsRefresh = true;
    });
    EXPECT_EQ(visits, 6);
    EXPECT_TRUE(pool.byCtxMdlName(vqsvString(u"ctxA")).empty());
    EXPECT_EQ(boost::size(pool.byCtxMdlName(vqsvString(u"ctxC"))), 5);
    EXPECT_EQ(boost::size(pool.byMdlName(top.getName())), 6);
    for (const auto& r : recs) EXPECT_TRUE(r->dialogNeedsRefresh);
}

// Records of stored rows whose model is not loaded share the null block; modify still finds the
// one it is given, for both pools.
TEST_F(MappingPoolsTest, ModifyReFilesARecordBoundToNoBlock) {
    auto& blocks = impl()->mappingBlockPool;
    std::vector<std::shared_ptr<MappingBlock>> rows;
    for (int i = 0; i < 3; ++i) {
        rows.push_back(std::make_shared<MappingBlock>(
            HierBlock::getOrCreateHierBlock("closed:" + std::to_string(i)), MappingBlockObserverPort));
        rows.back()->weakPtrCache = rows.back();
        blocks.insertMappingBlock(rows.back());
    }
    ASSERT_EQ(rows[1]->mapVQBlk, nullptr);
    EXPECT_TRUE(blocks.modify(rows[1].get(), [](MappingBlock& r) { r.mdlName = vqsvString(u"reopened"); }));
    EXPECT_EQ(recordsIn(blocks.byMdlName(vqsvString(u"reopened"))), (std::set<const void*>{rows[1].get()}));
    EXPECT_EQ(recordsIn(blocks.byMdlName(vqsvString(u"closed"))),
              (std::set<const void*>{rows[0].get(), rows[2].get()}));

    VQRootBD& top = vqhost::newModel("top");
    auto& contexts = impl()->mappingContextPool;
    auto ctx = contexts.createMappingContext(&addObserverRef(top.getRootGraph(), "o", "ctxA"),
                                             MappingContextObserver);
    contexts.modify(ctx.get(), [](MappingContext& r) { r.ctxVQBlk = nullptr; });
    EXPECT_TRUE(contexts.modify(ctx.get(), [](MappingContext& r) { r.ctxMdlName = vqsvString(u"ctxB"); }));
    EXPECT_EQ(recordsIn(contexts.byCtxMdlName(vqsvString(u"ctxB"))), (std::set<const void*>{ctx.get()}));
    EXPECT_EQ(recordsIn(contexts.byBlock(nullptr)), (std::set<const void*>{ctx.get()}));
}

// A walk that moves many records between context model names at once: afterwards every name
// finds exactly the records that hold it.
TEST_F(MappingPoolsTest, AWalkThatChangesManyKeysLeavesEveryLookUpRight) {
    VQRootBD& top = vqhost::newModel("top");
    auto& pool = impl()->mappingContextPool;
    const auto name = [](int i) { return vqsvStringFrom8("m" + std::to_string(i)); };
    std::vector<std::shared_ptr<MappingContext>> recs;
    for (int i = 0; i < 200; ++i)
        recs.push_back(pool.createMappingContext(
            &addObserverRef(top.getRootGraph(), "o" + std::to_string(i), "m" + std::to_string(i % 7)),
            MappingContextObserver));
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        int k = 0;
        pool.modifyEach([&](MappingContext& r) { r.ctxMdlName = name((k++ * 31 + round * 17) % 41); });
        for (int n = 0; n < 41; ++n) {
            std::set<const void*> holders;
            for (const auto& r : recs)
                if (r->ctxMdlName == name(n)) holders.insert(r.get());
            EXPECT_EQ(recordsIn(pool.byCtxMdlName(name(n))), holders) << n;
        }
    }
}

// A record that drops its element before taking the new one lets the new element be made where
// the old one lay; it is filed under the new string all the same.
TEST_F(MappingPoolsTest, ModifyFollowsAnElementReplacedAfterTheOldOneDied) {
    VQRootBD& top = vqhost::newModel("top");
    VQRootBD& ctxMdl = vqhost::newModel("ctxModel");
    auto blk = impl()->mappingBlockPool.createMappingBlock(&addObserverPort(ctxMdl.getRootGraph(), "p"),
                                                           MappingBlockObserverPort);
    auto ctx = impl()->mappingContextPool.createMappingContext(&addObserverRef(top.getRootGraph(), "o", "c"),
                                                               MappingContextObserver);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const std::string blkStr = "BLK|ctxModel:" + std::to_string(100 + i);
        const std::string ctxStr = "BLK|top:" + std::to_string(100 + i);
        const std::string oldBlkStr = blk->getHierElementStr();
        const std::string oldCtxStr = ctx->getHierElementStr();
        impl()->mappingBlockPool.modify(blk.get(), [&](MappingBlock& r) {
            r.hierElement.reset();
            r.hierElement = HierBlock::getOrCreateHierBlock(blkStr.substr(4));
        });
        impl()->mappingContextPool.modify(ctx.get(), [&](MappingContext& r) {
            r.hierElement.reset();
            r.hierElement = HierBlock::getOrCreateHierBlock(ctxStr.substr(4));
        });
        EXPECT_EQ(recordsIn(impl()->mappingBlockPool.byHierElementStr(blkStr)),
                  (std::set<const void*>{blk.get()}));
        EXPECT_TRUE(impl()->mappingBlockPool.byHierElementStr(oldBlkStr).empty());
        EXPECT_EQ(recordsIn(impl()->mappingContextPool.byHierElementStr(ctxStr)),
                  (std::set<const void*>{ctx.get()}));
        EXPECT_TRUE(impl()->mappingContextPool.byHierElementStr(oldCtxStr).empty());
    }
}

TEST_F(MappingPoolsTest, ModifyReFilesAContextUnderItsNewContextModelName) {
    VQRootBD& top = vqhost::newModel("top");
    auto& pool = impl()->mappingContextPool;
    auto rec =
        pool.createMappingContext(&addObserverRef(top.getRootGraph(), "o", "ctxA"), MappingContextObserver);
    pool.modify(rec.get(), [](MappingContext& r) { r.ctxMdlName = vqsvString(u"ctxB"); });
    EXPECT_TRUE(pool.byCtxMdlName(vqsvString(u"ctxA")).empty());
    EXPECT_EQ(recordsIn(pool.byCtxMdlName(vqsvString(u"ctxB"))), (std::set<const void*>{rec.get()}));
}

TEST_F(MappingPoolsTest, ErasingAndClearingDropOnlyThePoolsShare) {
    VQRootBD& ctxMdl = vqhost::newModel("ctxModel");
    auto& pool = impl()->mappingBlockPool;
    auto held =
        pool.createMappingBlock(&addObserverPort(ctxMdl.getRootGraph(), "p1"), MappingBlockObserverPort);
    std::weak_ptr<MappingBlock> dropped =
        pool.createMappingBlock(&addObserverPort(ctxMdl.getRootGraph(), "p2"), MappingBlockObserverPort);
    EXPECT_FALSE(dropped.expired());
    pool.clear();
    EXPECT_TRUE(pool.empty());
    EXPECT_TRUE(dropped.expired());
    EXPECT_FALSE(pool.erase(held.get()));
    EXPECT_EQ(held.use_count(), 1);
}

}  // namespace
}  // namespace zqk::blkmap::test

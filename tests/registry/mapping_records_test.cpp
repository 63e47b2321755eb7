// Mapping-block and context records: what each constructor binds, and that a
// record's tag and entries die with it.
#include <gtest/gtest.h>

#include <boost/range/size.hpp>
#include <memory>
#include <string>

#include "registry_fixture.hpp"
#include "vq/builder.hpp"
#include "vq/graph.hpp"
#include "zqk/blkmap/hier_element_object.hpp"
#include "zqk/blkmap/qid_utils.hpp"

namespace zqk::blkmap::test {
namespace {

using MappingRecordsTest = RegistryTest;

TEST_F(MappingRecordsTest, RecordsOfLiveBlocksBindTheirDiagram) {
    VQRootBD& top = vqhost::newModel("top");
    VQBlock& port = addObserverPort(top.getRootGraph(), "p");
    VQBlock& ctxBlk = addObserverRef(top.getRootGraph(), "obs", "ctxModel");
    const std::string portQID = sharedutils::getBlockFullQID(&port);

    MappingBlock blk(&port, MappingBlockObserverPort);
    EXPECT_EQ(blk.rootBD, &top);
    EXPECT_EQ(blk.rootGraph, top.getRootGraph());
    EXPECT_EQ(blk.mapVQBlk, &port);
    EXPECT_EQ(blk.mdlName, top.getName());
    EXPECT_EQ(blk.getHierElementStr(), "BLK|" + portQID);
    EXPECT_EQ(blk.hierElement, HierBlock::getOrCreateHierBlock(portQID));
    EXPECT_EQ(blk.getMapBlkType(), MappingBlockObserverPort);
    EXPECT_FALSE(blk.deleted);
    EXPECT_FALSE(blk.saved);

    MappingContext ctx(&ctxBlk, MappingContextObserver);
    EXPECT_EQ(ctx.rootBD, &top);
    EXPECT_EQ(ctx.ctxVQBlk, &ctxBlk);
    EXPECT_EQ(ctx.mdlName, top.getName());
    EXPECT_EQ(ctx.ctxMdlName, vqsvString(u"ctxModel"));
    EXPECT_EQ(ctx.getMapCtxType(), MappingContextObserver);
    EXPECT_FALSE(ctx.deleted);
    EXPECT_FALSE(ctx.dialogNeedsRefresh);
}

TEST_F(MappingRecordsTest, ABlockOutsideAnyDiagramHasNoModel) {
    VQRootBD& top = vqhost::newModel("top");
    std::unique_ptr<VQBlock> loose =
        top.getRootGraph()->removeBlock(&addObserverPort(top.getRootGraph(), "p"));
    MappingBlock blk(loose.get(), MappingBlockObserverPort);
    EXPECT_EQ(blk.rootBD, nullptr);
    EXPECT_EQ(blk.rootGraph, nullptr);
    EXPECT_TRUE(blk.mdlName.empty());
    EXPECT_EQ(blk.mapVQBlk, loose.get());
}

TEST_F(MappingRecordsTest, ClipboardCopiesHaveNoModelAndTheDefaultElement) {
    vqGraph* clip = vqGraph::getClipboardGraph();
    VQBlock& port = addObserverPort(clip, "p");
    VQBlock& ctxBlk = addObserverRef(clip, "obs", "ctxModel");

    MappingBlock blk(clip, &port, MappingBlockObserverPort);
    EXPECT_EQ(blk.rootBD, nullptr);
    EXPECT_EQ(blk.rootGraph, clip);
    EXPECT_EQ(blk.mapVQBlk, &port);
    EXPECT_TRUE(blk.mdlName.empty());
    EXPECT_EQ(blk.getHierElementStr(), "UNK|");
    EXPECT_FALSE(blk.deleted);
    EXPECT_FALSE(blk.saved);

    MappingContext ctx(clip, &ctxBlk, MappingContextObserver);
    EXPECT_EQ(ctx.rootBD, nullptr);
    EXPECT_EQ(ctx.rootGraph, clip);
    EXPECT_EQ(ctx.getHierElementStr(), "UNK|");
    // The context model's name still comes from the block's parameter.
    EXPECT_EQ(ctx.ctxMdlName, vqsvString(u"ctxModel"));
}

// A record made from a stored row binds its block only when the block's model is loaded and holds it.
TEST_F(MappingRecordsTest, StoredRowsBindTheirBlockWhenItIsLoaded) {
    VQRootBD& ctxMdl = vqhost::newModel("ctxModel");
    VQBlock& port = addObserverPort(ctxMdl.getRootGraph(), "p");
    const std::string portQID = sharedutils::getBlockFullQID(&port);
    vqhost::newModel("other");

    struct Case {
        const char* name;
        std::string blockNodeStr;
        VQRootBD* rootBD;
        VQBlock* block;
    };
    const Case cases[] = {
        {"block in a loaded model", portQID, &ctxMdl, &port},
        {"loaded model without the block", "ctxModel:999", &ctxMdl, nullptr},
        {"model not loaded", "gone:1", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto element = HierBlock::getOrCreateHierBlock(c.blockNodeStr);
        MappingBlock fromElement(element, MappingBlockObserverPort);
        const std::string modelName = c.blockNodeStr.substr(0, c.blockNodeStr.find(':'));
        MappingBlock fromQID(vqsvStringFrom8(modelName), c.blockNodeStr, MappingBlockObserverPort);
        for (const MappingBlock* blk : {&fromElement, &fromQID}) {
            EXPECT_EQ(blk->rootBD, c.rootBD);
            EXPECT_EQ(blk->rootGraph, c.rootBD ? c.rootBD->getRootGraph() : nullptr);
            EXPECT_EQ(blk->mapVQBlk, c.block);
            EXPECT_EQ(blk->deleted, c.block == nullptr);
            EXPECT_FALSE(blk->saved);
            EXPECT_EQ(blk->mdlName, vqsvStringFrom8(modelName));
            EXPECT_EQ(blk->hierElement, element);
        }
    }
}

TEST_F(MappingRecordsTest, AContextBlockWithoutTheParameterNamesNoContextModel) {
    VQRootBD& top = vqhost::newModel("top");
    VQBlock& ctxBlk = addObserverRef(top.getRootGraph(), "obs", "ctxModel", "SomeOtherPrm");
    MappingContext ctx(&ctxBlk, MappingContextObserver);
    EXPECT_TRUE(ctx.ctxMdlName.empty());
    EXPECT_TRUE(ctx.getContextMdlName().empty());
}

TEST_F(MappingRecordsTest, ATagLivesExactlyAsLongAsItsRecord) {
    VQRootBD& top = vqhost::newModel("top");
    VQBlock& port = addObserverPort(top.getRootGraph(), "p");
    VQBlock& ctxBlk = addObserverRef(top.getRootGraph(), "obs", "ctxModel");
    {
        MappingBlock blk(&port, MappingBlockObserverPort);
        MappingContext ctx(&ctxBlk, MappingContextObserver);
        EXPECT_EQ(sib->liveBlkTags, 1);
        EXPECT_EQ(sib->liveCtxTags, 1);
    }
    EXPECT_EQ(sib->liveBlkTags, 0);
    EXPECT_EQ(sib->liveCtxTags, 0);
}

// A context record whose construction fails after its tag was made takes the tag along.
TEST_F(MappingRecordsTest, AContextRecordThatCannotBeMadeLeavesNoTag) {
    VQRootBD& top = vqhost::newModel("top");
    VQBlock& ctxBlk = addObserverRef(top.getRootGraph(), "obs", "ctxModel");
    vqGraph* clip = vqGraph::getClipboardGraph();
    VQBlock& copied = addObserverRef(clip, "obs", "ctxModel");
    sib->ctxMdlNamePrmThrows = true;
    EXPECT_THROW(MappingContext(&ctxBlk, MappingContextObserver), std::runtime_error);
    EXPECT_THROW(MappingContext(clip, &copied, MappingContextObserver), std::runtime_error);
    EXPECT_EQ(sib->liveCtxTags, 0);
    sib->ctxMdlNamePrmThrows = false;
}

// Two contexts and two mapping blocks, an entry for every pair: destroying one record (its weak
// pointers already expired while its destructor runs) takes exactly its own entries along.
TEST_F(MappingRecordsTest, DestroyingARecordErasesExactlyItsEntries) {
    VQRootBD& top = vqhost::newModel("top");
    VQRootBD& ctxMdl = vqhost::newModel("ctxModel");
    auto& blocks = impl()->mappingBlockPool;
    auto& contexts = impl()->mappingContextPool;
    auto& table = impl()->entryTable;
    auto c1 = contexts.createMappingContext(&addObserverRef(top.getRootGraph(), "o1", "ctxModel"),
                                            MappingContextObserver);
    auto c2 = contexts.createMappingContext(&addObserverRef(top.getRootGraph(), "o2", "ctxModel"),
                                            MappingContextObserver);
    auto b1 =
        blocks.createMappingBlock(&addObserverPort(ctxMdl.getRootGraph(), "p1"), MappingBlockObserverPort);
    auto b2 =
        blocks.createMappingBlock(&addObserverPort(ctxMdl.getRootGraph(), "p2"), MappingBlockObserverPort);
    for (const auto& c : {c1, c2}) {
        for (const auto& b : {b1, b2}) {
            BlkMapEntry e(c, b, new HierElementObject(MappableObjTypeUnknown));
            ASSERT_NE(table.insertEntry(&e), nullptr);
        }
    }
    const std::uint32_t c2b2 = table.findEntry(c2, b2)->EntryID;

    std::weak_ptr<MappingBlock> b1Watch = b1;
    b1.reset();
    EXPECT_TRUE(blocks.erase(b1Watch.lock().get()));
    EXPECT_TRUE(b1Watch.expired());
    EXPECT_EQ(table.size(), 2u);
    EXPECT_TRUE(table.entriesOfMappingBlock(b1Watch).empty());
    EXPECT_EQ(boost::size(table.entriesOfContext(c1)), 1);
    EXPECT_EQ(table.findEntry(c1, b2)->MapBlk.lock(), b2);

    std::weak_ptr<MappingContext> c1Watch = c1;
    c1.reset();
    contexts.erase(c1Watch.lock().get());
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table.entries().begin()->EntryID, c2b2);
}

}  // namespace
}  // namespace zqk::blkmap::test

// Loading the sibling core library: on demand, retried after a failure,
// forgotten (not destroyed) by clearMaps; and what the registry does without it.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>

#include "registry_fixture.hpp"
#include "support/virtual_slots.hpp"
#include "vq/builder.hpp"
#include "vq/loader.hpp"
#include "zqk/blkmap/hier_element_object.hpp"

namespace zqk::blkmap::test {
namespace {

using CreatorLoadingTest = RegistryTest;

TEST_F(CreatorLoadingTest, LoadsOnFirstRequestAndKeepsTheCreator) {
    std::unique_ptr<MapBlkTag> blkTag(manager()->createMapBlkTag(MappingBlockInjectorOutport));
    std::unique_ptr<MapCtxTag> ctxTag(manager()->createMapCtxTag(MappingContextInjector));
    ASSERT_TRUE(blkTag && ctxTag);
    EXPECT_EQ(blkTag->getMapBlkType(), MappingBlockInjectorOutport);
    EXPECT_EQ(ctxTag->getMapCtxType(), MappingContextInjector);
    EXPECT_EQ(sib->factoryCalls, 1);
    EXPECT_EQ(vqhost::libraryLoadAttempts(kBlkMapUtilCoreLibraryName), 1);
}

// Each way the creator can fail to appear; the next request, with the fault gone, loads again.
TEST_F(CreatorLoadingTest, AFailedLoadAnswersNothingAndIsTriedAgain) {
    struct Case {
        const char* name;
        std::function<void(bool)> fault;
    };
    const Case cases[] = {
        {"library missing", [](bool on) { vqhost::failLibraryLoad(kBlkMapUtilCoreLibraryName, on); }},
        {"factory missing", [](bool on) { vqhost::failSymbolLookup(kBlkMapUtilCreatorFactoryName, on); }},
        {"factory answers null", [this](bool on) { sib->factoryAnswersNull = on; }},
    };
    VQRootBD& top = vqhost::newModel("top");
    ModelRefBlock& ref = vqhost::addModelRef(top.getRootGraph(), "ref", "other");
    sib->compRefBdNames[&ref] = vqsvString(u"other");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager()->clearMaps();
        vqhost::resetLoaderCounters();
        c.fault(true);
        EXPECT_EQ(manager()->createMapBlkTag(MappingBlockObserverPort), nullptr);
        EXPECT_EQ(manager()->createMapCtxTag(MappingContextObserver), nullptr);
        EXPECT_TRUE(manager()->getCompRefBdNameForMdlRefBlk(&ref).empty());
        EXPECT_EQ(vqhost::libraryLoadAttempts(kBlkMapUtilCoreLibraryName), 3);
        EXPECT_EQ(impl()->creator, nullptr);

        c.fault(false);
        EXPECT_EQ(manager()->getCompRefBdNameForMdlRefBlk(&ref), vqsvString(u"other"));
        EXPECT_NE(impl()->creator, nullptr);
        EXPECT_EQ(vqhost::libraryLoadAttempts(kBlkMapUtilCoreLibraryName), 4);
    }
}

TEST_F(CreatorLoadingTest, ClearMapsForgetsTheCreatorAndItsTagsStayUsable) {
    std::unique_ptr<MapCtxTag> early(manager()->createMapCtxTag(MappingContextObserver));
    BlkMapUtilCreator* first = impl()->creator;
    manager()->clearMaps();
    EXPECT_EQ(impl()->creator, nullptr);

    std::unique_ptr<MapCtxTag> late(manager()->createMapCtxTag(MappingContextObserver));
    EXPECT_EQ(sib->factoryCalls, 2);
    EXPECT_NE(impl()->creator, first);
    // The earlier creator was not destroyed: its tag still answers.
    EXPECT_TRUE(early->acceptsMapBlkType(MappingBlockObserverPort));
    EXPECT_STREQ(early->getCtxMdlNamePrmName(), "CtxModel");
}

// A mapping-block record made while the library could not be loaded has no tag to redraw it with,
// even when its context (made earlier, with a tag) is open: only the record with a tag is redrawn.
TEST_F(CreatorLoadingTest, ARecordWithoutATagIsNotRedrawn) {
    VQRootBD& top = vqhost::newModel("top");
    VQRootBD& ctxMdl = vqhost::newModel("ctxModel");
    auto& blocks = impl()->mappingBlockPool;
    auto ctx = impl()->mappingContextPool.createMappingContext(
        &addObserverRef(top.getRootGraph(), "o", "ctxModel"), MappingContextObserver);
    auto tagged =
        blocks.createMappingBlock(&addObserverPort(ctxMdl.getRootGraph(), "p1"), MappingBlockObserverPort);
    manager()->clearMaps();  // forgets the creator; the records live on through this test
    vqhost::failLibraryLoad(kBlkMapUtilCoreLibraryName, true);
    auto untagged =
        blocks.createMappingBlock(&addObserverPort(ctxMdl.getRootGraph(), "p2"), MappingBlockObserverPort);
    ASSERT_EQ(untagged->tag, nullptr);

    ctxMdl.activeContextBlock = ctx->ctxVQBlk;
    for (const auto& blk : {tagged, untagged}) {
        BlkMapEntry e(ctx, blk, new HierElementObject(MappableObjTypeUnknown));
        const BlkMapEntry* in = impl()->entryTable.insertEntry(&e);
        ASSERT_NE(in, nullptr);
        impl()->refreshEntryBlockAppearance(*in);
    }
    ASSERT_EQ(sib->refreshes.size(), 1u);
    EXPECT_EQ(sib->refreshes[0].block, tagged->mapVQBlk);
    ctxMdl.activeContextBlock = nullptr;
}

// The sibling library calls the interfaces by slot, so their order is part of the binary interface:
// two destructor slots, then the operations in a fixed order.
TEST(SiblingInterfaceTest, OperationsKeepTheirSlots) {
    EXPECT_EQ(slotOf(&BlkMapUtilCreator::createMapBlkTag), 2);
    EXPECT_EQ(slotOf(&BlkMapUtilCreator::createMapCtxTag), 3);
    EXPECT_EQ(slotOf(&BlkMapUtilCreator::getCompRefBdNameForMdlRefBlk), 4);
    EXPECT_EQ(slotOf(&MapBlkTag::getMapBlkType), 2);
    EXPECT_EQ(slotOf(&MapBlkTag::createDefaultMappableObject), 3);
    EXPECT_EQ(slotOf(&MapBlkTag::refreshBlockAppearance), 4);
    EXPECT_EQ(slotOf(&MapBlkTag::updateForSignalNameChange), 5);
    EXPECT_EQ(slotOf(&MapCtxTag::getMapCtxType), 2);
    EXPECT_EQ(slotOf(&MapCtxTag::getCtxMdlNamePrmName), 3);
    EXPECT_EQ(slotOf(&MapCtxTag::acceptsMapBlkType), 4);
    EXPECT_EQ(slotOf(&MapCtxTag::loadMappingTable), 5);
    EXPECT_EQ(slotOf(&MapCtxTag::storeMappingTable), 6);
    EXPECT_EQ(slotOf(&MapCtxTag::createMapCtxBlkAdditionChecker), 7);
    EXPECT_EQ(slotOf(&MapCtxTag::createCtxMdlPreLoadChecker), 8);
    EXPECT_EQ(slotOf(&MapCtxTag::createMdlCtxSwitchChecker), 9);
}

// The stand-in library on disk, found beside the plug-in by its bare file name.
using RealCreatorLoadingTest = RealCoreTest;

TEST_F(RealCreatorLoadingTest, LoadsTheLibraryBesideThePlugIn) {
    std::unique_ptr<MapBlkTag> tag(manager()->createMapBlkTag(MappingBlockObserverPort));
    ASSERT_NE(tag, nullptr) << vqhost::lastLoaderError();
    EXPECT_EQ(tag->getMapBlkType(), MappingBlockObserverPort);
    BlkMapUtilCreator* first = impl()->creator;

    // The library answers one creator for the whole process, so reloading after clearMaps finds it again.
    manager()->clearMaps();
    std::unique_ptr<MapCtxTag> ctxTag(manager()->createMapCtxTag(MappingContextObserver));
    EXPECT_EQ(impl()->creator, first);
    EXPECT_EQ(vqhost::libraryLoadAttempts(kBlkMapUtilCoreLibraryName), 2);
}

TEST_F(RealCreatorLoadingTest, RunsWithoutTheLibrary) {
    vqhost::failLibraryLoad(kBlkMapUtilCoreLibraryName, true);
    VQRootBD& top = vqhost::newModel("top");
    VQBlock& ctxBlk = addObserverRef(top.getRootGraph(), "obs", "ctx");
    VQBlock& port = addObserverPort(top.getRootGraph(), "p");

    auto ctx = impl()->mappingContextPool.createMappingContext(&ctxBlk, MappingContextObserver);
    auto blk = impl()->mappingBlockPool.createMappingBlock(&port, MappingBlockObserverPort);
    EXPECT_EQ(ctx->tag, nullptr);
    EXPECT_EQ(blk->tag, nullptr);
    EXPECT_EQ(ctx->getMapCtxType(), MappingContextNone);
    EXPECT_EQ(blk->getMapBlkType(), MappingBlockNone);
    EXPECT_TRUE(ctx->ctxMdlName.empty());
    EXPECT_TRUE(manager()->getCompRefBdNameForMdlRefBlk(&port).empty());
}

}  // namespace
}  // namespace zqk::blkmap::test

// The entry table: entry IDs, the three indices and the entries' ownership of
// their mappable objects.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "registry_fixture.hpp"
#include "vq/builder.hpp"
#include "zqk/blkmap/hier_element_object.hpp"

namespace zqk::blkmap::test {
namespace {

class EntryTableTest : public RegistryTest {
protected:
    void SetUp() override {
        RegistryTest::SetUp();
        VQRootBD& top = vqhost::newModel("top");
        VQRootBD& ctxMdl = vqhost::newModel("ctxModel");
        for (int i = 0; i < 2; ++i)
            ctxs.push_back(impl()->mappingContextPool.createMappingContext(
                &addObserverRef(top.getRootGraph(), "o" + std::to_string(i), "ctxModel"),
                MappingContextObserver));
        for (int i = 0; i < 3; ++i)
            blks.push_back(impl()->mappingBlockPool.createMappingBlock(
                &addObserverPort(ctxMdl.getRootGraph(), "p" + std::to_string(i)), MappingBlockObserverPort));
    }
    void TearDown() override {
        ctxs.clear();
        blks.clear();
        RegistryTest::TearDown();
    }

    HierElementObject* objectFor(const std::string& blockNodeStr) {
        return new HierElementObject(MappableObjTypeUnknown, HierBlock::getOrCreateHierBlock(blockNodeStr));
    }
    const BlkMapEntry* insert(int c, int b, const std::string& target = "top:1") {
        BlkMapEntry e(ctxs[c], blks[b], objectFor(target));
        return table().insertEntry(&e);
    }
    BlkMapEntryTable& table() { return impl()->entryTable; }

    std::vector<std::shared_ptr<MappingContext>> ctxs;
    std::vector<std::shared_ptr<MappingBlock>> blks;
};

bool isRegistered(const MappableObject* obj) {
    for (const auto& e : obj->getHierElements())
        if (e->getMapObjCache().count(const_cast<MappableObject*>(obj)) == 0) return false;
    return !obj->getHierElements().empty();
}

// The counter runs on for the life of the process, so IDs are counted from where it stands.
TEST_F(EntryTableTest, InsertedEntriesGetConsecutiveIDsStampedIntoBothObjects) {
    const std::uint32_t base = table().getNextEntryID();
    for (std::uint32_t i = 0; i < 3; ++i) {
        const std::uint32_t expected = base + i;
        const BlkMapEntry* e = insert(0, i);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->EntryID, expected);
        EXPECT_EQ(e->MapObj->getMapObjID(), expected);
        EXPECT_EQ(e->LastMapObj->getMapObjID(), expected);
        EXPECT_EQ(table().findByEntryID(expected), e);
    }
    EXPECT_EQ(table().getNextEntryID(), base + 3);
    EXPECT_EQ(table().findByEntryID(base + 3), nullptr);
}

TEST_F(EntryTableTest, ARefusedInsertKeepsItsObjectsAndStillAdvancesTheCounter) {
    // Occupy the ID the counter hands out next, as a wrapped counter would find it.
    const std::uint32_t base = table().getNextEntryID();
    BlkMapEntry occupant(ctxs[0], blks[0], objectFor("top:1"));
    occupant.EntryID = base;
    ASSERT_NE(table().insertEntryKeepingID(std::move(occupant)), nullptr);

    BlkMapEntry refused(ctxs[1], blks[1], objectFor("top:2"));
    MappableObject* obj = refused.MapObj;
    EXPECT_EQ(table().insertEntry(&refused), nullptr);
    EXPECT_EQ(refused.MapObj, obj);
    EXPECT_EQ(table().getNextEntryID(), base + 1);
    EXPECT_EQ(table().size(), 1u);
    EXPECT_EQ(insert(1, 1)->EntryID, base + 1);
}

TEST_F(EntryTableTest, EntriesOfOneRecordComeInInsertionOrder) {
    const std::uint32_t base = table().getNextEntryID();
    insert(0, 0);
    insert(1, 2);
    insert(1, 0);
    insert(0, 2);
    insert(0, 0);  // the same pair again: both entries stay
    std::vector<std::uint32_t> ofBlk0, ofCtx0;
    for (const auto& e : table().entriesOfMappingBlock(blks[0])) ofBlk0.push_back(e.EntryID - base);
    for (const auto& e : table().entriesOfContext(ctxs[0])) ofCtx0.push_back(e.EntryID - base);
    EXPECT_EQ(ofBlk0, (std::vector<std::uint32_t>{0, 2, 4}));
    EXPECT_EQ(ofCtx0, (std::vector<std::uint32_t>{0, 3, 4}));
    EXPECT_TRUE(table().entriesOfMappingBlock(blks[1]).empty());

    EXPECT_EQ(table().findEntry(ctxs[0], blks[0])->EntryID, base);
    EXPECT_EQ(table().findEntry(ctxs[1], blks[0])->EntryID, base + 2);
    EXPECT_EQ(table().findEntry(ctxs[1], blks[1]), nullptr);
}

TEST_F(EntryTableTest, AnEntryOwnsARegisteredObjectAndADetachedSnapshot) {
    HierElementObject* obj = objectFor("top:1");
    BlkMapEntry made(ctxs[0], blks[0], obj);
    EXPECT_EQ(made.MapObj, obj);
    ASSERT_NE(made.LastMapObj, nullptr);
    EXPECT_NE(made.LastMapObj, obj);
    EXPECT_FALSE(isRegistered(made.LastMapObj));
    EXPECT_EQ(made.LastMapObj->getHierElements(), obj->getHierElements());

    // A copy clones both: the current object registered with its elements, the snapshot detached.
    BlkMapEntry copy(made);
    EXPECT_NE(copy.MapObj, made.MapObj);
    EXPECT_TRUE(isRegistered(copy.MapObj));
    EXPECT_FALSE(isRegistered(copy.LastMapObj));
    EXPECT_EQ(copy.MapCtx.lock(), ctxs[0]);

    // A move takes the objects over.
    MappableObject* copied = copy.MapObj;
    BlkMapEntry moved(std::move(copy));
    EXPECT_EQ(moved.MapObj, copied);
    EXPECT_EQ(copy.MapObj, nullptr);
    EXPECT_EQ(copy.LastMapObj, nullptr);
    EXPECT_EQ(copy.MapBlk.lock(), blks[0]);

    // Destroying the entries unregisters their objects from the element.
    auto element = obj->getHierElements().front();
    { BlkMapEntry gone(std::move(moved)); }
    EXPECT_EQ(element->getMapObjCache().count(copied), 0u);
}

TEST_F(EntryTableTest, CopyingAnEntryInKeepsItsIDAndClonesItsObjects) {
    BlkMapEntryTable gathered;
    BlkMapEntry e(ctxs[1], blks[2], objectFor("top:3"));
    const std::uint32_t id = table().assignNextEntryID(e);
    ASSERT_NE(gathered.insertEntryKeepingID(std::move(e)), nullptr);
    const BlkMapEntry& source = *gathered.entries().begin();

    const BlkMapEntry* in = table().insertEntryKeepingID(source);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->EntryID, id);
    EXPECT_NE(in->MapObj, source.MapObj);
    EXPECT_EQ(in->MapObj->getMapObjID(), id);
    EXPECT_TRUE(isRegistered(in->MapObj));
    EXPECT_EQ(table().getNextEntryID(), id + 1);
    // The same ID again is refused.
    EXPECT_EQ(table().insertEntryKeepingID(source), nullptr);
}

// The expired case is the record destructor's (mapping_records_test); a pointer that never had
// an owner names no record and so no entry.
TEST_F(EntryTableTest, ErasingByRecordTakesOnlyThatRecordsEntries) {
    insert(0, 0);
    insert(1, 0);
    insert(1, 1);
    EXPECT_EQ(table().eraseEntriesOfMappingBlock(blks[0]), 2u);
    EXPECT_EQ(table().size(), 1u);
    EXPECT_EQ(table().eraseEntriesOfContext(std::weak_ptr<MappingContext>()), 0u);
    EXPECT_EQ(table().eraseEntriesOfMappingBlock(std::weak_ptr<MappingBlock>()), 0u);
    EXPECT_EQ(table().size(), 1u);
    EXPECT_EQ(table().entries().begin()->MapBlk.lock(), blks[1]);
}

// A pointer that never had an owner names no record, even while the table holds entries missing
// one of their records and entries whose record pointer has expired (a handle to a live record
// that owned nothing).
TEST_F(EntryTableTest, APointerWithoutAnOwnerFindsAndErasesNothing) {
    std::shared_ptr<MappingContext> ctxHandle(ctxs[1].get(), [](MappingContext*) {});
    std::shared_ptr<MappingBlock> blkHandle(blks[1].get(), [](MappingBlock*) {});
    const std::weak_ptr<MappingContext> expiredCtx = ctxHandle;
    const std::weak_ptr<MappingBlock> expiredBlk = blkHandle;
    insert(0, 0);
    {
        BlkMapEntry noBlk(ctxs[0], std::weak_ptr<MappingBlock>(), objectFor("top:2"));
        BlkMapEntry noCtx(std::weak_ptr<MappingContext>(), blks[0], objectFor("top:3"));
        BlkMapEntry toExpireCtx(ctxHandle, blks[2], objectFor("top:4"));
        BlkMapEntry toExpireBlk(ctxs[0], blkHandle, objectFor("top:5"));
        for (BlkMapEntry* e : {&noBlk, &noCtx, &toExpireCtx, &toExpireBlk})
            ASSERT_NE(table().insertEntry(e), nullptr);
    }
    ctxHandle.reset();
    blkHandle.reset();
    ASSERT_TRUE(expiredCtx.expired());
    ASSERT_TRUE(expiredBlk.expired());
    ASSERT_EQ(table().size(), 5u);

    const std::weak_ptr<MappingContext> noCtxOwner;
    const std::weak_ptr<MappingBlock> noBlkOwner;
    EXPECT_TRUE(table().entriesOfContext(noCtxOwner).empty());
    EXPECT_TRUE(table().entriesOfMappingBlock(noBlkOwner).empty());
    EXPECT_EQ(table().eraseEntriesOfContext(noCtxOwner), 0u);
    EXPECT_EQ(table().eraseEntriesOfMappingBlock(noBlkOwner), 0u);
    table().erase(table().entriesOfContext(noCtxOwner));
    table().erase(table().entriesOfMappingBlock(noBlkOwner));
    EXPECT_EQ(table().size(), 5u);

    // The expired pointers still find their own entries, and only those.
    EXPECT_EQ(table().eraseEntriesOfContext(expiredCtx), 1u);
    EXPECT_EQ(table().eraseEntriesOfMappingBlock(expiredBlk), 1u);
    EXPECT_EQ(table().size(), 3u);
}

// Records made by hand as shared objects, never given their self pointer, still take
// their entries with them: an entry must not outlive either record.
TEST_F(EntryTableTest, RecordsWithoutASelfPointerStillEraseTheirEntriesWhenTheyDie) {
    VQRootBD& ctxMdl = *vqBlockDiagramSet::nameToBlockDiagram(std::string("ctxModel"));
    auto loneBlk = std::make_shared<MappingBlock>(&addObserverPort(ctxMdl.getRootGraph(), "lone"),
                                                  MappingBlockObserverPort);
    auto loneCtx = std::make_shared<MappingContext>(ctxs[0]->ctxVQBlk, MappingContextObserver);
    {
        BlkMapEntry e(ctxs[0], loneBlk, objectFor("top:1"));
        ASSERT_NE(table().insertEntry(&e), nullptr);
        BlkMapEntry f(loneCtx, blks[0], objectFor("top:1"));
        ASSERT_NE(table().insertEntry(&f), nullptr);
    }
    ASSERT_EQ(table().size(), 2u);
    loneBlk.reset();
    EXPECT_EQ(table().size(), 1u);
    loneCtx.reset();
    EXPECT_EQ(table().size(), 0u);
}

}  // namespace
}  // namespace zqk::blkmap::test

// The registry invariant check that scenario tests run after every step: silent on a sound
// registry, and naming the fault for each way a registry can break.
#include "support/registry_invariants.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "registry_fixture.hpp"
#include "zqk/blkmap/hier_block.hpp"
#include "zqk/blkmap/mappable_object.hpp"

namespace zqk::blkmap::test {
namespace {

using ::testing::HasSubstr;

// One context in "top" mapping one port of "ctxModel" to the blocks top:1 and top:2.
class RegistryInvariantsTest : public RegistryTest {
public:
    // Builds the smallest registry in which the faults can be made: one pooled context record, one
    // pooled block record and one entry joining them.
    void SetUp() override {
        RegistryTest::SetUp();
        top = &vqhost::newModel("top");
        ctxModel = &vqhost::newModel("ctxModel");
        // The ID is given explicitly because the faults below count on this block being top:1.
        target = &vqhost::addBlock(top->getRootGraph(), 1, "Gain", "Target", "1");
        ctxBlock = &addObserverRef(top->getRootGraph(), "Obs", "ctxModel");
        port = &addObserverPort(ctxModel->getRootGraph(), "Port");
        ctx = impl()->mappingContextPool.createMappingContext(ctxBlock, MappingContextObserver);
        blk = impl()->mappingBlockPool.createMappingBlock(port, MappingBlockObserverPort);
        // Registered with its elements, as a clone made for an entry is.
        MappableObject made(MappableObjTypeUnknown, {HierBlock::getOrCreateHierBlock("top:1"),
                                                     HierBlock::getOrCreateHierBlock("top:2")});
        BlkMapEntry e(ctx, blk, made.clone(false));
        // The local entry ends with this function; tests must use the stored one that the table
        // answers.
        entry = impl()->entryTable.insertEntry(&e);
    }
    // The fixture's references must go first: the base tear-down expects no entries and no live
    // tags, and a record still held here would outlive the pools.
    void TearDown() override {
        ctx.reset();
        blk.reset();
        RegistryTest::TearDown();
    }

    // The node of that string forgets its object, as the registry does when told a block is gone.
    static void letNodeGo(const std::string& nodeStr) {
        // Does nothing when no such node exists, so a mend may call it even if the node is already
        // gone.
        if (auto node = impl()->blockNodePool.findByNodeStr(nodeStr))
            impl()->blockNodePool.setVQObj(node.get(), nullptr);
    }

    // The host owns the models and blocks. After a fault that destroys port or target, the pointer
    // here dangles and must not be read.
    VQRootBD* top = nullptr;
    VQRootBD* ctxModel = nullptr;
    VQBlock* target = nullptr;
    VQBlock* ctxBlock = nullptr;
    VQBlock* port = nullptr;
    std::shared_ptr<MappingContext> ctx;
    std::shared_ptr<MappingBlock> blk;
    const BlkMapEntry* entry = nullptr;
};

// The faults below mean something only if the undamaged fixture is reported as sound, by both the
// list and the asserting helper.
TEST_F(RegistryInvariantsTest, ASoundRegistryHasNoViolation) {
    EXPECT_THAT(registryViolations(), ::testing::IsEmpty());
    expectRegistrySound("as built");
}

// One row of kFaults. breakIt gets the running fixture, whose members are public so that the rows'
// lambdas can reach them, and answers a mend that refers to that fixture and so must be called
// within the same test.
struct Fault {
    // Also the test's name suffix, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    // Breaks the registry, and answers how to mend it before the fixture tears it down.
    std::function<std::function<void()>(RegistryInvariantsTest&)> breakIt;
    // Text that must occur somewhere in the report; one fault may cause further violations beside
    // it.
    const char* reported;
};

// Named, so gtest never prints the struct's bytes.
void PrintTo(const Fault& fault, std::ostream* out) { *out << fault.name; }

class RegistryFaultTest : public RegistryInvariantsTest, public ::testing::WithParamInterface<Fault> {};

TEST_P(RegistryFaultTest, IsReported) {
    std::function<void()> mend = GetParam().breakIt(*this);
    const std::vector<std::string> violations = registryViolations();
    std::string all;
    for (const auto& v : violations) all += v + "\n";
    // An EXPECT, so that a missing report does not skip the mend below.
    EXPECT_THAT(all, HasSubstr(GetParam().reported));
    mend();
    // Checks the mend too: damage left over would otherwise show up in the tear-down, away from
    // its cause.
    EXPECT_THAT(registryViolations(), ::testing::IsEmpty());
}

// The report a scenario test gets: one failure naming the fault, and the registry's dump on standard
// output, printed without reading what the host destroyed and without changing the registry.
TEST_P(RegistryFaultTest, FailsTheTestAndPrintsTheRegistry) {
    std::function<void()> mend = GetParam().breakIt(*this);
    // Copied after the break, since one of the faults fills this map itself; the report must leave
    // it as it is.
    const BlkCloneMap cloneMap = impl()->blkCloneMap;
    const std::ios_base::fmtflags flags = std::cout.flags();
    std::ostringstream out, err;
    // Both streams write to local buffers from here on. They must be restored before any ASSERT
    // can return, or std::cout would be left with a destroyed buffer.
    std::streambuf* const oldOut = std::cout.rdbuf(out.rdbuf());
    std::streambuf* const oldErr = std::cerr.rdbuf(err.rdbuf());
    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        // The inner scope ends the reporter right after this call; the assertions further down
        // would otherwise be collected in failures instead of failing this test.
        expectRegistrySound("after the fault");
    }
    std::cout.rdbuf(oldOut);
    std::cerr.rdbuf(oldErr);
    std::cout.flags(flags);

    // All violations must arrive as one failure. The ASSERT also guards the access to result 0 on
    // the next line.
    ASSERT_EQ(failures.size(), 1);
    EXPECT_THAT(failures.GetTestPartResult(0).message(), HasSubstr(GetParam().reported));
    EXPECT_THAT(out.str(), HasSubstr("\nThe registry after the fault:\nCaptured ZQKBlkMap entries:\n"));
    EXPECT_THAT(out.str(), HasSubstr("\nCaptured BlkCloneMap entries:\n"));
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(impl()->blkCloneMap, cloneMap);
    mend();
}

// Each row runs in both tests above. A row should break one rule and leave the rest of the
// registry consistent, and its mend must undo the whole damage.
const Fault kFaults[] = {
    {"ObjectWithAnotherID",
     [](RegistryInvariantsTest& t) {
         // Any offset but zero would do: the object's ID only has to differ from its entry's.
         t.entry->MapObj->setMapObjID(t.entry->EntryID + 7);
         return std::function<void()>([&t] { t.entry->MapObj->setMapObjID(t.entry->EntryID); });
     },
     "current object carries another ID"},
    {"SnapshotReachableThroughItsElement",
     [](RegistryInvariantsTest& t) {
         // Element 0 is top:1. Only the entry's current object belongs in an element's cache, so
         // listing the saved one is the fault.
         t.entry->LastMapObj->getHierElement(0)->insertMapObjCache(t.entry->LastMapObj);
         return std::function<void()>(
             [&t] { t.entry->LastMapObj->getHierElement(0)->removeMapObjCache(t.entry->LastMapObj); });
     },
     "saved object registered with BLK|top:1"},
    {"RegisteredObjectMissingFromACache",
     [](RegistryInvariantsTest& t) {
         // Element 1 is top:2; the cache of top:1 still lists the object, so the two disagree.
         t.entry->MapObj->getHierElement(1)->removeMapObjCache(t.entry->MapObj);
         return std::function<void()>(
             [&t] { t.entry->MapObj->getHierElement(1)->insertMapObjCache(t.entry->MapObj); });
     },
     "not listed by BLK|top:2, which it holds"},
    {"CacheListingAnObjectThatDoesNotHoldTheElement",
     [](RegistryInvariantsTest& t) {
         auto other = HierBlock::getOrCreateHierBlock("top:3");
         other->insertMapObjCache(t.entry->MapObj);
         return std::function<void()>([other, &t] { other->removeMapObjCache(t.entry->MapObj); });
     },
     "listed by BLK|top:3, which it does not hold"},
    {"KeyChangedBehindThePool",
     [](RegistryInvariantsTest& t) {
         const vqsvString was = t.blk->mdlName;
         // Written directly, not through modify(), so the index still files the record under the
         // old name. For the same reason the mend writes the old name back directly.
         t.blk->mdlName = vqsvString(u"elsewhere");
         return std::function<void()>([&t, was] { t.blk->mdlName = was; });
     },
     "not filed under its model name"},
    {"RecordOfADestroyedBlock",
     [](RegistryInvariantsTest& t) {
         // The host destroys the port without telling the registry.
         t.ctxModel->getRootGraph()->removeBlock(t.port).reset();
         return std::function<void()>([&t] {
             // Both the record and the node ctxModel:1 held the port, so the mend clears both; the
             // record's block is an index key and goes through modify().
             impl()->mappingBlockPool.modify(t.blk.get(), [](MappingBlock& r) { r.mapVQBlk = nullptr; });
             t.letNodeGo("ctxModel:1");
         });
     },
     "points at a destroyed block"},
    {"NodeOfADestroyedBlock",
     [](RegistryInvariantsTest& t) {
         // Not read again; the mend captures it to keep the element alive until the fault is
         // undone.
         auto held = HierBlock::getOrCreateHierBlock("top:1");
         // removeBlock() hands over the block, and reset() destroys it at once.
         t.top->getRootGraph()->removeBlock(t.target).reset();
         return std::function<void()>([&t, held] { t.letNodeGo("top:1"); });
     },
     "node top:1 holds a destroyed object"},
    {"NodeOfARenumberedBlock",
     [](RegistryInvariantsTest& t) {
         auto held = HierBlock::getOrCreateHierBlock("top:1");
         // The node keeps its string top:1 while its block now answers top:5.
         t.target->setQIDId("5");
         return std::function<void()>([&t, held] { t.target->setQIDId("1"); });
     },
     "node top:1 holds the block of top:5"},
    {"TwoNodesHoldingOneBlock",
     [](RegistryInvariantsTest& t) {
         auto other = HierBlock::getOrCreateHierBlock("top:9");
         auto node = impl()->blockNodePool.findByNodeStr("top:9");
         // The target is already held by the node top:1, so two nodes now share one block.
         impl()->blockNodePool.setVQObj(node.get(), t.target);
         return std::function<void()>([&t, other] { t.letNodeGo("top:9"); });
     },
     "hold one object"},
    {"ModelOpenInTheContextOfADestroyedBlock",
     [](RegistryInvariantsTest& t) {
         // No record or element is made for this block, so only the model's active context is left
         // pointing at it.
         VQBlock& gone = vqhost::addBlock(t.top->getRootGraph(), 1, "Gain", "Gone");
         t.ctxModel->activeContextBlock = &gone;
         t.top->getRootGraph()->removeBlock(&gone).reset();
         return std::function<void()>([&t] { t.ctxModel->activeContextBlock = nullptr; });
     },
     "model ctxModel is open in the context of a destroyed block"},
    {"MappingBlockWithoutARecord",
     [](RegistryInvariantsTest& t) {
         // Changed through modify(), so the indexes stay right and the flag alone is the fault.
         impl()->mappingBlockPool.modify(t.blk.get(), [](MappingBlock& r) { r.deleted = true; });
         return std::function<void()>([&t] {
             impl()->mappingBlockPool.modify(t.blk.get(), [](MappingBlock& r) { r.deleted = false; });
         });
     },
     "mapping block ctxModel:1 of ctxModel has a deleted record"},
    {"MappingBlockWithAnUnboundRecord",
     [](RegistryInvariantsTest& t) {
         // rootGraph is an index key, so it is cleared, and later restored, inside modify().
         impl()->mappingBlockPool.modify(t.blk.get(), [](MappingBlock& r) {
             r.rootBD = nullptr;
             r.rootGraph = nullptr;
         });
         return std::function<void()>([&t] {
             impl()->mappingBlockPool.modify(t.blk.get(), [&t](MappingBlock& r) {
                 r.rootBD = t.ctxModel;
                 r.rootGraph = t.ctxModel->getRootGraph();
             });
         });
     },
     "mapping block ctxModel:1 of ctxModel has a record bound to no model or to another"},
    {"RecordBoundToABlockOfAnotherQID",
     [](RegistryInvariantsTest& t) {
         // Renumbers the block but not its record, which still carries the element ctxModel:1.
         t.port->setQIDId("4");
         return std::function<void()>([&t] { t.port->setQIDId("1"); });
     },
     "(BLK|ctxModel:1) is bound to the block of BLK|ctxModel:4"},
    {"CloneMapOfADestroyedBlock",
     [](RegistryInvariantsTest& t) {
         VQBlock& copy = vqhost::addBlock(t.top->getRootGraph(), 1, "Gain", "Copy");
         // Puts the pair of target and copy in the clone map, so that destroying the copy leaves a
         // dangling pointer there.
         impl()->blockCloned(t.target, &copy);
         t.top->getRootGraph()->removeBlock(&copy).reset();
         return std::function<void()>([&t] { impl()->blkCloneMap.clear(); });
     },
     "the clone map holds a destroyed copy"},
    {"EntryOfAnUnpooledRecord",
     [](RegistryInvariantsTest& t) {
         // The fixture still holds the record, so it survives the erase and the mend can insert
         // the same one again.
         impl()->mappingContextPool.erase(t.ctx.get());
         return std::function<void()>([&t] { impl()->mappingContextPool.insertMappingContext(t.ctx); });
     },
     "its context record is not pooled"},
};

INSTANTIATE_TEST_SUITE_P(Faults, RegistryFaultTest, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zqk::blkmap::test

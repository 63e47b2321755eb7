// Editing sessions through the host: blocks placed, removed and brought back, destroyed, copied,
// pasted, cloned and dragged, with the registry checked after every step.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/range/size.hpp>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/core_tags.hpp"
#include "support/session_scenario.hpp"
#include "vq/block.hpp"
#include "vq/eval.hpp"
#include "vq/graph.hpp"
#include "zqk/blkmap/block_node.hpp"
#include "zqk/blkmap/hier_block.hpp"
#include "zqk/blkmap/hier_element.hpp"
#include "zqk/blkmap/hier_element_object.hpp"
#include "zqk/blkmap/hier_outport.hpp"
#include "zqk/blkmap/map_ctx_tag.hpp"
#include "zqk/blkmap/mappable_object.hpp"
#include "zqk/blkmap/mapping_block.hpp"
#include "zqk/blkmap/mapping_context.hpp"
#include "zqk/blkmap/qid_utils.hpp"

namespace zqk::blkmap::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// One entry as a user would read it: which context block maps which mapping block to what.
using EntryView = std::tuple<std::string, std::string, std::string>;

// The "-" for a null block lets an entry whose record or context has no block be compared like the
// others.
std::string nameOf(const VQBlock* b) {
    return b ? xqs::string::cvt_ustring_string(b->getName().ustr()) : "-";
}

// Gives each test a design model, top, with a gain to map to, and a context model, ctx, for
// context blocks to name. The helpers turn registry entries into plain text and IDs, so a test can
// tell both what an entry maps and whether it is still the same entry.
class BlockEditingScenarioTest : public SessionScenarioTest {
protected:
    void SetUp() override {
        SessionScenarioTest::SetUp();
        top = &vqhost::newModel("top");
        ctx = &vqhost::newModel("ctx");
        gain = &vqhost::addBlock(top->getRootGraph(), 1, "Gain", "G");
    }

    // Goes through host(), which tells the plug-in of the new block, unlike vqhost::addBlock,
    // which adds it silently. A given qid puts the block on that identifier, as when a test reuses
    // one that a destroyed block has freed.
    VQBlock& placePort(vqGraph* g, const std::string& name, const std::string& qid = {}) {
        return host().addBlock(g, VQ_BLOCKTYPE_PLUGIN, "ObserverPort", name, qid);
    }

    // Keeps three cases apart: no object, an object without elements, and the text of the first
    // element. An object made from its type alone reads "UNK|", which is how the tests recognise a
    // default mapping.
    static std::string objectText(const MappableObject* o) {
        if (!o) return "null";
        return o->getNumHierElements() ? o->getHierElement(0)->getHierElementStr() : "no element";
    }
    // The entry refers to its context and record weakly, so both are locked for as long as their
    // blocks are read. An expired one and one without a block both read "-".
    static EntryView view(const BlkMapEntry& e) {
        auto c = e.MapCtx.lock();
        auto b = e.MapBlk.lock();
        return {c && c->ctxVQBlk ? nameOf(c->ctxVQBlk) : "-", b && b->mapVQBlk ? nameOf(b->mapVQBlk) : "-",
                objectText(e.MapObj)};
    }
    static std::vector<EntryView> entriesOf(const std::shared_ptr<MappingBlock>& r) {
        std::vector<EntryView> out;
        for (const BlkMapEntry& e : impl().entryTable.entriesOfMappingBlock(r)) out.push_back(view(e));
        return out;
    }
    static std::vector<EntryView> entriesOf(const std::shared_ptr<MappingContext>& c) {
        std::vector<EntryView> out;
        for (const BlkMapEntry& e : impl().entryTable.entriesOfContext(c)) out.push_back(view(e));
        return out;
    }
    // Comparing these sets before and after a step shows that the very same entries survived.
    // Entries erased and made again with equal text would pass a comparison of views.
    static std::set<std::uint32_t> idsOf(const std::shared_ptr<MappingBlock>& r) {
        std::set<std::uint32_t> ids;
        for (const BlkMapEntry& e : impl().entryTable.entriesOfMappingBlock(r)) ids.insert(e.EntryID);
        return ids;
    }
    // Maps the port, in the context of ctxBlock, to the gain's first outport.
    void mapToGain(VQBlock& ctxBlock, VQBlock& port) {
        // Only the mapped object of the entry is replaced, so the entry keeps its ID and its place
        // in the table. The entry must exist already, which means the port was placed after the
        // context or loaded with it.
        const BlkMapEntry* e = impl().entryTable.findEntry(contextOf(&ctxBlock), recordOf(&port));
        ASSERT_NE(e, nullptr);
        // The entry owns its object through a raw pointer, so the old one is freed before the
        // pointer is overwritten.
        delete e->MapObj;
        e->MapObj = new HierElementObject(static_cast<MappableObjType>(1),
                                          HierOutport::getOrCreateHierOutport(gainQID(), 0));
        // A new object does not know which entry it goes into, so the entry's ID is written into
        // it here.
        e->MapObj->setMapObjID(e->EntryID);
    }
    std::string gainQID() const { return sharedutils::getBlockFullQID(gain); }
    // Built from the same outport element as mapToGain() uses, so expected views need no
    // spelled-out QID.
    std::string gainText() const {
        return HierOutport::getOrCreateHierOutport(gainQID(), 0)->getHierElementStr();
    }
    // Looks the node up by the block's current full QID and does not create its element, so asking
    // for a node does not bring it about. The block must still be alive; tests that destroy one
    // fetch its node beforehand.
    static std::shared_ptr<BlockNode> nodeOf(const VQBlock* b) {
        return impl().blockNodePool.findByNodeStr(sharedutils::getBlockFullQID(b));
    }

    VQRootBD* top = nullptr;
    // Not fixed for the whole test: closing and reopening the model gives a new diagram, and the
    // test that does so assigns it here.
    VQRootBD* ctx = nullptr;
    VQBlock* gain = nullptr;
};

// ---- Placing -------------------------------------------------------------------------------------

TEST_F(BlockEditingScenarioTest, APortPlacedInAContextModelIsMappedInEveryContextThatTakesIt) {
    VQBlock& obs1 = placeContext(top->getRootGraph(), "Obs1", "ctx");
    VQBlock& obs2 = placeContext(top->getRootGraph(), "Obs2", "ctx");
    // An injector context naming the same model. It takes no observer port, so the expected
    // entries of P below leave it out.
    placeContext(top->getRootGraph(), "Inj", "ctx", true);
    // The model is open in Obs1, yet P must be mapped in Obs2 as well: the entries follow the
    // model each context names, not the context that is active.
    ctx->activeContextBlock = &obs1;

    VQBlock& p = placePort(ctx->getRootGraph(), "P");
    auto record = recordOf(&p);
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(record->saved) << "a single add makes an unsaved record";
    EXPECT_THAT(entriesOf(record),
                UnorderedElementsAre(EntryView{"Obs1", "P", "UNK|"}, EntryView{"Obs2", "P", "UNK|"}));
    EXPECT_NE(vqhost::foregroundColorSetOn(&p), nullptr) << "a single add redraws the block";

    // A context placed later by a single add starts with no entries and loads no table.
    VQBlock& obs3 = placeContext(top->getRootGraph(), "Obs3", "ctx");
    EXPECT_THAT(entriesOf(contextOf(&obs3)), IsEmpty());
    EXPECT_TRUE(contextOf(&obs2)->dialogNeedsRefresh);
}

TEST_F(BlockEditingScenarioTest, BlocksThatMapNothingStillBringTheirBlockNodesToLife) {
    placeContext(top->getRootGraph(), "Obs", "ctx");
    VQRootBD& lib = vqhost::newModel("lib", VQ_BD_LIBRARY);
    // The node of the block exists before the block does, as after a model reload.
    auto held = HierBlock::getOrCreateHierBlock("lib:1");
    // Identifier 1 in model lib gives the full QID "lib:1", the one held was made with, so the
    // block finds a node waiting for it.
    VQBlock& libPort = vqhost::addBlock(lib.getRootGraph(), VQ_BLOCKTYPE_PLUGIN, "ObserverPort", "LP", "1");
    // Called directly because vqhost::addBlock tells the plug-in nothing. The third argument marks
    // a bulk add, and the fourth names the reference block that brings the block in, if there is
    // one.
    impl().blockBeingAdded(&lib, &libPort, true, nullptr);
    EXPECT_EQ(recordOf(&libPort), nullptr) << "no mappings in a library diagram";
    ASSERT_NE(nodeOf(&libPort), nullptr);
    EXPECT_EQ(nodeOf(&libPort)->getVQObj(), &libPort);
    EXPECT_FALSE(nodeOf(&libPort)->isDeleted());

    // Inside a library link a mapping block gets a record only when a reference brings it in.
    SubsystemBlock& ss = vqhost::addSubsystem(ctx->getRootGraph(), "SS");
    VQBlock& inner = vqhost::addBlock(ss.get_subsystem_graph(), VQ_BLOCKTYPE_PLUGIN, "ObserverPort", "In");
    vqhost::linkToLibrary(ss, "lib/SS");
    impl().blockBeingAdded(ctx, &inner, true, nullptr);
    EXPECT_EQ(recordOf(&inner), nullptr);
    // The same call as before except for the reference block, so that argument alone decides
    // whether the record is made.
    impl().blockBeingAdded(ctx, &inner, true, &ss);
    ASSERT_NE(recordOf(&inner), nullptr);
    EXPECT_TRUE(recordOf(&inner)->saved) << "a bulk add makes a saved record";
    EXPECT_EQ(vqhost::foregroundColorSetOn(&inner), nullptr)
        << "a bulk add outside a context redraws nothing";

    // Without a diagram there is no model to map in.
    VQBlock& loose = vqhost::addBlock(ss.get_subsystem_graph(), VQ_BLOCKTYPE_PLUGIN, "ObserverPort", "Loose");
    // Loose is to end without a record, so it is listed as unannounced before
    // expectRegistrySound() runs.
    unannounced().insert(&loose);
    impl().blockBeingAdded(nullptr, &loose, false, nullptr);
    EXPECT_EQ(recordOf(&loose), nullptr);
    expectRegistrySound("after the direct adds");
}

// ---- Removing, undoing, destroying ---------------------------------------------------------------

TEST_F(BlockEditingScenarioTest, RemovingAndUndoingRestoresRecordsEntriesAndNodes) {
    VQBlock& obs = placeContext(top->getRootGraph(), "Obs", "ctx");
    VQBlock& p = placePort(ctx->getRootGraph(), "P");
    // The mapping has to differ from the default. Had undo rebuilt the entry, it would read
    // "UNK|", which an unmapped port could not reveal.
    mapToGain(obs, p);
    auto record = recordOf(&p);
    const auto ids = idsOf(record);
    auto node = nodeOf(&p);
    ASSERT_NE(node, nullptr);

    // Removal is reversible, so it marks the record and the node as deleted but keeps the block
    // pointer, the record and its entries.
    ASSERT_TRUE(host().remove(p));
    EXPECT_TRUE(record->deleted);
    EXPECT_TRUE(node->isDeleted());
    EXPECT_EQ(node->getVQObj(), &p) << "a removed block may come back";
    EXPECT_EQ(idsOf(record), ids);

    ASSERT_EQ(host().undoRemove(), &p);
    EXPECT_EQ(recordOf(&p), record);
    EXPECT_FALSE(record->deleted);
    EXPECT_FALSE(node->isDeleted());
    EXPECT_EQ(idsOf(record), ids);
    EXPECT_THAT(entriesOf(record), ElementsAre(EntryView{"Obs", "P", gainText()}));

    // The same round trip from the other side: the context is removed while the port stays, and
    // its entry must come back with the mapping to the gain.
    ASSERT_TRUE(host().remove(obs));
    EXPECT_TRUE(contextOf(&obs)->deleted);
    ASSERT_EQ(host().undoRemove(), &obs);
    EXPECT_FALSE(contextOf(&obs)->deleted);
    EXPECT_THAT(entriesOf(contextOf(&obs)), ElementsAre(EntryView{"Obs", "P", gainText()}));
}

TEST_F(BlockEditingScenarioTest, ATestingHarnessStubLetsGoOfItsNodeWithoutCountingAsDeleted) {
    VQBlock& stub = host().addBlock(ctx->getRootGraph(), 1, "Stub", "__VQ_testing_harness_stub_");
    // The element is made after the block was placed, so the block has to be announced again
    // before the node can take it.
    auto held = HierBlock::getOrCreateHierBlock(sharedutils::getBlockFullQID(&stub));
    impl().blockBeingAdded(ctx, &stub, true, nullptr);  // by QID: the node takes the block
    auto node = nodeOf(&stub);
    ASSERT_EQ(node->getVQObj(), &stub);
    ASSERT_TRUE(host().remove(stub));
    // An ordinary removed block stays on its node, which is marked deleted. Here it is the other
    // way round: the pointer goes and the mark is not set.
    EXPECT_EQ(node->getVQObj(), nullptr);
    EXPECT_FALSE(node->isDeleted());
    host().undoRemove();  // by block pointer: no node points at it any more
    EXPECT_EQ(node->getVQObj(), nullptr);
}

TEST_F(BlockEditingScenarioTest, ADestroyedPortKeepsItsRecordForItsModelsFileNotForANewBlock) {
    // The save, close and open steps below need these functions; they are cleared again at the end
    // of the test.
    registerSaveAndCloseFunctions();
    VQBlock& obs = placeContext(top->getRootGraph(), "Obs", "ctx");
    VQBlock& p = placePort(ctx->getRootGraph(), "P");
    mapToGain(obs, p);
    // A null result means the save succeeded. From here on the file of ctx holds P, which the
    // reopening at the end depends on.
    ASSERT_EQ(host().save(*ctx), nullptr);
    // Copied, like the record, the IDs and the node below, because p may not be touched once it is
    // destroyed.
    const std::string qid = p.getQIDId();
    auto record = recordOf(&p);
    const auto ids = idsOf(record);
    auto node = nodeOf(&p);

    host().remove(p);
    host().destroy(p);
    // Unlike removal, destruction cuts the links to the block and its diagram, since both pointers
    // would otherwise outlive what they point to. The record itself stays in the registry without
    // a block.
    EXPECT_EQ(record->mapVQBlk, nullptr);
    EXPECT_EQ(record->rootBD, nullptr);
    EXPECT_TRUE(record->deleted);
    EXPECT_EQ(idsOf(record), ids) << "the mappings of a destroyed port are kept";
    EXPECT_EQ(node->getVQObj(), nullptr);

    // A block the user places on its QID is a new block: it maps from its defaults.
    VQBlock& placed = placePort(ctx->getRootGraph(), "Q", qid);
    ASSERT_EQ(placed.getQIDId(), qid);
    ASSERT_NE(recordOf(&placed), nullptr);
    EXPECT_NE(recordOf(&placed), record);
    EXPECT_THAT(entriesOf(recordOf(&placed)), ElementsAre(EntryView{"Obs", "Q", "UNK|"}));
    EXPECT_EQ(idsOf(record), ids);

    // Closed unsaved, the model's file still holds the port: opened again, the port takes its record
    // and its mappings back.
    ASSERT_TRUE(host().close(*ctx));
    // The old diagram went with the close, so ctx has to be replaced before it is used again. Q
    // was never saved and P was, so the reopened model contains P.
    ctx = host().open("ctx");
    ASSERT_NE(ctx, nullptr);
    VQBlock* back = name_to_block(vqsvString(u"P"), ctx->getRootGraph());
    ASSERT_NE(back, nullptr);
    // The test's own pointer kept the record alive in any case. What counts is that the registry
    // finds this very record for the new block object.
    EXPECT_EQ(recordOf(back), record);
    EXPECT_TRUE(record->saved);
    EXPECT_FALSE(record->deleted);
    EXPECT_EQ(idsOf(record), ids) << "a context that maps it already gets no second entry";
    EXPECT_THAT(entriesOf(record), ElementsAre(EntryView{"Obs", "P", gainText()}));
    vqhost::clearFunctions();
}

TEST_F(BlockEditingScenarioTest, BindingByElementStringTakesNoRecordOfAnotherBlock) {
    placeContext(top->getRootGraph(), "Obs", "ctx");
    VQBlock& p = placePort(ctx->getRootGraph(), "P");
    auto record = recordOf(&p);
    // A record bound to P that is filed under the element string of another block (as between a
    // rename of P and its re-keying) stays with P when that block comes.
    VQBlock& twin = vqhost::addBlock(top->getRootGraph(), VQ_BLOCKTYPE_PLUGIN, "ObserverPort", "Twin");
    // Built by hand to get a state with two records for P: its own, and this one filed under the
    // element string of Twin.
    auto bound = std::make_shared<MappingBlock>(
        HierBlock::getOrCreateHierBlock(sharedutils::getBlockFullQID(&twin)), MappingBlockObserverPort);
    // The constructor cannot know the shared pointer that will own the object, so the cached weak
    // pointer is set by hand before the record enters the pool.
    bound->weakPtrCache = bound;
    impl().mappingBlockPool.insertMappingBlock(bound);
    // Changed through the pool and not directly, because the pool looks records up by such fields,
    // the root graph among them, and has to refile the record.
    impl().mappingBlockPool.modify(bound.get(), [&](MappingBlock& b) {
        b.mapVQBlk = &p;
        b.rootBD = ctx;
        b.rootGraph = ctx->getRootGraph();
        b.deleted = false;
    });
    // Twin matches the element string of bound, but that record already has a living block, so
    // Twin must not take it.
    impl().blockBeingAdded(top, &twin, false, nullptr);
    EXPECT_EQ(bound->mapVQBlk, &p);
    EXPECT_NE(recordOf(&twin), bound);
    // Both records of P let go of it when it dies.
    host().remove(p);
    host().destroy(p);
    EXPECT_EQ(bound->mapVQBlk, nullptr);
    EXPECT_EQ(record->mapVQBlk, nullptr);

    // Every block without a QID shares the element string "BLK|": a stored record filed under it
    // is no block's own.
    auto stray =
        std::make_shared<MappingBlock>(HierBlock::getOrCreateHierBlock(""), MappingBlockObserverPort);
    stray->weakPtrCache = stray;
    impl().mappingBlockPool.insertMappingBlock(stray);
    // Never placed in a graph, so it has no QID, and its type name has to be set by hand. The test
    // owns it, not the host.
    auto unplaced =
        std::make_unique<VQBlock>(static_cast<InternalBlockTypeEnum>(VQ_BLOCKTYPE_PLUGIN), nullptr);
    unplaced->setBlockTypeName(vqsvStringFrom8("ObserverPort"));
    impl().blockBeingAdded(ctx, unplaced.get(), false, nullptr);
    EXPECT_EQ(stray->mapVQBlk, nullptr);
    auto own = recordOf(unplaced.get());
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, stray);
    // The host never destroys this block, so the test unbinds the record and then erases it,
    // before unplaced goes out of scope and leaves the record with a dangling pointer.
    impl().removeMappingBlockVQBlock(unplaced.get());
    impl().mappingBlockPool.erase(own.get());
}

TEST_F(BlockEditingScenarioTest, DestroyingAContextErasesItsEntriesAndWhatOnlyItsStoredRowsKnew) {
    VQBlock& obs = placeContext(top->getRootGraph(), "Obs", "ctx");
    VQBlock& p = placePort(ctx->getRootGraph(), "P");
    ctx->activeContextBlock = &obs;
    auto record = recordOf(&p);

    // Stored rows of a context model that is not loaded: one known to this context alone, one
    // mapped by a second context as well.
    VQBlock& far1 = placeContext(top->getRootGraph(), "Far1", "far");
    VQBlock& far2 = placeContext(top->getRootGraph(), "Far2", "far");
    auto alone =
        std::make_shared<MappingBlock>(HierBlock::getOrCreateHierBlock("far:1"), MappingBlockObserverPort);
    auto shared =
        std::make_shared<MappingBlock>(HierBlock::getOrCreateHierBlock("far:2"), MappingBlockObserverPort);
    for (auto& r : {alone, shared}) {
        r->weakPtrCache = r;
        impl().mappingBlockPool.insertMappingBlock(r);
    }
    // Far1 maps both records and Far2 maps shared alone. Losing Far1 therefore takes the last
    // entry of alone but leaves shared with one.
    for (auto [c, r] : {std::pair{&far1, alone}, {&far1, shared}, {&far2, shared}}) {
        BlkMapEntry e(contextOf(c), r, new HierElementObject(static_cast<MappableObjType>(1)));
        impl().entryTable.insertEntry(&e);
    }
    // The test gives up its own reference to alone, since the weak pointer could otherwise never
    // expire. It keeps shared, which it still looks up afterwards.
    const std::weak_ptr<MappingBlock> aloneWeak = alone;
    alone.reset();

    host().remove(far1);
    host().destroy(far1);
    EXPECT_TRUE(aloneWeak.expired()) << "nothing maps the row's block any more";
    EXPECT_EQ(boost::size(impl().entryTable.entriesOfMappingBlock(shared)), 1u);

    vqhost::clearWarningLog();
    // The log was cleared just before, so the single message found in it belongs to this refusal.
    EXPECT_FALSE(host().remove(obs)) << "a context whose model is open in it cannot be deleted";
    ASSERT_EQ(vqhost::warningLog().size(), 1u);
    const mirel_core::BaseMsgID& refusal = vqhost::warningLog()[0].at(0);
    EXPECT_EQ(refusal.getKey(), "CannotDeleteCtxBlkWithCtxMdlOpen");
    EXPECT_EQ(refusal.getArgAsUString(3), u"ctx");
    // The hook comes before the block dies; from then on the context model names no context.
    impl().blockBeingDestroyed(top, &obs);
    EXPECT_EQ(ctx->activeContextBlock, nullptr);
    host().destroy(obs);
    // P also loses its last entry, just as alone did, but its block exists in a loaded model, so
    // the record is not erased.
    EXPECT_EQ(recordOf(&p), record) << "a loaded model's mapping blocks stay";
    EXPECT_THAT(entriesOf(record), IsEmpty());
    (void)far2;
}

TEST_F(BlockEditingScenarioTest, DestroyingASubsystemHandlesItsContentsFirst) {
    placeContext(top->getRootGraph(), "Inj", "ctx", true);
    SubsystemBlock& ss = host().addSubsystem(ctx->getRootGraph(), "SS");
    // The host announced the subsystem before it was an injector, so it is announced a second time
    // to get its record.
    ss.injector = true;
    impl().blockBeingAdded(ctx, &ss, false, nullptr);
    VQBlock& in = host().addBlock(ss.get_subsystem_graph(), VQ_BLOCKTYPE_PLUGIN, "InjectorInport", "In");
    // Both records are fetched up front, because recordOf() goes by the block and cannot find them
    // once they are unbound.
    auto ssRecord = recordOf(&ss);
    auto inRecord = recordOf(&in);
    ASSERT_NE(ssRecord, nullptr);
    ASSERT_NE(inRecord, nullptr);
    // The call is given the root graph of ctx, yet the inport inside the subsystem is unbound too,
    // so it descends into nested graphs. Null means no error.
    EXPECT_EQ(impl().destroyBlocksInGraph(ctx, ctx->getRootGraph(), nullptr), nullptr);
    EXPECT_EQ(ssRecord->mapVQBlk, nullptr);
    EXPECT_EQ(inRecord->mapVQBlk, nullptr);
    EXPECT_EQ(boost::size(impl().entryTable.entriesOfMappingBlock(inRecord)), 1u);
    // The host brings the blocks back as they were (nothing was really destroyed), and they bind
    // their records again.
    EXPECT_EQ(impl().addBlocksInGraph(ctx, ctx->getRootGraph(), nullptr), nullptr);
    EXPECT_EQ(recordOf(&in), inRecord);
    EXPECT_EQ(recordOf(&ss), ssRecord);
}

// ---- Copies --------------------------------------------------------------------------------------

TEST_F(BlockEditingScenarioTest, APortCopiedAndPastedKeepsItsMappingsOnlyInItsOwnModel) {
    VQBlock& obs = placeContext(top->getRootGraph(), "Obs", "ctx");
    VQRootBD& other = vqhost::newModel("other");
    // The second model needs a context of its own. Without one, a port pasted there would have no
    // entry at all, and the fall back to the default could not be seen.
    placeContext(top->getRootGraph(), "OtherObs", "other");
    VQBlock& p = placePort(ctx->getRootGraph(), "P");
    mapToGain(obs, p);

    host().copy({&p});
    auto clip = impl().mappingBlockPool.byRootGraph(vqGraph::getClipboardGraph());
    ASSERT_EQ(boost::size(clip), 1u);
    EXPECT_EQ(entriesOf(*clip.begin()).size(), 1u) << "the clipboard copy holds the mappings";
    EXPECT_TRUE(impl().blkCloneMap.empty());

    // The copy gets an entry of its own with the mapping of the original, under the name the host
    // gave the copy.
    std::vector<VQBlock*> same = host().paste(ctx->getRootGraph());
    ASSERT_EQ(same.size(), 1u);
    EXPECT_THAT(entriesOf(recordOf(same[0])), ElementsAre(EntryView{"Obs", nameOf(same[0]), gainText()}));

    std::vector<VQBlock*> elsewhere = host().paste(other.getRootGraph());
    ASSERT_EQ(elsewhere.size(), 1u);
    EXPECT_THAT(entriesOf(recordOf(elsewhere[0])),
                ElementsAre(EntryView{"OtherObs", nameOf(elsewhere[0]), "UNK|"}));

    // Emptying the clipboard must erase the records filed under its graph and leave alone those of
    // the port they were copied from.
    host().clearClipboard();
    EXPECT_TRUE(impl().mappingBlockPool.byRootGraph(vqGraph::getClipboardGraph()).empty());
    EXPECT_THAT(entriesOf(recordOf(&p)), ElementsAre(EntryView{"Obs", "P", gainText()}));
}

TEST_F(BlockEditingScenarioTest, AContextCopiedAndPastedKeepsItsMappingsOnlyInItsOwnModel) {
    VQBlock& obs = placeContext(top->getRootGraph(), "Obs", "ctx");
    VQBlock& p = placePort(ctx->getRootGraph(), "P");
    mapToGain(obs, p);
    VQRootBD& top2 = vqhost::newModel("top2");

    // Here the context is copied and the port stays, so the model that decides is the design
    // model: a paste into top keeps the gain mapping, one into top2 starts from the default.
    host().copy({&obs});
    std::vector<VQBlock*> back = host().paste(top->getRootGraph());
    ASSERT_EQ(back.size(), 1u);
    EXPECT_THAT(entriesOf(contextOf(back[0])), ElementsAre(EntryView{nameOf(back[0]), "P", gainText()}));
    std::vector<VQBlock*> away = host().paste(top2.getRootGraph());
    EXPECT_THAT(entriesOf(contextOf(away[0])), ElementsAre(EntryView{nameOf(away[0]), "P", "UNK|"}));
    EXPECT_EQ(entriesOf(recordOf(&p)).size(), 4u) << "the original, the clipboard copy and two pasted";
}

TEST_F(BlockEditingScenarioTest, APasteByReferenceBringsNodesToLifeByQID) {
    placeContext(top->getRootGraph(), "Obs", "ctx");
    VQBlock& p = placePort(ctx->getRootGraph(), "P");
    host().copy({&p}, VQ_COPY_BY_REFERENCE);
    const std::string qid = p.getQIDId();
    host().remove(p);
    host().destroy(p);
    // The pasted block takes the free identifier of the one destroyed, so its node is found by QID.
    std::vector<VQBlock*> pasted = host().paste(ctx->getRootGraph(), VQ_COPY_BY_REFERENCE);
    ASSERT_EQ(pasted.size(), 1u);
    // Checked first, because with another identifier the paste would get a fresh node and the test
    // would not cover the reuse. The reused node lost its block and was marked deleted, and the
    // paste must undo both.
    ASSERT_EQ(pasted[0]->getQIDId(), qid);
    auto node = nodeOf(pasted[0]);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getVQObj(), pasted[0]);
    EXPECT_FALSE(node->isDeleted());
}

TEST_F(BlockEditingScenarioTest, ClonesCopyMappingsInTheirModelAndStartFromDefaultsElsewhere) {
    VQBlock& obs = placeContext(top->getRootGraph(), "Obs", "ctx");
    VQRootBD& other = vqhost::newModel("other");
    placeContext(top->getRootGraph(), "OtherObs", "other");
    VQBlock& p = placePort(ctx->getRootGraph(), "P");
    mapToGain(obs, p);

    // Both calls copy the same port. Only the target differs: its own model for the drag, another
    // one for the clone.
    VQBlock& dragged = host().dragCopy(p, ctx->getRootGraph());
    EXPECT_THAT(entriesOf(recordOf(&dragged)), ElementsAre(EntryView{"Obs", nameOf(&dragged), gainText()}));
    VQBlock& cloned = host().customClone(p, other.getRootGraph());
    EXPECT_THAT(entriesOf(recordOf(&cloned)), ElementsAre(EntryView{"OtherObs", nameOf(&cloned), "UNK|"}));
}

TEST_F(BlockEditingScenarioTest, CopyingAnInjectorSubsystemCopiesTheMappingBlocksInsideOnce) {
    placeContext(top->getRootGraph(), "Inj", "ctx", true);
    auto made = std::make_unique<SubsystemBlock>();
    // Set before the host adds the subsystem, so its one announcement already sees an injector and
    // no second call is needed to get the record.
    made->injector = true;
    SubsystemBlock& ss = host().add(ctx->getRootGraph(), std::move(made), "SS");
    VQBlock& in = host().addBlock(ss.get_subsystem_graph(), VQ_BLOCKTYPE_PLUGIN, "InjectorInport", "In");
    ASSERT_NE(recordOf(&ss), nullptr);
    ASSERT_NE(recordOf(&in), nullptr);

    host().copy({&ss});
    auto clip = impl().mappingBlockPool.byRootGraph(vqGraph::getClipboardGraph());
    ASSERT_EQ(boost::size(clip), 2u) << "the inport inside is copied with the subsystem";
    // A host that lists the nested copy as well gets no second copy of its mappings.
    std::unordered_set<VQBlock*> listed;
    // Holds the clipboard copies of both the subsystem and its inport, although copying the
    // subsystem alone already handles the inport.
    for (const auto& r : clip) listed.insert(r->mapVQBlk);
    impl().startCopyToScrapGraph(0, &listed);
    impl().endCopyToScrapGraph(&listed);
    EXPECT_EQ(boost::size(impl().mappingBlockPool.byRootGraph(vqGraph::getClipboardGraph())), 2u);
    // Two originals and two clipboard copies, each mapped once in the single context Inj.
    EXPECT_EQ(impl().entryTable.size(), 4u);

    std::vector<VQBlock*> pasted = host().paste(ctx->getRootGraph());
    ASSERT_EQ(pasted.size(), 1u);
    // The pasted subsystem contains one block, so the first direct child is the copy of the
    // inport.
    auto pastedIn = recordOf(vqgg::blocksOf(static_cast<SubsystemBlock*>(pasted[0])->get_subsystem_graph(),
                                            vqgg::IterationStyle::Direct)[0]);
    EXPECT_EQ(entriesOf(recordOf(pasted[0])).size(), 1u);
    ASSERT_NE(pastedIn, nullptr);
    EXPECT_EQ(entriesOf(pastedIn).size(), 1u);
    host().clearClipboard();
    EXPECT_TRUE(impl().mappingBlockPool.byRootGraph(vqGraph::getClipboardGraph()).empty());
    // The paste raised the count from 4 to 6, and clearing the clipboard took its two entries away
    // again.
    EXPECT_EQ(impl().entryTable.size(), 4u) << "two originals and two pasted";
}

// ---- Stored tables -------------------------------------------------------------------------------

// A design model whose context block holds a stored table, built silently, then brought in the
// way a model load brings in its blocks.
class StoredTableScenarioTest : public BlockEditingScenarioTest {
protected:
    void SetUp() override {
        BlockEditingScenarioTest::SetUp();
        // Built silently: the plug-in hears of the port only where a test tells it.
        p = &vqhost::addBlock(ctx->getRootGraph(), VQ_BLOCKTYPE_PLUGIN, "ObserverPort", "P");
        unannounced().insert(p);
        // Also built silently, with its model name set before anything is announced, so that a
        // bulk load of top finds a complete context block.
        obs = &vqhost::addBlock(top->getRootGraph(), VQ_BLOCKTYPE_PLUGIN, "ObserverReference", "Obs");
        vqhost::setParam(*obs, core::kObserverModelNamePrm, "ctx");
    }
    // Writes one row per QID into the stored table of obs, all observer ports mapped to the gain's
    // first outport. Row i is made up of index i of each of the three lists.
    void storeRows(const std::vector<std::string>& portQIDs) {
        std::vector<std::shared_ptr<HierElement>> elements;
        std::vector<MappingBlockType> types;
        // The objects stay owned here and are freed on return, so storing must not hold on to the
        // pointers it is given.
        std::vector<std::unique_ptr<HierElementObject>> objects;
        for (const auto& q : portQIDs) {
            elements.push_back(HierBlock::getOrCreateHierBlock(q));
            types.push_back(MappingBlockObserverPort);
            objects.push_back(std::make_unique<HierElementObject>(
                static_cast<MappableObjType>(1), HierOutport::getOrCreateHierOutport(gainQID(), 0)));
        }
        // Filled in a second pass, because these are addresses of elements inside the vector:
        // taken while it was still growing, they would dangle after a reallocation.
        std::vector<const std::shared_ptr<HierElement>*> elementRefs;
        std::vector<MappableObject*> objectRefs;
        for (std::size_t i = 0; i < elements.size(); ++i) {
            elementRefs.push_back(&elements[i]);
            objectRefs.push_back(objects[i].get());
        }
        // The tag comes back as a raw pointer that the caller owns.
        std::unique_ptr<MapCtxTag> tag(impl().createMapCtxTag(MappingContextObserver));
        ASSERT_NE(tag, nullptr);
        tag->storeMappingTable(obs, elementRefs, types, objectRefs);
    }
    VQBlock* p = nullptr;
    VQBlock* obs = nullptr;
};

TEST_F(StoredTableScenarioTest, ABulkLoadReadsStoredTablesAndBindsTheirRowsToTheLoadedBlocks) {
    const std::string pQID = sharedutils::getBlockFullQID(p);
    // Two rows of one element string share one record; a row of a block the model lacks stays unbound.
    storeRows({pQID, pQID, "ctx:99"});
    // The design model goes first. P has not been announced yet, but its model is loaded, so
    // reading the table is enough to bind its row.
    EXPECT_EQ(impl().addBlocksInGraph(top, top->getRootGraph(), nullptr), nullptr);
    expectRegistrySound("after loading the design model");
    auto context = contextOf(obs);
    ASSERT_NE(context, nullptr);
    EXPECT_THAT(entriesOf(context),
                ElementsAre(EntryView{"Obs", "P", gainText()}, EntryView{"Obs", "P", gainText()},
                            EntryView{"Obs", "-", gainText()}));
    auto record = recordOf(p);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->saved);
    // Three rows but two records: one shared by the two rows for P, and one for "ctx:99".
    EXPECT_EQ(impl().mappingBlockPool.size(), 2u);
    auto unbound = *impl().mappingBlockPool.byHierElementStr("BLK|ctx:99").begin();
    EXPECT_EQ(unbound->mapVQBlk, nullptr);
    EXPECT_TRUE(unbound->deleted);

    // The context model's own load binds what is there already and adds nothing twice.
    EXPECT_EQ(impl().addBlocksInGraph(ctx, ctx->getRootGraph(), nullptr), nullptr);
    EXPECT_EQ(recordOf(p), record);
    // Still the two entries from the table. A default entry added by this load would make it
    // three.
    EXPECT_EQ(entriesOf(record).size(), 2u);
}

TEST_F(StoredTableScenarioTest, AContextModelLoadedFirstLeavesItsPortsForTheTableToFind) {
    storeRows({sharedutils::getBlockFullQID(p)});
    // The reverse order: the ports are announced while obs is still unknown to the registry, so P
    // gets a record with nothing to map it in.
    EXPECT_EQ(impl().addBlocksInGraph(ctx, ctx->getRootGraph(), nullptr), nullptr);
    auto record = recordOf(p);
    ASSERT_NE(record, nullptr);
    EXPECT_THAT(entriesOf(record), IsEmpty()) << "no context names the model yet";
    EXPECT_EQ(impl().addBlocksInGraph(top, top->getRootGraph(), nullptr), nullptr);
    EXPECT_EQ(recordOf(p), record) << "the row finds the record of its element string";
    EXPECT_THAT(entriesOf(record), ElementsAre(EntryView{"Obs", "P", gainText()}));
}

// A context tag whose stored table is not what the interface promises: lists of different lengths,
// rows with holes, and a read that fails half-way.
class MalformedTableTag : public MapCtxTag {
public:
    explicit MalformedTableTag(bool failHalfWay) : failHalfWay_(failHalfWay) {}
    MappingContextType getMapCtxType() override { return MappingContextObserver; }
    const char* getCtxMdlNamePrmName() override { return core::kObserverModelNamePrm; }
    bool acceptsMapBlkType(MappingBlockType type) override { return type == MappingBlockObserverPort; }
    void loadMappingTable(VQBlock*, std::vector<std::shared_ptr<HierElement>>& elements,
                          std::vector<MappingBlockType>& types,
                          std::vector<MappableObject*>& objects) override {
        // The loader receives these as raw pointers and has to free those that end up in no entry.
        const auto row = [] { return new HierElementObject(static_cast<MappableObjType>(1)); };
        // Four elements, three types and five objects, so rows exist up to the shortest list,
        // three. Of these the second and third have holes, which leaves one entry, for "ctx:50".
        // The objects of the other rows belong to no entry.
        elements = {HierBlock::getOrCreateHierBlock("ctx:50"), nullptr,
                    HierBlock::getOrCreateHierBlock("ctx:51"), HierBlock::getOrCreateHierBlock("ctx:52")};
        types = {MappingBlockObserverPort, MappingBlockObserverPort, MappingBlockObserverPort};
        objects = {row(), row(), nullptr, row(), row()};
        // Thrown after the lists are filled, so the loader already holds objects when the read
        // fails and must release them while adding no row.
        if (failHalfWay_) throw std::runtime_error("table unreadable");
    }
    void storeMappingTable(VQBlock*, const std::vector<const std::shared_ptr<HierElement>*>&,
                           const std::vector<MappingBlockType>&,
                           const std::vector<MappableObject*>&) override {}
    MapCtxBlkAdditionChecker* createMapCtxBlkAdditionChecker(vqGraph*) override { return nullptr; }
    CtxMdlPreLoadChecker* createCtxMdlPreLoadChecker(VQBlock*) override { return nullptr; }
    MdlCtxSwitchChecker* createMdlCtxSwitchChecker(VQBlock*, VQRootBD*, bool) override { return nullptr; }

private:
    bool failHalfWay_;
};

TEST_F(StoredTableScenarioTest, AMalformedTableGivesItsCompleteRowsAndLeaksNothing) {
    for (bool failHalfWay : {false, true}) {
        SCOPED_TRACE(failHalfWay ? "the read fails" : "the read ends");
        auto context = impl().mappingContextPool.createMappingContext(obs, MappingContextObserver);
        // The context owns its tag through a raw pointer, so the one it was made with is freed
        // before the malformed one takes its place.
        delete context->tag;
        context->tag = new MalformedTableTag(failHalfWay);
        if (failHalfWay) {
            // The read answers a host event: the failure is shown, not thrown, and no row counts.
            vqhost::clearWarningLog();
            EXPECT_NO_THROW(impl().loadContextMappings(context));
            EXPECT_THAT(entriesOf(context), IsEmpty());
            ASSERT_EQ(vqhost::warningLog().size(), 1u);
            // The first argument of the message carries the text of the exception.
            EXPECT_EQ(vqhost::warningLog()[0].at(0).getArgAsUString(0), u"table unreadable");
        } else {
            impl().loadContextMappings(context);
            // Three complete rows: the second has no element and the third no object.
            EXPECT_THAT(entriesOf(context), ElementsAre(EntryView{"Obs", "-", "UNK|"}));
        }
        expectRegistrySound("after the load");
        // Both rounds use the same context block and the same rows, so the context and the records
        // are cleared here. The second round could otherwise find what the first one left.
        impl().mappingContextPool.erase(context.get());
        impl().mappingBlockPool.clear();
    }
}

}  // namespace
}  // namespace zqk::blkmap::test

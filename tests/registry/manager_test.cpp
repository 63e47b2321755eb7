// The manager facade and its implementation object: the singleton, clearMaps,
// the clone map and clipboard brackets, the dialog-refresh flags and the small
// helpers the event handlers share.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unordered_set>

#include "registry_fixture.hpp"
#include "vq/builder.hpp"
#include "vq/diagnostic.hpp"
#include "vq/graph.hpp"
#include "zqk/blkmap/hier_element_object.hpp"

namespace zqk::blkmap::test {
namespace {

// Two models stand behind the tests: top holds the observer references and ctxMdl, the model they
// name by default, holds the ports. The helpers create records directly in the pools instead of
// going through host events, so a test knows exactly which records exist.
class ManagerTest : public RegistryTest {
protected:
    void SetUp() override {
        RegistryTest::SetUp();
        top = &vqhost::newModel("top");
        ctxMdl = &vqhost::newModel("ctxModel");
    }

    // Pass a name that no model has to get a context whose model is not loaded. The returned
    // pointer shares ownership with the pool, so a test that keeps it keeps the record alive after
    // the pool lets go.
    std::shared_ptr<MappingContext> context(const std::string& name,
                                            const std::string& ctxModel = "ctxModel") {
        return impl()->mappingContextPool.createMappingContext(
            &addObserverRef(top->getRootGraph(), name, ctxModel), MappingContextObserver);
    }
    std::shared_ptr<MappingBlock> mappingBlock(const std::string& name) {
        return impl()->mappingBlockPool.createMappingBlock(&addObserverPort(ctxMdl->getRootGraph(), name),
                                                           MappingBlockObserverPort);
    }
    // The local entry is gone when this returns, so callers must use the pointer that insertEntry
    // answers. An entry does not keep its two records alive; something else has to hold them.
    const BlkMapEntry* entry(const std::shared_ptr<MappingContext>& c,
                             const std::shared_ptr<MappingBlock>& b) {
        BlkMapEntry e(c, b, new HierElementObject(MappableObjTypeUnknown));
        return impl()->entryTable.insertEntry(&e);
    }

    VQRootBD* top = nullptr;
    VQRootBD* ctxMdl = nullptr;
};

TEST_F(ManagerTest, TheSingletonIsOneManager) {
    EXPECT_EQ(BlkMapManager::getInstance(), BlkMapManager::getInstance());
    EXPECT_NE(manager()->getImpl(), nullptr);
}

// clearMaps keeps the entries whose two records live on elsewhere, the block-node pool, the
// entry counter and the clone-operation mode, and drops everything else it names.
TEST_F(ManagerTest, ClearMapsKeepsPreciselyWhatOutlivesThePools) {
    // Besides the pools, only these two locals own records. Of the four entries, o1 with p1 has
    // both records held, o1 with p2 only the context, o2 with p1 only the block, and o3 with p3
    // neither. Only the first can outlive the clear, hence the size of 1 below.
    auto heldCtx = context("o1");
    auto heldBlk = mappingBlock("p1");
    entry(heldCtx, heldBlk);
    entry(heldCtx, mappingBlock("p2"));
    entry(context("o2"), heldBlk);
    entry(context("o3"), mappingBlock("p3"));
    auto node = manager()->getOrCreateBlockNode("top:1");
    VQBlock* copy = &addObserverPort(top->getRootGraph(), "copy");
    manager()->blockCloned(heldBlk->mapVQBlk, copy);
    std::unordered_set<VQBlock*> copied{heldBlk->mapVQBlk};
    // This one call sets the mode, the source model name and copyByRef. The checks below expect
    // clearMaps to reset the last two and to leave the mode as it is, so a clear in the middle of
    // a copy does not close the bracket.
    manager()->startCopyToScrapGraph(VQ_COPY_BY_REFERENCE, &copied);
    ASSERT_TRUE(impl()->copyByRef);
    const int callsBefore = sib->factoryCalls;
    const std::uint32_t nextID = impl()->entryTable.getNextEntryID();

    manager()->clearMaps();
    EXPECT_TRUE(impl()->mappingBlockPool.empty());
    EXPECT_TRUE(impl()->mappingContextPool.empty());
    EXPECT_TRUE(impl()->hierElementPool.empty());
    EXPECT_TRUE(impl()->blkCloneMap.empty());
    EXPECT_EQ(impl()->creator, nullptr);
    EXPECT_TRUE(impl()->scrapSrcMdlName.empty());
    EXPECT_FALSE(impl()->copyByRef);
    ASSERT_EQ(impl()->entryTable.size(), 1u);
    EXPECT_NE(impl()->entryTable.findEntry(heldCtx, heldBlk), nullptr);
    EXPECT_EQ(impl()->entryTable.getNextEntryID(), nextID);
    EXPECT_TRUE(manager()->isBlockDataBeingObserved(nullptr, "top:1", nullptr));
    EXPECT_EQ(impl()->cloneOperationMode, CloneOperationMode::CopyToScrapGraph);

    // clearMaps dropped the creator, so asking for a tag has to fetch a new one from the factory,
    // with exactly one more call.
    std::unique_ptr<MapBlkTag> tag(manager()->createMapBlkTag(MappingBlockObserverPort));
    EXPECT_EQ(sib->factoryCalls, callsBefore + 1);
    // heldBlk is still alive here: losing either one of its records is enough to remove an entry.
    heldCtx.reset();
    EXPECT_TRUE(impl()->entryTable.empty());
}

TEST_F(ManagerTest, StartCopyTakesTheSourceModelAndOptionFromANonEmptySet) {
    std::unordered_set<VQBlock*> none;
    std::unordered_set<VQBlock*> fromCtxMdl{&addObserverPort(ctxMdl->getRootGraph(), "p")};
    std::unordered_set<VQBlock*> fromTop{&addObserverPort(top->getRootGraph(), "q")};
    struct Step {
        CopyRefOption option;
        std::unordered_set<VQBlock*>* blocks;
        const char16_t* srcName;
        bool byRef;
    };
    // The rows build on each other, so their order matters. The fifth leaves ctxModel and false,
    // because an option of 7 is not by reference. The sixth passes a null set and still expects
    // ctxModel and false although its option is by reference: without blocks, neither the name nor
    // the option is taken.
    const Step steps[] = {
        {VQ_COPY_BY_REFERENCE, &fromCtxMdl, u"ctxModel", true},
        {0, &none, u"ctxModel", true},  // an empty set keeps what the last copy set
        {0, &fromTop, u"top", false},
        {VQ_COPY_BY_REFERENCE, &fromTop, u"top", true},
        {7, &fromCtxMdl, u"ctxModel", false},
        {VQ_COPY_BY_REFERENCE, nullptr, u"ctxModel", false},
    };
    for (const Step& s : steps) {
        // Cleared before each step so that the check proves this very call set the mode, which it
        // does for an empty or null set too.
        impl()->cloneOperationMode = CloneOperationMode::None;
        manager()->startCopyToScrapGraph(s.option, s.blocks);
        EXPECT_EQ(impl()->cloneOperationMode, CloneOperationMode::CopyToScrapGraph);
        EXPECT_EQ(impl()->scrapSrcMdlName, vqsvString(s.srcName));
        EXPECT_EQ(impl()->copyByRef, s.byRef);
    }
}

TEST_F(ManagerTest, BracketsSetTheirModeAndEveryEndSetsNone) {
    // The mode is a single value, not a stack. A start overwrites whatever is open, and an end
    // sets None instead of going back to the bracket that was replaced, so brackets cannot be
    // nested.
    std::unordered_set<VQBlock*> blocks;
    BlkMapManager* m = manager();
    m->startPasteFromScrapGraph(&blocks);
    EXPECT_EQ(impl()->cloneOperationMode, CloneOperationMode::PasteFromScrapGraph);
    m->startDragAndDrop(&blocks);  // replaces the open paste
    EXPECT_EQ(impl()->cloneOperationMode, CloneOperationMode::DragAndDrop);
    m->endCustomClone(&blocks);  // whichever bracket is open
    EXPECT_EQ(impl()->cloneOperationMode, CloneOperationMode::None);
    m->startCustomClone(&blocks);
    EXPECT_EQ(impl()->cloneOperationMode, CloneOperationMode::CustomClone);
    m->endPasteFromScrapGraph(&blocks);
    EXPECT_EQ(impl()->cloneOperationMode, CloneOperationMode::None);
    m->startDragAndDrop(nullptr);
    m->endDragAndDrop(nullptr);
    EXPECT_EQ(impl()->cloneOperationMode, CloneOperationMode::None);
}

TEST_F(ManagerTest, TheCloneMapKeepsTheLatestSourceOfACopy) {
    VQBlock* a = &addObserverPort(top->getRootGraph(), "a");
    VQBlock* b = &addObserverPort(top->getRootGraph(), "b");
    VQBlock* copy = &addObserverPort(top->getRootGraph(), "copy");
    manager()->blockCloned(a, copy);
    // The second pair has the same key and must overwrite the first. An insert that keeps an
    // existing key would leave a as the source.
    manager()->blockCloned(b, copy);
    ASSERT_EQ(impl()->blkCloneMap.size(), 1u);
    EXPECT_EQ(impl()->blkCloneMap.at(copy), b);
    manager()->clearBlkCloneMap();
    EXPECT_TRUE(impl()->blkCloneMap.empty());
}

TEST_F(ManagerTest, AnEditBatchClearsTheCloneMapAndFlagsLiveContexts) {
    auto c = context("o1");
    manager()->blockCloned(c->ctxVQBlk, &addObserverPort(top->getRootGraph(), "copy"));
    // The report is empty, so the flag does not depend on what the batch changed.
    manager()->handleEditBatchEvent(top, vqplugin::PluginChangeReport());
    EXPECT_TRUE(impl()->blkCloneMap.empty());
    EXPECT_TRUE(c->dialogNeedsRefresh);
}

TEST_F(ManagerTest, MarkingDialogsFlagsOnlyLiveContextsAndNeverClears) {
    auto live = context("live");
    auto deleted = context("deleted");
    deleted->deleted = true;
    auto unbound = context("unbound");
    // The block pointer is changed through the pool's modify, unlike the plain flags, which the
    // tests write on the record itself.
    impl()->mappingContextPool.modify(unbound.get(), [](MappingContext& r) { r.ctxVQBlk = nullptr; });
    // Deleted, yet already flagged: marking must skip such a record. Assigning each record's
    // liveness to its flag would wrongly turn this one to false.
    auto alreadySet = context("set");
    alreadySet->deleted = true;
    alreadySet->dialogNeedsRefresh = true;

    impl()->markContextDialogsForRefresh();
    EXPECT_TRUE(live->dialogNeedsRefresh);
    EXPECT_FALSE(deleted->dialogNeedsRefresh);
    EXPECT_FALSE(unbound->dialogNeedsRefresh);
    EXPECT_TRUE(alreadySet->dialogNeedsRefresh);
}

TEST_F(ManagerTest, DialogFlagsAndDeletionAreReadPerBlock) {
    VQBlock* lone = &addObserverRef(top->getRootGraph(), "lone", "ctxModel");
    // A block without a record gives two different defaults: it needs no refresh, but it counts as
    // deleted.
    EXPECT_FALSE(manager()->getMappingContextDialogNeedsRefreshFlag(lone));
    EXPECT_TRUE(manager()->mappingCtxDeleted(lone));

    auto c = context("o1");
    // A second record for the same block is built by hand, so its weakPtrCache has to be filled
    // here before it goes into the pool.
    auto second = std::make_shared<MappingContext>(c->ctxVQBlk, MappingContextObserver);
    second->weakPtrCache = second;
    impl()->mappingContextPool.insertMappingContext(second);
    EXPECT_FALSE(manager()->mappingCtxDeleted(c->ctxVQBlk));
    // The setter writes to every record of the block, while the getter, as shown further down,
    // reads just one of them.
    manager()->setMappingContextDialogNeedsRefreshFlag(c->ctxVQBlk, true);
    EXPECT_TRUE(c->dialogNeedsRefresh);
    EXPECT_TRUE(second->dialogNeedsRefresh);
    EXPECT_TRUE(manager()->getMappingContextDialogNeedsRefreshFlag(c->ctxVQBlk));
    manager()->setMappingContextDialogNeedsRefreshFlag(c->ctxVQBlk, false);
    EXPECT_FALSE(manager()->getMappingContextDialogNeedsRefreshFlag(c->ctxVQBlk));

    // Of two records of one block, the one met first in the pool's order answers.
    MappingContext* first = nullptr;
    // The pool's own order decides which record answers, so the test looks it up instead of
    // assuming that the one created first comes first.
    for (const auto& r : impl()->mappingContextPool.records())
        if (!first && r->ctxVQBlk == c->ctxVQBlk) first = r.get();
    first->dialogNeedsRefresh = true;
    first->deleted = true;
    EXPECT_TRUE(manager()->getMappingContextDialogNeedsRefreshFlag(c->ctxVQBlk));
    EXPECT_TRUE(manager()->mappingCtxDeleted(c->ctxVQBlk));
    first->dialogNeedsRefresh = first->deleted = false;
    // Now the roles are swapped: only the record met later carries the flags, and neither question
    // may see them.
    MappingContext* later = first == c.get() ? second.get() : c.get();
    later->dialogNeedsRefresh = later->deleted = true;
    EXPECT_FALSE(manager()->getMappingContextDialogNeedsRefreshFlag(c->ctxVQBlk));
    EXPECT_FALSE(manager()->mappingCtxDeleted(c->ctxVQBlk));
}

TEST_F(ManagerTest, TheActiveModelNameNeedsTheContextModelOpenInThisBlock) {
    auto open = context("open");
    auto otherCtx = context("other");
    // These three each lack something different: a loaded model, a record in the pool, and, for
    // the port, being a context reference at all.
    auto notLoaded = context("notLoaded", "nowhere");
    VQBlock* noRecord = &addObserverRef(top->getRootGraph(), "noRecord", "ctxModel");
    VQBlock* port = &addObserverPort(ctxMdl->getRootGraph(), "p");

    EXPECT_TRUE(manager()->getActiveMdlNameForCtxBlk(open->ctxVQBlk).empty());  // standalone
    // The name is answered only to the block that the model holds as its active context. The other
    // context refers to the same model and still gets an empty name.
    ctxMdl->activeContextBlock = open->ctxVQBlk;
    EXPECT_EQ(manager()->getActiveMdlNameForCtxBlk(open->ctxVQBlk), vqsvString(u"ctxModel"));
    EXPECT_TRUE(manager()->getActiveMdlNameForCtxBlk(otherCtx->ctxVQBlk).empty());
    EXPECT_TRUE(manager()->getActiveMdlNameForCtxBlk(notLoaded->ctxVQBlk).empty());
    EXPECT_TRUE(manager()->getActiveMdlNameForCtxBlk(noRecord).empty());
    EXPECT_TRUE(manager()->getActiveMdlNameForCtxBlk(port).empty());
    ctxMdl->activeContextBlock = nullptr;
}

// The mapping block's tag redraws it only while the context model is open in this context and
// the block is live.
TEST_F(ManagerTest, RefreshingAnEntryRedrawsOnlyALiveBlockOpenInItsContext) {
    auto c = context("o1");
    // Has no entry of its own; it only supplies a different block for the model to be open in.
    auto other = context("o2");
    auto b = mappingBlock("p1");
    const BlkMapEntry* e = entry(c, b);
    struct Case {
        const char* name;
        VQBlock* active;
        bool deleted;
        bool unbound;
        bool refreshed;
    };
    const Case cases[] = {
        {"open in this context", c->ctxVQBlk, false, false, true},
        {"standalone", nullptr, false, false, false},
        {"open in another context", other->ctxVQBlk, false, false, false},
        {"block deleted", c->ctxVQBlk, true, false, false},
        {"block unbound", c->ctxVQBlk, false, true, false},
    };
    // Remembered because the unbound case sets the record's pointer to null. Each case writes the
    // active block, the deleted flag and the pointer anew, so none depends on what the case before
    // it left behind.
    VQBlock* port = b->mapVQBlk;
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        sib->refreshes.clear();
        ctxMdl->activeContextBlock = cs.active;
        b->deleted = cs.deleted;
        impl()->mappingBlockPool.modify(b.get(),
                                        [&](MappingBlock& r) { r.mapVQBlk = cs.unbound ? nullptr : port; });
        impl()->refreshEntryBlockAppearance(*e);
        ASSERT_EQ(sib->refreshes.size(), cs.refreshed ? 1u : 0u);
        if (cs.refreshed) {
            EXPECT_EQ(sib->refreshes[0].block, port);
        }
    }
    ctxMdl->activeContextBlock = nullptr;
}

TEST_F(ManagerTest, AppendDiagnosticJoinsOnlyANonEmptyOtherDiagnostic) {
    const mirel_core::BaseMsgID first("Vornix:ZqkBlkMap", "First", {});
    const mirel_core::BaseMsgID second("Vornix:ZqkBlkMap", "Second", {});
    vqsvDiagnosticImpl* acc = nullptr;
    vqsvDiagnosticImpl* none = nullptr;
    BlkMapManagerImpl::appendDiagnostic(acc, none);
    EXPECT_EQ(acc, nullptr);

    // A diagnostic without items is not adopted even when nothing has been accumulated, so a null
    // accumulation keeps meaning that there is nothing to report. It stays the caller's, who
    // discards it here.
    vqsvDiagnosticImpl* empty = new vqsvDiagnosticImpl();
    BlkMapManagerImpl::appendDiagnostic(acc, empty);
    EXPECT_EQ(acc, nullptr);
    vqsvDiscardDiagnostic(empty);

    vqsvDiagnosticImpl* next = vqsvCreateDiagnostic(first, "");
    BlkMapManagerImpl::appendDiagnostic(acc, next);
    ASSERT_NE(acc, nullptr);
    EXPECT_EQ(vqsvGetNumItemsInDiagnostic(acc), 1u);

    // Both arguments are the same variable. Joining would double the items or clear the pointer
    // that holds the result; the count has to stay at 1.
    BlkMapManagerImpl::appendDiagnostic(acc, acc);  // itself: left alone
    EXPECT_EQ(vqsvGetNumItemsInDiagnostic(acc), 1u);

    vqsvDiagnosticImpl* more = vqsvCreateDiagnostic(second, "");
    BlkMapManagerImpl::appendDiagnostic(acc, more);
    ASSERT_EQ(vqsvGetNumItemsInDiagnostic(acc), 2u);
    EXPECT_EQ(acc->items()[1].getKey(), "Second");
    vqsvDiscardDiagnostic(acc);
}

// What is joined is the accumulated diagnostic's from then on and gone from the caller's pointer;
// what is left out stays the caller's. So a caller that discards its pointer after every join
// neither frees a diagnostic twice nor leaks one.
TEST_F(ManagerTest, AppendDiagnosticTakesFromTheCallerExactlyWhatItJoins) {
    const long before = vqhost::liveDiagnosticCount();
    const mirel_core::BaseMsgID msg("Vornix:ZqkBlkMap", "First", {});
    vqsvDiagnosticImpl* acc = nullptr;
    struct Step {
        const char* name;
        vqsvDiagnosticImpl* next;
        bool joined;
    };
    // The accumulation goes from null to one item, then to two, and stays at two for the last two
    // rows.
    Step steps[] = {
        {"adopted by an empty accumulation", vqsvCreateDiagnostic(msg, ""), true},
        {"joined onto the accumulation", vqsvCreateDiagnostic(msg, ""), true},
        {"without items", new vqsvDiagnosticImpl(), false},
        {"null", nullptr, false},
    };
    for (Step& s : steps) {
        SCOPED_TRACE(s.name);
        // Saved first because the call takes the pointer by reference and sets it to null when it
        // joins.
        vqsvDiagnosticImpl* const given = s.next;
        BlkMapManagerImpl::appendDiagnostic(acc, s.next);
        EXPECT_EQ(s.next, s.joined ? nullptr : given);
        vqsvDiscardDiagnostic(s.next);
    }
    // Unlike in the test above, this is a second variable with the same address, so the call must
    // recognise the diagnostic itself. Nothing is taken, self is not cleared, and a single discard
    // of acc releases everything.
    vqsvDiagnosticImpl* self = acc;
    BlkMapManagerImpl::appendDiagnostic(acc, self);
    EXPECT_EQ(self, acc);
    EXPECT_EQ(vqsvGetNumItemsInDiagnostic(acc), 2u);
    vqsvDiscardDiagnostic(acc);
    EXPECT_EQ(vqhost::liveDiagnosticCount(), before);
}

TEST_F(ManagerTest, OnlyTheHarnessStubNameMarksATestingHarnessStub) {
    VQBlock& stub = addObserverPort(top->getRootGraph(), "__VQ_testing_harness_stub_");
    // This name is one trailing underscore short, so the whole name has to match, not just its
    // beginning.
    VQBlock& near = addObserverPort(top->getRootGraph(), "__VQ_testing_harness_stub");
    EXPECT_TRUE(BlkMapManagerImpl::isTestingHarnessStub(&stub));
    EXPECT_FALSE(BlkMapManagerImpl::isTestingHarnessStub(&near));
    EXPECT_FALSE(BlkMapManagerImpl::isTestingHarnessStub(nullptr));
}

TEST_F(ManagerTest, BlockDataIsObservedByNodeStringWhateverBlockAndModelArePassed) {
    VQBlock* port = &addObserverPort(top->getRootGraph(), "p");
    EXPECT_TRUE(manager()->isBlockNodeMapEmpty());
    auto node = manager()->getOrCreateBlockNode("top:1");
    EXPECT_FALSE(manager()->isBlockNodeMapEmpty());
    // The casts give both list elements one type, which the braced list needs. The two loops cover
    // the four combinations of null and given, and port lies in top while the model passed is
    // ctxMdl, so even a mismatched pair must not change the answer.
    for (const VQBlock* b : {static_cast<const VQBlock*>(nullptr), static_cast<const VQBlock*>(port)})
        for (const VQRootBD* m :
             {static_cast<const VQRootBD*>(nullptr), static_cast<const VQRootBD*>(ctxMdl)}) {
            EXPECT_TRUE(manager()->isBlockDataBeingObserved(b, "top:1", m));
            EXPECT_FALSE(manager()->isBlockDataBeingObserved(b, "top:2", m));
        }
}

}  // namespace
}  // namespace zqk::blkmap::test

// Saving, saving under a new name and closing through the host: what was saved comes back, what
// was not is dropped, and nothing in the registry points into a closed model.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/range/size.hpp>
#include <functional>
#include <iostream>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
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
#include "zqk/blkmap/mappable_object.hpp"
#include "zqk/blkmap/mapping_block.hpp"
#include "zqk/blkmap/mapping_context.hpp"
#include "zqk/blkmap/qid_utils.hpp"

namespace zqk::blkmap::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

class SaveAndCloseScenarioTest : public SessionScenarioTest {
protected:
    void SetUp() override {
        SessionScenarioTest::SetUp();
        top = &vqhost::newModel("top");
        ctx = &vqhost::newModel("ctx");
        gain = &vqhost::addBlock(top->getRootGraph(), 1, "Gain", "G", "1");
        gain->setNumOutputPorts(2);
        registerSaveAndCloseFunctions();
    }
    void TearDown() override {
        vqhost::clearFunctions();
        SessionScenarioTest::TearDown();
    }
    std::shared_ptr<HierElement> gainOut(int i) const {
        return HierOutport::getOrCreateHierOutport(sharedutils::getBlockFullQID(gain), i);
    }
    // "record element -> current mapping" for every entry of the context.
    static std::vector<std::string> mappings(const std::shared_ptr<MappingContext>& c) {
        std::vector<std::string> out;
        if (!c) return out;
        for (const BlkMapEntry& e : impl().entryTable.entriesOfContext(c))
            out.push_back(
                e.MapBlk.lock()->getHierElementStr() + " -> " +
                (e.MapObj->getNumHierElements() ? e.MapObj->getHierElement(0)->getHierElementStr() : "-"));
        return out;
    }

    VQRootBD* top = nullptr;
    VQRootBD* ctx = nullptr;
    VQBlock* gain = nullptr;
};

TEST_F(SaveAndCloseScenarioTest, APlainSaveOfTheContextModelTakesTheSnapshots) {
    VQBlock& obs1 = placeContext(top->getRootGraph(), "Obs1", "ctx");
    VQBlock& obs2 = placeContext(top->getRootGraph(), "Obs2", "ctx");
    VQBlock& p = placeObserverPort(ctx->getRootGraph(), "P");
    mapTo(obs1, p, gainOut(0));
    EXPECT_FALSE(recordOf(&p)->saved);

    EXPECT_EQ(host().save(*top), nullptr) << "a model no context references";
    EXPECT_FALSE(recordOf(&p)->saved);
    EXPECT_EQ(host().save(*ctx), nullptr);
    EXPECT_TRUE(recordOf(&p)->saved);
    for (VQBlock* c : {&obs1, &obs2})
        for (const BlkMapEntry& e : impl().entryTable.entriesOfContext(contextOf(c))) {
            ASSERT_NE(e.LastMapObj, e.MapObj);
            EXPECT_EQ(e.LastMapObj->getHierElements(), e.MapObj->getHierElements());
            for (const auto& element : e.LastMapObj->getHierElements())
                EXPECT_EQ(element->getMapObjCache().count(e.LastMapObj), 0u)
                    << "a snapshot is listed nowhere";
        }
}

TEST_F(SaveAndCloseScenarioTest, SavingStoresEveryTableAndRefusesTheNameOfAContextModelItNames) {
    VQBlock& obs = placeContext(top->getRootGraph(), "Obs", "ctx");
    VQBlock& p = placeObserverPort(ctx->getRootGraph(), "P");
    mapTo(obs, p, gainOut(1));
    // A copy of the port waiting on the clipboard is in no model and gets no row.
    host().copy({&p});
    EXPECT_EQ(host().save(*top), nullptr);
    ASSERT_NE(obs.getUserData(core::kMappingTableKey), nullptr);
    EXPECT_EQ(
        wqGetM(obs.getUserData(core::kMappingTableKey)) * wqGetN(obs.getUserData(core::kMappingTableKey)),
        1u);

    vqhost::DiagnosticPtr refusal = host().saveAs(*top, "ctx");
    ASSERT_NE(refusal, nullptr);
    const mirel_core::BaseMsgID& item = refusal->items().at(0);
    EXPECT_EQ(item.getKey(), "CannotSaveMdlAsReferencedCtxBlk");
    EXPECT_EQ(item.getArgAsUString(0), u"ctx");
    EXPECT_EQ(item.getArgAsUString(1), u"top/Obs");
    EXPECT_EQ(top->getName(), vqsvString(u"top")) << "the refusal stops the write";
}

TEST_F(SaveAndCloseScenarioTest, WhatWasSavedComesBackAfterCloseAndReopen) {
    VQBlock& obs = placeContext(top->getRootGraph(), "Obs", "ctx");
    VQBlock& p = placeObserverPort(ctx->getRootGraph(), "P", "1");
    mapTo(obs, p, gainOut(0));
    ASSERT_EQ(host().save(*ctx), nullptr);
    ASSERT_EQ(host().save(*top), nullptr);
    // A change that is closed without saving is lost; the saved mapping is back.
    mapTo(obs, p, gainOut(1));
    placeObserverPort(ctx->getRootGraph(), "Unsaved");
    ASSERT_TRUE(host().close(*ctx));
    ctx = nullptr;
    EXPECT_THAT(mappings(contextOf(&obs)), ElementsAre("BLK|ctx:1 -> " + gainOut(0)->getHierElementStr()));
    for (const auto& r : impl().mappingBlockPool.records()) {
        EXPECT_EQ(r->mapVQBlk, nullptr);
        EXPECT_TRUE(r->saved) << "the unsaved port is gone";
    }

    ASSERT_TRUE(host().close(*top));
    top = nullptr;
    gain = nullptr;
    EXPECT_EQ(impl().mappingContextPool.size(), 0u);
    EXPECT_EQ(impl().mappingBlockPool.size(), 0u) << "stored rows of a closed design model wait in its file";

    top = host().open("top");
    ctx = host().open("ctx");
    ASSERT_NE(top, nullptr);
    ASSERT_NE(ctx, nullptr);
    gain = blockNamed(top, "G");
    VQBlock* obsBack = blockNamed(top, "Obs");
    EXPECT_THAT(mappings(contextOf(obsBack)), ElementsAre("BLK|ctx:1 -> " + gainOut(0)->getHierElementStr()));
    EXPECT_EQ(recordOf(blockNamed(ctx, "P"))->mapVQBlk, blockNamed(ctx, "P"));
}

// An object whose copies run outside code that sets a mapping, as a sibling library's object may:
// the registry copies objects while it saves and closes, and must not be walking its table then.
class MappingWhileCopied : public HierElementObject {
public:
    explicit MappingWhileCopied(const std::shared_ptr<HierElement>& element)
        : HierElementObject(static_cast<MappableObjType>(1), element) {}
    MappingWhileCopied(const MappingWhileCopied& source, bool detached)
        : HierElementObject(source, detached) {}
    MappingWhileCopied* clone(bool detached) const override {
        if (auto call = std::exchange(whileCopied, nullptr)) call();
        return new MappingWhileCopied(*this, detached);
    }
    static inline std::function<void()> whileCopied;
};

TEST_F(SaveAndCloseScenarioTest, AnObjectThatSetsMappingsWhileItIsCopiedLeavesSavesAndClosesSound) {
    VQBlock& obs = placeContext(top->getRootGraph(), "Obs", "ctx");
    VQBlock& p = placeObserverPort(ctx->getRootGraph(), "P");
    VQBlock& q = placeObserverPort(ctx->getRootGraph(), "Q");
    mapTo(obs, p, MappingWhileCopied(gainOut(0)));
    mapTo(obs, q, MappingWhileCopied(gainOut(0)));
    // Each time, a context block placed since maps a port: a new entry, made while the registry
    // copies the objects of others.
    int placed = 0;
    auto mapInANewContext = [&] {
        VQBlock& other = placeContext(top->getRootGraph(), "New" + std::to_string(placed++), "ctx");
        BlkMapManager::getInstance()->setMappableObjForCtxAndBlkPair(
            &other, sharedutils::getBlockFullQID(&q),
            new HierElementObject(static_cast<MappableObjType>(1), gainOut(1)), false);
    };
    MappingWhileCopied::whileCopied = mapInANewContext;
    ASSERT_EQ(host().save(*ctx), nullptr);
    EXPECT_EQ(MappingWhileCopied::whileCopied, nullptr) << "the save copied the objects";
    MappingWhileCopied::whileCopied = mapInANewContext;
    ASSERT_TRUE(host().close(*ctx));
    EXPECT_EQ(MappingWhileCopied::whileCopied, nullptr) << "the close copied the snapshots back";
    MappingWhileCopied::whileCopied = nullptr;
    EXPECT_EQ(placed, 2);
}

TEST_F(SaveAndCloseScenarioTest, ASaveUnderANewNameMovesTheModelsMappings) {
    VQBlock& obsOld = placeContext(top->getRootGraph(), "ObsOld", "ctx");
    VQBlock& obsNew = placeContext(top->getRootGraph(), "ObsNew", "ctx2");
    VQBlock& p = placeObserverPort(ctx->getRootGraph(), "P", "1");
    mapTo(obsOld, p, gainOut(0));
    ASSERT_EQ(host().save(*ctx), nullptr);
    mapTo(obsOld, p, gainOut(1));  // not saved

    ASSERT_EQ(host().saveAs(*ctx, "ctx2"), nullptr);
    // The old name stands for the file left behind: its saved mapping, on an unbound saved record.
    EXPECT_THAT(mappings(contextOf(&obsOld)), ElementsAre("BLK|ctx:1 -> " + gainOut(0)->getHierElementStr()));
    auto old = impl().mappingBlockPool.byHierElementStr("BLK|ctx:1");
    ASSERT_FALSE(old.empty());
    EXPECT_EQ((*old.begin())->mapVQBlk, nullptr);
    EXPECT_TRUE((*old.begin())->deleted);
    EXPECT_TRUE((*old.begin())->saved);
    // The new name's blocks are saved records, and the context naming it maps them by default.
    ASSERT_NE(recordOf(&p), nullptr);
    EXPECT_EQ(recordOf(&p)->getHierElementStr(), "BLK|ctx2:1");
    EXPECT_TRUE(recordOf(&p)->saved);
    EXPECT_THAT(mappings(contextOf(&obsNew)), ElementsAre("BLK|ctx2:1 -> UNK|"));
}

TEST_F(SaveAndCloseScenarioTest, ADesignModelSavedUnderANewNameTakesItsContextsAndElementsAlong) {
    VQBlock& obs = placeContext(top->getRootGraph(), "Obs", "ctx");
    VQBlock& p = placeObserverPort(ctx->getRootGraph(), "P", "1");
    mapTo(obs, p, gainOut(0));
    ASSERT_EQ(host().saveAs(*top, "top2"), nullptr);
    auto c = contextOf(&obs);
    EXPECT_EQ(c->mdlName, vqsvString(u"top2"));
    EXPECT_EQ(c->getHierElementStr(), "BLK|" + sharedutils::getBlockFullQID(&obs));
    EXPECT_THAT(mappings(c), ElementsAre("BLK|ctx:1 -> OPT|top2:1|1"));
    EXPECT_EQ(boost::size(impl().mappingContextPool.byMdlName(vqsvString(u"top2"))), 1u);
    // The object is listed with the element it holds now, so a query by it finds the entry.
    const BlkMapEntry& e = *impl().entryTable.entriesOfContext(c).begin();
    EXPECT_EQ(e.MapObj->getHierElement(0)->getMapObjCache().count(e.MapObj), 1u);
}

TEST_F(SaveAndCloseScenarioTest, AModelOpenInAContextIsSwitchedOutBeforeItsDesignModelCloses) {
    VQBlock& obs = placeContext(top->getRootGraph(), "Obs", "ctx");
    placeObserverPort(ctx->getRootGraph(), "P");
    ctx->activeContextBlock = &obs;
    ASSERT_TRUE(host().close(*top));
    top = nullptr;
    gain = nullptr;
    EXPECT_EQ(ctx->activeContextBlock, nullptr);
}

// The host's array creation fails at the first, second, ... creation while the design model's
// tables are built before its save: a table the host cannot build is not written, so the block
// keeps its last one, and what comes back after close and reopen is either the mapping just saved
// or the one saved before, never neither. Runs until the tables are built without meeting the
// failure. (The host's own file write is not made to fail: what it does then is the host's.)
TEST_F(SaveAndCloseScenarioTest, ASaveThatCannotBuildItsTableKeepsTheLastOne) {
    const std::string before = "BLK|ctx:1 -> " + gainOut(0)->getHierElementStr();
    const std::string after = "BLK|ctx:1 -> " + gainOut(1)->getHierElementStr();
    int keptTheLast = 0;
    for (int failAt = 0; failAt < 200; ++failAt) {
        SCOPED_TRACE("array creation fails at creation " + std::to_string(failAt));
        VQBlock* obs = blockNamed(top, "Obs");
        if (!obs) obs = &placeContext(top->getRootGraph(), "Obs", "ctx");
        VQBlock* p = blockNamed(ctx, "P");
        if (!p) p = &placeObserverPort(ctx->getRootGraph(), "P", "1");
        mapTo(*obs, *p, gainOut(0));
        ASSERT_EQ(host().save(*ctx), nullptr);
        ASSERT_EQ(host().save(*top), nullptr);

        mapTo(*obs, *p, gainOut(1));
        ASSERT_EQ(host().save(*ctx), nullptr);
        // The save of the design model as the host makes it, the failure armed for its tables only.
        const long arraysBefore = vqhost::liveArrayCount();
        vqhost::failArrayCreationOnceAfter(failAt);
        vqhost::DiagnosticPtr refusal(impl().PreModelSave(top, top->getName(), top->getName()));
        vqhost::clearArrayCreationFailure();
        ASSERT_EQ(refusal, nullptr);
        EXPECT_EQ(vqhost::liveArrayCount(), arraysBefore)
            << "a table replaces a table, a failed one leaves nothing";
        vqhost::saveModel(top);
        vqhost::DiagnosticPtr told(impl().PostModelSave(top, top->getName(), top->getName()));
        expectRegistrySound("after the save");

        ASSERT_TRUE(host().close(*ctx));
        ASSERT_TRUE(host().close(*top));
        top = host().open("top");
        ctx = host().open("ctx");
        ASSERT_NE(top, nullptr);
        ASSERT_NE(ctx, nullptr);
        gain = blockNamed(top, "G");
        const auto back = mappings(contextOf(blockNamed(top, "Obs")));
        ASSERT_EQ(back.size(), 1u);
        EXPECT_TRUE(back[0] == after || back[0] == before) << back[0];
        if (back[0] == before) ++keptTheLast;
        if (back[0] == after) {  // the failure came after the tables were built
            EXPECT_GT(keptTheLast, 0) << "no failure met a table";
            return;
        }
    }
    ADD_FAILURE() << "the tables never got built";
}

// A mapping whose host-array form cannot be made while `failing` is set: the context tag that
// stores it meets an exception half-way through the table.
class UnstorableObject : public HierElementObject {
public:
    using HierElementObject::HierElementObject;
    UnstorableObject(const UnstorableObject& source, bool detached) : HierElementObject(source, detached) {}
    UnstorableObject* clone(bool detached) const override { return new UnstorableObject(*this, detached); }
    wqArray_tag* constructWqArray(bool strip) const override {
        if (failing) throw std::runtime_error("no host-array form");
        return HierElementObject::constructWqArray(strip);
    }
    static inline bool failing = false;
};

// Two contexts Obs1 and Obs2 of the design model name the context model, whose ports P1 and P2
// each maps.
class TwoContextsTest : public SaveAndCloseScenarioTest {
protected:
    void SetUp() override {
        SaveAndCloseScenarioTest::SetUp();
        placeContext(top->getRootGraph(), "Obs1", "ctx");
        placeContext(top->getRootGraph(), "Obs2", "ctx");
        placeObserverPort(ctx->getRootGraph(), "P1", "1");
        placeObserverPort(ctx->getRootGraph(), "P2", "2");
    }
    void TearDown() override {
        UnstorableObject::failing = false;
        vqhost::clearArrayCreationFailure();
        SaveAndCloseScenarioTest::TearDown();
    }
    // Maps every pair to the gain's outport i, the given pair with an object that may not store.
    void mapAllTo(int i, const std::string& unstorableCtx = {}, const std::string& unstorablePort = {}) {
        for (const char* c : {"Obs1", "Obs2"})
            for (const char* p : {"P1", "P2"}) {
                VQBlock& ctxBlock = *blockNamed(top, c);
                VQBlock& port = *blockNamed(ctx, p);
                if (c == unstorableCtx && p == unstorablePort)
                    mapTo(ctxBlock, port, UnstorableObject(static_cast<MappableObjType>(1), gainOut(i)));
                else
                    mapTo(ctxBlock, port, gainOut(i));
            }
    }
    // "context: record element -> current mapping" for every entry of both contexts.
    std::vector<std::string> allMappings() const {
        std::vector<std::string> out;
        for (const char* c : {"Obs1", "Obs2"})
            for (const std::string& m : mappingsOf(c)) out.push_back(std::string(c) + ": " + m);
        return out;
    }
    std::vector<std::string> mappingsOf(const char* ctxBlock) const {
        VQBlock* b = top ? blockNamed(top, ctxBlock) : nullptr;
        return b ? mappings(contextOf(b)) : std::vector<std::string>();
    }
    void closeBoth() {
        ASSERT_TRUE(host().close(*ctx));
        ASSERT_TRUE(host().close(*top));
        ctx = top = nullptr;
        gain = nullptr;
    }
    void openBoth() {
        top = host().open("top");
        ctx = host().open("ctx");
        ASSERT_NE(top, nullptr);
        ASSERT_NE(ctx, nullptr);
        gain = blockNamed(top, "G");
    }
};

struct UnstorablePair {
    const char* name;
    const char* ctxBlock;
    const char* port;
};

void PrintTo(const UnstorablePair& pair, std::ostream* os) { *os << pair.name; }

class StoreFaultTest : public TwoContextsTest, public ::testing::WithParamInterface<UnstorablePair> {};

// The context tag meets an object it cannot store while the design model's tables are built for
// its save: the write is refused with the failure, nothing of the half-built table is left, and
// the registry is as it was. Closed and opened again the models give the last saved mappings; a
// later save without the failure gives the new ones.
TEST_P(StoreFaultTest, ASaveThatCannotStoreATableIsRefusedAndKeepsTheLastOne) {
    mapAllTo(0);
    ASSERT_EQ(host().save(*ctx), nullptr);
    ASSERT_EQ(host().save(*top), nullptr);
    const std::vector<std::string> saved = allMappings();
    mapAllTo(1, GetParam().ctxBlock, GetParam().port);
    ASSERT_EQ(host().save(*ctx), nullptr);
    const std::vector<std::string> changed = allMappings();
    ASSERT_NE(changed, saved);

    const long arraysBefore = vqhost::liveArrayCount();
    UnstorableObject::failing = true;
    vqhost::DiagnosticPtr refusal;
    ASSERT_NO_THROW(refusal = host().save(*top)) << "the exception reached the host";
    UnstorableObject::failing = false;
    ASSERT_NE(refusal, nullptr) << "the write went on";
    ASSERT_EQ(refusal->items().size(), 1u);
    EXPECT_EQ(refusal->items()[0].getArgAsUString(0), u"no host-array form");
    EXPECT_EQ(vqhost::liveArrayCount(), arraysBefore)
        << "a table replaces a table, a failed one leaves nothing";
    EXPECT_EQ(allMappings(), changed);

    closeBoth();
    openBoth();
    EXPECT_EQ(allMappings(), saved);

    mapAllTo(1, GetParam().ctxBlock, GetParam().port);
    ASSERT_EQ(host().save(*ctx), nullptr);
    ASSERT_EQ(host().save(*top), nullptr);
    closeBoth();
    openBoth();
    EXPECT_EQ(allMappings(), changed);
}

const UnstorablePair kUnstorablePairs[] = {
    {"Obs1MapsP1", "Obs1", "P1"},
    {"Obs1MapsP2", "Obs1", "P2"},
    {"Obs2MapsP2", "Obs2", "P2"},
};

INSTANTIATE_TEST_SUITE_P(Pairs, StoreFaultTest, ::testing::ValuesIn(kUnstorablePairs),
                         [](const ::testing::TestParamInfo<UnstorablePair>& info) {
                             return info.param.name;
                         });

// Whether the single failure armed with vqhost::failArrayCreationOnceAfter(n) is still to come:
// it then comes within n + 1 more creations.
bool arrayCreationFailureStillArmed(int n) {
    for (int i = 0; i <= n; ++i)
        if (!matrix::unique_array(wqCreateDoubleScalar(0.0))) return true;
    return false;
}

struct LoadOrder {
    const char* name;
    bool contextModelFirst;
};

void PrintTo(const LoadOrder& order, std::ostream* os) { *os << order.name; }

class LoadFaultTest : public TwoContextsTest, public ::testing::WithParamInterface<LoadOrder> {};

// The host's array creation fails at the first, second, ... creation while the design model with
// the stored tables is opened: a table the host cannot read back is one table lost to that open,
// its context mapping nothing or only defaults, the others whole, and the registry sound. Closed
// without a save and opened again, the models give the saved mappings. Runs until the open meets
// no failure.
TEST_P(LoadFaultTest, AnOpenThatCannotReadATableLeavesItInTheFile) {
    mapAllTo(0);
    mapTo(*blockNamed(top, "Obs2"), *blockNamed(ctx, "P2"), gainOut(1));
    ASSERT_EQ(host().save(*ctx), nullptr);
    ASSERT_EQ(host().save(*top), nullptr);
    const std::vector<std::string> saved[] = {mappingsOf("Obs1"), mappingsOf("Obs2")};
    closeBoth();
    const auto lost = [](const std::vector<std::string>& back) {
        for (const std::string& m : back)
            if (m.size() < 5 || m.compare(m.size() - 5, 5, " UNK|") != 0) return false;
        return true;
    };

    int openedWithAFailure = 0;
    for (int failAt = 0; failAt < 500; ++failAt) {
        SCOPED_TRACE("array creation fails at creation " + std::to_string(failAt));
        if (GetParam().contextModelFirst) ctx = host().open("ctx");
        vqhost::failArrayCreationOnceAfter(failAt);
        top = host().open("top");
        const bool failed = !arrayCreationFailureStillArmed(failAt);
        vqhost::clearArrayCreationFailure();
        if (!GetParam().contextModelFirst) ctx = host().open("ctx");
        ASSERT_NE(top, nullptr);
        ASSERT_NE(ctx, nullptr);
        gain = blockNamed(top, "G");
        int whole = 0;
        for (int c = 0; c < 2; ++c) {
            const std::vector<std::string> back = mappingsOf(c == 0 ? "Obs1" : "Obs2");
            if (back == saved[c])
                ++whole;
            else
                EXPECT_TRUE(lost(back)) << ::testing::PrintToString(back);
        }
        EXPECT_EQ(whole, failed ? 1 : 2);

        closeBoth();
        openBoth();
        EXPECT_EQ(mappingsOf("Obs1"), saved[0]);
        EXPECT_EQ(mappingsOf("Obs2"), saved[1]);
        closeBoth();
        if (!failed) {
            EXPECT_GT(openedWithAFailure, 0) << "no failure met a table";
            return;
        }
        ++openedWithAFailure;
    }
    ADD_FAILURE() << "the open never ran without meeting the failure";
}

const LoadOrder kLoadOrders[] = {
    {"AfterItsContextModel", true},
    {"BeforeItsContextModel", false},
};

INSTANTIATE_TEST_SUITE_P(Orders, LoadFaultTest, ::testing::ValuesIn(kLoadOrders),
                         [](const ::testing::TestParamInfo<LoadOrder>& info) { return info.param.name; });

// The host destroys a model whatever its close answers; a context model that cannot be switched
// out (its dialog will not close) must not be left naming a dead context block.
TEST_F(SaveAndCloseScenarioTest, AContextModelThatCannotLeaveItsContextIsLetGoWhenItsDesignModelCloses) {
    VQBlock& obs = placeContext(top->getRootGraph(), "Obs", "ctx");
    placeObserverPort(ctx->getRootGraph(), "P");
    ctx->activeContextBlock = &obs;
    vqhost::registerFunction("Vornix.zqkblkmap.internal.closeDialogForCtxBlk",
                             [](int, wqArray_tag**, int, wqArray_tag* const*) -> vqsvDiagnosticImpl* {
                                 return vqsvCreateDiagnostic(mirel_core::BaseMsgID("Test", "DialogStaysOpen"),
                                                             "");
                             });
    vqsvDiagnosticImpl* answered = impl().modelBeingDestroyed(top, top->getRootGraph());
    ASSERT_NE(answered, nullptr) << "the switch-out error is answered";
    vqsvDiagnosticDeleter()(answered);
    EXPECT_EQ(ctx->activeContextBlock, nullptr);
    EXPECT_EQ(impl().mappingContextPool.size(), 0u) << "and the close cleaned up all the same";
    ASSERT_TRUE(host().close(*top));
    top = nullptr;
    gain = nullptr;
}

}  // namespace
}  // namespace zqk::blkmap::test

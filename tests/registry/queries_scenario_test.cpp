// What is mapped where, asked while a session edits the models, and mappings set through the
// registry, with the registry checked after every step.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "registry/query_fixture.hpp"
#include "vq/builder.hpp"
#include "vq/loader.hpp"
#include "zqk/blkmap/hier_block.hpp"

namespace zqk::blkmap::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// An object that counts its live instances, so a test sees the registry destroy what it was given.
class CountedObject : public HierElementObject {
public:
    explicit CountedObject(const std::shared_ptr<HierElement>& element)
        : HierElementObject(kObserverObjType, element) {
        ++live;
    }
    CountedObject(const CountedObject& source, bool detached) : HierElementObject(source, detached) {
        ++live;
    }
    ~CountedObject() override { --live; }
    CountedObject* clone(bool detached) const override { return new CountedObject(*this, detached); }

    static inline int live = 0;
};

const MappingBlockFilter kAnyBlock = [](const std::shared_ptr<MappingBlock>&) { return true; };
const MappingContextFilter kAnyContext = [](const std::shared_ptr<MappingContext>&) { return true; };

std::string firstElementOf(const MappableObject* o) {
    if (!o) return "null";
    return o->getNumHierElements() ? o->getHierElement(0)->getHierElementStr() : "none";
}

bool listedBy(const std::shared_ptr<HierElement>& element, const MappableObject* o) {
    return element->getMapObjCache().count(const_cast<MappableObject*>(o)) != 0;
}

class QueriesScenarioTest : public QueryScenarioTest {
protected:
    void TearDown() override {
        if (ctx) ctx->activeContextBlock = nullptr;
        QueryScenarioTest::TearDown();
        EXPECT_EQ(CountedObject::live, 0) << "objects handed to the registry outlived it";
        CountedObject::live = 0;
    }

    std::vector<MappingBlock*> blocksMappedTo(const std::shared_ptr<HierElement>& e,
                                              bool includeDeleted = true) {
        return manager().getMappingBlksMappedToElement(e->getHierElementType(), e->getLastNodeStr(),
                                                       e->getHierElementSpecStr(), kAnyBlock, true,
                                                       includeDeleted);
    }
    unsigned existsFor(const std::shared_ptr<HierElement>& e, const MappingBlockFilter& filter = kAnyBlock) {
        return manager().mappingBlkExistsForElement(e->getHierElementType(), e->getLastNodeStr(),
                                                    e->getHierElementSpecStr(), filter, false, false);
    }
    std::vector<std::pair<MappingContext*, MappingBlock*>> pairsFor(const std::shared_ptr<HierElement>& e) {
        return manager().getCtxAndBlkPairsForHierElement(e->getHierElementType(), e->getLastNodeStr(),
                                                         e->getHierElementSpecStr(), kAnyContext, kAnyBlock,
                                                         true, true);
    }
    std::shared_ptr<HierElement> gainBlock() const { return HierBlock::getOrCreateHierBlock(qidOf(gain)); }
    // Every entry's ID with its current object.
    static std::map<std::uint32_t, const MappableObject*> entryObjects() {
        std::map<std::uint32_t, const MappableObject*> out;
        for (const BlkMapEntry& e : impl().entryTable.entries()) out[e.EntryID] = e.MapObj;
        return out;
    }
};

// ---- The element walk ----------------------------------------------------------------------------

TEST_F(QueriesScenarioTest, AnElementIsFoundThroughEveryPathThatEndsAtItsBlock) {
    VQBlock& direct = placePort(ctx->getRootGraph(), "Direct");
    VQBlock& throughRef = placePort(ctx->getRootGraph(), "ThroughRef");
    VQBlock& inside = placePort(ctx->getRootGraph(), "Inside");
    VQBlock& otherPort = placePort(ctx->getRootGraph(), "OtherPort");
    // lib:2 is reached directly and through the reference top:4; lib:2:3 lies inside it.
    mapTo(*obs, direct, HierOutport::getOrCreateHierOutport("lib:2", 0));
    mapTo(*obs, throughRef, HierOutport::getOrCreateHierOutport("top:4|lib:2", 0));
    mapTo(*obs, inside, HierOutport::getOrCreateHierOutport("lib:2:3", 0));
    mapTo(*obs, otherPort, HierOutport::getOrCreateHierOutport("lib:2", 1));

    const auto listed =
        manager().getMappingBlksMappedToElement(ElementTypeOutport, "lib:2", "|1", kAnyBlock, false, false);
    EXPECT_THAT(listed, UnorderedElementsAre(recordOf(&direct).get(), recordOf(&throughRef).get()));
    EXPECT_THAT(manager().getMappingVQBlocksMappedToElement(ElementTypeOutport, "lib:2", "|1", kAnyBlock,
                                                            false, false),
                UnorderedElementsAre(&direct, &throughRef));
    EXPECT_THAT(manager().getCtxAndBlkPairsForHierElement(ElementTypeOutport, "lib:2", "|1", kAnyContext,
                                                          kAnyBlock, false, false),
                UnorderedElementsAre(std::make_pair(contextOf(obs).get(), recordOf(&direct).get()),
                                     std::make_pair(contextOf(obs).get(), recordOf(&throughRef).get())));
    EXPECT_THAT(
        manager().getMappingBlksMappedToElement(ElementTypeOutport, "lib:2", "|2", kAnyBlock, false, false),
        ElementsAre(recordOf(&otherPort).get()));
    EXPECT_THAT(
        manager().getMappingBlksMappedToElement(ElementTypeBlock, "lib:2", "", kAnyBlock, false, false),
        IsEmpty())
        << "another kind of element of the same block";

    // The walk finds the block through the reference even when the direct mapping no longer counts;
    // the element-string form asks about one path alone.
    vqhost::setCommented(direct, true);
    EXPECT_EQ(
        manager().mappingBlkExistsForElement(ElementTypeOutport, "lib:2", "|1", kAnyBlock, false, false), 2u);
    EXPECT_EQ(manager().mappingBlkExistsForHierElement("OPT|lib:2|1", kAnyBlock, false, false), 0u);
    EXPECT_EQ(manager().mappingBlkExistsForHierElement("OPT|top:4|lib:2|1", kAnyBlock, false, false), 2u);
}

TEST_F(QueriesScenarioTest, ARecordIsListedOncePerEntryThatReachesIt) {
    mapTo(*obs2, *p, gainOutport());
    const auto record = recordOf(p).get();
    EXPECT_THAT(blocksMappedTo(gainOutport()), ElementsAre(record, record))
        << "one mapping block, two contexts";
    EXPECT_THAT(pairsFor(gainOutport()), UnorderedElementsAre(std::make_pair(contextOf(obs).get(), record),
                                                              std::make_pair(contextOf(obs2).get(), record)));

    // A clone that a caller holds is registered under its entry's ID and leads to it again: the
    // lists name the record once more, the pairs do not.
    std::unique_ptr<MappableObject> held = manager().getMapObjForMappingCtxAndBlk(obs, qidOf(p));
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(listedBy(gainOutport(), held.get()));
    EXPECT_THAT(blocksMappedTo(gainOutport()), ElementsAre(record, record, record));
    EXPECT_EQ(pairsFor(gainOutport()).size(), 2u);
    EXPECT_EQ(existsFor(gainOutport()), 2u);
    held.reset();
    EXPECT_THAT(blocksMappedTo(gainOutport()), ElementsAre(record, record));
}

TEST_F(QueriesScenarioTest, AQueryMakesNothingInAnyPool) {
    auto sizes = [] {
        return std::vector<std::size_t>{impl().blockNodePool.size(), impl().hierElementPool.size(),
                                        impl().mappingBlockPool.size(), impl().mappingContextPool.size(),
                                        impl().entryTable.size()};
    };
    const auto before = sizes();
    ASSERT_EQ(impl().blockNodePool.findByNodeStr("top:77"), nullptr);
    // A node string of a block that exists but that no element names, and one of no block at all.
    VQBlock& unnamed = vqhost::addBlock(top->getRootGraph(), 1, "Gain", "Unnamed");
    for (const std::string& node : {qidOf(&unnamed), std::string("top:77"), std::string("nowhere")}) {
        SCOPED_TRACE(node);
        EXPECT_THAT(
            manager().getMappingBlksMappedToElement(ElementTypeOutport, node, "|1", kAnyBlock, true, true),
            IsEmpty());
        EXPECT_THAT(manager().getMappingVQBlocksMappedToElement(ElementTypeOutport, node, "|1", kAnyBlock,
                                                                true, true),
                    IsEmpty());
        EXPECT_EQ(manager().mappingBlkExistsForElement(ElementTypeOutport, node, "|1", kAnyBlock, true, true),
                  0u);
        EXPECT_EQ(manager().mappingBlkExistsForElementInCtx(obs, ElementTypeOutport, node, "|1", kAnyBlock,
                                                            true, true),
                  0u);
        EXPECT_THAT(manager().getCtxAndBlkPairsForHierElement(ElementTypeOutport, node, "|1", kAnyContext,
                                                              kAnyBlock, true, true),
                    IsEmpty());
        EXPECT_EQ(manager().mappingBlkExistsForHierElement("OPT|" + node + "|1", kAnyBlock, true, true), 0u);
        EXPECT_EQ(manager().getMapObjForMappingCtxAndBlk(obs, node), nullptr);
    }
    // The queries that find something make nothing either.
    EXPECT_EQ(blocksMappedTo(gainOutport()).size(), 1u);
    EXPECT_EQ(existsFor(gainOutport()), 2u);
    EXPECT_EQ(manager().getMapBlkAndObjPairsForCtxBlk(obs, true, true).size(), 1u);
    EXPECT_EQ(sizes(), before);
}

TEST_F(QueriesScenarioTest, AnEmptyFilterFailsOnlyWhenARecordReachesIt) {
    EXPECT_THAT(manager().getContextsReferencingModel(vqsvString(), MappingContextFilter(), true, true),
                IsEmpty());
    EXPECT_EQ(manager().mappingBlkExistsForHierElement("", MappingBlockFilter(), true, true), 0u);
    EXPECT_EQ(manager().mappingBlkExistsForHierElement("OPT|top:77|1", MappingBlockFilter(), true, true), 0u);
    EXPECT_EQ(manager().mappingBlkExistsForElementInCtx(obs2, gainOutport()->getHierElementType(),
                                                        gainOutport()->getLastNodeStr(), "|1",
                                                        MappingBlockFilter(), true, true),
              0u)
        << "the other context is tested first";

    EXPECT_THROW(
        manager().getContextsReferencingModel(vqsvStringFrom8("ctx"), MappingContextFilter(), true, true),
        std::bad_function_call);
    EXPECT_THROW(manager().getMappingBlksMappedToElement(ElementTypeOutport, qidOf(gain), "|1",
                                                         MappingBlockFilter(), true, true),
                 std::bad_function_call);
    EXPECT_THROW(manager().mappingBlkExistsForElement(ElementTypeOutport, qidOf(gain), "|1",
                                                      MappingBlockFilter(), true, true),
                 std::bad_function_call);
    EXPECT_THROW(manager().getCtxAndBlkPairsForHierElement(ElementTypeOutport, qidOf(gain), "|1", kAnyContext,
                                                           MappingBlockFilter(), true, true),
                 std::bad_function_call);
    expectRegistrySound("after the failed queries");
}

TEST_F(QueriesScenarioTest, AFilterMaySetMappingsWhileTheQueryRuns) {
    VQBlock& p2 = placePort(ctx->getRootGraph(), "P2");
    mapTo(*obs, p2, gainOutport());
    // The sibling's filter maps both ports elsewhere: the objects the element listed are destroyed
    // while the query still has records to judge.
    int calls = 0;
    const MappingBlockFilter remapping = [&](const std::shared_ptr<MappingBlock>&) {
        if (calls++ == 0) {
            mapTo(*obs, *p, gainBlock());
            mapTo(*obs, p2, gainBlock());
        }
        return true;
    };
    const std::shared_ptr<HierElement> outport = gainOutport();
    EXPECT_EQ(manager()
                  .getMappingBlksMappedToElement(ElementTypeOutport, qidOf(gain), "|1", remapping, true, true)
                  .size(),
              2u)
        << "what the walk reached before the filter ran";
    EXPECT_EQ(calls, 2);
    EXPECT_THAT(blocksMappedTo(outport), IsEmpty());
    EXPECT_THAT(blocksMappedTo(gainBlock()), UnorderedElementsAre(recordOf(p).get(), recordOf(&p2).get()));

    calls = 0;
    mapTo(*obs, *p, outport);
    mapTo(*obs, p2, outport);
    const MappingContextFilter remappingContexts = [&](const std::shared_ptr<MappingContext>&) {
        return remapping(nullptr);
    };
    EXPECT_EQ(manager()
                  .getCtxAndBlkPairsForHierElement(ElementTypeOutport, qidOf(gain), "|1", remappingContexts,
                                                   kAnyBlock, true, true)
                  .size(),
              2u);
    expectRegistrySound("after the filters mapped the ports elsewhere");
}

// ---- Existence -----------------------------------------------------------------------------------

TEST_F(QueriesScenarioTest, ExistenceStopsJudgingAtTheFirstLiveMappingBlock) {
    VQBlock& p2 = placePort(ctx->getRootGraph(), "P2");
    mapTo(*obs2, p2, gainOutport());
    int calls = 0;
    const MappingBlockFilter counting = [&](const std::shared_ptr<MappingBlock>&) { return ++calls > 0; };
    EXPECT_EQ(existsFor(gainOutport(), counting), 2u);
    EXPECT_EQ(calls, 1);

    // Only in the context that maps it.
    EXPECT_EQ(manager().mappingBlkExistsForHierElementInCtx(gainOutport()->getHierElementStr(), obs2,
                                                            kAnyBlock, false, false),
              2u);
    ASSERT_TRUE(host().remove(p2));
    EXPECT_EQ(manager().mappingBlkExistsForHierElementInCtx(gainOutport()->getHierElementStr(), obs2,
                                                            kAnyBlock, false, false),
              0u);
    EXPECT_EQ(manager().mappingBlkExistsForHierElementInCtx(gainOutport()->getHierElementStr(), obs,
                                                            kAnyBlock, false, false),
              2u);
}

// ---- Objects of a context ------------------------------------------------------------------------

TEST_F(QueriesScenarioTest, TheObjectsOfAContextAreNewClonesRegisteredWithTheirElements) {
    const BlkMapEntry* e = entryOf(*obs, *p);
    ASSERT_NE(e, nullptr);
    const std::size_t listedBefore = gainOutport()->getMapObjCache().size();
    {
        auto pairs = manager().getMapBlkAndObjPairsForCtxBlk(obs, false, false);
        ASSERT_EQ(pairs.size(), 1u);
        EXPECT_EQ(pairs[0].first, recordOf(p).get());
        ASSERT_NE(pairs[0].second, nullptr);
        EXPECT_NE(pairs[0].second.get(), e->MapObj);
        EXPECT_EQ(pairs[0].second->getMapObjID(), e->EntryID);
        EXPECT_EQ(firstElementOf(pairs[0].second.get()), gainOutport()->getHierElementStr());
        EXPECT_TRUE(listedBy(gainOutport(), pairs[0].second.get()));
    }
    EXPECT_EQ(gainOutport()->getMapObjCache().size(), listedBefore) << "the caller's clones are gone";
    EXPECT_THAT(manager().getMapBlkAndObjPairsForCtxBlk(gain, true, true), IsEmpty()) << "no context record";
    EXPECT_THAT(manager().getMapBlkAndObjPairsForCtxBlk(nullptr, true, true), IsEmpty());
}

TEST_F(QueriesScenarioTest, TheObjectOfAPairIsItsEntrysOrTheDefaultOfTheBlocksTag) {
    VQBlock& inj = placeContext(top->getRootGraph(), "Inj", "ctx", true);  // maps no observer port
    std::unique_ptr<MappableObject> mapped = manager().getMapObjForMappingCtxAndBlk(obs, qidOf(p));
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(firstElementOf(mapped.get()), gainOutport()->getHierElementStr());
    EXPECT_NE(mapped.get(), entryOf(*obs, *p)->MapObj);

    std::unique_ptr<MappableObject> deflt = manager().getMapObjForMappingCtxAndBlk(&inj, qidOf(p));
    ASSERT_NE(deflt, nullptr);
    EXPECT_EQ(firstElementOf(deflt.get()), "UNK|");
    EXPECT_EQ(deflt->getObjectType(), kObserverObjType);
    EXPECT_EQ(deflt->getMapObjID(), 0u);

    // A QID that no record has: there is no tag to ask.
    EXPECT_EQ(manager().getMapObjForMappingCtxAndBlk(obs, "ctx:77"), nullptr);
    EXPECT_EQ(manager().getMapObjForMappingCtxAndBlk(obs, ""), nullptr);
}

TEST_F(QueriesScenarioTest, TheObjectOfAMappingBlockIsTheOneOfTheContextItsModelIsOpenIn) {
    mapTo(*obs2, *p, gainBlock());
    VQBlock& inj = placeContext(top->getRootGraph(), "Inj", "ctx", true);
    EXPECT_EQ(firstElementOf(manager().getMapObjFromMapBlkWithContext(p).get()), "UNK|") << "standalone";
    ctx->activeContextBlock = obs;
    EXPECT_EQ(firstElementOf(manager().getMapObjFromMapBlkWithContext(p).get()),
              gainOutport()->getHierElementStr());
    ctx->activeContextBlock = obs2;
    EXPECT_EQ(firstElementOf(manager().getMapObjFromMapBlkWithContext(p).get()),
              gainBlock()->getHierElementStr());
    ctx->activeContextBlock = &inj;
    EXPECT_EQ(firstElementOf(manager().getMapObjFromMapBlkWithContext(p).get()), "UNK|");

    // A block without a record: the default of a tag made for its type.
    VQBlock& silent = vqhost::addBlock(ctx->getRootGraph(), VQ_BLOCKTYPE_PLUGIN, "ObserverPort", "Silent");
    unannounced().insert(&silent);
    ASSERT_EQ(recordOf(&silent), nullptr);
    std::unique_ptr<MappableObject> deflt = manager().getMapObjFromMapBlkWithContext(&silent);
    ASSERT_NE(deflt, nullptr);
    EXPECT_EQ(deflt->getObjectType(), kObserverObjType);
    EXPECT_EQ(manager().getMapObjFromMapBlkWithContext(nullptr), nullptr);
}

TEST_F(QueriesScenarioTest, WithoutTheSiblingLibraryTheObjectQueriesAnswerNothing) {
    impl().creator = nullptr;
    vqhost::failLibraryLoad(kBlkMapUtilCoreLibraryName, true);
    VQBlock& untagged = placePort(ctx->getRootGraph(), "Untagged");
    ASSERT_NE(recordOf(&untagged), nullptr);
    EXPECT_EQ(manager().getMapObjForMappingCtxAndBlk(obs, qidOf(&untagged)), nullptr);
    EXPECT_EQ(manager().getMapObjFromMapBlkWithContext(&untagged), nullptr);
    VQBlock& silent = vqhost::addBlock(ctx->getRootGraph(), VQ_BLOCKTYPE_PLUGIN, "ObserverPort", "Silent");
    unannounced().insert(&silent);
    EXPECT_EQ(manager().getMapObjFromMapBlkWithContext(&silent), nullptr);
    // What has an entry still answers it.
    EXPECT_EQ(firstElementOf(manager().getMapObjForMappingCtxAndBlk(obs, qidOf(p)).get()),
              gainOutport()->getHierElementStr());
    vqhost::failLibraryLoad(kBlkMapUtilCoreLibraryName, false);
}

// ---- Setting a mapping ---------------------------------------------------------------------------

TEST_F(QueriesScenarioTest, SettingAMappingKeepsTheEntryAndMarksBothModelsChanged) {
    const BlkMapEntry* e = entryOf(*obs, *p);
    ASSERT_NE(e, nullptr);
    const std::uint32_t id = e->EntryID;
    const MappableObject* saved = e->LastMapObj;
    const std::string savedText = firstElementOf(saved);
    vqhost::clearLogs();

    auto* object = new HierElementObject(kObserverObjType, gainBlock());
    manager().setMappableObjForCtxAndBlkPair(obs, qidOf(p), object, false);
    expectRegistrySound("after the mapping was set");
    e = entryOf(*obs, *p);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->EntryID, id);
    EXPECT_EQ(e->MapObj, object);
    EXPECT_EQ(object->getMapObjID(), id);
    EXPECT_EQ(e->LastMapObj, saved);
    EXPECT_EQ(firstElementOf(e->LastMapObj), savedText) << "counts as unsaved";
    EXPECT_THAT(vqhost::dirtyMarks(), UnorderedElementsAre(ctx, top));
    EXPECT_THAT(vqhost::evalParamsCalls(), ElementsAre(p));

    // Registered with its element: the queries by element see the new mapping at once.
    EXPECT_TRUE(listedBy(gainBlock(), object));
    EXPECT_THAT(blocksMappedTo(gainBlock()), ElementsAre(recordOf(p).get()));
    EXPECT_THAT(blocksMappedTo(gainOutport()), IsEmpty());
    EXPECT_EQ(existsFor(gainBlock()), 2u);
}

TEST_F(QueriesScenarioTest, StoringTheEntrysOwnObjectAgainKeepsIt) {
    const BlkMapEntry* e = entryOf(*obs2, *p);
    ASSERT_NE(e, nullptr);
    MappableObject* own = e->MapObj;  // obs2's default object, registered with nothing yet
    manager().setMappableObjForCtxAndBlkPair(obs2, qidOf(p), own, false);
    expectRegistrySound("after the entry's own object was stored again");
    ASSERT_EQ(entryOf(*obs2, *p), e);
    EXPECT_EQ(e->MapObj, own);
    EXPECT_EQ(firstElementOf(own), "UNK|");
    EXPECT_TRUE(listedBy(HierElement::getDefaultHierElement(), own));
}

TEST_F(QueriesScenarioTest, OutsideACompilationAPairItsContextDoesNotMapGetsNone) {
    VQBlock& inj = placeContext(top->getRootGraph(), "Inj", "ctx", true);
    const auto before = entryObjects();
    vqhost::clearLogs();
    manager().setMappableObjForCtxAndBlkPair(&inj, qidOf(p), new CountedObject(gainBlock()), false);
    EXPECT_EQ(CountedObject::live, 0) << "the object is the registry's, and it destroyed it";
    EXPECT_EQ(entryObjects(), before);
    EXPECT_THAT(vqhost::dirtyMarks(), ElementsAre(top));
    EXPECT_THAT(vqhost::evalParamsCalls(), ElementsAre(p));
}

TEST_F(QueriesScenarioTest, AMappingSetForAPairWithoutAnEntryIsKeptAndSavedLikeAnyOther) {
    registerSaveAndCloseFunctions();
    // A context block placed by the user maps nothing yet; a port added to the context model after
    // the design was last saved has no row in the design's tables.
    VQBlock& obs3 = placeContext(top->getRootGraph(), "Obs3", "ctx");
    ASSERT_EQ(entryOf(obs3, *p), nullptr);
    vqhost::clearLogs();
    mapTo(obs3, *p, gainBlock());
    const BlkMapEntry* e = entryOf(obs3, *p);
    ASSERT_NE(e, nullptr) << "the user's mapping is not dropped";
    EXPECT_EQ(firstElementOf(e->MapObj), gainBlock()->getHierElementStr());
    EXPECT_EQ(firstElementOf(e->LastMapObj), "UNK|") << "unsaved until the context model is saved";
    EXPECT_TRUE(listedBy(gainBlock(), e->MapObj));
    EXPECT_THAT(vqhost::dirtyMarks(), testing::Contains(top));
    EXPECT_THAT(vqhost::evalParamsCalls(), ElementsAre(p));

    ASSERT_EQ(host().save(*top), nullptr);
    ASSERT_EQ(host().save(*ctx), nullptr);
    const std::string qQID = qidOf(&placePort(ctx->getRootGraph(), "Q"));
    ASSERT_EQ(host().save(*ctx), nullptr);
    // Whichever model opens first, the saved mappings come back, and the port the design's tables do
    // not know of is mapped too.
    for (bool contextModelFirst : {false, true}) {
        SCOPED_TRACE(contextModelFirst ? "context model opened first" : "design opened first");
        ASSERT_TRUE(closeAndReopen("top", "ctx", contextModelFirst));
        top = vqBlockDiagramSet::nameToBlockDiagram(vqsvString(u"top"));
        ctx = vqBlockDiagramSet::nameToBlockDiagram(vqsvString(u"ctx"));
        gain = name_to_block(vqsvString(u"G"), top->getRootGraph());
        VQBlock* obs3Back = name_to_block(vqsvString(u"Obs3"), top->getRootGraph());
        cs = static_cast<SubsystemBlock*>(name_to_block(vqsvString(u"CS"), ctx->getRootGraph()));
        p = name_to_block(vqsvString(u"P"), cs->get_subsystem_graph());
        VQBlock* qBack = name_to_block(vqsvString(u"Q"), ctx->getRootGraph());
        ASSERT_TRUE(obs3Back && p && qBack);
        ASSERT_NE(entryOf(*obs3Back, *p), nullptr);
        EXPECT_EQ(firstElementOf(entryOf(*obs3Back, *p)->MapObj), gainBlock()->getHierElementStr());
        ASSERT_NE(entryOf(*obs3Back, *qBack), nullptr);
        EXPECT_EQ(firstElementOf(entryOf(*obs3Back, *qBack)->MapObj), "UNK|");
        EXPECT_EQ(qidOf(qBack), qQID);
    }
    obs = obs2 = nullptr;
    ts = nullptr;
}

TEST_F(QueriesScenarioTest, TheObjectsOfAContextLeaveOutCopiesWaitingOnTheClipboard) {
    host().copy({p});
    ASSERT_NE(clipboardMappingBlock(), nullptr);
    ASSERT_NE(impl().entryTable.findEntry(contextOf(obs), clipboardMappingBlock()), nullptr);
    for (bool includeUnbound : {false, true}) {
        const auto pairs = manager().getMapBlkAndObjPairsForCtxBlk(obs, includeUnbound, true);
        ASSERT_EQ(pairs.size(), 1u);
        EXPECT_EQ(pairs[0].first, recordOf(p).get());
    }
}

TEST_F(QueriesScenarioTest, DuringACompilationThatKeepsMappingsAMissingEntryIsAdded) {
    struct Case {
        const char* name;
        bool compileActive;
        bool diagramCompiled;
        bool keepFlag;
        bool added;
    };
    const Case cases[] = {
        {"compiling the block", true, false, true, true},
        {"its diagram compiled", false, true, true, true},
        {"compiling without the host's flag", true, false, false, false},
        {"the flag alone", false, false, true, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VQBlock& inj = placeContext(top->getRootGraph(), "Inj" + std::to_string(n++), "ctx", true);
        vqhost::setCompileActive(&inj, c.compileActive);
        vqhost::setBdCompiled(top, c.diagramCompiled);
        inj.setHostStateFlags(c.keepFlag ? 0x20u : 0u);
        vqhost::clearLogs();
        auto* object = new CountedObject(gainBlock());
        manager().setMappableObjForCtxAndBlkPair(&inj, qidOf(p), object, false);
        expectRegistrySound("after the mapping was set");
        const BlkMapEntry* e = entryOf(inj, *p);
        EXPECT_EQ(e != nullptr, c.added);
        if (c.added && e) {
            EXPECT_EQ(e->MapObj, object);
            EXPECT_NE(e->LastMapObj, nullptr);
            EXPECT_EQ(firstElementOf(e->LastMapObj), gainBlock()->getHierElementStr());
            EXPECT_FALSE(listedBy(gainBlock(), e->LastMapObj)) << "the snapshot is detached";
            EXPECT_THAT(pairsFor(gainBlock()),
                        testing::Contains(std::make_pair(contextOf(&inj).get(), recordOf(p).get())));
            EXPECT_THAT(vqhost::evalParamsCalls(), IsEmpty()) << "nothing else happens during a compilation";
            EXPECT_THAT(vqhost::dirtyMarks(), IsEmpty());
        } else {
            EXPECT_THAT(vqhost::evalParamsCalls(), ElementsAre(p));
        }
        vqhost::setCompileActive(&inj, false);
        vqhost::setBdCompiled(top, false);
    }
    EXPECT_EQ(CountedObject::live, 2 * 2) << "each added entry holds its object and a snapshot";
}

TEST_F(QueriesScenarioTest, AMappingForAPairTheRegistryCannotStoreIsDroppedAndChangesNothing) {
    host().copy({obs});
    const std::shared_ptr<MappingContext> copy = clipboardContext();
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->rootBD, nullptr);
    struct Case {
        const char* name;
        VQBlock* ctxBlock;
        std::string qid;
    };
    const Case cases[] = {
        {"a block that is no context", gain, qidOf(p)},
        {"no context block", nullptr, qidOf(p)},
        {"a QID without a record", obs, "ctx:77"},
        {"an empty QID", obs, ""},
        {"a context record without a diagram", copy->ctxVQBlk, qidOf(p)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = entryObjects();
        vqhost::clearLogs();
        manager().setMappableObjForCtxAndBlkPair(c.ctxBlock, c.qid, new CountedObject(gainBlock()), false);
        EXPECT_EQ(CountedObject::live, 0);
        EXPECT_EQ(entryObjects(), before);
        EXPECT_THAT(vqhost::dirtyMarks(), IsEmpty());
        EXPECT_THAT(vqhost::evalParamsCalls(), IsEmpty());
        expectRegistrySound("after the refused mapping");
    }
    const auto before = entryObjects();
    manager().setMappableObjForCtxAndBlkPair(obs, qidOf(p), nullptr, false);
    EXPECT_EQ(entryObjects(), before) << "no object: nothing to store";
}

TEST_F(QueriesScenarioTest, AMappingSetThroughTheRegistryFollowsARenumberedQIDSpace) {
    SubsystemBlock& own = host().addSubsystem(top->getRootGraph(), "Own", true, "5");
    VQBlock& inner = vqhost::addBlock(own.get_subsystem_graph(), 1, "Gain", "Inner", "3");
    inner.setNumOutputPorts(1);
    mapTo(*obs, *p, HierOutport::getOrCreateHierOutport(qidOf(&inner), 0));
    ASSERT_EQ(qidOf(&inner), "top:5:3");

    host().renumberQIDSpace(own, "8");
    EXPECT_THAT(
        manager().getMappingBlksMappedToElement(ElementTypeOutport, "top:8:3", "|1", kAnyBlock, false, false),
        ElementsAre(recordOf(p).get()));
    EXPECT_THAT(
        manager().getMappingBlksMappedToElement(ElementTypeOutport, "top:5:3", "|1", kAnyBlock, false, false),
        IsEmpty());
}

}  // namespace
}  // namespace zqk::blkmap::test

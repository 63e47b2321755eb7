// The stand-in sibling core library, loaded from disk as the registry loads it:
// which blocks a context maps, where a context block names its model and stores
// its mapping table, default objects, appearance and signal updates.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/core_tags.hpp"
#include "registry_fixture.hpp"
#include "vq/array.hpp"
#include "vq/builder.hpp"
#include "vq/diagnostic.hpp"
#include "vq/dirty_flag.hpp"
#include "vq/graph.hpp"
#include "zqk/blkmap/block_classification.hpp"
#include "zqk/blkmap/ctx_mdl_pre_load_checker.hpp"
#include "zqk/blkmap/hier_element_object.hpp"
#include "zqk/blkmap/hier_outport.hpp"
#include "zqk/blkmap/map_ctx_blk_addition_checker.hpp"
#include "zqk/blkmap/mdl_ctx_switch_checker.hpp"
#include "zqk/blkmap/qid_utils.hpp"

namespace zqk::blkmap::test {
namespace {

class CoreLibraryTest : public RealCoreTest {
protected:
    std::unique_ptr<MapBlkTag> blkTag(MappingBlockType type) {
        std::unique_ptr<MapBlkTag> t(manager()->createMapBlkTag(type));
        EXPECT_NE(t, nullptr) << vqhost::lastLoaderError();
        return t;
    }
    std::unique_ptr<MapCtxTag> ctxTag(MappingContextType type) {
        std::unique_ptr<MapCtxTag> t(manager()->createMapCtxTag(type));
        EXPECT_NE(t, nullptr) << vqhost::lastLoaderError();
        return t;
    }
};

std::vector<std::string> elementStrs(const MappableObject* obj) {
    std::vector<std::string> out;
    for (const auto& e : obj->getHierElements()) out.push_back(e->getHierElementStr());
    return out;
}

TEST_F(CoreLibraryTest, EachContextMapsItsOwnKindOfMappingBlock) {
    const MappingBlockType blockTypes[] = {MappingBlockNone, MappingBlockObserverPort,
                                           MappingBlockInjectorInport, MappingBlockInjectorOutport,
                                           MappingBlockInjectorSubsystem};
    const struct {
        MappingContextType ctx;
        const char* prm;
        std::vector<bool> accepts;  // per entry of blockTypes
    } cases[] = {
        {MappingContextObserver, core::kObserverModelNamePrm, {false, true, false, false, false}},
        {MappingContextInjector, core::kInjectorModelNamePrm, {false, false, true, true, true}},
        {MappingContextNone, core::kNoContextModelNamePrm, {false, false, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ctx);
        auto tag = ctxTag(c.ctx);
        EXPECT_EQ(tag->getMapCtxType(), c.ctx);
        EXPECT_STREQ(tag->getCtxMdlNamePrmName(), c.prm);
        for (std::size_t i = 0; i < std::size(blockTypes); ++i)
            EXPECT_EQ(tag->acceptsMapBlkType(blockTypes[i]), c.accepts[i]) << blockTypes[i];
    }
}

TEST_F(CoreLibraryTest, EachContextTagBuildsTheLibrarysCheckersForItsOwnType) {
    VQRootBD& top = vqhost::newModel("top");
    SubsystemBlock& sub = vqhost::addSubsystem(top.getRootGraph(), "Sub");
    for (MappingContextType type : {MappingContextObserver, MappingContextInjector}) {
        SCOPED_TRACE(type);
        auto tag = ctxTag(type);
        std::unique_ptr<MapCtxBlkAdditionChecker> add(
            tag->createMapCtxBlkAdditionChecker(sub.get_subsystem_graph()));
        ASSERT_NE(add, nullptr);
        const CheckResult r = add->check();
        std::unique_ptr<vqsvDiagnosticImpl, vqsvDiagnosticDeleter> errors(r.errors);
        ASSERT_EQ(vqsvGetNumItemsInDiagnostic(r.errors), 1u);
        EXPECT_EQ(r.errors->items()[0].getKey(), "CannotAddContextBlockInNonRootGraph");
        EXPECT_EQ(r.errors->items()[0].getArgAsUString(0), sharedutils::GetMappingContextTypeStr(type))
            << "the checker is made for the tag's own type";
        EXPECT_EQ(r.warnings, nullptr);

        std::unique_ptr<CtxMdlPreLoadChecker> preLoad(tag->createCtxMdlPreLoadChecker(nullptr));
        ASSERT_NE(preLoad, nullptr);
        EXPECT_EQ(preLoad->getCtxBd(), nullptr);
        std::unique_ptr<MdlCtxSwitchChecker> sw(tag->createMdlCtxSwitchChecker(nullptr, &top, false));
        EXPECT_NE(sw, nullptr);
    }
}

TEST_F(CoreLibraryTest, AContextRecordReadsItsModelFromTheTagsParameter) {
    VQRootBD& top = vqhost::newModel("top");
    VQBlock& obs = addObserverRef(top.getRootGraph(), "obs", "ctxModel", core::kObserverModelNamePrm);
    VQBlock& inj = vqhost::addBlock(top.getRootGraph(), VQ_BLOCKTYPE_PLUGIN, "InjectorReference", "inj");
    vqhost::setParam(inj, core::kInjectorModelNamePrm, "injModel");
    vqhost::setParam(inj, core::kObserverModelNamePrm, "wrong");
    auto o = impl()->mappingContextPool.createMappingContext(&obs, MappingContextObserver);
    auto i = impl()->mappingContextPool.createMappingContext(&inj, MappingContextInjector);
    EXPECT_EQ(o->ctxMdlName, vqsvString(u"ctxModel"));
    EXPECT_EQ(i->ctxMdlName, vqsvString(u"injModel"));
}

TEST_F(CoreLibraryTest, DefaultObjectsAreFreshObjectsOfTheDefaultElement) {
    auto tag = blkTag(MappingBlockInjectorInport);
    EXPECT_EQ(tag->getMapBlkType(), MappingBlockInjectorInport);
    std::unique_ptr<MappableObject> a(tag->createDefaultMappableObject());
    std::unique_ptr<MappableObject> b(tag->createDefaultMappableObject());
    ASSERT_NE(dynamic_cast<HierElementObject*>(a.get()), nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(elementStrs(a.get()), std::vector<std::string>{"UNK|"});
    EXPECT_EQ(a->getObjectType(), static_cast<MappableObjType>(MappingBlockInjectorInport));
    EXPECT_EQ(a->getMapObjID(), 0u);
    // A new object is registered nowhere.
    EXPECT_EQ(a->getHierElements().front()->getMapObjCache().count(a.get()), 0u);
}

TEST_F(CoreLibraryTest, AnAppearanceRefreshRecoloursTheBlockAndDirtiesItsModel) {
    VQRootBD& ctxMdl = vqhost::newModel("ctxModel");
    VQRootBD& top = vqhost::newModel("top");
    VQBlock& port = addObserverPort(ctxMdl.getRootGraph(), "p");
    VQBlock& obs = addObserverRef(top.getRootGraph(), "obs", "ctxModel", core::kObserverModelNamePrm);
    auto tag = blkTag(MappingBlockObserverPort);

    tag->refreshBlockAppearance(&port);
    ASSERT_NE(vqhost::foregroundColorSetOn(&port), nullptr);
    EXPECT_EQ(vqhost::foregroundColorSetOn(&port)->r, core::kStandaloneColor.r);
    EXPECT_TRUE(ctxMdl.isDirty());
    EXPECT_FALSE(top.isDirty());

    ctxMdl.setDirty(false);
    ctxMdl.activeContextBlock = &obs;
    PreserveBlockDiagramDirtyFlag guard(&ctxMdl);
    guard.enable();
    tag->refreshBlockAppearance(&port);
    guard.disable();
    EXPECT_EQ(vqhost::foregroundColorSetOn(&port)->b, core::kInContextColor.b);
    EXPECT_FALSE(ctxMdl.isDirty());
    ctxMdl.activeContextBlock = nullptr;
}

TEST_F(CoreLibraryTest, ASignalRenameIsWrittenIntoTheMappingBlock) {
    VQRootBD& ctxMdl = vqhost::newModel("ctxModel");
    VQBlock& port = addObserverPort(ctxMdl.getRootGraph(), "p");
    blkTag(MappingBlockObserverPort)
        ->updateForSignalNameChange(&port, vqsvString(u"speed"), vqsvString(u"<speed>"));
    EXPECT_EQ(port.getGrPrmUValue(port.getGrPrmDesc(core::kSignalNamePrm)), u"speed");
    EXPECT_EQ(port.getGrPrmUValue(port.getGrPrmDesc(core::kSignalLabelPrm)), u"<speed>");
}

TEST_F(CoreLibraryTest, TheModelBehindAModelReferenceIsItsModelNameParameter) {
    VQRootBD& top = vqhost::newModel("top");
    ModelRefBlock& ref = vqhost::addModelRef(top.getRootGraph(), "ref", "sub");
    VQBlock& plain = addObserverPort(top.getRootGraph(), "p");
    vqhost::setParam(plain, "ModelName", "sub");
    EXPECT_EQ(manager()->getCompRefBdNameForMdlRefBlk(&ref), vqsvString(u"sub"));
    EXPECT_TRUE(manager()->getCompRefBdNameForMdlRefBlk(&plain).empty());
    EXPECT_TRUE(manager()->getCompRefBdNameForMdlRefBlk(nullptr).empty());
}

// A design model "top" with an observer reference naming the context model "ctxModel", whose two
// ports map to elements of "top".
class StoredTableTest : public CoreLibraryTest {
protected:
    void SetUp() override {
        CoreLibraryTest::SetUp();
        top = &vqhost::newModel("top");
        ctxMdl = &vqhost::newModel("ctxModel");
        obs = &addObserverRef(top->getRootGraph(), "obs", "ctxModel", core::kObserverModelNamePrm);
        VQBlock& gain = vqhost::addBlock(top->getRootGraph(), VQ_BLOCKTYPE_GENERIC, "Gain", "gain");
        gainQID = sharedutils::getBlockFullQID(&gain);
        ports = {sharedutils::getBlockFullQID(&addObserverPort(ctxMdl->getRootGraph(), "p1")),
                 sharedutils::getBlockFullQID(&addObserverPort(ctxMdl->getRootGraph(), "p2"))};
        tag = ctxTag(MappingContextObserver);
    }
    void TearDown() override {
        tag.reset();
        CoreLibraryTest::TearDown();
    }

    // Stores two rows: p1 maps to gain's first outport, p2 to nothing yet; p1's row claims the
    // given mapping-block type.
    void storeTwoRows(MappingBlockType firstType = MappingBlockObserverPort) {
        std::vector<std::shared_ptr<HierElement>> elems = {HierBlock::getOrCreateHierBlock(ports[0]),
                                                           HierBlock::getOrCreateHierBlock(ports[1])};
        HierElementObject mapped(static_cast<MappableObjType>(1),
                                 HierOutport::getOrCreateHierOutport(gainQID, 0));
        HierElementObject unmapped(static_cast<MappableObjType>(1));
        tag->storeMappingTable(obs, {&elems[0], &elems[1]}, {firstType, MappingBlockObserverPort},
                               {&mapped, &unmapped});
    }

    struct Rows {
        std::vector<std::shared_ptr<HierElement>> elements;
        std::vector<MappingBlockType> types;
        std::vector<std::unique_ptr<MappableObject>> objects;
    };
    Rows load(VQBlock* block) {
        Rows rows;
        std::vector<MappableObject*> objs;
        tag->loadMappingTable(block, rows.elements, rows.types, objs);
        for (MappableObject* o : objs) rows.objects.emplace_back(o);
        EXPECT_EQ(rows.elements.size(), rows.types.size());
        EXPECT_EQ(rows.elements.size(), rows.objects.size());
        return rows;
    }
    // The text of field f of row i of the stored table.
    std::string storedText(std::size_t i, int f, int innerField) const {
        const wqArray_tag* t = obs->getUserData(core::kMappingTableKey);
        return wqArrayToString(wqGetFieldByNumber(wqGetFieldByNumber(t, i, f), 0, innerField));
    }

    VQRootBD* top = nullptr;
    VQRootBD* ctxMdl = nullptr;
    VQBlock* obs = nullptr;
    std::string gainQID;
    std::vector<std::string> ports;
    std::unique_ptr<MapCtxTag> tag;
};

TEST_F(StoredTableTest, ATableIsStoredInTheBlockWithoutModelNamesAndReadBack) {
    storeTwoRows();
    const wqArray_tag* stored = obs->getUserData(core::kMappingTableKey);
    ASSERT_TRUE(wqIsStruct(stored));
    EXPECT_EQ(wqGetM(stored), 2u);
    EXPECT_STREQ(wqGetFieldNameByNumber(stored, 0), "MapBlk");
    // Element host-array form with strip: neither the context model's nor the design model's name.
    EXPECT_EQ(storedText(0, 0, 0), "Block");
    EXPECT_EQ(storedText(0, 0, 1), ports[0].substr(ports[0].find(':') + 1));
    EXPECT_EQ(storedText(0, 2, 0), "Outport");
    EXPECT_EQ(storedText(0, 2, 1), gainQID.substr(gainQID.find(':') + 1));
    EXPECT_EQ(storedText(0, 2, 2), "|1");
    EXPECT_EQ(wqGetScalar(wqGetFieldByNumber(stored, 1, 1)), MappingBlockObserverPort);

    Rows rows = load(obs);
    ASSERT_EQ(rows.elements.size(), 2u);
    EXPECT_EQ(rows.elements[0]->getHierElementStr(), "BLK|" + ports[0]);
    EXPECT_EQ(rows.elements[1]->getHierElementStr(), "BLK|" + ports[1]);
    EXPECT_EQ(rows.types,
              (std::vector<MappingBlockType>{MappingBlockObserverPort, MappingBlockObserverPort}));
    EXPECT_EQ(elementStrs(rows.objects[0].get()), std::vector<std::string>{"OPT|" + gainQID + "|1"});
    EXPECT_EQ(elementStrs(rows.objects[1].get()), std::vector<std::string>{"UNK|"});
    EXPECT_EQ(rows.objects[0]->getObjectType(), static_cast<MappableObjType>(1));

    // Every load makes new objects.
    Rows again = load(obs);
    EXPECT_NE(again.objects[0].get(), rows.objects[0].get());
    EXPECT_EQ(again.elements[0], rows.elements[0]);
}

TEST_F(StoredTableTest, ATableFollowsBothModelsWhenTheyAreRenamed) {
    storeTwoRows();
    top->rename(vqsvString(u"top2"));
    vqhost::setParam(*obs, core::kObserverModelNamePrm, "ctx2");
    Rows rows = load(obs);
    ASSERT_EQ(rows.elements.size(), 2u);
    EXPECT_EQ(rows.elements[0]->getHierElementStr(), "BLK|ctx2" + ports[0].substr(ports[0].find(':')));
    EXPECT_EQ(elementStrs(rows.objects[0].get()),
              std::vector<std::string>{"OPT|top2" + gainQID.substr(gainQID.find(':')) + "|1"});
}

// Element strings carry model names as UTF-8, also names beyond ASCII.
TEST_F(StoredTableTest, ATableFollowsADesignModelWithANameBeyondAscii) {
    storeTwoRows();
    for (const std::u16string name : {u"t\u00f4p", u"\u6a21\u578b"}) {
        top->rename(vqsvString(name));
        Rows rows = load(obs);
        ASSERT_EQ(rows.objects.size(), 2u);
        EXPECT_EQ(elementStrs(rows.objects[0].get()),
                  std::vector<std::string>{"OPT|" + xqs::string::cvt_ustring_string(name) +
                                           gainQID.substr(gainQID.find(':')) + "|1"});
    }
}

TEST_F(StoredTableTest, ATableIsSavedWithTheModel) {
    storeTwoRows();
    vqhost::saveModel(top);
    vqhost::closeModel(top);
    obs = nullptr;
    VQRootBD* reloaded = VQRootBD::loadSystem(vqsvString(u"top"));
    ASSERT_NE(reloaded, nullptr);
    VQBlock* obsAgain = name_to_block(vqsvString(u"obs"), reloaded->getRootGraph());
    ASSERT_NE(obsAgain, nullptr);
    Rows rows = load(obsAgain);
    ASSERT_EQ(rows.elements.size(), 2u);
    EXPECT_EQ(elementStrs(rows.objects[0].get()), std::vector<std::string>{"OPT|" + gainQID + "|1"});
}

TEST_F(StoredTableTest, RowsThatNoLongerReadAreLeftOut) {
    storeTwoRows();
    // Row 0 now claims a mapping-block type the library does not know.
    wqArray_tag* stored = const_cast<wqArray_tag*>(obs->getUserData(core::kMappingTableKey));
    wqSetFieldByNumber(stored, 0, 1, wqCreateDoubleScalar(42));
    Rows rows = load(obs);
    ASSERT_EQ(rows.elements.size(), 1u);
    EXPECT_EQ(rows.elements[0]->getHierElementStr(), "BLK|" + ports[1]);

    // A block without a table reads as no rows.
    EXPECT_TRUE(load(&addObserverRef(top->getRootGraph(), "fresh", "ctxModel")).elements.empty());
}

// An object type is an int: the ends of the int range read back, a whole number beyond them names
// no type, and its row is left out.
TEST_F(StoredTableTest, ObjectTypesBeyondTheIntRangeAreLeftOut) {
    const struct {
        double stored;
        bool readsBack;
    } cases[] = {
        {-2147483648.0, true}, {2147483647.0, true}, {-2147483649.0, false},
        {2147483648.0, false}, {-7e20, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        storeTwoRows();
        wqArray_tag* stored = const_cast<wqArray_tag*>(obs->getUserData(core::kMappingTableKey));
        wqSetFieldByNumber(stored, 0, 3, wqCreateDoubleScalar(c.stored));
        Rows rows = load(obs);
        ASSERT_EQ(rows.objects.size(), c.readsBack ? 2u : 1u);
        if (c.readsBack) {
            EXPECT_EQ(rows.objects[0]->getObjectType(), static_cast<MappableObjType>(c.stored));
        }
    }
}

// Every mapping-block type reads back as stored, the first and the last included; a number
// beside the range names no type, and its row is left out.
TEST_F(StoredTableTest, EveryMappingBlockTypeRoundTrips) {
    const struct {
        int stored;
        bool readsBack;
    } cases[] = {
        {MappingBlockNone, false},
        {MappingBlockObserverPort, true},
        {MappingBlockInjectorInport, true},
        {MappingBlockInjectorOutport, true},
        {MappingBlockInjectorSubsystem, true},
        {MappingBlockInjectorSubsystem + 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        storeTwoRows(static_cast<MappingBlockType>(c.stored));
        Rows rows = load(obs);
        std::vector<MappingBlockType> expected{MappingBlockObserverPort};
        if (c.readsBack) expected.insert(expected.begin(), static_cast<MappingBlockType>(c.stored));
        EXPECT_EQ(rows.types, expected);
    }
}

// Storing replaces the block's table and reading leaves it as it is; a table the host cannot build
// in full is not written, and the block keeps the one it had. No host array is left behind.
TEST_F(StoredTableTest, TablesLeaveNoHostArraysBehind) {
    const long atStart = vqhost::liveArrayCount();
    storeTwoRows();
    const long withTable = vqhost::liveArrayCount();
    storeTwoRows();
    EXPECT_EQ(vqhost::liveArrayCount(), withTable);
    load(obs);
    EXPECT_EQ(vqhost::liveArrayCount(), withTable);

    const wqArray_tag* kept = obs->getUserData(core::kMappingTableKey);
    const int madePerStore = static_cast<int>(withTable - atStart);
    ASSERT_GT(madePerStore, 0);
    for (int n = 0; n < madePerStore; ++n) {
        SCOPED_TRACE(n);
        vqhost::failArrayCreationAfter(n);
        storeTwoRows();
        vqhost::clearArrayCreationFailure();
        EXPECT_EQ(obs->getUserData(core::kMappingTableKey), kept);
        EXPECT_EQ(vqhost::liveArrayCount(), withTable);
    }
    EXPECT_EQ(load(obs).elements.size(), 2u);

    vqhost::closeModel(top);
    obs = nullptr;
    EXPECT_EQ(vqhost::liveArrayCount(), atStart);
}

TEST_F(StoredTableTest, StoringAnEmptyTableReplacesTheEarlierOne) {
    storeTwoRows();
    tag->storeMappingTable(obs, {}, {}, {});
    EXPECT_EQ(wqGetM(obs->getUserData(core::kMappingTableKey)), 0u);
    EXPECT_TRUE(load(obs).elements.empty());
}

}  // namespace
}  // namespace zqk::blkmap::test

// What a model's file holds of the block map, through saves and closes in any order: what follows
// the design (a renumbering, a reset model reference) is kept by a context model closed unsaved, a
// port closed unsaved comes back under the QID it was saved with, and a block that takes the QID of
// a discarded one never takes its mappings. Through the host, with the registry checked after every
// step.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/core_tags.hpp"
#include "support/session_scenario.hpp"
#include "vq/block.hpp"
#include "vq/eval.hpp"
#include "vq/graph.hpp"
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

using ::testing::IsEmpty;

class SavedStateScenarioTest : public SessionScenarioTest {
public:
    void SetUp() override {
        SessionScenarioTest::SetUp();
        registerSaveAndCloseFunctions();
        VQRootBD& top = vqhost::newModel("top");
        vqhost::newModel("ctx");
        vqhost::addBlock(top.getRootGraph(), 1, "Gain", "G", "5").setNumOutputPorts(1);
        vqhost::addBlock(top.getRootGraph(), 1, "Gain", "H", "6").setNumOutputPorts(1);
        placeContext(top.getRootGraph(), "Obs", "ctx");
        placeContext(top.getRootGraph(), "Inj", "ctx", true);
        placeObserverPort(model("ctx")->getRootGraph(), "P", "1");
    }
    using SessionScenarioTest::host;
    static VQRootBD* model(const char* name) {
        return vqBlockDiagramSet::nameToBlockDiagram(vqsvStringFrom8(name));
    }
    // The block of that name in the model, looked for in its root graph and one level below.
    static VQBlock* block(const char* mdl, const char* name) {
        const vqGraph* root = model(mdl)->getRootGraph();
        if (VQBlock* b = name_to_block(vqsvStringFrom8(name), root)) return b;
        for (VQBlock* b : root->blocks())
            if (const vqGraph* child = b->getChildGraph())
                if (VQBlock* inner = name_to_block(vqsvStringFrom8(name), child)) return inner;
        return nullptr;
    }
    static std::shared_ptr<HierElement> out(const std::string& blockNodeStr) {
        return HierOutport::getOrCreateHierOutport(blockNodeStr, 0);
    }
    // Sets the mapping as the sibling library's dialog does.
    static void map(const char* ctxBlock, VQBlock* port, const std::shared_ptr<HierElement>& element) {
        BlkMapManager::getInstance()->setMappableObjForCtxAndBlkPair(
            block("top", ctxBlock), sharedutils::getBlockFullQID(port),
            new HierElementObject(static_cast<MappableObjType>(1), element), false);
        expectRegistrySound("after setting a mapping");
    }
    // What the context block maps the port to; "none" without an entry.
    static std::string mapped(const char* ctxBlock, const VQBlock* port) {
        return mappedIn(block("top", ctxBlock), port);
    }
    void save(const char* name) { ASSERT_EQ(host().save(*model(name)), nullptr) << name; }
    void close(const char* name) { ASSERT_TRUE(host().close(*model(name))) << name; }
    void open(const char* name) { ASSERT_NE(host().open(name), nullptr) << name; }
    void saveAll() {
        save("ctx");
        save("top");
    }
};

// ---- What follows the design ---------------------------------------------------------------------

// Mapped and saved, then changed in the design, the design saved, the context model closed unsaved
// and opened again: the mapping is what the design made of it.
struct DesignChange {
    const char* name;
    void (*mapAndSave)(SavedStateScenarioTest&);
    void (*change)(SavedStateScenarioTest&);
    const char* expected;
};
void PrintTo(const DesignChange& c, std::ostream* os) { *os << c.name; }

class DesignChangeTest : public SavedStateScenarioTest, public ::testing::WithParamInterface<DesignChange> {};

TEST_P(DesignChangeTest, SurvivesTheContextModelClosedUnsaved) {
    GetParam().mapAndSave(*this);
    GetParam().change(*this);
    save("top");
    close("ctx");
    open("ctx");
    EXPECT_EQ(mapped("Obs", block("ctx", "P")), GetParam().expected);
    // And so it is in the files.
    saveAll();
    close("ctx");
    close("top");
    open("top");
    open("ctx");
    EXPECT_EQ(mapped("Obs", block("ctx", "P")), GetParam().expected);
}

const DesignChange kDesignChanges[] = {
    {"TheMappedBlockRenumbered",
     [](SavedStateScenarioTest& t) {
         t.map("Obs", t.block("ctx", "P"), t.out("top:5"));
         t.saveAll();
     },
     [](SavedStateScenarioTest& t) { t.host().renumberQIDSpace(*t.block("top", "G"), "18"); },
     "OPT|top:18|1"},
    {"RenumberedWhileAnUnsavedMappingStands",
     [](SavedStateScenarioTest& t) {
         t.map("Obs", t.block("ctx", "P"), t.out("top:5"));
         t.saveAll();
         t.map("Obs", t.block("ctx", "P"), t.out("top:6"));
     },
     [](SavedStateScenarioTest& t) { t.host().renumberQIDSpace(*t.block("top", "G"), "18"); },
     "OPT|top:18|1"},
    {"TheModelReferenceItReachesThroughSetToAnotherModel",
     [](SavedStateScenarioTest& t) {
         t.host().addModelRef(t.model("top")->getRootGraph(), "R", "old", "4");
         t.map("Obs", t.block("ctx", "P"), t.out("top:4|old:2"));
         t.saveAll();
     },
     [](SavedStateScenarioTest& t) { t.host().setParameter(*t.block("top", "R"), "ModelName", "new"); },
     "UNK|"},
};

INSTANTIATE_TEST_SUITE_P(Changes, DesignChangeTest, ::testing::ValuesIn(kDesignChanges),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- A port's own QID ----------------------------------------------------------------------------

TEST_F(SavedStateScenarioTest, ARenumberingOfThePortClosedUnsavedTakesItBackToItsSavedQID) {
    SubsystemBlock& own = host().addSubsystem(model("ctx")->getRootGraph(), "Own", true, "2");
    placeObserverPort(own.get_subsystem_graph(), "Inner", "1");
    map("Obs", block("ctx", "P"), out("top:5"));
    map("Obs", block("ctx", "Inner"), out("top:6"));
    saveAll();
    // The port itself, and the subsystem whose QID space holds the other.
    host().renumberQIDSpace(*block("ctx", "P"), "9");
    host().renumberQIDSpace(*block("ctx", "Own"), "7");
    EXPECT_EQ(sharedutils::getBlockFullQID(block("ctx", "Inner")), "ctx:7:1");
    EXPECT_EQ(mapped("Obs", block("ctx", "P")), "OPT|top:5|1") << "the mapping follows the port";
    close("ctx");
    open("ctx");
    EXPECT_EQ(sharedutils::getBlockFullQID(block("ctx", "P")), "ctx:1");
    EXPECT_EQ(mapped("Obs", block("ctx", "P")), "OPT|top:5|1");
    EXPECT_EQ(mapped("Obs", block("ctx", "Inner")), "OPT|top:6|1");
}

// ---- The QID of a discarded block ----------------------------------------------------------------

TEST_F(SavedStateScenarioTest, ABlockOnTheQIDOfAPortDiscardedUnsavedMapsNothingOfIt) {
    saveAll();
    for (const char* takerType : {"InjectorInport", "ObserverPort"}) {
        SCOPED_TRACE(takerType);
        VQBlock& discarded =
            host().addBlock(model("ctx")->getRootGraph(), VQ_BLOCKTYPE_PLUGIN, "InjectorInport", "N0");
        const std::string id = discarded.getQIDId();
        map("Inj", &discarded, out("top:5"));
        save("top");
        close("ctx");  // N0 was never saved
        open("ctx");
        VQBlock& taker =
            host().addBlock(model("ctx")->getRootGraph(), VQ_BLOCKTYPE_PLUGIN, takerType, "N1", id);
        ASSERT_EQ(taker.getQIDId(), id);
        close("top");
        open("top");
        VQBlock* n1 = block("ctx", "N1");
        if (std::string(takerType) == "ObserverPort") {
            EXPECT_EQ(mapped("Inj", n1), "none") << "an injector context maps no observer port";
            EXPECT_EQ(mapped("Obs", n1), "UNK|");
        } else {
            EXPECT_EQ(mapped("Inj", n1), "UNK|") << "never mapped, it maps nothing of N0";
        }
        ASSERT_TRUE(host().remove(*n1));
        host().destroy(*n1);
    }
}

TEST_F(SavedStateScenarioTest, ABlockOnTheQIDOfAPortDestroyedAndSavedAwayMapsNothingOfIt) {
    SubsystemBlock& own = host().addSubsystem(model("ctx")->getRootGraph(), "Own", true, "2");
    VQBlock& inner = placeObserverPort(own.get_subsystem_graph(), "Inner", "3");
    map("Obs", &inner, out("top:5"));
    saveAll();
    host().destroy(inner);
    save("ctx");  // the file no longer holds it, while the design's file still has its rows
    close("ctx");
    for (bool contextModelFirst : {false, true}) {
        SCOPED_TRACE(contextModelFirst ? "context model opened first" : "design opened first");
        ASSERT_TRUE(closeAndReopen("top", "ctx", contextModelFirst));
        auto* ownBack = static_cast<SubsystemBlock*>(block("ctx", "Own"));
        VQBlock& taker = placeObserverPort(ownBack->get_subsystem_graph(), "Taker", "3");
        ASSERT_EQ(sharedutils::getBlockFullQID(&taker), "ctx:2:3");
        EXPECT_EQ(mapped("Obs", &taker), "UNK|") << "placed by the user, it starts from the default";
        close("ctx");
        open("ctx");
        EXPECT_THAT(impl().mappingBlockPool.byHierElementStr("BLK|ctx:2:3"), IsEmpty())
            << "nothing waits for the destroyed port";
    }
}

TEST_F(SavedStateScenarioTest, AStoredRowMapsOnlyABlockOfItsOwnType) {
    // Tables from another session's files: a row of an injector inport on the QID the observer port
    // P has now, in both contexts of the design.
    std::shared_ptr<HierElement> row = HierBlock::getOrCreateHierBlock("ctx:1");
    HierElementObject object(static_cast<MappableObjType>(1), out("top:5"));
    for (const char* name : {"Obs", "Inj"}) {
        std::unique_ptr<MapCtxTag> tag(
            impl().createMapCtxTag(contextOf(block("top", name))->getMapCtxType()));
        ASSERT_NE(tag, nullptr);
        tag->storeMappingTable(block("top", name), {&row}, {MappingBlockInjectorInport}, {&object});
    }
    row.reset();
    vqhost::saveModel(model("top"));
    expectRegistrySound("after writing the other session's tables");
    save("ctx");
    for (bool contextModelFirst : {true, false}) {
        SCOPED_TRACE(contextModelFirst ? "context model opened first" : "design opened first");
        ASSERT_TRUE(closeAndReopen("top", "ctx", contextModelFirst));
        EXPECT_EQ(mapped("Inj", block("ctx", "P")), "none") << "an injector context maps no observer port";
        EXPECT_EQ(mapped("Obs", block("ctx", "P")), "UNK|") << "the row is no observer port's";
    }
    // A model load forgets the copies of the operation before; a row of a third type, read while
    // P's copy is paired with it (a context that comes with a library link, say), leaves the pair.
    VQBlock& copy = host().customClone(*block("ctx", "P"), model("ctx")->getRootGraph());
    const auto pairedWithP = [&] {
        const auto it = impl().blkCloneMap.find(&copy);
        return it != impl().blkCloneMap.end() && it->second == block("ctx", "P");
    };
    ASSERT_TRUE(pairedWithP());
    EXPECT_EQ(impl().recordOfStoredRow(nullptr, HierBlock::getOrCreateHierBlock("ctx:1"),
                                       MappingBlockInjectorOutport),
              nullptr);
    EXPECT_TRUE(pairedWithP());
    expectRegistrySound("after reading the row");
    host().destroy(copy);
}

TEST_F(SavedStateScenarioTest, APortRemovedBeforeASaveUnderANewNameIsNotInTheNewFile) {
    map("Obs", block("ctx", "P"), out("top:5"));
    saveAll();
    ASSERT_TRUE(host().remove(*block("ctx", "P")));
    ASSERT_EQ(host().saveAs(*model("ctx"), "ctx2"), nullptr);
    for (const auto& r : impl().mappingBlockPool.byHierElementStr("BLK|ctx2:1"))
        EXPECT_FALSE(r->saved) << "the new file lacks the removed port";
    close("ctx2");
    EXPECT_THAT(impl().mappingBlockPool.byHierElementStr("BLK|ctx2:1"), IsEmpty())
        << "nothing waits for a port the file lacks";
}

TEST_F(SavedStateScenarioTest, ASaveUnderANewNameKeepsTheCopyPairsOfTheSavedBlocks) {
    saveAll();
    VQBlock& copy = host().customClone(*block("ctx", "P"), model("ctx")->getRootGraph());
    const auto pairedWithP = [&] {
        const auto it = impl().blkCloneMap.find(&copy);
        return it != impl().blkCloneMap.end() && it->second == block("ctx2", "P");
    };
    ASSERT_EQ(host().saveAs(*model("ctx"), "ctx2"), nullptr);
    EXPECT_TRUE(pairedWithP()) << "the old name's records go, the blocks stay";
}

TEST_F(SavedStateScenarioTest, AModelSavedOverTheFileOfAContextModelTakesNoneOfItsMappings) {
    map("Obs", block("ctx", "P"), out("top:5"));
    saveAll();
    close("ctx");
    // Another model, whose port has the QID P had, is saved under the context model's name.
    VQRootBD& other = vqhost::newModel("other");
    placeObserverPort(other.getRootGraph(), "B", "1");
    ASSERT_EQ(host().saveAs(other, "ctx"), nullptr);
    EXPECT_EQ(mapped("Obs", block("ctx", "B")), "UNK|");
    save("top");
    close("ctx");
    close("top");
    open("top");
    open("ctx");
    EXPECT_EQ(mapped("Obs", block("ctx", "B")), "UNK|");
}

TEST_F(SavedStateScenarioTest, ADragCopyOnTheQIDOfADestroyedPortTakesItsSourcesMappings) {
    // The source lies in a QID space of its own; dragged into the model's, its copy keeps its
    // identifier, which the destroyed port had.
    SubsystemBlock& own = host().addSubsystem(model("ctx")->getRootGraph(), "Own", true, "2");
    VQBlock& source = placeObserverPort(own.get_subsystem_graph(), "Q", "1");
    map("Obs", block("ctx", "P"), out("top:5"));
    map("Obs", &source, out("top:6"));
    saveAll();
    host().destroy(*block("ctx", "P"));
    VQBlock& copy = host().dragCopy(source, model("ctx")->getRootGraph());
    ASSERT_EQ(sharedutils::getBlockFullQID(&copy), "ctx:1");
    EXPECT_EQ(mapped("Obs", &copy), "OPT|top:6|1");
}

}  // namespace
}  // namespace zqk::blkmap::test

// Models opened, QID spaces renumbered, parameters and signals changed, links broken and
// references instantiated, through the host, with the registry checked after every step.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/core_tags.hpp"
#include "support/session_scenario.hpp"
#include "vq/block.hpp"
#include "vq/eval.hpp"
#include "vq/graph.hpp"
#include "vq/port.hpp"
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

class ModelEventsScenarioTest : public SessionScenarioTest {
protected:
    void SetUp() override {
        SessionScenarioTest::SetUp();
        top = &vqhost::newModel("top");
        ctx = &vqhost::newModel("ctx");
        gain = &vqhost::addBlock(top->getRootGraph(), 1, "Gain", "G");
        gain->setNumOutputPorts(1);
    }
    // The first element of the current object of every entry of the context, in order.
    static std::vector<std::string> mappedTo(const std::shared_ptr<MappingContext>& c) {
        std::vector<std::string> out;
        for (const BlkMapEntry& e : impl().entryTable.entriesOfContext(c))
            out.push_back(e.MapObj->getNumHierElements() ? e.MapObj->getHierElement(0)->getHierElementStr()
                                                         : "-");
        return out;
    }
    static std::vector<std::string> recordStrings(const std::shared_ptr<MappingContext>& c) {
        std::vector<std::string> out;
        for (const BlkMapEntry& e : impl().entryTable.entriesOfContext(c))
            out.push_back(e.MapBlk.lock()->getHierElementStr());
        return out;
    }
    std::shared_ptr<HierElement> gainOutport() const {
        return HierOutport::getOrCreateHierOutport(sharedutils::getBlockFullQID(gain), 0);
    }
    // Stores rows naming the elements in the context block, all mapped to the gain's outport.
    void storeRows(VQBlock& ctxBlock, const std::vector<std::string>& blockNodeStrs) {
        std::vector<std::shared_ptr<HierElement>> elements;
        std::vector<std::unique_ptr<HierElementObject>> objects;
        std::vector<const std::shared_ptr<HierElement>*> elementRefs;
        std::vector<MappableObject*> objectRefs;
        for (const auto& s : blockNodeStrs) {
            elements.push_back(HierBlock::getOrCreateHierBlock(s));
            objects.push_back(
                std::make_unique<HierElementObject>(static_cast<MappableObjType>(1), gainOutport()));
        }
        for (std::size_t i = 0; i < elements.size(); ++i) {
            elementRefs.push_back(&elements[i]);
            objectRefs.push_back(objects[i].get());
        }
        std::unique_ptr<MapCtxTag> tag(impl().createMapCtxTag(MappingContextObserver));
        ASSERT_NE(tag, nullptr);
        tag->storeMappingTable(&ctxBlock, elementRefs,
                               std::vector<MappingBlockType>(elements.size(), MappingBlockObserverPort),
                               objectRefs);
    }

    VQRootBD* top = nullptr;
    VQRootBD* ctx = nullptr;
    VQBlock* gain = nullptr;
};

TEST_F(ModelEventsScenarioTest, OpeningAContextModelBindsWhatItsTablesWaitFor) {
    VQBlock& p = vqhost::addBlock(ctx->getRootGraph(), VQ_BLOCKTYPE_PLUGIN, "ObserverPort", "P", "1");
    vqhost::addSubsystem(ctx->getRootGraph(), "Own", true, "5");
    VQBlock& obs = vqhost::addBlock(top->getRootGraph(), VQ_BLOCKTYPE_PLUGIN, "ObserverReference", "Obs");
    vqhost::setParam(obs, core::kObserverModelNamePrm, "ctx");
    (void)p;
    // P is there; ctx:99 lies directly in the model and is gone; ctx:5:3 lies in a block with a QID
    // space of its own and may still come with it.
    storeRows(obs, {"ctx:1", "ctx:99", "ctx:5:3"});
    vqhost::saveModel(top);
    vqhost::saveModel(ctx);
    vqhost::closeModel(ctx);
    vqhost::closeModel(top);
    top = ctx = nullptr;
    gain = nullptr;

    top = host().open("top");
    ASSERT_NE(top, nullptr);
    VQBlock* obsBack = name_to_block(vqsvString(u"Obs"), top->getRootGraph());
    auto context = contextOf(obsBack);
    ASSERT_NE(context, nullptr);
    EXPECT_THAT(recordStrings(context), ElementsAre("BLK|ctx:1", "BLK|ctx:99", "BLK|ctx:5:3"));
    for (const auto& r : impl().mappingBlockPool.records())
        EXPECT_EQ(r->mapVQBlk, nullptr) << r->getHierElementStr();

    ctx = host().open("ctx");
    ASSERT_NE(ctx, nullptr);
    VQBlock* pBack = name_to_block(vqsvString(u"P"), ctx->getRootGraph());
    ASSERT_NE(recordOf(pBack), nullptr);
    EXPECT_TRUE(recordOf(pBack)->saved);
    EXPECT_THAT(recordStrings(context), ElementsAre("BLK|ctx:1", "BLK|ctx:5:3"));
}

TEST_F(ModelEventsScenarioTest, RenumberingAQIDSpaceReKeysRecordsAndDropsTheOldNodes) {
    VQBlock& obs = placeContext(top->getRootGraph(), "Obs", "ctx");
    SubsystemBlock& own = host().addSubsystem(ctx->getRootGraph(), "Own", true, "5");
    VQBlock& p = host().addBlock(own.get_subsystem_graph(), VQ_BLOCKTYPE_PLUGIN, "ObserverPort", "P", "3");
    ASSERT_EQ(sharedutils::getBlockFullQID(&p), "ctx:5:3");
    mapTo(obs, p, gainOutport());
    auto record = recordOf(&p);

    host().renumberQIDSpace(own, "8");
    EXPECT_EQ(record->getHierElementStr(), "BLK|ctx:8:3");
    EXPECT_EQ(record->mapVQBlk, &p);
    EXPECT_EQ(impl().blockNodePool.findByNodeStr("ctx:5"), nullptr) << "the old nodes leave the pool";
    EXPECT_EQ(impl().blockNodePool.findByNodeStr("ctx:5:3"), nullptr);
    EXPECT_NE(impl().blockNodePool.findByNodeStr("ctx:8:3"), nullptr);
    EXPECT_THAT(mappedTo(contextOf(&obs)), ElementsAre(gainOutport()->getHierElementStr()));

    // A string no node has changes nothing and makes nothing.
    const std::size_t nodes = impl().blockNodePool.size();
    EXPECT_EQ(impl().blockQIDChanged(&own, "nowhere:1", "nowhere:2"), nullptr);
    EXPECT_EQ(impl().blockNodePool.size(), nodes);
}

TEST_F(ModelEventsScenarioTest, ANewModelNameResetsWhatReachedThroughTheReferenceAndWarnsOnce) {
    VQBlock& obs = placeContext(top->getRootGraph(), "Obs", "ctx");
    ModelRefBlock& ref = vqhost::addModelRef(top->getRootGraph(), "Ref", "old", "4");
    vqhost::setParam(ref, "ModelName", "old");
    VQBlock& through = host().addBlock(ctx->getRootGraph(), VQ_BLOCKTYPE_PLUGIN, "ObserverPort", "Through");
    VQBlock& itself = host().addBlock(ctx->getRootGraph(), VQ_BLOCKTYPE_PLUGIN, "ObserverPort", "Itself");
    mapTo(obs, through, HierOutport::getOrCreateHierOutport("top:4|old:2", 0));
    mapTo(obs, itself, HierBlock::getOrCreateHierBlock("top:4"));

    host().setParameter(ref, "ModelNameSuffix", "x");
    EXPECT_TRUE(vqhost::warningLog().empty()) << "a name that merely begins with ModelName";
    host().setParameter(ref, "ModelName", "new");
    ASSERT_EQ(vqhost::warningLog().size(), 1u);
    const mirel_core::BaseMsgID& warning = vqhost::warningLog()[0].at(0);
    EXPECT_EQ(warning.getKey(), "MapBlkResetFromModelRefChange");
    EXPECT_EQ(warning.getArgAsUString(0), ref.getFullPath(false));
    EXPECT_THAT(mappedTo(contextOf(&obs)), UnorderedElementsAre("UNK|", "BLK|top:4"));
    EXPECT_EQ(recordOf(&through)->getHierElementStr(),
              sharedutils::getBlockFullQID(&through).insert(0, "BLK|"))
        << "no record is ever named UNK|";

    vqhost::clearWarningLog();
    host().setParameter(ref, "ModelName", "newer");
    EXPECT_TRUE(vqhost::warningLog().empty()) << "nothing reached through it any more";
}

TEST_F(ModelEventsScenarioTest, ANewContextModelNameClosesDialogsAndMapsTheNewModelsPorts) {
    VQBlock& obs = placeContext(top->getRootGraph(), "Obs", "ctx");
    VQBlock& p = host().addBlock(ctx->getRootGraph(), VQ_BLOCKTYPE_PLUGIN, "ObserverPort", "P");
    mapTo(obs, p, gainOutport());
    VQRootBD& ctx2 = vqhost::newModel("ctx2");
    VQBlock& live = host().addBlock(ctx2.getRootGraph(), VQ_BLOCKTYPE_PLUGIN, "ObserverPort", "Live");
    VQBlock& removed = host().addBlock(ctx2.getRootGraph(), VQ_BLOCKTYPE_PLUGIN, "ObserverPort", "Removed");
    const std::string removedQID = sharedutils::getBlockFullQID(&removed);
    ASSERT_TRUE(host().remove(removed));
    std::vector<double> closed;
    vqhost::registerFunction(
        "Vornix.zqkblkmap.internal.closeDialogForCtxBlk",
        [&](int, wqArray_tag**, int nrhs, wqArray_tag* const* prhs) -> vqsvDiagnosticImpl* {
            if (nrhs == 1) closed.push_back(wqGetPr(prhs[0])[0]);
            return nullptr;
        });

    host().setParameter(obs, core::kObserverModelNamePrm, "ctx2");
    EXPECT_THAT(closed, ElementsAre(obs.getHandle()));
    auto context = contextOf(&obs);
    EXPECT_EQ(context->ctxMdlName, vqsvString(u"ctx2"));
    EXPECT_THAT(recordStrings(context),
                UnorderedElementsAre("BLK|" + sharedutils::getBlockFullQID(&live), "BLK|" + removedQID))
        << "deleted ones too: they may come back";
    EXPECT_THAT(mappedTo(context), ElementsAre("UNK|", "UNK|"));

    // A model that is not loaded leaves the context without mappings; a failing dialog close is
    // answered, and the change goes ahead.
    vqhost::registerFunction("Vornix.zqkblkmap.internal.closeDialogForCtxBlk",
                             [](int, wqArray_tag**, int, wqArray_tag* const*) -> vqsvDiagnosticImpl* {
                                 return vqsvCreateDiagnostic(mirel_core::BaseMsgID("Test", "NoClose"), "");
                             });
    vqhost::clearWarningLog();
    host().setParameter(obs, core::kObserverModelNamePrm, "notLoaded");
    EXPECT_THAT(recordStrings(contextOf(&obs)), IsEmpty());
    EXPECT_EQ(contextOf(&obs)->ctxMdlName, vqsvString(u"notLoaded"));
    ASSERT_EQ(vqhost::warningLog().size(), 1u) << "the host shows what the hook answered";
    EXPECT_EQ(vqhost::warningLog()[0].at(0).getKey(), "NoClose");
    vqhost::unregisterFunction("Vornix.zqkblkmap.internal.closeDialogForCtxBlk");
}

TEST_F(ModelEventsScenarioTest, AWarningAnsweredToADirectCallNeverHidesALaterFailure) {
    VQBlock& obs = placeContext(top->getRootGraph(), "Obs", "ctx");
    ModelRefBlock& ref = vqhost::addModelRef(top->getRootGraph(), "Ref", "old", "4");
    VQBlock& through = placeObserverPort(ctx->getRootGraph(), "Through");
    mapTo(obs, through, HierOutport::getOrCreateHierOutport("top:4|old:2", 0));

    // The caller of the manager owns the warning it is answered. Whatever it does with it, a
    // diagnostic made later at that address is another one: here the failure of a dialog close is
    // that very object, handed on, as a diagnostic made where a destroyed one lay would be.
    vqhost::setParam(ref, "ModelName", "new");
    vqsvDiagnosticImpl* warning = BlkMapManager::getInstance()->BlockParamChanged(
        top, &ref, const_cast<VQPrmDesc*>(ref.getGrPrmDesc("ModelName")));
    ASSERT_NE(warning, nullptr);
    vqhost::registerFunction("Vornix.zqkblkmap.internal.closeDialogForCtxBlk",
                             [&warning](int, wqArray_tag**, int, wqArray_tag* const*) -> vqsvDiagnosticImpl* {
                                 return std::exchange(warning, nullptr);
                             });
    vqhost::clearWarningLog();
    host().setParameter(obs, core::kObserverModelNamePrm, "elsewhere");
    ASSERT_EQ(vqhost::warningLog().size(), 1u) << "a failed dialog close is not passed off as success";
    EXPECT_EQ(vqhost::warningLog()[0].at(0).getKey(), "MapBlkResetFromModelRefChange");
    vqhost::unregisterFunction("Vornix.zqkblkmap.internal.closeDialogForCtxBlk");
}

TEST_F(ModelEventsScenarioTest, SignalChangesReachOnlyBoundLiveMappingBlocks) {
    VQBlock& obs = placeContext(top->getRootGraph(), "Obs", "ctx");
    VQBlock& bound = host().addBlock(ctx->getRootGraph(), VQ_BLOCKTYPE_PLUGIN, "ObserverPort", "Bound");
    VQBlock& removed = host().addBlock(ctx->getRootGraph(), VQ_BLOCKTYPE_PLUGIN, "ObserverPort", "Removed");
    VQBlock& destroyed =
        host().addBlock(ctx->getRootGraph(), VQ_BLOCKTYPE_PLUGIN, "ObserverPort", "Destroyed");
    for (VQBlock* b : {&bound, &removed, &destroyed}) mapTo(obs, *b, gainOutport());
    host().remove(removed);
    host().remove(destroyed);
    host().destroy(destroyed);

    host().setSignalName(*gain->getOutputPort(0), "speed");
    host().setSignalLabel(*gain->getOutputPort(0), "v");
    auto param = [](const VQBlock& b, const char* name) {
        return std::u16string(b.getGrPrmUValue(b.getGrPrmDesc(name)));
    };
    EXPECT_EQ(param(bound, core::kSignalNamePrm), u"speed");
    EXPECT_EQ(param(bound, core::kSignalLabelPrm), u"v");
    EXPECT_EQ(param(removed, core::kSignalNamePrm), u"");

    // A port whose flag says its owner is not a block is not a signal of that block.
    vqPort* port = gain->getOutputPort(0);
    port->setFlags(0);
    const std::size_t nodes = impl().blockNodePool.size();
    host().setSignalName(*port, "other");
    EXPECT_EQ(param(bound, core::kSignalNamePrm), u"speed");
    EXPECT_EQ(impl().blockNodePool.size(), nodes) << "a signal change makes no node";
}

TEST_F(ModelEventsScenarioTest, BrokenLinksAndInstantiatedReferencesBringTheirBlocksIn) {
    placeContext(top->getRootGraph(), "Obs", "ctx");
    VQRootBD& lib = vqhost::newModel("lib", VQ_BD_LIBRARY);
    SubsystemBlock& libBlock = vqhost::addSubsystem(lib.getRootGraph(), "Ref");
    vqhost::addBlock(libBlock.get_subsystem_graph(), VQ_BLOCKTYPE_PLUGIN, "ObserverPort", "Inner", "7");
    vqhost::addBlock(libBlock.get_subsystem_graph(), 1, "Gain", "Plain", "8");

    SubsystemBlock& ref = vqhost::addSubsystem(ctx->getRootGraph(), "R");
    vqhost::linkToLibrary(ref, "lib/Ref");
    host().instantiateReference(ref);
    const auto inner = vqgg::blocksOf(ref.get_subsystem_graph(), vqgg::IterationStyle::Direct);
    ASSERT_EQ(inner.size(), 2u);
    auto record = recordOf(inner[0]);
    ASSERT_NE(record, nullptr) << "a reference brings its mapping blocks in";
    EXPECT_EQ(impl().entryTable.entriesOfMappingBlock(record).empty(), false);

    SubsystemBlock& linked = vqhost::addSubsystem(ctx->getRootGraph(), "L");
    VQBlock& port = vqhost::addBlock(linked.get_subsystem_graph(), VQ_BLOCKTYPE_PLUGIN, "ObserverPort", "LP");
    vqhost::linkToLibrary(linked, "lib/Ref");
    impl().blockCloned(gain, &port);
    host().breakLibraryLink(linked);
    EXPECT_NE(recordOf(&port), nullptr) << "a broken link leaves its blocks in the model";
    EXPECT_TRUE(impl().blkCloneMap.empty());
    VQBlock& plain = vqhost::addBlock(ctx->getRootGraph(), 1, "Gain", "NotASubsystem");
    impl().blockCloned(gain, &plain);
    host().breakLibraryLink(plain);
    EXPECT_TRUE(impl().blkCloneMap.empty());
}

TEST_F(ModelEventsScenarioTest, AReinstantiatedReferenceHandsItsNodesToTheNewContents) {
    VQBlock& obs = placeContext(top->getRootGraph(), "Obs", "ctx");
    VQRootBD& lib = vqhost::newModel("lib", VQ_BD_LIBRARY);
    SubsystemBlock& libBlock = vqhost::addSubsystem(lib.getRootGraph(), "Ref");
    vqhost::addBlock(libBlock.get_subsystem_graph(), 1, "Gain", "Inner", "8").setNumOutputPorts(1);
    SubsystemBlock& ref = vqhost::addSubsystem(ctx->getRootGraph(), "R", false, "2");
    vqhost::linkToLibrary(ref, "lib/Ref");
    host().instantiateReference(ref);
    VQBlock& p = host().addBlock(ctx->getRootGraph(), VQ_BLOCKTYPE_PLUGIN, "ObserverPort", "P");
    // Mapped to the output of the block inside the reference; the reference itself is mapped too.
    mapTo(obs, p, HierOutport::getOrCreateHierOutport("ctx:8", 0));
    auto refElement = HierBlock::getOrCreateHierBlock("ctx:2");

    host().reinstantiateReference(ref);
    const auto inner = vqgg::blocksOf(ref.get_subsystem_graph(), vqgg::IterationStyle::Direct);
    ASSERT_EQ(inner.size(), 1u);
    auto node = impl().blockNodePool.findByNodeStr("ctx:8");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getVQObj(), inner[0]) << "found again by its QID";
    EXPECT_FALSE(node->isDeleted());
    EXPECT_THAT(mappedTo(contextOf(&obs)), ElementsAre("OPT|ctx:8|1"));
}

}  // namespace
}  // namespace zqk::blkmap::test

// What a user sees of the registry through the host where a slip in one handler would go unnoticed
// elsewhere: a redraw that must not count as an edit, an old element that must let go of what
// moved on, stored rows and snapshots that must outlive a closed or renamed model, a refusal that
// must name what it refuses, and the warnings and failures of a switch out of a context at close,
// shown once and destroyed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/core_tags.hpp"
#include "sibling_double.hpp"
#include "support/session_scenario.hpp"
#include "vq/array.hpp"
#include "vq/block.hpp"
#include "vq/builder.hpp"
#include "vq/diagnostic.hpp"
#include "vq/eval.hpp"
#include "vq/graph.hpp"
#include "zqk/blkmap/blkmap_manager.hpp"
#include "zqk/blkmap/hier_outport.hpp"
#include "zqk/blkmap/mapping_block.hpp"
#include "zqk/blkmap/mapping_context.hpp"
#include "zqk/blkmap/mdl_ctx_switch_checker.hpp"
#include "zqk/blkmap/qid_utils.hpp"

namespace zqk::blkmap::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

const char* const kCloseDialog = "Vornix.zqkblkmap.internal.closeDialogForCtxBlk";

const MappingBlockFilter kAnyBlock = [](const std::shared_ptr<MappingBlock>&) { return true; };

bool sameColour(const VQColor& a, const VQColor& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

std::vector<std::string> warningKeys() {
    std::vector<std::string> keys;
    for (const auto& entry : vqhost::warningLog())
        for (const auto& item : entry) keys.push_back(item.getKey());
    return keys;
}

// A design model "top" with a gain G (QID 1, two outputs) and a context model "ctx"; the host's
// language answers the functions a save or close calls.
class GuardedBehavioursScenarioTest : public SessionScenarioTest {
protected:
    void SetUp() override {
        SessionScenarioTest::SetUp();
        top = &vqhost::newModel("top");
        ctx = &vqhost::newModel("ctx");
        vqhost::addBlock(top->getRootGraph(), 1, "Gain", "G", "1").setNumOutputPorts(2);
        registerSaveAndCloseFunctions();
    }
    void TearDown() override {
        vqhost::clearFunctions();
        SessionScenarioTest::TearDown();
    }

    std::shared_ptr<HierElement> gainOut(int i) const {
        return HierOutport::getOrCreateHierOutport(sharedutils::getBlockFullQID(blockNamed(top, "G")), i);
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
    // Opens the context model in the context of the block, as the block's dialog does.
    void openInContext(VQBlock& ctxBlock) {
        vqhost::DiagnosticPtr d(
            BlkMapManager::getInstance()->convertStandaloneMdlToContexted(ctx, &ctxBlock));
        EXPECT_EQ(d, nullptr);
        ASSERT_EQ(ctx->activeContextBlock, &ctxBlock);
        expectRegistrySound("after opening the context model in a context");
    }
    void closeContextModel() {
        ASSERT_TRUE(host().close(*ctx));
        ctx = nullptr;
    }

    VQRootBD* top = nullptr;
    VQRootBD* ctx = nullptr;
};

// A bulk add redraws a mapping block only while its model is open in a context, and that redraw is
// no edit of the model; a mapping block the user places is one.
TEST_F(GuardedBehavioursScenarioTest, OnlyASingleAddMarksAModelOpenInAContextChanged) {
    VQRootBD& lib = vqhost::newModel("lib", VQ_BD_LIBRARY);
    SubsystemBlock& libBlock = vqhost::addSubsystem(lib.getRootGraph(), "Ref");
    vqhost::addBlock(libBlock.get_subsystem_graph(), VQ_BLOCKTYPE_PLUGIN, "ObserverPort", "Inner", "7");
    SubsystemBlock& ref = vqhost::addSubsystem(ctx->getRootGraph(), "R");
    vqhost::linkToLibrary(ref, "lib/Ref");
    VQBlock& obs = placeContext(top->getRootGraph(), "Obs", "ctx");
    openInContext(obs);

    struct Case {
        const char* name;
        std::function<VQBlock*()> add;
        bool marksChanged;
    };
    const Case cases[] = {
        {"a reference instantiated with a port inside",
         [&] {
             host().instantiateReference(ref);
             const auto inner = vqgg::blocksOf(ref.get_subsystem_graph(), vqgg::IterationStyle::Direct);
             return inner.empty() ? nullptr : inner[0];
         },
         false},
        {"a port placed", [&] { return &placeObserverPort(ctx->getRootGraph(), "P"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ctx->setDirty(false);
        vqhost::clearLogs();
        VQBlock* added = c.add();
        ASSERT_NE(added, nullptr);
        ASSERT_NE(recordOf(added), nullptr);
        const VQColor* drawn = vqhost::foregroundColorSetOn(added);
        ASSERT_NE(drawn, nullptr) << "the block was not redrawn";
        EXPECT_TRUE(sameColour(*drawn, core::kInContextColor));
        EXPECT_EQ(ctx->isDirty(), c.marksChanged);
    }
}

// A saved snapshot keeps the old element alive after a renumbering; it must no longer list the
// object that moved to the new element.
TEST_F(GuardedBehavioursScenarioTest, AfterARenumberingOnlyTheNewElementListsWhatMovedToIt) {
    SubsystemBlock& own = host().addSubsystem(top->getRootGraph(), "Own", true, "5");
    VQBlock& inner = vqhost::addBlock(own.get_subsystem_graph(), 1, "Gain", "Inner", "3");
    inner.setNumOutputPorts(1);
    ASSERT_EQ(sharedutils::getBlockFullQID(&inner), "top:5:3");
    VQBlock& obs = placeContext(top->getRootGraph(), "Obs", "ctx");
    VQBlock& p = placeObserverPort(ctx->getRootGraph(), "P");
    mapTo(obs, p, HierOutport::getOrCreateHierOutport("top:5:3", 0));
    ASSERT_EQ(host().save(*ctx), nullptr);

    host().renumberQIDSpace(own, "8");
    BlkMapManager& manager = *BlkMapManager::getInstance();
    EXPECT_THAT(
        manager.getMappingBlksMappedToElement(ElementTypeOutport, "top:5:3", "|1", kAnyBlock, false, false),
        IsEmpty());
    EXPECT_THAT(
        manager.getMappingBlksMappedToElement(ElementTypeOutport, "top:8:3", "|1", kAnyBlock, false, false),
        ElementsAre(recordOf(&p).get()));
}

// While the context model is closed its mapping blocks are deleted records; their rows are all the
// design model's file has of them.
TEST_F(GuardedBehavioursScenarioTest, ADesignSavedWhileItsContextModelIsClosedKeepsTheStoredRows) {
    VQBlock& obs = placeContext(top->getRootGraph(), "Obs", "ctx");
    VQBlock& p = placeObserverPort(ctx->getRootGraph(), "P", "1");
    mapTo(obs, p, gainOut(0));
    ASSERT_EQ(host().save(*ctx), nullptr);
    ASSERT_EQ(host().save(*top), nullptr);
    closeContextModel();

    ASSERT_EQ(host().save(*top), nullptr);
    const auto* table = obs.getUserData(core::kMappingTableKey);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(wqGetM(table) * wqGetN(table), 1u);

    ASSERT_TRUE(host().close(*top));
    top = host().open("top");
    ctx = host().open("ctx");
    ASSERT_NE(top, nullptr);
    ASSERT_NE(ctx, nullptr);
    EXPECT_THAT(mappings(contextOf(blockNamed(top, "Obs"))), ElementsAre("BLK|ctx:1 -> OPT|top:1|1"));
}

// What a context model closes back to is its saved snapshot, which must name the design model's
// new name as the current mapping does.
TEST_F(GuardedBehavioursScenarioTest, ASnapshotFollowsTheDesignSavedUnderANewName) {
    VQBlock& obs = placeContext(top->getRootGraph(), "Obs", "ctx");
    VQBlock& p = placeObserverPort(ctx->getRootGraph(), "P", "1");
    mapTo(obs, p, gainOut(0));
    ASSERT_EQ(host().save(*ctx), nullptr);
    ASSERT_EQ(host().saveAs(*top, "top2"), nullptr);

    closeContextModel();
    EXPECT_THAT(mappings(contextOf(&obs)), ElementsAre("BLK|ctx:1 -> OPT|top2:1|1"));
}

TEST_F(GuardedBehavioursScenarioTest, TheRefusalToDeleteAContextBlockNamesTheBlockAndTheModelInOrder) {
    struct Case {
        const char* name;
        bool injector;
        std::u16string ctxType;
        std::u16string ctxModelType;
    };
    const Case cases[] = {
        {"Obs", false, u"Observer", u"Observer model"},
        {"Inj", true, u"Injector", u"Injector model"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VQBlock& ctxBlock = placeContext(top->getRootGraph(), c.name, "ctx", c.injector);
        openInContext(ctxBlock);
        vqhost::clearWarningLog();

        EXPECT_FALSE(host().remove(ctxBlock));
        ASSERT_EQ(vqhost::warningLog().size(), 1u);
        ASSERT_EQ(vqhost::warningLog()[0].size(), 1u);
        const mirel_core::BaseMsgID& refusal = vqhost::warningLog()[0][0];
        EXPECT_EQ(refusal.getKey(), "CannotDeleteCtxBlkWithCtxMdlOpen");
        std::vector<std::u16string> args;
        for (std::size_t i = 0; i < refusal.getNumArgs(); ++i) args.push_back(refusal.getArgAsUString(i));
        EXPECT_THAT(args, ElementsAre(c.ctxType, u"top/" + xqs::string::cvt_string_ustring(c.name),
                                      c.ctxModelType, u"ctx"));

        vqhost::DiagnosticPtr left(BlkMapManager::getInstance()->convertContextedMdlToStandalone(ctx));
        ASSERT_EQ(left, nullptr);
        expectRegistrySound("after switching out of the context");
    }
}

// The host destroys the model whatever the destroy-model hook meets; a failed switch out of the
// context is the hook's to destroy.
TEST_F(GuardedBehavioursScenarioTest, AFailedSwitchOutAtCloseLeavesNoDiagnosticAlive) {
    VQBlock& obs = placeContext(top->getRootGraph(), "Obs", "ctx");
    placeObserverPort(ctx->getRootGraph(), "P");
    openInContext(obs);
    int dialogCloses = 0;
    vqhost::registerFunction(kCloseDialog, [&](int, wqArray_tag**, int, wqArray_tag* const*) {
        ++dialogCloses;
        return vqsvCreateDiagnostic(mirel_core::BaseMsgID("Test:Dialog", "StaysOpen"), "");
    });
    const long diagnostics = vqhost::liveDiagnosticCount();

    ASSERT_TRUE(host().close(*top));
    top = nullptr;
    EXPECT_GT(dialogCloses, 0) << "the switch out never met the failing dialog";
    EXPECT_EQ(ctx->activeContextBlock, nullptr);
    EXPECT_EQ(vqhost::liveDiagnosticCount(), diagnostics);
}

// A switch checker of the sibling's that warns before the switch it makes.
class WarningSwitchChecker : public MdlCtxSwitchChecker {
public:
    WarningSwitchChecker(VQBlock* ctxBlock, VQRootBD* mdl, bool toContexted)
        : MdlCtxSwitchChecker(ctxBlock, mdl, toContexted) {
        checkList.insert(checkList.begin(),
                         [this] { recordAsWarning(mirel_core::BaseMsgID("Test:Switch", "LeavingContext")); });
    }
};

// The same design and context models with the sibling's test double, whose context tag builds the
// switch checker the test gives it.
class SwitchCheckerWarningScenarioTest : public GuardedBehavioursScenarioTest {
protected:
    void SetUp() override {
        GuardedBehavioursScenarioTest::SetUp();
        sib = &SiblingDouble::install();
        sib->ctxMdlNamePrm[MappingContextObserver] = core::kObserverModelNamePrm;
    }
    void TearDown() override {
        sib->makeSwitchChecker = nullptr;
        GuardedBehavioursScenarioTest::TearDown();
        EXPECT_EQ(sib->liveBlkTags, 0);
        EXPECT_EQ(sib->liveCtxTags, 0);
        SiblingDouble::uninstall();
    }

    SiblingDouble* sib = nullptr;
};

TEST_F(SwitchCheckerWarningScenarioTest, ASwitchOutAtCloseShowsTheCheckersWarningOnceAndDestroysIt) {
    VQBlock& obs = placeContext(top->getRootGraph(), "Obs", "ctx");
    placeObserverPort(ctx->getRootGraph(), "P");
    openInContext(obs);
    sib->makeSwitchChecker = [](VQBlock* block, VQRootBD* model, bool toContexted) {
        return new WarningSwitchChecker(block, model, toContexted);
    };
    vqhost::clearWarningLog();
    const long diagnostics = vqhost::liveDiagnosticCount();

    ASSERT_TRUE(host().close(*top));
    top = nullptr;
    EXPECT_EQ(ctx->activeContextBlock, nullptr);
    EXPECT_THAT(warningKeys(), ElementsAre("LeavingContext"));
    EXPECT_EQ(vqhost::liveDiagnosticCount(), diagnostics);
}

}  // namespace
}  // namespace zqk::blkmap::test

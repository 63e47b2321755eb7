// The host asks whether a model reference conflicts while the plug-in follows its session: the
// answer follows the compilations that the session makes, and asking changes nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/core_tags.hpp"
#include "support/session_scenario.hpp"
#include "vq/block.hpp"
#include "zqk/blkmap/hierarchy_conflict.hpp"

namespace zqk::blkmap::test {
namespace {

class HierarchyConflictScenarioTest : public SessionScenarioTest {
protected:
    // A context block placed through the session, its context model already named.
    VQBlock& placeContext(VQRootBD& design, const std::string& name, const std::string& ctxModel,
                          bool injector) {
        auto b = std::make_unique<VQBlock>(static_cast<InternalBlockTypeEnum>(VQ_BLOCKTYPE_PLUGIN), nullptr);
        b->setBlockTypeName(vqsvStringFrom8(injector ? "InjectorReference" : "ObserverReference"));
        vqhost::setParam(*b, injector ? core::kInjectorModelNamePrm : core::kObserverModelNamePrm, ctxModel);
        return host().add(design.getRootGraph(), std::move(b), name);
    }

    // The key of the check's answer; empty when the reference is allowed.
    static std::string conflictKey(const VQRootBD& referenced, const VQRootBD& referencing) {
        const vqhost::DiagnosticPtr d(
            sharedutils::checkForBlkMapHierarchyConflict(&referenced, &referencing));
        if (!d) return {};
        EXPECT_EQ(d->items().size(), 1u);
        return d->items().empty() ? "<no item>" : d->items().front().getKey();
    }
};

// "design" opens "observed" through its observer reference and "injected" through its injector
// reference; all three reference "shared", and "observed" holds an observer port.
TEST_F(HierarchyConflictScenarioTest, TheAnswerFollowsTheCompilationsOfTheSession) {
    VQRootBD& design = vqhost::newModel("design");
    VQRootBD& observed = vqhost::newModel("observed");
    VQRootBD& injected = vqhost::newModel("injected");
    VQRootBD& shared = vqhost::newModel("shared");
    VQBlock& obs = placeContext(design, "Obs", "observed", false);
    VQBlock& inj = placeContext(design, "Inj", "injected", true);
    observed.activeContextBlock = &obs;
    injected.activeContextBlock = &inj;
    for (VQRootBD* m : {&design, &observed, &injected})
        host().addModelRef(m->getRootGraph(), "Ref", "shared");
    host().addBlock(observed.getRootGraph(), VQ_BLOCKTYPE_PLUGIN, "ObserverPort", "Port");
    ASSERT_EQ(impl().mappingContextPool.size(), 2u);
    const std::size_t records = impl().mappingBlockPool.size();
    const std::size_t entries = impl().entryTable.size();
    ASSERT_EQ(entries, 1u);

    // Nothing compiled: only the references between the design and its context models conflict.
    EXPECT_EQ(conflictKey(observed, design), "DesignReferringCtxMdlAsRefMdl");
    EXPECT_EQ(conflictKey(design, injected), "CtxMdlReferringDesignAsRefMdl");
    EXPECT_EQ(conflictKey(injected, observed), "CtxMdlReferringAnotherCtxMdlAsRefMdl");
    EXPECT_EQ(conflictKey(shared, observed), "");

    // The design's compilation takes in "shared".
    host().compile(design);
    EXPECT_EQ(conflictKey(shared, observed), "DesignAndCtxMdlShareRefMdl");
    EXPECT_EQ(conflictKey(shared, design), "");

    // Then the injector context model's compilation does.
    host().compile(injected);
    EXPECT_EQ(conflictKey(shared, observed), "TwoCtxMdlsShareRefMdl");
    EXPECT_EQ(conflictKey(shared, injected), "");

    // Asking changed nothing that the plug-in keeps.
    EXPECT_EQ(impl().mappingContextPool.size(), 2u);
    EXPECT_EQ(impl().mappingBlockPool.size(), records);
    EXPECT_EQ(impl().entryTable.size(), entries);
    EXPECT_TRUE(vqhost::warningLog().empty());
}

}  // namespace
}  // namespace zqk::blkmap::test

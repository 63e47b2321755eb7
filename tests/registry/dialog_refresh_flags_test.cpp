// The context dialogs flagged for a refresh after every added, removed or destroyed block are
// exactly those a walk over every context would flag: each live context, on top of what was
// flagged already, whatever was cleared in between.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "core/core_tags.hpp"
#include "support/session_scenario.hpp"
#include "vq/block.hpp"
#include "zqk/blkmap/mapping_context.hpp"

namespace zqk::blkmap::test {
namespace {

class DialogRefreshFlagsTest : public SessionScenarioTest {
protected:
    void SetUp() override {
        SessionScenarioTest::SetUp();
        top = &vqhost::newModel("top");
        ctx = &vqhost::newModel("ctx");
    }
    VQBlock& placeContext(const std::string& name) {
        auto b = std::make_unique<VQBlock>(static_cast<InternalBlockTypeEnum>(VQ_BLOCKTYPE_PLUGIN), nullptr);
        b->setBlockTypeName(vqsvStringFrom8("ObserverReference"));
        vqhost::setParam(*b, core::kObserverModelNamePrm, "ctx");
        return host().add(top->getRootGraph(), std::move(b), name);
    }
    // What the full walk gives after a marking: every flag set before stays, every live context is set.
    void expectFlagsOfAFullWalk(const std::string& step) {
        for (const auto& r : impl().mappingContextPool.records()) {
            auto was = before_.find(r.get());
            const bool expected = (was != before_.end() && was->second) || (r->ctxVQBlk && !r->deleted);
            EXPECT_EQ(r->dialogNeedsRefresh, expected) << step << ": " << nameOf(r->ctxVQBlk);
        }
        takeSnapshot();
    }
    void takeSnapshot() {
        before_.clear();
        for (const auto& r : impl().mappingContextPool.records()) before_[r.get()] = r->dialogNeedsRefresh;
    }
    void clearFlag(VQBlock& b) {
        BlkMapManager::getInstance()->setMappingContextDialogNeedsRefreshFlag(&b, false);
        takeSnapshot();
    }
    static std::string nameOf(const VQBlock* b) {
        return b ? xqs::string::cvt_ustring_string(b->getName().ustr()) : "(no block)";
    }

    VQRootBD* top = nullptr;
    VQRootBD* ctx = nullptr;

private:
    std::map<const MappingContext*, bool> before_;
};

TEST_F(DialogRefreshFlagsTest, MarkingFlagsWhatAWalkOverEveryContextWould) {
    takeSnapshot();
    VQBlock& a = placeContext("A");
    expectFlagsOfAFullWalk("A placed");
    VQBlock& b = placeContext("B");
    expectFlagsOfAFullWalk("B placed");
    VQBlock& c = placeContext("C");
    expectFlagsOfAFullWalk("C placed");

    clearFlag(a);
    clearFlag(b);
    ASSERT_TRUE(host().remove(b));
    expectFlagsOfAFullWalk("B removed");
    VQBlock& p = host().addBlock(ctx->getRootGraph(), VQ_BLOCKTYPE_PLUGIN, "ObserverPort", "P");
    expectFlagsOfAFullWalk("P placed");
    EXPECT_FALSE(impl().mappingContextPool.findMappingContextByBlock(&b)->dialogNeedsRefresh)
        << "a removed context is not flagged";

    ASSERT_EQ(host().undoRemove(), &b);
    expectFlagsOfAFullWalk("B back");
    clearFlag(b);
    clearFlag(c);
    ASSERT_TRUE(host().remove(c));
    clearFlag(c);  // cleared while removed
    host().remove(p);
    host().destroy(p);
    expectFlagsOfAFullWalk("P destroyed");
    ASSERT_EQ(host().undoRemove(), &c);
    expectFlagsOfAFullWalk("C back");
    host().remove(a);
    host().destroy(a);
    expectFlagsOfAFullWalk("A destroyed");
    EXPECT_TRUE(impl().mappingContextPool.findMappingContextByBlock(&c)->dialogNeedsRefresh);
}

}  // namespace
}  // namespace zqk::blkmap::test

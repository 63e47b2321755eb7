// A block tag that throws when asked for a default object, met in the host operations that make
// default mappings: a single add, a paste from another model and a model load. The pair it fails
// for gets no entry and the host is told; the rest of the operation goes on, so every block is
// recorded and bound, no mapping is lost, and a later save, close and reopen maps every port again.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "sibling_double.hpp"
#include "support/session_scenario.hpp"
#include "vq/graph.hpp"
#include "zqk/blkmap/hier_outport.hpp"
#include "zqk/blkmap/qid_utils.hpp"

namespace zqk::blkmap::test {
namespace {

// The host operations that ask block tags for default objects.
enum class Operation { SingleAdd, PasteFromAnotherModel, ModelLoad };

struct DefaultObjectFault {
    const char* name;
    Operation operation;
};

const DefaultObjectFault kFaults[] = {
    {"SingleAdd", Operation::SingleAdd},
    {"PasteFromAnotherModel", Operation::PasteFromAnotherModel},
    {"ModelLoad", Operation::ModelLoad},
};

void PrintTo(const DefaultObjectFault& fault, std::ostream* os) { *os << fault.name; }

// A design model "top" whose context blocks Obs1 and Obs2 name the context model "ctx", whose
// ports N and P (in that order) each context maps, Obs1 mapping P to an outport of the gain; a
// model "lib" holds a port Q. Everything is saved. The sibling is the test double, its tables
// outliving their blocks as saved ones do.
class DefaultObjectFaultScenarioTest : public SessionScenarioTest,
                                       public ::testing::WithParamInterface<DefaultObjectFault> {
protected:
    void SetUp() override {
        SessionScenarioTest::SetUp();
        sib = &SiblingDouble::install();
        sib->tablesOutliveBlocks = true;
        sib->ctxMdlNamePrm[MappingContextObserver] = core::kObserverModelNamePrm;
        registerSaveAndCloseFunctions();
        top = &vqhost::newModel("top");
        ctx = &vqhost::newModel("ctx");
        lib = &vqhost::newModel("lib");
        vqhost::addBlock(top->getRootGraph(), 1, "Gain", "G", "1");
        placeContext(top->getRootGraph(), "Obs1", "ctx");
        placeContext(top->getRootGraph(), "Obs2", "ctx");
        placeObserverPort(ctx->getRootGraph(), "N", "1");
        placeObserverPort(ctx->getRootGraph(), "P", "2");
        placeObserverPort(lib->getRootGraph(), "Q", "1");
        mapTo(*blockNamed(top, "Obs1"), *blockNamed(ctx, "P"), mapped());
        ASSERT_EQ(host().save(*ctx), nullptr);
        ASSERT_EQ(host().save(*top), nullptr);
    }
    void TearDown() override {
        sib->makeDefaultObject = nullptr;
        sib->onLoadTable = nullptr;
        vqhost::clearFunctions();
        SessionScenarioTest::TearDown();
        EXPECT_EQ(sib->liveBlkTags, 0);
        EXPECT_EQ(sib->liveCtxTags, 0);
        SiblingDouble::uninstall();
    }

    // What Obs1 maps P to: the gain's first outport.
    std::shared_ptr<HierElement> mapped() const {
        return HierOutport::getOrCreateHierOutport(sharedutils::getBlockFullQID(blockNamed(top, "G")), 0);
    }
    std::vector<VQBlock*> contextBlocks() const {
        std::vector<VQBlock*> blocks;
        for (VQBlock* b : top->getRootGraph()->blocks())
            if (contextOf(b)) blocks.push_back(b);
        return blocks;
    }

    // Sets up what the operation needs with every tag sound, then runs it with the first default
    // object asked for failing and the rest made.
    void runFaulted(Operation operation) {
        if (operation == Operation::PasteFromAnotherModel) host().copy({blockNamed(lib, "Q")});
        if (operation == Operation::ModelLoad) {
            ASSERT_TRUE(host().close(*ctx));
            ctx = nullptr;
            // Placed while the context model is closed, it maps none of its ports yet.
            placeContext(top->getRootGraph(), "Obs3", "ctx");
        }
        vqhost::clearWarningLog();
        sib->makeDefaultObject = [this](MappingBlockType type) -> MappableObject* {
            if (defaultsAsked++ == 0) throw std::runtime_error("no default object");
            return new HierElementObject(static_cast<MappableObjType>(type));
        };
        switch (operation) {
            case Operation::SingleAdd:
                placeObserverPort(ctx->getRootGraph(), "New", "3");
                break;
            case Operation::PasteFromAnotherModel:
                host().paste(ctx->getRootGraph());
                break;
            case Operation::ModelLoad:
                ctx = host().open("ctx");
                break;
        }
        sib->makeDefaultObject = nullptr;
    }

    // Every port of the context model is bound to its record, and each context maps it at most
    // once; answers how many pairs are mapped.
    std::size_t expectPortsBoundAndCountPairs() const {
        std::size_t pairs = 0;
        for (VQBlock* port : ctx->getRootGraph()->blocks()) {
            std::shared_ptr<MappingBlock> record = recordOf(port);
            EXPECT_TRUE(record && record->mapVQBlk == port && !record->deleted) << "port left unbound";
            if (!record) continue;
            for (VQBlock* c : contextBlocks()) {
                std::size_t entries = 0;
                for (const BlkMapEntry& e : impl().entryTable.entriesOfMappingBlock(record))
                    entries += e.MapCtx.lock() == contextOf(c);
                EXPECT_LE(entries, 1u);
                pairs += entries;
            }
        }
        return pairs;
    }
    void expectObs1StillMapsP() const {
        const BlkMapEntry* e =
            impl().entryTable.findEntry(contextOf(blockNamed(top, "Obs1")), recordOf(blockNamed(ctx, "P")));
        ASSERT_NE(e, nullptr);
        ASSERT_EQ(e->MapObj->getNumHierElements(), 1u);
        EXPECT_EQ(e->MapObj->getHierElement(0)->getHierElementStr(), mapped()->getHierElementStr());
    }

    SiblingDouble* sib = nullptr;
    VQRootBD* top = nullptr;
    VQRootBD* ctx = nullptr;
    VQRootBD* lib = nullptr;
    int defaultsAsked = 0;
};

TEST_P(DefaultObjectFaultScenarioTest, AFailingDefaultObjectCostsOnlyItsOwnEntry) {
    ASSERT_NO_THROW(runFaulted(GetParam().operation)) << "the exception reached the host";
    ASSERT_NE(ctx, nullptr);
    ASSERT_EQ(defaultsAsked, 2) << "the fault meets two pairs";
    const std::size_t ports = ctx->getRootGraph()->blocks().size();
    const std::size_t contexts = contextBlocks().size();
    EXPECT_EQ(expectPortsBoundAndCountPairs(), ports * contexts - 1) << "only the failed pair is unmapped";
    expectObs1StillMapsP();
    ASSERT_EQ(vqhost::warningLog().size(), 1u) << "the host is told of the failure";
    EXPECT_EQ(vqhost::warningLog()[0].at(0).getArgAsUString(0), u"no default object");

    // Saved, closed and opened again with the tag sound, every context maps every port.
    ASSERT_EQ(host().save(*ctx), nullptr);
    ASSERT_EQ(host().save(*top), nullptr);
    ASSERT_TRUE(host().close(*ctx));
    ASSERT_TRUE(host().close(*top));
    top = host().open("top");
    ctx = host().open("ctx");
    ASSERT_NE(top, nullptr);
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(ctx->getRootGraph()->blocks().size(), ports);
    EXPECT_EQ(expectPortsBoundAndCountPairs(), ports * contexts);
    expectObs1StillMapsP();
}

// The same models, the context tag failing to read Obs1's stored table as the design model opens:
// the open goes on, Obs2 gets its table, and only Obs1's saved mappings are lost (the host is told).
TEST_F(DefaultObjectFaultScenarioTest, AnUnreadableStoredTableCostsOnlyItsOwnContext) {
    ASSERT_TRUE(host().close(*ctx));
    ASSERT_TRUE(host().close(*top));
    ctx = host().open("ctx");
    ASSERT_NE(ctx, nullptr);
    vqhost::clearWarningLog();
    sib->onLoadTable = [](VQBlock* block) {
        if (block->getName() == vqsvStringFrom8("Obs1")) throw std::runtime_error("table unreadable");
    };
    ASSERT_NO_THROW(top = host().open("top")) << "the exception reached the host";
    sib->onLoadTable = nullptr;
    ASSERT_NE(top, nullptr);
    ASSERT_EQ(vqhost::warningLog().size(), 1u) << "the host is told of the failure";
    EXPECT_EQ(vqhost::warningLog()[0].at(0).getArgAsUString(0), u"table unreadable");
    const std::size_t ports = ctx->getRootGraph()->blocks().size();
    const auto entriesOf = [this](const char* name) {
        const auto range = impl().entryTable.entriesOfContext(contextOf(blockNamed(top, name)));
        return static_cast<std::size_t>(std::distance(range.begin(), range.end()));
    };
    // Its context model open, Obs1 maps each port to the default, as a table without rows would.
    EXPECT_EQ(entriesOf("Obs1"), ports);
    for (const BlkMapEntry& e : impl().entryTable.entriesOfContext(contextOf(blockNamed(top, "Obs1"))))
        EXPECT_EQ(e.MapObj->getHierElement(0)->getHierElementStr(), "UNK|");
    EXPECT_EQ(entriesOf("Obs2"), ports);
    for (VQBlock* port : ctx->getRootGraph()->blocks()) {
        std::shared_ptr<MappingBlock> record = recordOf(port);
        EXPECT_TRUE(record && record->mapVQBlk == port && !record->deleted) << "port left unbound";
    }
}

INSTANTIATE_TEST_SUITE_P(Operations, DefaultObjectFaultScenarioTest, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<DefaultObjectFault>& info) {
                             return info.param.name;
                         });

}  // namespace
}  // namespace zqk::blkmap::test

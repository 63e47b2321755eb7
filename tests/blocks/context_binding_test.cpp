// Which context a mapping block is bound to, what a context block accepts and which model is open
// through it, and what the two classes take out of the registry when they are destroyed.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "blocks_fixture.hpp"
#include "vq/builder.hpp"
#include "vq/graph.hpp"
#include "zqk/blkmap/blk_map_entry.hpp"
#include "zqk/blkmap/mapping_block.hpp"
#include "zqk/blkmap/mapping_context.hpp"

namespace zqk::blkmap::test {
namespace {

// Where a mapping block stands towards the context its model is open in.
enum class Binding {
    // In this case and the next four that do not bind, the test expects a null context, so the
    // enumerators differ only in which link of the chain from block to model to slot to accepted
    // type is broken.
    Standalone,        // the model is in no context
    AcceptingContext,  // open in a context that takes the block's type
    OtherTypeContext,  // open in a context of a type that does not take it
    PlainBlockInSlot,  // the model's context slot holds a host block of another class
    BlockInNoModel,    // the block lies in no model
    NoSiblingLibrary,  // open in an accepting context, but no tag can be made
};

// The names are looked up by enumerator value, so the array must stay in the order of the enum:
// AcceptingContext has the value 1 and prints names[1]. The printed name also becomes the suffix
// of the test's name, so it must be unique and made of letters and digits.
void PrintTo(Binding b, std::ostream* os) {
    const char* names[] = {"Standalone",       "AcceptingContext", "OtherTypeContext",
                           "PlainBlockInSlot", "BlockInNoModel",   "NoSiblingLibrary"};
    *os << names[static_cast<int>(b)];
}

class MappingBlockBindingTest : public BlocksTest, public ::testing::WithParamInterface<Binding> {};

// The port asks for its context while the slot of ctx is filled differently in each case. The
// three blocks in top all name ctx, so the name a block holds cannot explain a difference; the
// slot, the block's class and its type must.
TEST_P(MappingBlockBindingTest, IsBoundExactlyWhileItsModelIsOpenInAContextThatTakesItsType) {
    VQRootBD& top = vqhost::newModel("top");
    VQRootBD& ctx = vqhost::newModel("ctx");
    TestRefBlock& obs = placeRef(top.getRootGraph(), "Obs", "ctx", MappingContextObserver);
    TestRefBlock& inj = placeRef(top.getRootGraph(), "Inj", "ctx", MappingContextInjector);
    VQBlock& plain = addObserverRef(top.getRootGraph(), "Plain", "ctx");
    TestPortBlock& port = placePort(ctx.getRootGraph(), "P", MappingBlockObserverPort);
    std::unique_ptr<VQBlock> loose;
    // A plain pointer is kept because one case takes the port out of its graph; the object is the
    // same one before and after.
    TestPortBlock* asked = &port;

    // Stays null unless the case is AcceptingContext, so a new enumerator without a case in the
    // switch would be tested as not bound.
    CoSimRefBlock* expected = nullptr;
    switch (GetParam()) {
        case Binding::Standalone:
            break;
        case Binding::AcceptingContext:
            ctx.activeContextBlock = &obs;
            expected = &obs;
            break;
        case Binding::OtherTypeContext:
            ctx.activeContextBlock = &inj;
            break;
        case Binding::PlainBlockInSlot:
            ctx.activeContextBlock = &plain;
            break;
        case Binding::BlockInNoModel:
            ctx.activeContextBlock = &obs;
            // The slot is filled first, so the missing model is the one reason for the null
            // answer. removeBlock hands over the block, and loose keeps it alive for the questions
            // after the switch.
            loose = ctx.getRootGraph()->removeBlock(&port);
            break;
        case Binding::NoSiblingLibrary:
            ctx.activeContextBlock = &obs;
            sib->factoryAnswersNull = true;
            manager()->clearMaps();  // forget the creator loaded while the blocks were placed
            break;
    }
    EXPECT_EQ(asked->getGrCoSimContext(), expected);
    EXPECT_FALSE(asked->isVirtual(VQBlkVirtualQueryType::Kind0)) << "kind 0 never counts the binding";
    // Kinds 1 and 2 are the reverse of the binding: with obs in the slot both are false, and in
    // the other five cases both are true.
    EXPECT_EQ(asked->isVirtual(VQBlkVirtualQueryType::Kind1), expected == nullptr);
    EXPECT_EQ(asked->isVirtual(VQBlkVirtualQueryType::Kind2), expected == nullptr);
    EXPECT_EQ(sib->liveCtxTags, 0) << "every tag asked is destroyed at once";
    // The slot points at a block owned by another model, so it is emptied before the fixture takes
    // the models down.
    ctx.activeContextBlock = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Situations, MappingBlockBindingTest,
                         ::testing::Values(Binding::Standalone, Binding::AcceptingContext,
                                           Binding::OtherTypeContext, Binding::PlainBlockInSlot,
                                           Binding::BlockInNoModel, Binding::NoSiblingLibrary),
                         [](const auto& info) {
                             std::ostringstream os;
                             PrintTo(info.param, &os);
                             return os.str();
                         });

using ContextBlockTest = BlocksTest;

// Each question must reach the sibling library with the type of the block that asks. The recorded
// list therefore has five pairs in the order of the five calls, refused questions included.
TEST_F(ContextBlockTest, AsksANewTagOfItsOwnTypeForEveryMappingBlockType) {
    TestRefBlock obs(MappingContextObserver);
    TestRefBlock inj(MappingContextInjector);
    // Made from the base class itself, this block has the context type None, yet its question
    // still goes to the sibling and is recorded there.
    CoSimRefBlock none(VQ_BLOCKTYPE_PLUGIN, nullptr);
    EXPECT_TRUE(obs.isAssociatedWithMapBlkType(MappingBlockObserverPort));
    EXPECT_FALSE(obs.isAssociatedWithMapBlkType(MappingBlockInjectorInport));
    EXPECT_TRUE(inj.isAssociatedWithMapBlkType(MappingBlockInjectorOutport));
    EXPECT_FALSE(inj.isAssociatedWithMapBlkType(MappingBlockObserverPort));
    EXPECT_FALSE(none.isAssociatedWithMapBlkType(MappingBlockObserverPort));
    const std::vector<std::pair<MappingContextType, MappingBlockType>> asked = {
        {MappingContextObserver, MappingBlockObserverPort},
        {MappingContextObserver, MappingBlockInjectorInport},
        {MappingContextInjector, MappingBlockInjectorOutport},
        {MappingContextInjector, MappingBlockObserverPort},
        {MappingContextNone, MappingBlockObserverPort}};
    EXPECT_EQ(sib->acceptQuestions, asked);
    EXPECT_EQ(sib->liveCtxTags, 0);

    // Nothing is kept: what the sibling accepts now is what the next question sees.
    sib->accepted[MappingContextObserver].clear();
    // The same block accepted this type above. With the sibling's list emptied it refuses, which
    // an answer remembered in the block would not do.
    EXPECT_FALSE(obs.isAssociatedWithMapBlkType(MappingBlockObserverPort));
    std::unique_ptr<MapCtxTag> tag = obs.getMapCtxTag();
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->getMapCtxType(), MappingContextObserver);
}

TEST_F(ContextBlockTest, WithoutTheSiblingLibraryAcceptsNothing) {
    sib->factoryAnswersNull = true;
    TestRefBlock obs(MappingContextObserver);
    EXPECT_EQ(obs.getMapCtxTag(), nullptr);
    EXPECT_FALSE(obs.isAssociatedWithMapBlkType(MappingBlockObserverPort));
}

// Three things must hold together: the model is loaded, its slot holds this very block, and the
// block still names that model. The steps break them one at a time.
TEST_F(ContextBlockTest, NamesItsContextModelAsActiveOnlyWhileThatModelIsOpenThroughIt) {
    VQRootBD& top = vqhost::newModel("top");
    TestRefBlock& obs = placeRef(top.getRootGraph(), "Obs", "ctx");
    TestRefBlock& other = placeRef(top.getRootGraph(), "Other", "ctx");
    EXPECT_TRUE(obs.getContextMdlNameIfActive().empty()) << "not loaded";
    VQRootBD& ctx = vqhost::newModel("ctx");
    EXPECT_TRUE(obs.getContextMdlNameIfActive().empty()) << "standalone";
    // Both blocks name ctx, so comparing names is not enough; obs answers empty because the slot
    // holds other.
    ctx.activeContextBlock = &other;
    EXPECT_TRUE(obs.getContextMdlNameIfActive().empty()) << "open in another block's context";
    EXPECT_EQ(other.getContextMdlNameIfActive(), vqsvString(u"ctx"));
    ctx.activeContextBlock = &obs;
    EXPECT_EQ(obs.getContextMdlNameIfActive(), vqsvString(u"ctx"));
    // The slot still points at obs here, so the empty answer comes from the changed name alone.
    obs.setContextMdlName(vqsvString(u"elsewhere"));
    EXPECT_TRUE(obs.getContextMdlNameIfActive().empty()) << "the block names another model now";
    ctx.activeContextBlock = nullptr;
}

TEST_F(ContextBlockTest, ADestroyedContextBlockTakesItsRecordsAndEntriesAndNoModelPointsAtItAfter) {
    VQRootBD& top = vqhost::newModel("top");
    VQRootBD& ctx = vqhost::newModel("ctx");
    TestPortBlock& port = placePort(ctx.getRootGraph(), "P");
    TestRefBlock& obs = placeRef(top.getRootGraph(), "Obs", "ctx");
    ASSERT_EQ(manager()->blockBeingAdded(&top, &obs), nullptr);
    ASSERT_EQ(manager()->blockBeingAdded(&ctx, &port), nullptr);
    ASSERT_NE(impl()->mappingContextPool.findMappingContextByBlock(&obs), nullptr);
    // One context block and one port in the model it names give one entry. Without this check the
    // zero sizes below could also mean that nothing was ever registered.
    ASSERT_EQ(impl()->entryTable.size(), 1u);
    ctx.activeContextBlock = &obs;

    // Gone without the host's destroy event: the class itself cleans up.
    top.getRootGraph()->removeBlock(&obs).reset();
    EXPECT_EQ(impl()->mappingContextPool.size(), 0u);
    EXPECT_EQ(impl()->entryTable.size(), 0u);
    EXPECT_EQ(ctx.activeContextBlock, nullptr);
    // The port finds its context through the slot of its model. With the slot cleared it answers
    // null instead of reaching for the destroyed block.
    EXPECT_EQ(port.getGrCoSimContext(), nullptr);
    EXPECT_NE(impl()->mappingBlockPool.findMappingBlockByBlock(&port), nullptr) << "the port's record stays";
}

TEST_F(ContextBlockTest, ADestroyedMappingBlockLeavesItsRecordDeletedAndUnboundWithItsEntries) {
    VQRootBD& top = vqhost::newModel("top");
    VQRootBD& ctx = vqhost::newModel("ctx");
    TestRefBlock& obs = placeRef(top.getRootGraph(), "Obs", "ctx");
    TestPortBlock& port = placePort(ctx.getRootGraph(), "P");
    ASSERT_EQ(manager()->blockBeingAdded(&top, &obs), nullptr);
    ASSERT_EQ(manager()->blockBeingAdded(&ctx, &port), nullptr);
    // The shared pointer keeps the record readable after the pool stops finding it, so its fields
    // can still be checked once the block is gone.
    const std::shared_ptr<MappingBlock> record = impl()->mappingBlockPool.findMappingBlockByBlock(&port);
    ASSERT_NE(record, nullptr);

    ctx.getRootGraph()->removeBlock(&port).reset();
    EXPECT_EQ(record->mapVQBlk, nullptr);
    EXPECT_TRUE(record->deleted);
    EXPECT_EQ(impl()->mappingBlockPool.findMappingBlockByBlock(&port), nullptr);
    // Unlike the destroyed context block in the test before, which takes its entries along, a
    // destroyed mapping block leaves the entry in the table.
    EXPECT_EQ(impl()->entryTable.size(), 1u) << "the entry waits for a block of the same QID";
}

}  // namespace
}  // namespace zqk::blkmap::test

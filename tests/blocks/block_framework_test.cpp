// The context and mapping block base classes as blocks of the host's framework: the host
// operations they override, their copies, and the order of their virtual operations.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "blocks_fixture.hpp"
#include "support/virtual_slots.hpp"
#include "vq/builder.hpp"
#include "vq/graph.hpp"

namespace zqk::blkmap::test {
namespace {

using BlockFrameworkTest = BlocksTest;

// Exercises the port and context block base classes through the operations the host calls on them.
// Slot numbers are compared without any host set-up; the other tests start from the clean host and
// registry of the fixture, and either place blocks in a model or leave them detached. Copies come
// back from Clone as raw pointers that the caller owns, and are checked for their dynamic type,
// for what they took from the source and for what they must not take.
TEST(BlockFrameworkSlotsTest, TheHostsOperationsKeepTheirSlotsAndTheNewOnesFollowThemInOrder) {
    // Counting the new operations from the host's last one pins their order: a virtual operation
    // inserted or moved in either class shifts the numbers after it. Both classes start at +1, as
    // each extends the host's table on its own.
    const auto lastHostSlot = slotOf(&VQBlock::getChildGraph);
    EXPECT_EQ(slotOf(&CoSimPortBlock::Clone), slotOf(&VQBlock::Clone));
    EXPECT_EQ(slotOf(&CoSimPortBlock::checkCanAddToGraph), slotOf(&VQBlock::checkCanAddToGraph));
    EXPECT_EQ(slotOf(&CoSimPortBlock::getMappingBlockType), lastHostSlot + 1);
    EXPECT_EQ(slotOf(&CoSimRefBlock::CheckPrmsAndCreateDlgPrmCache),
              slotOf(&VQBlock::CheckPrmsAndCreateDlgPrmCache));
    EXPECT_EQ(slotOf(&CoSimRefBlock::getMappingContextType), lastHostSlot + 1);
    EXPECT_EQ(slotOf(&CoSimRefBlock::getContextMdlName), lastHostSlot + 2);
    EXPECT_EQ(slotOf(&CoSimRefBlock::setContextMdlName), lastHostSlot + 3);
    EXPECT_EQ(slotOf(&CoSimRefBlock::getOrLoadMdlForCoSimRefBlock), lastHostSlot + 4);
    EXPECT_EQ(slotOf(&CoSimRefBlock::closeDialogsForCtxBlk), lastHostSlot + 5);
}

// What both classes answer the host alike, checked on the base classes themselves.
template <class Block>
void expectFrameworkAnswers(Block& block) {
    EXPECT_EQ(block.getDialogController(), "Vornix.QVDSource");
    const BlockCapCreator caps = block.getCapabilities();
    EXPECT_EQ(caps.set, CapabilitySet::Set9);
    // Stops here when the count is wrong, since the next lines read entry 0. ASSERT_EQ returns
    // from the function, which is why this helper returns void.
    ASSERT_EQ(caps.entries.size(), 1u);
    EXPECT_EQ(caps.entries[0].id, CapId::Cap12);
    EXPECT_EQ(caps.entries[0].support, CapSupport::Supported);
    EXPECT_EQ(caps.entries[0].text, "");

    WinRec_tag window;
    block.Draw(&window, VQRect{1, 2, 3, 4});
    // Compares pointers, not colour values: the window must be given the block's own colour
    // object, and an equal colour stored elsewhere would fail.
    EXPECT_EQ(window.lastForegroundColor, block.getGrForegroundColorPtr()) << "the block's own colour";
    EXPECT_EQ(vqhost::foregroundColorSetOn(&block), block.getGrForegroundColorPtr());
    // Nothing is expected beyond the call returning normally.
    block.DialogCallback(7);
}

TEST_F(BlockFrameworkTest, BothBaseClassesAnswerTheHostsDialogCapabilityAndDrawingQuestions) {
    VQRootBD& top = vqhost::newModel("top");
    auto& port = vqhost::adoptBlock(top.getRootGraph(),
                                    std::make_unique<CoSimPortBlock>(VQ_BLOCKTYPE_PLUGIN, nullptr), "P");
    auto& ref = vqhost::adoptBlock(top.getRootGraph(),
                                   std::make_unique<CoSimRefBlock>(VQ_BLOCKTYPE_PLUGIN, nullptr), "R");
    expectFrameworkAnswers(port);
    expectFrameworkAnswers(ref);
    EXPECT_EQ(port.getMappingBlockType(), MappingBlockNone);
    EXPECT_EQ(ref.getMappingContextType(), MappingContextNone);
    EXPECT_TRUE(ref.getContextMdlName().empty());
    // The base class drops the value, so the name reads empty after the call just as before it.
    // The internal flag below behaves the same way and stays false.
    ref.setContextMdlName(vqsvString(u"ignored"));
    EXPECT_TRUE(ref.getContextMdlName().empty());
    EXPECT_EQ(ref.getOrLoadMdlForCoSimRefBlock(), nullptr);
    EXPECT_EQ(ref.closeDialogsForCtxBlk(), nullptr);
    EXPECT_FALSE(ref.isInternalContextBlock());
    ref.setInternalContextBlock(true);
    EXPECT_FALSE(ref.isInternalContextBlock());
}

TEST_F(BlockFrameworkTest, AMappingBlockKeepsTheHostsParameterAndPlacementBehaviour) {
    VQRootBD& lib = vqhost::newModel("lib", VQ_BD_LIBRARY);
    SubsystemBlock& sub = vqhost::addSubsystem(lib.getRootGraph(), "Sub");
    // Never placed in a graph, because the question is whether it may be added to one.
    CoSimPortBlock port(VQ_BLOCKTYPE_PLUGIN, nullptr);
    // Not throwing is the accepting answer, here for a subsystem inside a library.
    EXPECT_NO_THROW(port.checkCanAddToGraph(false, sub.get_subsystem_graph()));
    EXPECT_NO_THROW(port.CheckPrmsAndCreateDlgPrmCache(vqEvalParamsSimulationMode::Normal));
}

TEST_F(BlockFrameworkTest, ACloneOfAMappingBlockIsANewUnregisteredBlockWithTheSourcesHostState) {
    VQRootBD& ctx = vqhost::newModel("ctx");
    auto& port = vqhost::adoptBlock(ctx.getRootGraph(),
                                    std::make_unique<CoSimPortBlock>(VQ_BLOCKTYPE_PLUGIN, nullptr), "P", "5");
    port.setBlockTypeName(sharedutils::kObserverPortTypeName);
    vqhost::setParam(port, "SignalName", "s");
    // Registers the source, so that the pool has a record which the copy could wrongly share or
    // remove.
    ASSERT_EQ(manager()->blockBeingAdded(&ctx, &port), nullptr);
    const std::size_t records = impl()->mappingBlockPool.size();

    std::unique_ptr<VQBlock> copy(port.Clone());
    // Clone is declared on the host's block, so the dynamic type shows whether the class made a
    // copy of its own kind.
    ASSERT_NE(dynamic_cast<CoSimPortBlock*>(copy.get()), nullptr);
    EXPECT_EQ(copy->getName(), port.getName());
    EXPECT_EQ(copy->getBlockTypeName(), port.getBlockTypeName());
    EXPECT_EQ(copy->getGrPrmUValue(copy->getGrPrmDesc("SignalName")), u"s");
    // The copy takes the name, type name and parameter values, but not the place in a graph, and
    // it gets a handle of its own.
    EXPECT_EQ(copy->getPlatformInfo().getOwnerGraph(), nullptr);
    EXPECT_NE(copy->getHandle(), port.getHandle());
    EXPECT_EQ(impl()->mappingBlockPool.findMappingBlockByBlock(copy.get()), nullptr);
    // Destroys the copy before the pool is looked at again, so a removal made on its way out would
    // show as a smaller size or a missing record.
    copy.reset();
    EXPECT_EQ(impl()->mappingBlockPool.size(), records);
    EXPECT_NE(impl()->mappingBlockPool.findMappingBlockByBlock(&port), nullptr)
        << "the copy going leaves the source's record alone";
}

TEST_F(BlockFrameworkTest, ACopiedContextBlockStartsWithoutLeaveToSetAndGetMappingParameters) {
    TestRefBlock source;
    EXPECT_FALSE(source.getAllowSetGetMappingParams());
    // Set on the source first; with the default false, a copy that wrongly took the flag over
    // would look the same as a correct one.
    source.setAllowSetGetMappingParams(true);
    EXPECT_TRUE(source.getAllowSetGetMappingParams());

    // The qualified name bypasses virtual dispatch, so the base class's own Clone runs on a
    // TestRefBlock and yields a plain CoSimRefBlock.
    std::unique_ptr<VQBlock> baseClone(source.CoSimRefBlock::Clone());
    auto* asRef = dynamic_cast<CoSimRefBlock*>(baseClone.get());
    ASSERT_NE(asRef, nullptr);
    EXPECT_EQ(dynamic_cast<TestRefBlock*>(baseClone.get()), nullptr) << "the base makes a CoSimRefBlock";
    EXPECT_FALSE(asRef->getAllowSetGetMappingParams());

    // The copying constructor is checked by itself, apart from both Clone paths.
    const TestRefBlock copied(&source);
    EXPECT_FALSE(copied.getAllowSetGetMappingParams());
    std::unique_ptr<VQBlock> concrete(source.Clone());
    // The cast to a reference throws if the clone is not a context block, so no null check is
    // needed.
    EXPECT_FALSE(dynamic_cast<CoSimRefBlock&>(*concrete).getAllowSetGetMappingParams());
    EXPECT_TRUE(source.getAllowSetGetMappingParams()) << "the source keeps its own";
}

TEST_F(BlockFrameworkTest, AContextBlockIsVirtualForEveryQueryKind) {
    VQRootBD& top = vqhost::newModel("top");
    TestRefBlock& obs = placeRef(top.getRootGraph(), "Obs", "ctx");
    // Detached and of the plain base class, which shows that the answer needs neither a graph nor
    // a derived class.
    CoSimRefBlock base(VQ_BLOCKTYPE_PLUGIN, nullptr);
    for (auto kind :
         {VQBlkVirtualQueryType::Kind0, VQBlkVirtualQueryType::Kind1, VQBlkVirtualQueryType::Kind2}) {
        EXPECT_TRUE(obs.isVirtual(kind)) << static_cast<int>(kind);
        EXPECT_TRUE(base.isVirtual(kind)) << static_cast<int>(kind);
    }
}

}  // namespace
}  // namespace zqk::blkmap::test

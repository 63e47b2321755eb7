// What a mapping block maps to, read through the block: a fresh object from the registry on every
// call, the mapping in the active context or the default of its type, and safe answers when the
// registry has no object to give.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "blocks_fixture.hpp"
#include "vq/builder.hpp"
#include "vq/graph.hpp"
#include "zqk/blkmap/hier_block.hpp"
#include "zqk/blkmap/hier_element_object.hpp"
#include "zqk/blkmap/mapped_element.hpp"
#include "zqk/blkmap/qid_utils.hpp"

namespace zqk::blkmap::test {
namespace {

// A mapping block reads what it maps to through the registry's queries.

constexpr auto kGainObject = static_cast<MappableObjType>(7);
constexpr auto kOtherObject = static_cast<MappableObjType>(8);

class MappingBlockForwardersTest : public BlocksTest {
protected:
    void SetUp() override {
        BlocksTest::SetUp();
        top = &vqhost::newModel("top");
        ctx = &vqhost::newModel("ctx");
        gain = &vqhost::addBlock(top->getRootGraph(), 1, "Gain", "G");
        other = &vqhost::addBlock(top->getRootGraph(), 1, "Gain", "H");
        obs = &placeRef(top->getRootGraph(), "Obs", "ctx");
        ASSERT_EQ(manager()->blockBeingAdded(top, obs), nullptr);
        port = &placePort(ctx->getRootGraph(), "P");
        ASSERT_EQ(manager()->blockBeingAdded(ctx, port), nullptr);
    }
    void TearDown() override {
        ctx->activeContextBlock = nullptr;
        BlocksTest::TearDown();
    }
    void mapPortTo(const VQBlock& target, MappableObjType type) {
        manager()->setMappableObjForCtxAndBlkPair(
            obs, sharedutils::getBlockFullQID(port),
            new HierElementObject(type,
                                  HierBlock::getOrCreateHierBlock(sharedutils::getBlockFullQID(&target))),
            false);
    }

    VQRootBD* top = nullptr;
    VQRootBD* ctx = nullptr;
    VQBlock* gain = nullptr;
    VQBlock* other = nullptr;
    TestRefBlock* obs = nullptr;
    TestPortBlock* port = nullptr;
};

TEST_F(MappingBlockForwardersTest, ABoundBlockReadsItsMappingInTheActiveContextAfreshOnEveryCall) {
    mapPortTo(*gain, kGainObject);
    ctx->activeContextBlock = obs;
    EXPECT_EQ(port->getMappableObjectType(), kGainObject);
    ASSERT_EQ(port->getNumHierElements(), 1u);
    EXPECT_EQ(port->getHierElement(0)->getHierElementStr(), "BLK|" + sharedutils::getBlockFullQID(gain));
    const std::unique_ptr<MappedElement> mapped = port->getMappedElement(0, false, false);
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(mapped->getStatus(), MappedStatusFound);
    EXPECT_EQ(mapped->getMappedBlockIfApplicable(), gain);
    EXPECT_THROW(port->getHierElement(1), std::out_of_range);

    const std::unique_ptr<MappableObject> first = port->getMappableObject();
    mapPortTo(*other, kOtherObject);
    EXPECT_EQ(first->getObjectType(), kGainObject) << "a copy, not the registry's own object";
    EXPECT_EQ(port->getMappableObjectType(), kOtherObject);
    EXPECT_EQ(port->getMappedElement(0, false, false)->getMappedBlockIfApplicable(), other);
}

TEST_F(MappingBlockForwardersTest, AStandaloneBlockReadsTheDefaultObjectOfItsType) {
    mapPortTo(*gain, kGainObject);
    EXPECT_EQ(port->getMappableObjectType(), static_cast<MappableObjType>(MappingBlockObserverPort));
    ASSERT_EQ(port->getNumHierElements(), 1u);
    EXPECT_EQ(port->getHierElement(0)->getHierElementStr(), "UNK|");
}

TEST_F(MappingBlockForwardersTest, WithoutAnObjectTheForwardersAnswerNothingRatherThanFailing) {
    sib->makeDefaultObject = [](MappingBlockType) -> MappableObject* { return nullptr; };
    ASSERT_EQ(port->getMappableObject(), nullptr);
    EXPECT_EQ(port->getMappableObjectType(), MappableObjTypeUnknown);
    EXPECT_EQ(port->getNumHierElements(), 0u);
    EXPECT_EQ(port->getHierElement(0), nullptr);
    EXPECT_EQ(port->getMappedElement(0, true, false), nullptr);
}

}  // namespace
}  // namespace zqk::blkmap::test

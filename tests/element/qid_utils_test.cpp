/*
 * Checks how a block's place in its model becomes a QID text, how that text leads back to the
 * block, and when a compact QID is given out. The fixture builds one model with two subsystems,
 * one opening a QID space and one not, and the expected texts follow from that difference. Looking
 * up a text must not load a model. The compact QID depends on state kept outside the block's name,
 * which one test varies row by row.
 */
#include "zqk/blkmap/qid_utils.hpp"

#include <gtest/gtest.h>

#include <string>

#include "element_fixture.hpp"
#include "vq/block.hpp"
#include "vq/builder.hpp"
#include "vq/diagram.hpp"
#include "vq/graph.hpp"

namespace zqk::blkmap::test {
namespace {

using namespace sharedutils;

class QidUtilsTest : public ElementTest {
protected:
    void SetUp() override {
        ElementTest::SetUp();
        top = &vqhost::newModel("top");
        // The true flag opens a QID space, so block 9 inside has the local QID "5:9" and the full
        // one "top:5:9".
        sub5 = &vqhost::addSubsystem(top->getRootGraph(), "S", true, "5");
        blk9 = &vqhost::addBlock(sub5->get_subsystem_graph(), VQ_BLOCKTYPE_GENERIC, "Gain", "G", "9");
        // A subsystem without a QID space of its own: its blocks are named in the model's space.
        shared3 = &vqhost::addSubsystem(top->getRootGraph(), "Plain", false, "3");
        blk4 = &vqhost::addBlock(shared3->get_subsystem_graph(), VQ_BLOCKTYPE_GENERIC, "Gain", "G", "4");
    }

    VQRootBD* top = nullptr;
    SubsystemBlock* sub5 = nullptr;
    VQBlock* blk9 = nullptr;
    SubsystemBlock* shared3 = nullptr;
    VQBlock* blk4 = nullptr;
};

// The parent is the full QID up to its last colon. For block 4 that is "top", not the subsystem 3
// it lies in, because that subsystem opens no QID space. Each text must also lead back to the very
// same block object.
TEST_F(QidUtilsTest, FullAndParentQIDsFollowTheQIDSpaces) {
    struct Case {
        const VQBlock* block;
        const char* full;
        const char* parent;
    };
    const Case cases[] = {
        {blk9, "top:5:9", "top:5"},
        {sub5, "top:5", "top"},
        {blk4, "top:4", "top"},
        {shared3, "top:3", "top"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.full);
        EXPECT_EQ(getBlockFullQID(c.block), c.full);
        EXPECT_EQ(GetParentFullQID(c.block), c.parent);
        EXPECT_EQ(getBlockFromFullQID(c.full), c.block);
    }
}

TEST_F(QidUtilsTest, ParentQIDOfABlockWithoutColonsOrWithAnEmptyModelName) {
    // A block that never joined a graph has no QID: its parent QID is that empty text.
    VQBlock loose(VQ_BLOCKTYPE_GENERIC, nullptr);
    EXPECT_EQ(getBlockFullQID(&loose), "");
    EXPECT_EQ(GetParentFullQID(&loose), "");

    VQRootBD& unnamed = vqhost::newModel("");
    VQBlock& b = vqhost::addBlock(unnamed.getRootGraph(), VQ_BLOCKTYPE_GENERIC, "Gain", "G", "5");
    EXPECT_EQ(getBlockFullQID(&b), ":5");
    // Cutting ":5" at its last colon leaves the empty name of the model.
    EXPECT_EQ(GetParentFullQID(&b), "");
    EXPECT_EQ(getBlockFromFullQID(":5"), &b) << "the model with the empty name is loaded";
}

TEST_F(QidUtilsTest, BlockFromFullQIDAnswersNullForAnythingNotLoaded) {
    const char* misses[] = {
        "top",      // no ":": a model name is no block
        "",         //
        ":5",       // no model with the empty name is loaded
        "top:",     // empty local QID
        "top:77",   // no such block
        "top:3:4",  // block 3 opens no QID space, so "3:4" names nothing
        "top:5:9:1",
        "ghost:5",  // model not loaded
    };
    // The quotes make the empty text visible when it is the one that fails.
    for (const char* qid : misses) EXPECT_EQ(getBlockFromFullQID(qid), nullptr) << "\"" << qid << "\"";
}

TEST_F(QidUtilsTest, BlockFromFullQIDNeverLoadsAModel) {
    VQRootBD& saved = vqhost::newModel("saved");
    vqhost::addBlock(saved.getRootGraph(), VQ_BLOCKTYPE_GENERIC, "Gain", "G", "1");
    vqhost::saveModel(&saved);
    vqhost::closeModel(&saved);
    // Without a file on disk the null below would prove nothing, since a load could not have
    // succeeded either.
    ASSERT_TRUE(vqhost::hasModelFile("saved"));

    EXPECT_EQ(getBlockFromFullQID("saved:1"), nullptr);
    EXPECT_TRUE(vqhost::loadRequests().empty());
    EXPECT_EQ(vqBlockDiagramSet::nameToBlockDiagram(std::string("saved")), nullptr);
}

// The rows add up to one rule: the platform flag must be clear, and a load/save record, if there
// is one, must have its lowest state bit clear and file type 5. 0xFE has that bit clear and
// passes; 0xFF has it set and is refused.
TEST_F(QidUtilsTest, CompactQIDIsTakenOnlyWhenFlagsStateAndFileTypeAllowIt) {
    // Differs both from the local QID "5:9" and from the refusal "-1", so each answer can be told
    // apart.
    blk9->setCompactQIDText("c9");
    struct Case {
        const char* label;
        bool platformFlag;
        bool hasRecord;
        unsigned stateWord;
        int fileType;
        bool expected;
    };
    const Case cases[] = {
        {"file type 5, clear state", false, true, 0u, 5, true},
        {"platform flag set", true, true, 0u, 5, false},
        {"load/save state bit set", false, true, 1u, 5, false},
        {"state bit set among others", false, true, 0xFFu, 5, false},
        {"other state bits only", false, true, 0xFEu, 5, true},
        {"no load/save record", false, false, 0u, 0, true},
        {"no load/save record, platform flag set", true, false, 0u, 0, false},
        {"file type 0", false, true, 0u, 0, false},
        {"file type 4", false, true, 0u, 4, false},
        {"file type 6", false, true, 0u, 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        blk9->getPlatformInfo().platformFlag = c.platformFlag;
        if (c.hasRecord) {
            vqBlockDiagramLoadSave& rec = vqBlockDiagramLoadSave::ensure(top);
            rec.stateWord = c.stateWord;
            rec.fileType = c.fileType;
        } else {
            // All rows share one model, so the record of an earlier row has to go before a row
            // without one is tested.
            vqBlockDiagramLoadSave::remove(top);
        }
        EXPECT_EQ(shouldGetOwnerQID(blk9), c.expected);
        EXPECT_EQ(getCompactQID(blk9), c.expected ? "c9" : "-1");
    }
}

TEST_F(QidUtilsTest, CompactQIDIsTheHostsTextUnchanged) {
    // Without a compact text of its own the host answers the block's local QID.
    EXPECT_EQ(getCompactQID(blk9), "5:9");
    // Holds both separators used in element strings, which must come back without being escaped or
    // cut.
    blk4->setCompactQIDText("odd:text|x");
    EXPECT_EQ(getCompactQID(blk4), "odd:text|x");
}

TEST_F(QidUtilsTest, CompactQIDOfAModelIsItsDisplayName) {
    // The cast picks the overload for models. As long as no display name is set, the model's name
    // is the answer.
    EXPECT_EQ(getCompactQID(static_cast<const VQRootBD*>(top)), "top");
    top->setDisplayName(vqsvStringFrom8("Top shown"));
    EXPECT_EQ(getCompactQID(static_cast<const VQRootBD*>(top)), "Top shown");
}

}  // namespace
}  // namespace zqk::blkmap::test

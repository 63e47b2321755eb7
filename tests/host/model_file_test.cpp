#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "vq/array.hpp"
#include "vq/block.hpp"
#include "vq/builder.hpp"
#include "vq/diagram.hpp"
#include "vq/graph.hpp"
#include "vq/qid.hpp"

namespace {

// Every test leaves the host empty and gives back every array it made.
class HostModelFile : public ::testing::Test {
protected:
    void SetUp() override {
        vqhost::resetHost();
        baseline_ = vqhost::liveArrayCount();
    }
    void TearDown() override {
        vqhost::resetHost();
        EXPECT_EQ(vqhost::liveArrayCount(), baseline_);
    }
    long baseline_ = 0;
};

std::string u8(const std::u16string& s) { return xqs::string::cvt_ustring_string(s); }

std::string describeUserData(const wqArray_tag* a) {
    if (!a) return "-";
    if (wqIsChar(a)) return std::string("'") + wqArrayToString(a) + "'";
    std::string out = "[";
    for (std::size_t i = 0; i < wqGetM(a) * wqGetN(a); ++i) out += std::to_string(wqGetPr(a)[i]) + " ";
    return out + "]";
}

// What a model file must keep, one line per block, in graph order.
void describe(const vqGraph* g, const std::string& indent, std::string& out) {
    for (const VQBlock* b : g->blocks()) {
        const auto& p = b->getPlatformInfo();
        out += indent + u8(b->getName().ustr()) + " " + std::to_string(b->getBlockTypeCode()) + " " +
               u8(b->getBlockTypeName().ustr()) + " qid=" + QIDServiceVQ::getQIDFullStringNoDiagnostic(b) +
               " own=" + std::to_string(b->hasOwnQIDSpaceFlag()) +
               " commented=" + std::to_string(p.commented) + " link=" + std::to_string(p.linked) +
               std::to_string(p.inactiveLink) + u8(p.getReferenceBlock(-1)) + u8(p.getGrAncestorBlock()) +
               " flags=" + std::to_string(b->getHostStateFlags());
        for (const char* prm : {"Gain", "ModelName", "Note"})
            if (b->hasParam(prm))
                out += std::string(" ") + prm + "=" + u8(b->getGrPrmUValue(b->getGrPrmDesc(prm)));
        for (const char* key : {"table", "weights"})
            out += std::string(" ") + key + describeUserData(b->getUserData(key));
        for (int i = 0; i < b->getNumOutputPorts(); ++i)
            out += " out" + std::to_string(i) + "=" + u8(b->getOutputPort(i)->getSignalName().ustr());
        if (auto* mr = dynamic_cast<const ModelRefBlock*>(b))
            out += " simMode=" + std::to_string(mr->simMode);
        if (auto* ss = dynamic_cast<const SubsystemBlock*>(b))
            out += " injector=" + std::to_string(ss->injector);
        out += "\n";
        if (const vqGraph* child = b->getChildGraph()) describe(child, indent + "  ", out);
    }
}

std::string describe(const VQRootBD& bd) {
    std::string out = u8(bd.getName().ustr()) + " display=" + u8(bd.getDisplayName().ustr()) +
                      " kind=" + std::to_string(bd.getDiagramType());
    if (const vqBlockDiagramLoadSave* rec = vqBlockDiagramLoadSave::get(const_cast<VQRootBD*>(&bd)))
        out += " state=" + std::to_string(rec->stateWord) + " file=" + std::to_string(rec->fileType);
    out += "\n";
    describe(bd.getRootGraph(), "  ", out);
    return out;
}

void collectHandles(const vqGraph* g, std::vector<double>& out) {
    for (const VQBlock* b : g->blocks()) {
        out.push_back(b->getHandle());
        if (const vqGraph* child = b->getChildGraph()) collectHandles(child, out);
    }
}

// A model with something of everything a model file keeps.
VQRootBD& buildRichModel(const std::string& name) {
    VQRootBD& bd = vqhost::newModel(name, VQ_BD_LIBRARY);
    bd.setDisplayName(vqsvString(u"Rich display"));
    vqBlockDiagramLoadSave::ensure(&bd).fileType = 3;
    vqGraph* root = bd.getRootGraph();
    VQBlock& gain = vqhost::addBlock(root, VQ_BLOCKTYPE_GENERIC, "Gain", "G\xC3\xA4in", "12");
    vqhost::setParam(gain, "Gain", "2.5");
    gain.setUserData("table", matrix::create("a|b", 3));
    wqArray_tag* weights = matrix::detail::do_create_numeric(1, 3, matrix::detail::ClassID::Double,
                                                             matrix::detail::Complexity::Real);
    wqGetPr(weights)[0] = 1.5;
    wqGetPr(weights)[2] = -4;
    gain.setUserData("weights", weights);
    gain.setNumOutputPorts(2);
    gain.getOutputPort(1)->setSignalName(vqsvString(u"speed"));
    gain.setHostStateFlags(0x20);
    SubsystemBlock& shared = vqhost::addSubsystem(root, "Shared");
    shared.injector = true;
    vqhost::setCommented(shared, true);
    VQBlock& plug = vqhost::addBlock(shared.get_subsystem_graph(), VQ_BLOCKTYPE_PLUGIN, "ZqkMapPort", "P");
    vqhost::linkToLibrary(plug, "zqklib/Port", true);
    vqhost::setParam(plug, "Note", "\xE6\xB3\xA8");
    SubsystemBlock& own = vqhost::addSubsystem(shared.get_subsystem_graph(), "Own", true);
    VQBlock& deep = vqhost::addBlock(own.get_subsystem_graph(), VQ_BLOCKTYPE_GENERIC, "Gain", "Deep");
    vqhost::linkToLibrary(deep, "oldlib/Deep", false);
    deep.setUserData("table", matrix::create("deep", 4));
    ModelRefBlock& ref = vqhost::addModelRef(root, "Ref", "child");
    ref.simMode = 2;
    return bd;
}

TEST_F(HostModelFile, NewModelRefusesALoadedName) {
    VQRootBD& first = vqhost::newModel("top");
    EXPECT_THROW(vqhost::newModel("top"), std::invalid_argument);
    EXPECT_EQ(vqBlockDiagramSet::loadedDiagrams(), std::vector<VQRootBD*>{&first});
    EXPECT_EQ(vqBlockDiagramSet::nameToBlockDiagram("top"), &first);
    const double oldHandle = first.getHandle();
    vqhost::closeModel(&first);
    VQRootBD& second = vqhost::newModel("top");
    EXPECT_NE(second.getHandle(), oldHandle);
}

TEST_F(HostModelFile, NameLookupsNeverLoad) {
    VQRootBD& top = vqhost::newModel("t\xC3\xB6p");
    for (VQRootBD* found : {vqBlockDiagramSet::nameToBlockDiagram("t\xC3\xB6p"),
                            vqBlockDiagramSet::nameToBlockDiagram(vqsvString(u"t\u00f6p")),
                            vqBlockDiagramSet::nameToBlockDiagram(std::u16string(u"t\u00f6p"))})
        EXPECT_EQ(found, &top);
    vqhost::saveModel(&top);
    vqhost::closeModel(&top);
    ASSERT_TRUE(vqhost::hasModelFile("t\xC3\xB6p"));
    for (VQRootBD* found : {vqBlockDiagramSet::nameToBlockDiagram("t\xC3\xB6p"),
                            vqBlockDiagramSet::nameToBlockDiagram(vqsvString(u"t\u00f6p")),
                            vqBlockDiagramSet::nameToBlockDiagram(std::u16string(u"t\u00f6p"))})
        EXPECT_EQ(found, nullptr);
    EXPECT_TRUE(vqBlockDiagramSet::loadedDiagrams().empty());
    EXPECT_TRUE(vqhost::loadRequests().empty());
}

TEST_F(HostModelFile, LoadSystemLoadsOnlyWrittenModelsAndRecordsEveryRequest) {
    VQRootBD& open = vqhost::newModel("open");
    VQRootBD& gone = vqhost::newModel("gone");
    vqhost::saveModel(&gone);
    vqhost::closeModel(&gone);
    vqhost::deleteModelFile("gone");

    EXPECT_EQ(VQRootBD::loadSystem(vqsvString(u"ghost")), nullptr);
    EXPECT_EQ(VQRootBD::loadSystem(vqsvString(u"gone")), nullptr);
    EXPECT_EQ(VQRootBD::loadSystem(vqsvString(u"open")), &open);
    EXPECT_EQ(vqhost::loadRequests(), (std::vector<std::u16string>{u"ghost", u"gone", u"open"}));
    EXPECT_EQ(vqBlockDiagramSet::loadedDiagrams(), std::vector<VQRootBD*>{&open});
}

TEST_F(HostModelFile, SaveCloseLoadBringsBackTheStructureWithNewHandles) {
    VQRootBD& rich = buildRichModel("rich");
    rich.setDirty(true);
    const std::string before = describe(rich);
    std::vector<double> oldHandles{rich.getHandle()};
    collectHandles(rich.getRootGraph(), oldHandles);

    vqhost::saveModel(&rich);
    EXPECT_FALSE(rich.isDirty());
    vqhost::closeModel(&rich);
    for (double h : oldHandles) {
        EXPECT_EQ(vqBlockDiagramSet::handleToBlockDiagram(h), nullptr);
        EXPECT_EQ(VQBlock::Handle2Block(h, false), nullptr);
    }

    VQRootBD* again = VQRootBD::loadSystem(vqsvString(u"rich"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(describe(*again), before);
    EXPECT_EQ(vqBlockDiagramSet::handleToBlockDiagram(again->getHandle()), again);
    std::vector<double> newHandles;
    collectHandles(again->getRootGraph(), newHandles);
    ASSERT_EQ(newHandles.size(), oldHandles.size() - 1);
    for (double h : newHandles) {
        EXPECT_EQ(std::count(oldHandles.begin(), oldHandles.end(), h), 0);
        const VQBlock* b = VQBlock::Handle2Block(h, false);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->getHandle(), h);
        EXPECT_EQ(b->getBlockDiagram(), again);
    }
}

TEST_F(HostModelFile, AModelWithoutALoadSaveRecordComesBackWithoutOne) {
    VQRootBD& bare = vqhost::newModel("bare");
    vqBlockDiagramLoadSave::remove(&bare);
    vqhost::saveModel(&bare);
    vqhost::closeModel(&bare);
    VQRootBD* again = VQRootBD::loadSystem(vqsvString(u"bare"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(vqBlockDiagramLoadSave::get(again), nullptr);
}

// Content links between blocks of one model lead to the reloaded blocks, never into the closed model.
TEST_F(HostModelFile, ResolvedContentFollowsTheReloadedBlocks) {
    VQRootBD& top = vqhost::newModel("top");
    SubsystemBlock& s = vqhost::addSubsystem(top.getRootGraph(), "S");
    vqhost::addBlock(s.get_subsystem_graph(), VQ_BLOCKTYPE_GENERIC, "Gain", "Target");
    VQBlock& toSibling = vqhost::addBlock(top.getRootGraph(), VQ_BLOCKTYPE_RESOLVED, "Resolved", "ToTarget");
    toSibling.setContentBlock(s.get_subsystem_graph()->blocks().front());
    VQBlock& toSelf = vqhost::addBlock(top.getRootGraph(), VQ_BLOCKTYPE_RESOLVED, "Resolved", "ToSelf");
    toSelf.setContentBlock(&toSelf);
    vqhost::addBlock(top.getRootGraph(), VQ_BLOCKTYPE_RESOLVED, "Resolved", "ToNone")
        .setContentBlock(nullptr);
    vqhost::saveModel(&top);
    vqhost::closeModel(&top);

    VQRootBD* again = VQRootBD::loadSystem(vqsvString(u"top"));
    ASSERT_NE(again, nullptr);
    const vqGraph* root = again->getRootGraph();
    const VQBlock* target =
        name_to_block(vqsvString(u"Target"), name_to_block(vqsvString(u"S"), root)->getChildGraph());
    const VQBlock* self = name_to_block(vqsvString(u"ToSelf"), root);
    EXPECT_EQ(name_to_block(vqsvString(u"ToTarget"), root)->resolveContentBlock(true), target);
    EXPECT_EQ(self->resolveContentBlock(true), self);
    EXPECT_EQ(name_to_block(vqsvString(u"ToNone"), root)->resolveContentBlock(true), nullptr);
}

// The file holds the model as it was when written; what changes afterwards is lost on close.
TEST_F(HostModelFile, AModelFileIsASnapshot) {
    VQRootBD& top = vqhost::newModel("top");
    VQBlock& a = vqhost::addBlock(top.getRootGraph(), VQ_BLOCKTYPE_GENERIC, "Gain", "A");
    vqhost::setParam(a, "Gain", "1");
    vqhost::saveModel(&top);
    const std::string saved = describe(top);
    vqhost::setParam(a, "Gain", "7");
    a.setName(vqsvString(u"Renamed"));
    vqhost::addBlock(top.getRootGraph(), VQ_BLOCKTYPE_GENERIC, "Gain", "B");
    vqhost::saveModel(&top, "copy");
    vqhost::closeModel(&top);

    VQRootBD* reloaded = VQRootBD::loadSystem(vqsvString(u"top"));
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(describe(*reloaded), saved);
    VQRootBD* copy = VQRootBD::loadSystem(vqsvString(u"copy"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getName(), vqsvString(u"copy"));
    ASSERT_EQ(copy->getRootGraph()->blocks().size(), 2u);
    EXPECT_EQ(copy->getRootGraph()->blocks()[0]->getName(), vqsvString(u"Renamed"));
}

}  // namespace

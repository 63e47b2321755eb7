// The resolver: walking an element's node list through loaded and unloaded
// models, model references and blocks whose content resolves on demand.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "element/block_node_pool.hpp"
#include "registry/blkmap_manager_impl.hpp"
#include "vq/block.hpp"
#include "vq/builder.hpp"
#include "vq/diagram.hpp"
#include "zqk/blkmap/blk_map_util_creator.hpp"
#include "zqk/blkmap/blkmap_manager.hpp"
#include "zqk/blkmap/hier_element.hpp"
#include "zqk/blkmap/mapped_element.hpp"
#include "zqk/blkmap/qid_utils.hpp"

namespace zqk::blkmap {
namespace {

// A block of type code 112 that holds a graph of its own, so that blocks inside
// it have full QIDs below it ("top:11:2").
class ResolvedSubsystem : public SubsystemBlock {
public:
    // The type code is replaced once the base constructor has run, so the block reports type 112
    // yet still owns a subsystem graph. The flag opens a QID space, without which the inner block
    // would be named "top:2".
    ResolvedSubsystem() {
        typeCode_ = VQ_BLOCKTYPE_RESOLVED;
        setOwnQIDSpaceFlag(true);
    }
};

// Gives the tests the manager's inner state: the two pools that must end up empty and the creator
// that one test replaces.
BlkMapManagerImpl& impl() { return *BlkMapManager::getInstance()->getImpl(); }

// "model:<name>", "block:<full QID>" or "null".
std::string describe(const VQSVQZObjectBase* obj) {
    // Relies on both conversions answering null for an object of another kind and for a null
    // pointer. A block that never joined a graph has an empty QID and comes out as "block:".
    if (const VQRootBD* bd = vqObjectAsBlockDiagram(obj)) return "model:" + bd->getName().str8();
    if (const VQBlock* b = vqObjectAsBlock(obj)) return "block:" + sharedutils::getBlockFullQID(b);
    return "null";
}

// Keeps the order, so comparing the result also checks the order in which model references were
// crossed.
std::vector<std::string> describeAll(const std::vector<VQBlock*>& blocks) {
    std::vector<std::string> out;
    for (const VQBlock* b : blocks) out.push_back(describe(b));
    return out;
}

class ResolutionTest : public ::testing::Test {
protected:
    // The logs are cleared last, so that nothing done while building counts as a load request of
    // the test.
    void SetUp() override {
        vqhost::resetHost();
        buildRef();
        buildTop();
        vqhost::clearLogs();
    }
    void TearDown() override {
        vqhost::resetHost();
        // Elements are local to the tests, so their pool entries must be gone by now; one left
        // over means that an element or a node was not released.
        EXPECT_TRUE(impl().blockNodePool.empty());
        EXPECT_TRUE(impl().hierElementPool.empty());
    }

    // "ref": block 7 with two output ports; saved, so it can be loaded again once closed.
    void buildRef() {
        VQRootBD& ref = vqhost::newModel("ref");
        vqhost::addBlock(ref.getRootGraph(), VQ_BLOCKTYPE_GENERIC, "Gain", "B7", "7").setNumOutputPorts(2);
        // Closing the model later leaves this saved state behind, which is what a walk with load
        // true brings back.
        vqhost::saveModel(&ref);
    }

    // Each block stands for one way a walk can go on or end: a plain reference, a protected one,
    // two whose model "gone" does not exist, a reference to its own model, and three blocks of
    // type 112 that resolve to another block, to themselves and to nothing.
    void buildTop() {
        top_ = &vqhost::newModel("top");
        vqGraph* g = top_->getRootGraph();
        vqhost::addModelRef(g, "M5", "ref", "5");
        b6_ = &vqhost::addBlock(g, VQ_BLOCKTYPE_GENERIC, "Gain", "B6", "6");
        vqhost::addModelRef(g, "M8", "ref", "8").protectedModel = true;
        // Differs from M10 in its simulation mode. When the model cannot be loaded, the walk lists
        // this reference as crossed but does not list M10.
        vqhost::addModelRef(g, "M9", "gone", "9").simMode = 1;
        vqhost::addModelRef(g, "M10", "gone", "10");
        addResolved(g, "R11", "11").setContentBlock(b6_);
        VQBlock& r12 = addResolved(g, "R12", "12");
        // Resolving to itself brings the walk no further, so with load true it ends as not found.
        r12.setContentBlock(&r12);
        addResolved(g, "R13", "13").setContentBlock(nullptr);
        // A model reference into the model it lies in: the element must walk into the same
        // model again under the referenced name.
        vqhost::addModelRef(g, "M15", "top", "15");
    }

    VQBlock& addResolved(vqGraph* g, const std::string& name, const std::string& qid) {
        auto& r = vqhost::adoptBlock(g, std::make_unique<ResolvedSubsystem>(), name, qid);
        // Every such block gets a real inner block 2, so a walk to "top:12:2" or "top:13:2" fails
        // because of the resolving and not because its target is absent.
        vqhost::addBlock(r.get_subsystem_graph(), VQ_BLOCKTYPE_GENERIC, "Gain", "Inner", "2");
        return r;
    }

    // Expects "ref" to be loaded at this point; the tests that close it see to that.
    static void closeRef() { vqhost::closeModel(vqBlockDiagramSet::nameToBlockDiagram("ref")); }

    // Compares whole node strings: for "top:5|ref:7" the text "ref" marks the model's node and
    // leaves "ref:7" alone. A text that matches no node marks nothing and reports nothing.
    static void markDeleted(const HierElement& e, const std::string& nodeStr) {
        for (const auto& n : e.getBlockNodes())
            if (n->getBlockNodeStr() == nodeStr) impl().blockNodePool.setDeleted(n.get(), true);
    }

    VQRootBD* top_ = nullptr;
    VQBlock* b6_ = nullptr;
};

struct WalkCase {
    const char* label;
    const char* blockNodeStr;
    bool refLoaded;
    bool load;
    bool stopAtMdlRef;
    const char* deletedNode;  // empty: none
    // 2 means found, with the object in out. 1 means that going on would need a load or a resolve
    // while load is false, and out is the block where the walk stopped. 0 means not found, and out
    // is null.
    int status;
    const char* out;
    // Lists references that were crossed, not one the walk stopped at. It can be filled although
    // the status is 0: "top:5|ref:99" crosses top:5 and only then misses block 99.
    std::vector<std::string> mdlRefBlks;
    bool refLoadedAfter;
};

TEST_F(ResolutionTest, WalkAnswersStatusObjectAndCrossedModelReferences) {
    // Rows come in pairs that differ in one condition. With "ref" marked deleted, "top:5|ref:7"
    // behaves as if the model were not loaded: status 1 at top:5 with load false, status 2 with
    // load true. With "top:5" marked deleted it is not found at all. A block of type 112 holds up
    // the walk only when a node follows it; as the last node it is simply found.
    const std::vector<WalkCase> cases = {
        {"block in the top model", "top:6", true, false, false, "", 2, "block:top:6", {}, true},
        {"missing block", "top:99", true, true, false, "", 0, "null", {}, true},
        {"into a loaded model",
         "top:5|ref:7",
         true,
         false,
         false,
         "",
         2,
         "block:ref:7",
         {"block:top:5"},
         true},
        {"into an unloaded model, load false",
         "top:5|ref:7",
         false,
         false,
         false,
         "",
         1,
         "block:top:5",
         {},
         false},
        {"into an unloaded model, load true",
         "top:5|ref:7",
         false,
         true,
         false,
         "",
         2,
         "block:ref:7",
         {"block:top:5"},
         true},
        {"stop at the model reference", "top:5|ref:7", false, true, true, "", 2, "block:top:5", {}, false},
        // Stopping comes before every test of the block that leads into the next model.
        {"stop at a block that is no model reference",
         "top:6|ref:7",
         true,
         false,
         true,
         "",
         2,
         "block:top:6",
         {},
         true},
        {"stop before the protected test", "top:8|ref:7", true, true, true, "", 2, "block:top:8", {}, true},
        {"stop at the model reference, reference loaded",
         "top:5|ref:7",
         true,
         false,
         true,
         "",
         2,
         "block:top:5",
         {},
         true},
        {"missing block behind the reference",
         "top:5|ref:99",
         true,
         false,
         false,
         "",
         0,
         "null",
         {"block:top:5"},
         true},
        {"not a model reference", "top:6|ref:7", true, true, false, "", 0, "null", {}, true},
        {"model name differs from ModelName", "top:5|other:7", true, true, false, "", 0, "null", {}, true},
        {"protected model", "top:8|ref:7", true, true, false, "", 0, "null", {"block:top:8"}, true},
        {"unloadable model, simulation mode set",
         "top:9|gone:1",
         true,
         true,
         false,
         "",
         0,
         "null",
         {"block:top:9"},
         true},
        {"unloadable model, simulation mode 0", "top:10|gone:1", true, true, false, "", 0, "null", {}, true},
        {"unloadable model, load false", "top:9|gone:1", true, false, false, "", 1, "block:top:9", {}, true},
        {"model reference into its own model",
         "top:15|top:6",
         true,
         false,
         false,
         "",
         2,
         "block:top:6",
         {"block:top:15"},
         true},
        {"type 112, load false", "top:11:2", true, false, false, "", 1, "block:top:11", {}, true},
        {"type 112 resolving to another block",
         "top:11:2",
         true,
         true,
         false,
         "",
         2,
         "block:top:11:2",
         {},
         true},
        {"type 112 resolving to itself", "top:12:2", true, true, false, "", 0, "null", {}, true},
        {"type 112 resolving to itself, load false",
         "top:12:2",
         true,
         false,
         false,
         "",
         1,
         "block:top:12",
         {},
         true},
        {"type 112 that cannot be resolved", "top:13:2", true, true, false, "", 0, "null", {}, true},
        {"type 112 as the last node is found", "top:12", true, false, false, "", 2, "block:top:12", {}, true},
        {"deleted last block node", "top:6", true, true, false, "top:6", 0, "null", {}, true},
        {"deleted model-reference node", "top:5|ref:7", true, true, false, "top:5", 0, "null", {}, true},
        {"deleted model node, load false",
         "top:5|ref:7",
         true,
         false,
         false,
         "ref",
         1,
         "block:top:5",
         {},
         true},
        {"deleted model node, load true",
         "top:5|ref:7",
         true,
         true,
         false,
         "ref",
         2,
         "block:ref:7",
         {"block:top:5"},
         true},
        {"top model element", "top", true, true, false, "", 2, "model:top", {}, true},
        {"referenced model element, loaded",
         "top:5|ref",
         true,
         false,
         false,
         "",
         2,
         "model:ref",
         {"block:top:5"},
         true},
        {"referenced model element, load false",
         "top:5|ref",
         false,
         false,
         false,
         "",
         1,
         "block:top:5",
         {},
         false},
        {"referenced model element, load true",
         "top:5|ref",
         false,
         true,
         false,
         "",
         2,
         "model:ref",
         {"block:top:5"},
         true},
        {"referenced model element under another name",
         "top:5|other",
         true,
         true,
         false,
         "",
         0,
         "null",
         {},
         true},
        {"model reference that is the last node",
         "top:5",
         true,
         false,
         false,
         "",
         2,
         "block:top:5",
         {},
         true},
    };
    // A real object that no walk answers ("block:" and no QID): a walk that left out alone shows up
    // as a mismatch rather than as a read through a pointer of the wrong type.
    VQBlock untouched(VQ_BLOCKTYPE_GENERIC, nullptr);
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Every round starts with "ref" loaded, which the last line of the loop ensures, so
        // closing it here has a model to work on.
        if (!c.refLoaded) closeRef();
        vqhost::clearLogs();
        {
            // The element ends with this scope, and nodes marked deleted go with it. Otherwise the
            // mark could reach the next case, which may use the same node strings and expect them
            // to be found.
            HierElement e(c.blockNodeStr);
            if (*c.deletedNode) markDeleted(e, c.deletedNode);
            VQSVQZObjectBase* out = &untouched;
            std::vector<VQBlock*> mdlRefBlks;
            EXPECT_EQ(c.status, e.getMappedObjInternal(&out, &mdlRefBlks, c.load, c.stopAtMdlRef));
            EXPECT_EQ(c.out, describe(out));
            EXPECT_EQ(c.mdlRefBlks, describeAll(mdlRefBlks));
            // Shows the side effect of the walk: "ref" may be open afterwards only if it was open
            // before or if load was true and the walk had to enter it.
            EXPECT_EQ(c.refLoadedAfter, vqBlockDiagramSet::nameToBlockDiagram("ref") != nullptr);

            // The same walk without a vector, and the found object alone.
            VQSVQZObjectBase* out2 = nullptr;
            // The first walk may have loaded "ref" by now, so this also shows that the answer is
            // the same once the model is open. The vector is optional and may be null.
            EXPECT_EQ(c.status, e.getMappedObjInternal(&out2, nullptr, c.load, c.stopAtMdlRef));
            EXPECT_EQ(out, out2);
        }
        // Puts back the state the next case starts from, by reading the saved file.
        if (!vqBlockDiagramSet::nameToBlockDiagram("ref")) VQRootBD::loadSystem(vqsvStringFrom8("ref"));
    }
}

// Load is true and a saved file exists, so a load would succeed. That the walk still answers 0
// shows that load applies to referenced models and not to the one the element starts in.
TEST_F(ResolutionTest, TopModelIsNeverLoaded) {
    VQRootBD& other = vqhost::newModel("other");
    vqhost::addBlock(other.getRootGraph(), VQ_BLOCKTYPE_GENERIC, "Gain", "B1", "1");
    vqhost::saveModel(&other);
    vqhost::closeModel(&other);
    vqhost::clearLogs();

    // Covers a block element and an element that names the model itself.
    for (const char* s : {"other:1", "other"}) {
        HierElement e(s);
        VQSVQZObjectBase* out = nullptr;
        EXPECT_EQ(0, e.getMappedObjInternal(&out, nullptr, true, false)) << s;
        EXPECT_EQ(nullptr, out);
    }
    EXPECT_TRUE(vqhost::loadRequests().empty());
    EXPECT_EQ(nullptr, vqBlockDiagramSet::nameToBlockDiagram("other"));
}

TEST_F(ResolutionTest, ElementsWithoutAModelFirstAreNotFound) {
    // The default element has no nodes; a block-vector element with a path starts with a block node.
    HierElement none;
    VQBlock* m5 = sharedutils::getBlockFromFullQID("top:5");
    VQBlock* b7 = sharedutils::getBlockFromFullQID("ref:7");
    ASSERT_NE(nullptr, b7);
    HierElement fromPath(std::vector<VQBlock*>{m5}, b7);
    // This is the same text that is found when an element is built from it. So it is the node
    // list, not the text, that decides the outcome below.
    ASSERT_EQ("top:5|ref:7", fromPath.getBlockNodeStr());
    for (const HierElement* e : {&none, &fromPath}) {
        // Starts out as a real block, so the null expected below must have been written by the
        // walk.
        VQSVQZObjectBase* out = b6_;
        std::vector<VQBlock*> crossed;
        EXPECT_EQ(0, e->getMappedObjInternal(&out, &crossed, true, false));
        EXPECT_EQ(nullptr, out);
        EXPECT_TRUE(crossed.empty());
        EXPECT_EQ(nullptr, e->getBlockNodeObj(true));
    }
}

// A sibling creator that loads the model behind every component reference under one name.
class NamingCreator : public BlkMapUtilCreator {
public:
    MapBlkTag* createMapBlkTag(MappingBlockType) override { return nullptr; }
    MapCtxTag* createMapCtxTag(MappingContextType) override { return nullptr; }
    // Gives the same name for any block and notes who was asked, so a test can check both how
    // often and for which block the walk asked.
    vqsvString getCompRefBdNameForMdlRefBlk(VQBlock* block) override {
        asked.push_back(block);
        return name;
    }

    vqsvString name;
    std::vector<VQBlock*> asked;
};

TEST_F(ResolutionTest, ComponentReferenceLooksTheModelUpUnderTheCreatorsName) {
    // "ref_inst" is loaded and holds a block 7 of its own; "ModelName" still says "ref".
    VQRootBD& inst = vqhost::newModel("ref_inst");
    // Both models hold a block 7, so only the model's name in the result tells which of them the
    // walk entered.
    vqhost::addBlock(inst.getRootGraph(), VQ_BLOCKTYPE_GENERIC, "Gain", "B7", "7");
    ModelRefBlock& m14 = vqhost::addModelRef(top_->getRootGraph(), "M14", "ref", "14");
    m14.setComponentReference(true);
    NamingCreator creator;
    creator.name = vqsvString(u"ref_inst");
    // Put back whatever creator the manager held, however the test ends.
    struct Restore {
        // Reads the held creator when it is constructed, so it has to stand before the assignment
        // below. It is destroyed before the local creator, so the manager does not keep a pointer
        // to an object that is gone.
        BlkMapUtilCreator* held = impl().creator;
        ~Restore() { impl().creator = held; }
    } restore;
    impl().creator = &creator;

    struct Case {
        const char* blockNodeStr;
        const char* creatorName;
        bool load;
        int status;
        const char* out;
    };
    // In the first row the node's "ref" is compared with "ModelName" and matches, and then
    // "ref_inst" is the model looked up, so the block found is ref_inst:7.
    for (const Case& c : std::vector<Case>{{"top:14|ref:7", "ref_inst", false, 2, "block:ref_inst:7"},
                                           // the node must carry "ModelName", not the creator's name
                                           {"top:14|ref_inst:7", "ref_inst", true, 0, "null"},
                                           {"top:14|ref", "ref_inst", false, 2, "model:ref_inst"},
                                           // no such model: stopped, or not loadable
                                           {"top:14|ref:7", "", false, 1, "block:top:14"},
                                           {"top:14|ref:7", "", true, 0, "null"}}) {
        SCOPED_TRACE(testing::Message() << c.blockNodeStr << " as '" << c.creatorName << "'");
        creator.name = vqsvStringFrom8(c.creatorName);
        creator.asked.clear();
        HierElement e(c.blockNodeStr);
        VQSVQZObjectBase* out = nullptr;
        std::vector<VQBlock*> crossed;
        EXPECT_EQ(c.status, e.getMappedObjInternal(&out, &crossed, c.load, false));
        EXPECT_EQ(c.out, describe(out));
        // One question per walk, even in the row whose node name does not match.
        EXPECT_EQ(std::vector<VQBlock*>{&m14}, creator.asked);
        // In these rows the reference counts as crossed only when the walk ends with found.
        EXPECT_EQ(c.status == 2 ? std::vector<VQBlock*>{&m14} : std::vector<VQBlock*>{}, crossed);
    }

    // Loading goes by the creator's name too: "ref" is loaded all along, yet "ref_inst" is the one asked for.
    vqhost::saveModel(&inst);
    vqhost::closeModel(&inst);
    vqhost::clearLogs();
    creator.name = vqsvString(u"ref_inst");
    {
        HierElement e("top:14|ref:7");
        EXPECT_EQ("block:ref_inst:7", describe(e.getBlockNodeObj(true)));
        EXPECT_EQ(std::vector<std::u16string>{u"ref_inst"}, vqhost::loadRequests());
    }

    // Without a component reference the creator is not asked.
    m14.setComponentReference(false);
    creator.asked.clear();
    HierElement plain("top:14|ref:7");
    // The same text now leads to block 7 of "ref", since "ModelName" alone decides which model is
    // entered.
    EXPECT_EQ("block:ref:7", describe(plain.getBlockNodeObj(false)));
    EXPECT_TRUE(creator.asked.empty());
}

TEST_F(ResolutionTest, BlockNodeObjAnswersOnlyFoundObjects) {
    closeRef();
    HierElement blk("top:5|ref:7");
    // The walk itself answers status 1 with block top:5 here; that block is held back because it
    // is not the one asked for.
    EXPECT_EQ(nullptr, blk.getBlockNodeObj(false));  // stopped at top:5
    VQSVQZObjectBase* found = blk.getBlockNodeObj(true);
    EXPECT_EQ("block:ref:7", describe(found));
    HierElement mdl("top");
    // Load false is enough, as the top model is already open.
    EXPECT_EQ(top_, mdl.getBlockNodeObj(false));
}

// The raw object is whatever the walk ended at, while the mapped object is there only with status
// 2. A stopped walk therefore has the raw block top:5, no mapped object and an unknown type.
TEST_F(ResolutionTest, MappedElementSnapshotsTheWalk) {
    closeRef();
    HierElement e("top:5|ref:7");
    {
        MappedElement stopped(&e, false, false);
        EXPECT_EQ(1, stopped.getStatus());
        EXPECT_EQ(ElementTypeUnknown, stopped.getType());
        EXPECT_EQ(nullptr, stopped.getMappedObj());
        EXPECT_EQ("block:top:5", describe(stopped.getRawObj()));
        EXPECT_EQ(nullptr, stopped.getMappedBlockIfApplicable());
        EXPECT_EQ(stopped.getRawObj(), stopped.getRawBlockIfApplicable());
        EXPECT_EQ(nullptr, stopped.getRawModelIfApplicable());
        // The texts come from the element and not from the object reached, so they name the target
        // even though the walk stopped before it.
        EXPECT_EQ("top:5|ref:7", stopped.getMappedObjQID());
        EXPECT_EQ(e.getHierElementStr(), stopped.getMappedElementStr());
        // The local QID is the part after the last "|", which for an element of one part is the
        // whole text.
        EXPECT_EQ("ref:7", stopped.getMappedObjLocalQID());
        EXPECT_TRUE(stopped.getMdlRefBlks().empty());
    }
    // The caller owns the returned object, hence the unique_ptr. This walk may load, so it gets
    // through to ref:7 and lists top:5 as crossed.
    std::unique_ptr<MappedElement> found(e.getMappedElement(true, false));
    EXPECT_EQ(2, found->getStatus());
    EXPECT_EQ("block:ref:7", describe(found->getMappedObj()));
    EXPECT_EQ(found->getMappedObj(), found->getMappedBlockIfApplicable());
    EXPECT_EQ(nullptr, found->getMappedModelIfApplicable());
    EXPECT_EQ(std::vector<std::string>{"block:top:5"}, describeAll(found->getMdlRefBlks()));

    HierElement mdl("top");
    MappedElement model(&mdl, false, false);
    EXPECT_EQ(top_, model.getMappedModelIfApplicable());
    EXPECT_EQ(nullptr, model.getMappedBlockIfApplicable());
    EXPECT_EQ("top", model.getMappedObjLocalQID());
}

TEST_F(ResolutionTest, PathFormIsFoundWithoutStrings) {
    VQBlock* m5 = sharedutils::getBlockFromFullQID("top:5");
    VQBlock* b7 = sharedutils::getBlockFromFullQID("ref:7");
    // Built from the objects themselves, with no element and no walk behind it: the status is
    // found at once and the path is taken over as the crossed references. A HierElement made from
    // the same path does have a text, "top:5|ref:7".
    MappedElement m({m5}, b7);
    EXPECT_EQ(2, m.getStatus());
    EXPECT_EQ(b7, m.getMappedObj());
    EXPECT_EQ(std::vector<VQBlock*>{m5}, m.getMdlRefBlks());
    EXPECT_TRUE(m.getMappedObjQID().empty());
    EXPECT_TRUE(m.getMappedElementStr().empty());
    EXPECT_TRUE(m.getMappedObjLocalQID().empty());
}

}  // namespace
}  // namespace zqk::blkmap

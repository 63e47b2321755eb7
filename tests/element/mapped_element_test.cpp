// Mapped outports, chart states and chart data objects: the kinds' own checks on a
// resolved block, and the chart-object record fetched through the host-language function.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "registry/blkmap_manager_impl.hpp"
#include "vq/array.hpp"
#include "vq/block.hpp"
#include "vq/builder.hpp"
#include "vq/diagnostic.hpp"
#include "vq/diagram.hpp"
#include "vq/eval.hpp"
#include "vq/exception.hpp"
#include "zqk/blkmap/blkmap_manager.hpp"
#include "zqk/blkmap/hier_block.hpp"
#include "zqk/blkmap/hier_model.hpp"
#include "zqk/blkmap/hier_outport.hpp"
#include "zqk/blkmap/hier_qf_data.hpp"
#include "zqk/blkmap/hier_qf_state.hpp"
#include "zqk/blkmap/mapped_block.hpp"
#include "zqk/blkmap/mapped_model.hpp"
#include "zqk/blkmap/mapped_outport.hpp"
#include "zqk/blkmap/mapped_qf_data.hpp"
#include "zqk/blkmap/mapped_qf_state.hpp"
#include "zqk/blkmap/qf_obj_struct.hpp"

namespace zqk::blkmap {
namespace {

// Name the fixture registers its look-up under. Tests that script a failure register another
// function under this same name, which takes the place of the fixture's.
const char* const kGetQFObj = "Vornix.zqkblkmap.internal.getQFObj";
// A braced empty path would also fit the element forms (a null element), so name it.
const std::vector<VQBlock*> kNoPath;

// What the scripted chart knows of one object.
struct ChartObject {
    // Tests fill this struct by position, as in {"Running", "4711", 1, "Unknown", "Child", ""}, so
    // the field order must stay as it is or every such entry changes meaning.
    std::string name;
    std::string id;
    // A double and not a bool, so that a test can hand the record a not-a-number value as well as
    // 0 and 1.
    double valid = 1;
    std::string dataKind = "Local";
    std::string activity = "Self";
    std::string busType;
};

// The eight-field answer of the chart's look-up. A null text leaves its field unset.
wqArray_tag* makeRecordArray(const char* name, const char* id, const char* cqid, double handle,
                             const char* busType, const char* dataKind, const char* activity, double valid) {
    // The position in this list is the field number used below: ChartHandle is 3 and Valid is 7,
    // both numeric, and the other six are text.
    static const char* const names[] = {"Name",    "ID",       "CQID",     "ChartHandle",
                                        "BusType", "DataType", "Activity", "Valid"};
    wqArray_tag* a = vqu::WqArrayUtil::SafeCreateStructMatrix(1, 1, 8, names);
    // Runs parallel to names for fields 0 to 6. The null at index 3 only holds the place of the
    // numeric handle, so that busType lands on 4, dataKind on 5 and activity on 6.
    const char* texts[] = {name, id, cqid, nullptr, busType, dataKind, activity};
    // Stops before field 7, which is numeric, and skips 3 for the same reason. A text that is ""
    // still creates a field value, unlike a null one.
    for (int f = 0; f < 7; ++f)
        if (f != 3 && texts[f]) wqSetFieldByNumber(a, 0, f, wqCreateString(texts[f]));
    wqSetFieldByNumber(a, 0, 3, wqCreateDoubleScalar(handle));
    wqSetFieldByNumber(a, 0, 7, wqCreateDoubleScalar(valid));
    // Ownership goes to the caller: a look-up passes the array on through plhs[0], while the tests
    // that build a record directly destroy it themselves.
    return a;
}

// Builds a model "top" with three blocks whose last argument is the number that element paths use:
// "top:5" is the model reference to "ref", "top:6" the gain and "top:9" the chart. Look-ups run
// against objects_, and TearDown turns every test into a leak check by comparing live counts with
// those taken at the end of SetUp.
class MappedElementTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Start from an empty host, so that models, functions or recorded calls of a previous test
        // cannot reach this one.
        vqhost::resetHost();
        vqhost::clearFunctions();
        vqhost::clearFunctionCalls();
        top_ = &vqhost::newModel("top");
        vqGraph* g = top_->getRootGraph();
        mdlRef_ = &vqhost::addModelRef(g, "M5", "ref", "5");
        gain_ = &vqhost::addBlock(g, VQ_BLOCKTYPE_GENERIC, "Gain", "Gain", "6");
        // Two ports make 0 and 1 the valid indexes. Port 1 alone gets a name and a label; port 0
        // stays unnamed because the outport test needs one of each.
        gain_->setNumOutputPorts(2);
        gain_->getOutputPort(1)->setSignalName(vqsvString(u"speed"));
        gain_->getOutputPort(1)->setSignalLabel(vqsvString(u"<speed>"));
        chart_ = &vqhost::addBlock(g, VQ_BLOCKTYPE_GENERIC, "Chart", "Chart", "9");
        // The lambda captures this, so it must not outlive the fixture; TearDown removes it with
        // clearFunctions.
        vqhost::registerFunction(kGetQFObj,
                                 [this](int nlhs, wqArray_tag** plhs, int nrhs, wqArray_tag* const* prhs) {
                                     return chartLookup(nlhs, plhs, nrhs, prhs);
                                 });
        // The baselines are taken last, after the model is built, so that a difference in TearDown
        // comes from the test body and not from the setup.
        arraysBefore_ = vqhost::liveArrayCount();
        diagnosticsBefore_ = vqhost::liveDiagnosticCount();
    }
    void TearDown() override {
        // Recorded calls keep their input arrays readable after the call, so they are dropped
        // before the arrays are counted. Counting first would report those inputs as leaks.
        vqhost::clearFunctionCalls();
        EXPECT_EQ(arraysBefore_, vqhost::liveArrayCount());
        EXPECT_EQ(diagnosticsBefore_, vqhost::liveDiagnosticCount());
        vqhost::clearFunctions();
        // The pools are checked after the host is reset. Elements held in local variables of the
        // test body are already gone here, because the body returns before TearDown runs.
        vqhost::resetHost();
        EXPECT_TRUE(BlkMapManager::getInstance()->getImpl()->blockNodePool.empty());
        EXPECT_TRUE(BlkMapManager::getInstance()->getImpl()->hierElementPool.empty());
    }

    // The chart's side: answers the object of the CQID (input 3), or a diagnostic for an unknown one.
    vqsvDiagnosticImpl* chartLookup(int nlhs, wqArray_tag** plhs, int nrhs, wqArray_tag* const* prhs) {
        // Covers the indexes used below: prhs[0], prhs[2] and plhs[0]. Three inputs are enough, as
        // a data look-up sends three and a state look-up four.
        if (nlhs < 1 || nrhs < 3) return vqsvCreateDiagnostic(mirel_core::BaseMsgID("Test", "BadCall"), "");
        const std::string cqid = wqArrayToString(prhs[2]);
        // The kind in prhs[1] is not looked at, so one entry answers for a state and for a data
        // object alike. Several tests rely on that by asking for "17" both ways.
        auto it = objects_.find(cqid);
        if (it == objects_.end())
            return vqsvCreateDiagnostic(mirel_core::BaseMsgID("Test", "NoSuchObject", {cqid}), "");
        const ChartObject& o = it->second;
        // The handle is echoed from the first input, which is how the record leads back to the
        // very chart block that asked.
        plhs[0] = makeRecordArray(o.name.c_str(), o.id.c_str(), cqid.c_str(), wqGetScalar(prhs[0]),
                                  o.busType.c_str(), o.dataKind.c_str(), o.activity.c_str(), o.valid);
        // A null diagnostic means success; anything else makes the caller throw.
        return nullptr;
    }

    // These four pointers are borrowed from the host, which made the objects; the fixture never
    // deletes them.
    VQRootBD* top_ = nullptr;
    ModelRefBlock* mdlRef_ = nullptr;
    VQBlock* gain_ = nullptr;
    VQBlock* chart_ = nullptr;
    // Keyed by the CQID text exactly as it is passed in. It starts empty in every test, so a
    // look-up without an entry ends in the NoSuchObject diagnostic.
    std::map<std::string, ChartObject> objects_;
    // Counts from the end of SetUp. The failing look-up test also compares against them after each
    // single call.
    long arraysBefore_ = 0;
    long diagnosticsBefore_ = 0;
};

// Constructs the mapped forms straight from a path and an object, without an element.
TEST_F(MappedElementTest, PathFormsAreFoundWithTheGivenObject) {
    MappedBlock blk({mdlRef_}, gain_);
    EXPECT_EQ(ElementTypeBlock, blk.getType());
    // The status values used throughout: 2 is found, 0 is not found, and 1 is a path that stopped
    // at a reference to a model that is not loaded.
    EXPECT_EQ(2, blk.getStatus());
    EXPECT_EQ(gain_, blk.getMappedBlock());
    EXPECT_EQ(std::vector<VQBlock*>{mdlRef_}, blk.getMdlRefBlks());
    // No element was resolved here, so there is no QID or element string to report. The model
    // element test shows the filled case, "MDL|top:5|ref".
    EXPECT_TRUE(blk.getMappedObjQID().empty());
    EXPECT_TRUE(blk.getMappedElementStr().empty());

    MappedModel mdl(kNoPath, top_);
    EXPECT_EQ(ElementTypeModel, mdl.getType());
    EXPECT_EQ(top_, mdl.getMappedModel());
    EXPECT_EQ(nullptr, mdl.getMappedBlockIfApplicable());
}

TEST_F(MappedElementTest, OutportIsFoundOnlyForAnExistingOutputPort) {
    struct Case {
        int index;
        VQBlock* block;
        int status;
        int port;  // -1: none
    };
    // The gain has ports 0 and 1, so index 2 is the first one past the end and -1 the first one
    // below. The chart was given no output ports, so even index 0 fails there, and a null block
    // must give the same answer without being followed.
    for (const Case& c : std::vector<Case>{{0, gain_, 2, 0},
                                           {1, gain_, 2, 1},
                                           {2, gain_, 0, -1},
                                           {-1, gain_, 0, -1},
                                           {0, chart_, 0, -1},
                                           {0, nullptr, 0, -1}}) {
        SCOPED_TRACE(testing::Message() << "index " << c.index);
        MappedOutport m(kNoPath, c.block, c.index);
        EXPECT_EQ(ElementTypeOutport, m.getType());
        EXPECT_EQ(c.status, m.getStatus());
        // The requested index is kept even when no port was found, so a caller can still tell what
        // was asked for.
        EXPECT_EQ(c.index, m.getMappedPortIndex());
        EXPECT_EQ(c.port < 0 ? nullptr : gain_->getOutputPort(c.port), m.getMappedPort());
    }
    MappedOutport named(kNoPath, gain_, 1);
    EXPECT_EQ(vqsvString(u"speed"), named.getSignalName());
    EXPECT_EQ(vqsvString(u"<speed>"), named.getSignalLabel());
    // An empty name alone does not tell an unnamed port from a missing one: index 0 is found and
    // index 2 is not, yet both answer an empty name. The status makes the difference.
    MappedOutport unnamed(kNoPath, gain_, 0);
    EXPECT_TRUE(unnamed.getSignalName().empty());
    MappedOutport missing(kNoPath, gain_, 2);
    EXPECT_TRUE(missing.getSignalName().empty());
    EXPECT_TRUE(missing.getSignalLabel().empty());
}

// Follows one state from the constructor call to the record, then checks the exact call the chart
// received.
TEST_F(MappedElementTest, ChartStateAsksTheChartAndKeepsItsRecord) {
    objects_["17"] = {"Running", "4711", 1, "Unknown", "Child", ""};
    MappedQFState m({mdlRef_}, chart_, "17", StateActivityChild);
    EXPECT_EQ(ElementTypeQFState, m.getType());
    EXPECT_EQ(2, m.getStatus());
    // Two different numbers: the CQID is parsed from the "17" passed in, the state id from the
    // "4711" the chart answered.
    EXPECT_EQ(17, m.getCQID());
    EXPECT_EQ(StateActivityChild, m.getStateActivityType());
    std::shared_ptr<QFStateStruct> rec = m.getMappedState();
    ASSERT_TRUE(rec);
    EXPECT_EQ(vqsvString(u"Running"), rec->name);
    EXPECT_EQ("4711", rec->id);
    EXPECT_EQ("17", rec->cqid);
    // The record carries a handle, not a pointer; the block is found again from the handle that
    // the scripted chart echoed.
    EXPECT_EQ(chart_, rec->chartBlk);
    EXPECT_TRUE(rec->valid);
    EXPECT_EQ(StateActivityChild, rec->stateActivityType);
    EXPECT_EQ(4711, m.getStateID());
    EXPECT_EQ(4711, m.getChartID());

    // One call: the handle, the kind, the CQID and the activity name.
    const auto& calls = vqhost::functionCalls();
    // The getters above all ran before this count, so a single call proves that they read the kept
    // record and do not ask again.
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(kGetQFObj, calls[0].name);
    EXPECT_EQ(1, calls[0].nlhs);
    ASSERT_EQ(4u, calls[0].inputs.size());
    EXPECT_EQ(chart_->getHandle(), wqGetScalar(calls[0].inputs[0]));
    EXPECT_STREQ("QFState", wqArrayToString(calls[0].inputs[1]));
    EXPECT_STREQ("17", wqArrayToString(calls[0].inputs[2]));
    EXPECT_STREQ("Child", wqArrayToString(calls[0].inputs[3]));
}

TEST_F(MappedElementTest, ChartDataAsksTheChartWithThreeInputs) {
    // The activity "Leaf" is filled in but plays no part: the data record has its kind and bus
    // type checked, and the call carries no activity input.
    objects_["23"] = {"gain", "812", 1, "Parameter", "Leaf", "BusA"};
    MappedQFData m(kNoPath, chart_, "23");
    EXPECT_EQ(ElementTypeQFData, m.getType());
    EXPECT_EQ(2, m.getStatus());
    EXPECT_EQ(23, m.getCQID());
    std::shared_ptr<QFDataStruct> rec = m.getMappedData();
    ASSERT_TRUE(rec);
    EXPECT_EQ(QFDataParameter, rec->dataType);
    EXPECT_EQ(vqsvString(u"BusA"), rec->busType);
    EXPECT_EQ(812, m.getDataID());
    const auto& calls = vqhost::functionCalls();
    ASSERT_EQ(1u, calls.size());
    // One fewer than for a state: handle, kind and CQID.
    ASSERT_EQ(3u, calls[0].inputs.size());
    EXPECT_STREQ("QFData", wqArrayToString(calls[0].inputs[1]));
    EXPECT_STREQ("23", wqArrayToString(calls[0].inputs[2]));
}

// A chart object that the chart reports as invalid differs from one that was never looked up: the
// status is 0 in both cases, but here the record and its id remain readable.
TEST_F(MappedElementTest, InvalidChartObjectIsNotFoundButKeepsTheRecord) {
    objects_["17"] = {"Gone", "99", 0, "Local", "Self", ""};
    // A not-a-number value compares unequal to 0, so a "valid != 0" reading accepts it while a
    // "valid > 0" or "valid == 1" one would not.
    objects_["18"] = {"Odd", "98", std::nan(""), "Local", "Self", ""};
    MappedQFState invalid(kNoPath, chart_, "17", StateActivitySelf);
    EXPECT_EQ(0, invalid.getStatus());
    ASSERT_TRUE(invalid.getMappedState());
    EXPECT_FALSE(invalid.getMappedState()->valid);
    EXPECT_EQ(99, invalid.getStateID());
    EXPECT_EQ(invalid.getStateID(), invalid.getChartID());
    // The two block getters part ways here: getMappedBlock answers null for an object that is not
    // found, while the raw getter still gives the chart block that was passed in.
    EXPECT_EQ(nullptr, invalid.getMappedBlock());
    EXPECT_EQ(chart_, invalid.getRawBlockIfApplicable());

    MappedQFData data(kNoPath, chart_, "17");
    EXPECT_EQ(0, data.getStatus());
    ASSERT_TRUE(data.getMappedData());

    // Any valid value but 0 counts, a not-a-number one included.
    MappedQFState nan(kNoPath, chart_, "18", StateActivitySelf);
    EXPECT_EQ(2, nan.getStatus());
}

// With no block there is no handle to send, so the look-up is skipped. Without a record the ids
// fall back to 0. objects_ is empty here, so asking anyway would have thrown NoSuchObject.
TEST_F(MappedElementTest, ChartWithoutABlockAsksNothing) {
    MappedQFState state(kNoPath, nullptr, "17", StateActivitySelf);
    MappedQFData data(kNoPath, nullptr, "17");
    EXPECT_EQ(0, state.getStatus());
    EXPECT_EQ(0, data.getStatus());
    EXPECT_FALSE(state.getMappedState());
    EXPECT_FALSE(data.getMappedData());
    EXPECT_EQ(0, state.getStateID());
    EXPECT_EQ(0, data.getDataID());
    EXPECT_TRUE(vqhost::functionCalls().empty());
}

TEST_F(MappedElementTest, ChartDiagnosticLeavesAsTheHostException) {
    // The chart knows no object "404"; a second function sets an output before failing.
    for (bool withOutput : {false, true}) {
        // The order matters: the first pass uses the fixture's look-up, and the second replaces it
        // and does not put it back.
        SCOPED_TRACE(withOutput ? "with output" : "without output");
        if (withOutput)
            vqhost::registerFunction(kGetQFObj, [](int, wqArray_tag** plhs, int, wqArray_tag* const* prhs) {
                // This array is handed out although the call then fails. The count in TearDown
                // holds the caller to freeing it on the error path too.
                plhs[0] = makeRecordArray("x", "1", "404", wqGetScalar(prhs[0]), "", "Local", "Self", 1);
                return vqsvCreateDiagnostic(
                    mirel_core::BaseMsgID("Test", "NoSuchObject", {std::string("404")}), "");
            });
        for (int kind : {ElementTypeQFState, ElementTypeQFData}) {
            try {
                // The temporary is built for its constructor, which performs the look-up and is
                // expected to throw.
                if (kind == ElementTypeQFState)
                    MappedQFState(kNoPath, chart_, "404", StateActivityLeaf);
                else
                    MappedQFData(kNoPath, chart_, "404");
                ADD_FAILURE() << "no exception";
            } catch (const tovrin::core::except::IException& e) {
                // One item exactly: the chart's diagnostic arrives without anything added around
                // it.
                ASSERT_EQ(1u, vqsvGetNumItemsInDiagnostic(e.getDiagnostic()));
                EXPECT_EQ(mirel_core::BaseMsgID("Test", "NoSuchObject", {std::string("404")}),
                          e.getDiagnostic()->items()[0]);
            }
        }
    }
}

// The chart's look-up failing in each way a host-language function can: a diagnostic it answers
// comes out as the host exception carrying it, and whatever it throws, the host exception or
// anything else, passes out unchanged. Every way in (the mapped forms, an element's resolution and
// its status) asks once and leaves no input, diagnostic or element of its own behind.
TEST_F(MappedElementTest, AFailingChartLookUpLeavesEveryWayInCleanly) {
    // The functions below build a fresh diagnostic from this id on every call, so the comparison
    // is by content and not by identity.
    const mirel_core::BaseMsgID gone("Test", "ChartGone", {std::string("17")});
    auto expectHostException = [&gone](const std::function<void()>& call) {
        try {
            call();
            ADD_FAILURE() << "no exception";
        } catch (const tovrin::core::except::IException& e) {
            // ASSERT returns from this lambda only; the loops over faults and ways in carry on
            // with the next pair.
            ASSERT_EQ(1u, vqsvGetNumItemsInDiagnostic(e.getDiagnostic()));
            EXPECT_EQ(gone, e.getDiagnostic()->items()[0]);
        }
    };
    // Each fault pairs the behaviour of the function with the check that suits it. Combined with
    // the six ways in below, the four faults give 24 runs.
    const struct {
        const char* name;
        vqhost::HostFunction function;
        std::function<void(const std::function<void()>&)> expectFailure;
    } faults[] = {
        {"answers a diagnostic",
         [&gone](int, wqArray_tag**, int, wqArray_tag* const*) { return vqsvCreateDiagnostic(gone, ""); },
         expectHostException},
        {"throws the host exception",
         [&gone](int, wqArray_tag**, int, wqArray_tag* const*) -> vqsvDiagnosticImpl* {
             // The explicit return type on this lambda is needed because its body only throws;
             // without it the type would be deduced as void and would not fit HostFunction.
             vqsvThrowIExceptionFromDiagnostic(vqsvCreateDiagnostic(gone, ""));
         },
         expectHostException},
        {"throws a standard exception",
         [](int, wqArray_tag**, int, wqArray_tag* const*) -> vqsvDiagnosticImpl* {
             throw std::runtime_error("chart crashed");
         },
         [](const std::function<void()>& call) { EXPECT_THROW(call(), std::runtime_error); }},
        {"throws something else",
         [](int, wqArray_tag**, int, wqArray_tag* const*) -> vqsvDiagnosticImpl* { throw 17; },
         [](const std::function<void()>& call) { EXPECT_THROW(call(), int); }},
    };
    auto& pool = BlkMapManager::getInstance()->getImpl()->hierElementPool;
    // Both elements are made and held before the pool is measured. As long as these pointers live,
    // any change in the pool size comes from the call under test.
    const std::shared_ptr<HierElement> state =
        HierQFState::getOrCreateHierQFState("top:9", "17", StateActivityChild);
    const std::shared_ptr<HierElement> data = HierQFData::getOrCreateHierQFData("top:9", "17");
    const std::size_t pooled = pool.size();
    // The first two ways build the mapped form directly and the other four go through an element.
    // The unique_ptr takes over the result should a call return after all, so a failed expectation
    // does not also leak.
    const struct {
        const char* name;
        std::function<void()> call;
    } waysIn[] = {
        {"mapped state", [this] { MappedQFState(kNoPath, chart_, "17", StateActivityChild); }},
        {"mapped data", [this] { MappedQFData(kNoPath, chart_, "17"); }},
        {"state resolved", [&] { std::unique_ptr<MappedElement>(state->getMappedElement(false, false)); }},
        {"data resolved", [&] { std::unique_ptr<MappedElement>(data->getMappedElement(true, false)); }},
        {"state status", [&] { state->getHierElementStatus(false); }},
        {"data status", [&] { data->getHierElementStatus(true); }},
    };
    for (const auto& fault : faults) {
        // Takes the place of the previous fault's function, so all six ways run against the same
        // failure.
        vqhost::registerFunction(kGetQFObj, fault.function);
        for (const auto& way : waysIn) {
            SCOPED_TRACE(std::string(fault.name) + ", " + way.name);
            // Drops the calls of the previous way, so that the count of 1 below belongs to this
            // one alone and shows there was no second attempt.
            vqhost::clearFunctionCalls();
            fault.expectFailure(way.call);
            EXPECT_EQ(1u, vqhost::functionCalls().size());
            // Again needed before counting: the recorded call still holds its input arrays.
            vqhost::clearFunctionCalls();
            EXPECT_EQ(arraysBefore_, vqhost::liveArrayCount());
            EXPECT_EQ(diagnosticsBefore_, vqhost::liveDiagnosticCount());
            EXPECT_EQ(pooled, pool.size());
        }
    }
}

TEST_F(MappedElementTest, InputsThatCannotBeMadeAskNothingAndLeakNothing) {
    // The object exists and is valid, so the look-up itself would succeed; the exception can only
    // come from making its inputs.
    objects_["17"] = {"s", "1", 1, "Local", "Self", ""};
    // A state look-up sends four inputs. With 0 the first one fails, with 1 there is one earlier
    // array to free, and with 3 the failure hits the last input, the activity name, with three
    // arrays waiting to be freed. TearDown counts them.
    for (int madeBefore : {0, 1, 3}) {
        SCOPED_TRACE(madeBefore);
        vqhost::failArrayCreationAfter(madeBefore);
        EXPECT_THROW(MappedQFState(kNoPath, chart_, "17", StateActivitySelf), std::bad_alloc);
        // Lifted in every round, so that the failure set for one round does not carry over into
        // the next or into later array creation.
        vqhost::clearArrayCreationFailure();
    }
    // All inputs must exist before the function is called, so none of the three rounds reaches it.
    EXPECT_TRUE(vqhost::functionCalls().empty());
}

TEST_F(MappedElementTest, RecordFromArrayByType) {
    wqArray_tag* a = makeRecordArray("S", "12", "7", chart_->getHandle(), "Bus", "Local", "Leaf", 1);
    // The requested type picks the record class, and the array is only read: the same one serves
    // four conversions and is then destroyed by the test.
    auto state = sharedutils::constructQFObjFromWqArray(a, ElementTypeQFState);
    auto data = sharedutils::constructQFObjFromWqArray(a, ElementTypeQFData);
    // Types that have no chart record give a null pointer, not an exception.
    EXPECT_FALSE(sharedutils::constructQFObjFromWqArray(a, ElementTypeBlock));
    EXPECT_FALSE(sharedutils::constructQFObjFromWqArray(a, ElementTypeUnknown));
    ASSERT_TRUE(state && data);
    // The function returns the common base, so the cast must match the type that was asked for.
    EXPECT_EQ(StateActivityLeaf, std::static_pointer_cast<QFStateStruct>(state)->stateActivityType);
    EXPECT_EQ(QFDataLocal, std::static_pointer_cast<QFDataStruct>(data)->dataType);
    EXPECT_EQ(vqsvString(u"Bus"), std::static_pointer_cast<QFDataStruct>(data)->busType);
    EXPECT_EQ(chart_, state->chartBlk);
    wqDestroyArray(a);

    // An unknown handle gives no chart block; kinds that are not text, or unknown texts, read as Unknown.
    a = makeRecordArray(nullptr, "1", "2", -12345, nullptr, nullptr, "Sideways", 1);
    state = sharedutils::constructQFObjFromWqArray(a, ElementTypeQFState);
    data = sharedutils::constructQFObjFromWqArray(a, ElementTypeQFData);
    EXPECT_EQ(nullptr, state->chartBlk);
    EXPECT_TRUE(state->name.empty());
    EXPECT_EQ(StateActivityUnknown, std::static_pointer_cast<QFStateStruct>(state)->stateActivityType);
    EXPECT_EQ(QFDataUnknown, std::static_pointer_cast<QFDataStruct>(data)->dataType);
    wqDestroyArray(a);
}

TEST_F(MappedElementTest, RecordNeedsTextIdAndCQID) {
    // The numbers are the field positions in makeRecordArray: 1 is ID and 2 is CQID. In each round
    // the other one is present, which shows that both are required on their own.
    for (int missing : {1, 2}) {
        wqArray_tag* a = makeRecordArray("S", missing == 1 ? nullptr : "1", missing == 2 ? nullptr : "2", 0,
                                         "", "Local", "Self", 1);
        EXPECT_THROW(sharedutils::constructQFObjFromWqArray(a, ElementTypeQFState), std::logic_error)
            << missing;
        // The conversion does not take the array over when it throws, so it is still the test's to
        // destroy.
        wqDestroyArray(a);
    }
    // A null array throws for a supported type, unlike an unsupported type with a good array,
    // which answers null.
    EXPECT_THROW(sharedutils::constructQFObjFromWqArray(nullptr, ElementTypeQFData), std::logic_error);
}

TEST_F(MappedElementTest, CQIDAndIdsReadAsLeadingDecimalNumbers) {
    struct Case {
        const char* text;
        std::int64_t value;
    };
    // Leading blanks and a sign are accepted and reading stops at the first other character: "
    // 42abc" gives 42. With no digit at the start the result is 0, as for "x1" and "". The last
    // value does not fit in 32 bits, so a narrower type along the way would show.
    for (const Case& c : std::vector<Case>{{"42", 42},
                                           {"  42abc", 42},
                                           {"+3", 3},
                                           {"-7", -7},
                                           {"x1", 0},
                                           {"", 0},
                                           {"9000000000", 9000000000LL}}) {
        SCOPED_TRACE(c.text);
        // The same text serves as map key, CQID and id, so one entry checks both conversions for
        // states and for data.
        objects_[c.text] = {"o", c.text, 1, "Local", "Self", ""};
        MappedQFState state(kNoPath, chart_, c.text, StateActivitySelf);
        MappedQFData data(kNoPath, chart_, c.text);
        EXPECT_EQ(c.value, state.getCQID());
        EXPECT_EQ(c.value, state.getStateID());
        EXPECT_EQ(c.value, data.getCQID());
        EXPECT_EQ(c.value, data.getDataID());
    }
}

// ---- Element forms ----------------------------------------------------------------------------------

TEST_F(MappedElementTest, ModelElementResolvesToItsModel) {
    // Saved at once, because the test later closes this model and expects loading to bring it
    // back.
    VQRootBD& ref = vqhost::newModel("ref");
    vqhost::saveModel(&ref);
    auto topElem = HierModel::getOrCreateHierModel("top");
    auto refElem = HierModel::getOrCreateHierModel("top:5|ref");
    const auto* topModel = static_cast<const HierModel*>(topElem.get());
    const auto* refModel = static_cast<const HierModel*>(refElem.get());

    // The flag tells whether an unloaded model may be loaded; "top" is open, so it is not needed.
    EXPECT_EQ(top_, topModel->getMappedModel(false));
    // getMappedElement hands over a new object that the caller must delete, hence the unique_ptr
    // here and in the tests below.
    std::unique_ptr<MappedElement> m(refModel->getMappedElement(false, false));
    ASSERT_EQ(ElementTypeModel, m->getType());
    EXPECT_EQ(2, m->getStatus());
    EXPECT_EQ(&ref, static_cast<MappedModel&>(*m).getMappedModel());
    EXPECT_EQ(std::vector<VQBlock*>{mdlRef_}, m->getMdlRefBlks());
    EXPECT_EQ("MDL|top:5|ref", m->getMappedElementStr());
    EXPECT_EQ("ref", m->getMappedObjLocalQID());
    // Found or not, a model or block element's own status is 0.
    EXPECT_EQ(0, refModel->getHierElementStatus(true));

    // Closed: stopped at the model reference, which is no model; loading finds the model again.
    vqhost::closeModel(&ref);
    // Without loading, the path gets as far as block 5 and no further, which gives status 1 rather
    // than 0.
    m.reset(refModel->getMappedElement(false, false));
    EXPECT_EQ(1, m->getStatus());
    EXPECT_EQ(nullptr, static_cast<MappedModel&>(*m).getMappedModel());
    EXPECT_EQ(nullptr, refModel->getMappedModel(false));
    VQRootBD* loaded = refModel->getMappedModel(true);
    ASSERT_NE(nullptr, loaded);
    // The result is checked by looking the name up again and not against ref, since that object
    // was closed above.
    EXPECT_EQ(loaded, vqBlockDiagramSet::nameToBlockDiagram("ref"));
    // Stopping at the model reference answers the block, which is no model.
    m.reset(refModel->getMappedElement(false, true));
    EXPECT_EQ(2, m->getStatus());
    EXPECT_EQ(nullptr, static_cast<MappedModel&>(*m).getMappedModel());
    EXPECT_EQ(mdlRef_, m->getMappedBlockIfApplicable());
}

TEST_F(MappedElementTest, BlockElementResolvesToItsBlock) {
    auto elem = HierBlock::getOrCreateHierBlock("top:6");
    const auto* blk = static_cast<const HierBlock*>(elem.get());
    EXPECT_EQ(gain_, blk->getMappedBlock(false));
    std::unique_ptr<MappedElement> m(blk->getMappedElement(false, false));
    ASSERT_EQ(ElementTypeBlock, m->getType());
    EXPECT_EQ(gain_, static_cast<MappedBlock&>(*m).getMappedBlock());
    EXPECT_EQ("BLK|top:6", m->getMappedElementStr());
    EXPECT_EQ(0, blk->getHierElementStatus(false));

    // A block element whose path ends at a model finds the model, which is no block.
    auto atModel = HierBlock::getOrCreateHierBlock("top");
    // "top" names no block, so the cast-like getter answers null although the path itself
    // resolves.
    EXPECT_EQ(nullptr, static_cast<const HierBlock*>(atModel.get())->getMappedBlock(false));
    // "top" is already loaded and has no block 77, so allowing a load changes nothing.
    auto missing = HierBlock::getOrCreateHierBlock("top:77");
    EXPECT_EQ(nullptr, static_cast<const HierBlock*>(missing.get())->getMappedBlock(true));
}

TEST_F(MappedElementTest, OutportElementNeedsAnExistingPortOfAFoundBlock) {
    VQRootBD& ref = vqhost::newModel("ref");
    // One port only, so index 0 exists and index 1 does not. Saving and then closing lets the
    // cases start with "ref" unloaded but loadable.
    vqhost::addBlock(ref.getRootGraph(), VQ_BLOCKTYPE_GENERIC, "Gain", "B7", "7").setNumOutputPorts(1);
    vqhost::saveModel(&ref);
    vqhost::closeModel(&ref);
    struct Case {
        const char* blockNodeStr;
        int index;
        bool load;
        int status;
        bool port;
    };
    // Three ways to miss give 0: an index out of range, a path ending at a model, and index 1 on
    // B7 once it is loaded. The path into "ref" without loading gives 1, because whether the port
    // exists is not known yet.
    for (const Case& c : std::vector<Case>{{"top:6", 1, false, 2, true},
                                           {"top:6", 2, false, 0, false},
                                           {"top:6", -1, false, 0, false},
                                           {"top", 0, false, 0, false},
                                           {"top:5|ref:7", 0, false, 1, false},
                                           {"top:5|ref:7", 0, true, 2, true},
                                           {"top:5|ref:7", 1, true, 0, false}}) {
        SCOPED_TRACE(testing::Message() << c.blockNodeStr << " #" << c.index << (c.load ? " load" : ""));
        auto elem = HierOutport::getOrCreateHierOutport(c.blockNodeStr, c.index);
        const auto* opt = static_cast<const HierOutport*>(elem.get());
        std::unique_ptr<MappedElement> m(opt->getMappedElement(c.load, false));
        ASSERT_EQ(ElementTypeOutport, m->getType());
        const auto& mo = static_cast<MappedOutport&>(*m);
        EXPECT_EQ(c.status, mo.getStatus());
        EXPECT_EQ(c.index, mo.getMappedPortIndex());
        EXPECT_EQ(c.port, mo.getMappedPort() != nullptr);
        // The element's own status and port getter resolve the path afresh and must agree with the
        // mapped form made above.
        EXPECT_EQ(c.status, opt->getHierElementStatus(c.load));
        EXPECT_EQ(mo.getMappedPort(), opt->getMappedPort(c.load));
        // A case that loaded "ref" closes it again, so the next one starts from the same state and
        // the order of the cases does not matter.
        if (auto* loaded = vqBlockDiagramSet::nameToBlockDiagram("ref")) vqhost::closeModel(loaded);
    }
    auto named = HierOutport::getOrCreateHierOutport("top:6", 1);
    std::unique_ptr<MappedElement> m(named->getMappedElement(false, false));
    EXPECT_EQ(vqsvString(u"speed"), static_cast<MappedOutport&>(*m).getSignalName());
    EXPECT_EQ(gain_->getOutputPort(1), static_cast<const HierOutport*>(named.get())->getMappedPort(false));
}

TEST_F(MappedElementTest, ChartElementsAskTheChartOnlyWhenItsBlockIsFound) {
    objects_["17"] = {"Running", "4711", 1, "Unknown", "Leaf", ""};
    objects_["18"] = {"Gone", "4712", 0, "Local", "Self", ""};
    struct Case {
        const char* label;
        std::shared_ptr<HierElement> elem;
        int status;
        bool asked;
        std::int64_t id;  // the record's id; 0 also when the chart was not asked
    };
    // The chart is asked for the four entries on "top:9" alone. The others stop earlier: "top"
    // ends at a model, "top:99" is no block, and the path through "ref" stops with status 1
    // because no such model is open.
    const std::vector<Case> cases = {
        {"valid state", HierQFState::getOrCreateHierQFState("top:9", "17", StateActivityLeaf), 2, true, 4711},
        {"invalid state", HierQFState::getOrCreateHierQFState("top:9", "18", StateActivitySelf), 0, true,
         4712},
        {"state at a model", HierQFState::getOrCreateHierQFState("top", "17", StateActivitySelf), 0, false,
         0},
        {"state behind an unloaded model",
         HierQFState::getOrCreateHierQFState("top:5|ref:9", "17", StateActivitySelf), 1, false, 0},
        {"valid data", HierQFData::getOrCreateHierQFData("top:9", "17"), 2, true, 4711},
        {"invalid data", HierQFData::getOrCreateHierQFData("top:9", "18"), 0, true, 4712},
        {"data in a missing chart", HierQFData::getOrCreateHierQFData("top:99", "17"), 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        vqhost::clearFunctionCalls();
        std::unique_ptr<MappedElement> m(c.elem->getMappedElement(false, false));
        EXPECT_EQ(c.status, m->getStatus());
        // Counted before getHierElementStatus runs, because that call resolves the element anew
        // and asks the chart a second time.
        EXPECT_EQ(c.asked ? 1u : 0u, vqhost::functionCalls().size());
        EXPECT_EQ(c.status, c.elem->getHierElementStatus(false));
        // The real type decides which static_cast below is valid; the element in the case is of
        // the matching kind.
        if (m->getType() == ElementTypeQFState) {
            const auto& s = static_cast<MappedQFState&>(*m);
            const auto& e = static_cast<const HierQFState&>(*c.elem);
            EXPECT_EQ(c.asked, s.getMappedState() != nullptr);
            EXPECT_EQ(e.getStateActType(), s.getStateActivityType());
            EXPECT_EQ(std::stoll(e.getCQID()), s.getCQID());
            EXPECT_EQ(c.id, s.getStateID());
        } else {
            ASSERT_EQ(ElementTypeQFData, m->getType());
            const auto& d = static_cast<MappedQFData&>(*m);
            EXPECT_EQ(c.asked, d.getMappedData() != nullptr);
            EXPECT_EQ(std::stoll(static_cast<const HierQFData&>(*c.elem).getCQID()), d.getCQID());
            // For "18" the id is 4712 although the status is 0: an invalid object keeps its
            // record.
            EXPECT_EQ(c.id, d.getDataID());
        }
    }
    // The activity of the element is the one passed to the chart.
    vqhost::clearFunctionCalls();
    std::unique_ptr<MappedElement> again(cases[0].elem->getMappedElement(false, false));
    ASSERT_EQ(1u, vqhost::functionCalls().size());
    EXPECT_STREQ("Leaf", wqArrayToString(vqhost::functionCalls()[0].inputs[3]));
}

TEST_F(MappedElementTest, FailingChartMakesNoMappedElement) {
    // No object "404" is known: every operation that resolves the element lets the host exception out.
    auto state = HierQFState::getOrCreateHierQFState("top:9", "404", StateActivityChild);
    auto data = HierQFData::getOrCreateHierQFData("top:9", "404");
    for (const auto& elem : {state, data}) {
        SCOPED_TRACE(elem->getHierElementStr());
        // Starts as null and must stay so: the exception leaves before the assignment, so there is
        // nothing for the test to delete.
        MappedElement* made = nullptr;
        EXPECT_THROW(made = elem->getMappedElement(true, false), tovrin::core::except::IException);
        EXPECT_EQ(nullptr, made);
        EXPECT_THROW(elem->getHierElementStatus(false), tovrin::core::except::IException);
    }
    try {
        std::unique_ptr<MappedElement> never(state->getMappedElement(false, false));
        ADD_FAILURE() << "no exception";
    } catch (const tovrin::core::except::IException& e) {
        ASSERT_EQ(1u, vqsvGetNumItemsInDiagnostic(e.getDiagnostic()));
        // The diagnostic of the scripted chart comes through the element's resolution as well, not
        // just through the constructors.
        EXPECT_EQ("NoSuchObject", e.getDiagnostic()->items()[0].getKey());
    }
}

}  // namespace
}  // namespace zqk::blkmap

#include "vq/eval.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "vq/array.hpp"
#include "vq/exception.hpp"

namespace {

using mirel_core::BaseMsgID;

// Every test starts with no scripted functions and an empty call log, and leaves no array or
// diagnostic behind.
class EvalTest : public ::testing::Test {
protected:
    void SetUp() override {
        vqhost::clearFunctions();
        vqhost::clearFunctionCalls();
        arrays_ = vqhost::liveArrayCount();
        diagnostics_ = vqhost::liveDiagnosticCount();
    }
    void TearDown() override {
        vqhost::clearFunctions();
        vqhost::clearFunctionCalls();
        vqhost::clearArrayCreationFailure();
        EXPECT_EQ(vqhost::liveArrayCount(), arrays_);
        EXPECT_EQ(vqhost::liveDiagnosticCount(), diagnostics_);
    }
    long arrays_ = 0;
    long diagnostics_ = 0;
};

TEST_F(EvalTest, DispatchesByNameAndHandsOutputsToTheCaller) {
    vqhost::registerFunction("echo", [](int nlhs, wqArray_tag** plhs, int nrhs, wqArray_tag* const* prhs) {
        EXPECT_EQ(nlhs, 1);
        EXPECT_EQ(nrhs, 2);
        plhs[0] = wqCreateDoubleScalar(wqGetScalar(prhs[0]) + 1);
        return static_cast<vqsvDiagnosticImpl*>(nullptr);
    });
    wqArray_tag* inputs[] = {wqCreateDoubleScalar(41), wqCreateString("QFState")};
    wqArray_tag* out = nullptr;

    EXPECT_EQ(vqsvFEVAL_NoThrow(1, &out, 2, inputs, "echo", nullptr, true, nullptr), nullptr);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(wqGetScalar(out), 42);
    wqDestroyArray(out);
    out = nullptr;
    // The shorter trailing form reaches the same function.
    EXPECT_EQ(vqsvFEVAL_NoThrow(1, &out, 2, inputs, "echo", true, nullptr), nullptr);
    wqDestroyArray(out);

    // The inputs are untouched and still the caller's; the log holds copies of them.
    EXPECT_EQ(wqGetScalar(inputs[0]), 41);
    EXPECT_STREQ(wqArrayToString(inputs[1]), "QFState");
    ASSERT_EQ(vqhost::functionCalls().size(), 2u);
    const vqhost::FunctionCall& call = vqhost::functionCalls()[0];
    EXPECT_EQ(call.name, "echo");
    EXPECT_EQ(call.nlhs, 1);
    ASSERT_EQ(call.inputs.size(), 2u);
    EXPECT_NE(call.inputs[0], inputs[0]);
    for (wqArray_tag* a : inputs) wqDestroyArray(a);
    EXPECT_EQ(wqGetScalar(call.inputs[0]), 41);
    EXPECT_STREQ(wqArrayToString(call.inputs[1]), "QFState");
}

TEST_F(EvalTest, UnknownFunctionAnswersADiagnosticNamingIt) {
    wqArray_tag* input = wqCreateDoubleScalar(1);
    vqsvDiagnosticImpl* d = vqsvFEVAL_NoThrow(0, nullptr, 1, &input, "no.such.fn", nullptr, true, nullptr);
    ASSERT_EQ(vqsvGetNumItemsInDiagnostic(d), 1u);
    EXPECT_EQ(d->items()[0], BaseMsgID("Vornix:Host", "UndefinedFunction", {std::string("no.such.fn")}));
    EXPECT_EQ(vqsvGetMessageFromMessageIDAsUString(d->items()[0], true), u"Undefined function 'no.such.fn'.");
    vqsvDiscardDiagnostic(d);

    ASSERT_EQ(vqhost::functionCalls().size(), 1u);
    EXPECT_EQ(vqhost::functionCalls()[0].name, "no.such.fn");
    wqDestroyArray(input);
}

TEST_F(EvalTest, FunctionFailuresReachTheCallerUnchanged) {
    vqhost::registerFunction("fails", [](int, wqArray_tag**, int, wqArray_tag* const*) {
        return vqsvCreateDiagnostic(BaseMsgID("Vornix:Test", "Failed"), "");
    });
    vqhost::registerFunction("throwsHost",
                             [](int, wqArray_tag**, int, wqArray_tag* const*) -> vqsvDiagnosticImpl* {
                                 throw tovrin::core::except::IException(BaseMsgID("Vornix:Test", "Thrown"));
                             });
    vqhost::registerFunction(
        "throwsInt", [](int, wqArray_tag**, int, wqArray_tag* const*) -> vqsvDiagnosticImpl* { throw 3; });

    vqsvDiagnosticImpl* d = vqsvFEVAL_NoThrow(0, nullptr, 0, nullptr, "fails", nullptr, true, nullptr);
    ASSERT_EQ(vqsvGetNumItemsInDiagnostic(d), 1u);
    EXPECT_EQ(d->items()[0].getKey(), "Failed");
    vqsvDiscardDiagnostic(d);

    EXPECT_THROW(vqsvFEVAL_NoThrow(0, nullptr, 0, nullptr, "throwsHost", nullptr, true, nullptr),
                 tovrin::core::except::IException);
    EXPECT_THROW(vqsvFEVAL_NoThrow(0, nullptr, 0, nullptr, "throwsInt", true, nullptr), int);

    vqhost::unregisterFunction("fails");
    d = vqsvFEVAL_NoThrow(0, nullptr, 0, nullptr, "fails", nullptr, true, nullptr);
    ASSERT_EQ(vqsvGetNumItemsInDiagnostic(d), 1u);
    EXPECT_EQ(d->items()[0].getKey(), "UndefinedFunction");
    vqsvDiscardDiagnostic(d);
}

TEST_F(EvalTest, OutputsNobodyCanReceiveAreDestroyed) {
    vqhost::registerFunction("makes", [](int nlhs, wqArray_tag** plhs, int, wqArray_tag* const*) {
        for (int i = 0; i < nlhs; ++i) plhs[i] = wqCreateString("made");
        return static_cast<vqsvDiagnosticImpl*>(nullptr);
    });
    EXPECT_EQ(vqsvFEVAL_NoThrow(2, nullptr, 0, nullptr, "makes", nullptr, true, nullptr), nullptr);
    EXPECT_EQ(vqhost::liveArrayCount(), arrays_);
}

// Recording a call must not shift when an armed creation failure strikes in the code under test.
TEST_F(EvalTest, RecordingLeavesTheCreationFailureSwitchAlone) {
    wqArray_tag* input = wqCreateString("kept");
    vqhost::registerFunction("creates", [](int, wqArray_tag** plhs, int, wqArray_tag* const*) {
        plhs[0] = wqCreateDoubleScalar(1);
        return static_cast<vqsvDiagnosticImpl*>(nullptr);
    });
    vqhost::failArrayCreationAfter(1);
    wqArray_tag* out = nullptr;
    EXPECT_EQ(vqsvFEVAL_NoThrow(1, &out, 1, &input, "creates", nullptr, true, nullptr), nullptr);
    EXPECT_NE(out, nullptr);  // the one creation still allowed went to the function
    EXPECT_EQ(wqCreateDoubleScalar(2), nullptr);
    vqhost::clearArrayCreationFailure();

    ASSERT_EQ(vqhost::functionCalls().size(), 1u);
    EXPECT_STREQ(wqArrayToString(vqhost::functionCalls()[0].inputs[0]), "kept");
    wqDestroyArray(out);
    wqDestroyArray(input);
}

}  // namespace

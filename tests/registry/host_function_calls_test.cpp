// Host-language functions called by name, with and without a result: whatever the function does,
// the call answers a diagnostic instead of throwing, and no input or output array outlives it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "registry/blkmap_manager_impl.hpp"
#include "vq/array.hpp"
#include "vq/diagnostic.hpp"
#include "vq/eval.hpp"
#include "vq/exception.hpp"
#include "zqk/blkmap/blkmap_manager.hpp"

namespace zqk::blkmap::test {
namespace {

using ::testing::ElementsAreArray;

const char* const kFunction = "test.fn";
constexpr double kInputValue = 5;
constexpr double kOutputValue = 42;
constexpr double kEarlierValue = 7;

enum class Behaviour {
    Answers,
    AnswersDiagnostic,
    ThrowsHostException,
    ThrowsStandardException,
    ThrowsOther
};

struct CallCase {
    const char* name;
    Behaviour behaviour;
    bool setsOutput;  // the function fills its output (when asked for one) before it answers or throws
    bool registered;  // false: no function of that name
    // "Catalog:Key" of each item of the answer; the answer is null exactly when it succeeded.
    bool succeeds;
    std::vector<std::string> items;
};

void PrintTo(const CallCase& c, std::ostream* os) { *os << c.name; }

const CallCase kCases[] = {
    {"Answers", Behaviour::Answers, true, true, true, {}},
    {"AnswersWithoutOutput", Behaviour::Answers, false, true, true, {}},
    {"AnswersDiagnostic", Behaviour::AnswersDiagnostic, true, true, false, {"Test:Fn:Refused"}},
    {"ThrowsHostException", Behaviour::ThrowsHostException, true, true, false, {"Test:Fn:Thrown"}},
    {"ThrowsStandardException",
     Behaviour::ThrowsStandardException,
     true,
     true,
     false,
     {"Vornix:Host:StandardException"}},
    // The host cannot describe it, yet the call failed: a diagnostic without items, never success.
    {"ThrowsAnythingElse", Behaviour::ThrowsOther, true, true, false, {}},
    {"ThrowsAnythingElseWithoutOutput", Behaviour::ThrowsOther, false, true, false, {}},
    {"UnknownFunction", Behaviour::Answers, false, false, false, {"Vornix:Host:UndefinedFunction"}},
};

vqhost::HostFunction scripted(const CallCase& c) {
    return [c](int nlhs, wqArray_tag** plhs, int, wqArray_tag* const*) -> vqsvDiagnosticImpl* {
        if (c.setsOutput && nlhs > 0) plhs[0] = wqCreateDoubleScalar(kOutputValue);
        switch (c.behaviour) {
            case Behaviour::Answers:
                return nullptr;
            case Behaviour::AnswersDiagnostic:
                return vqsvCreateDiagnostic(mirel_core::BaseMsgID("Test:Fn", "Refused"), "");
            case Behaviour::ThrowsHostException:
                throw tovrin::core::except::IException(mirel_core::BaseMsgID("Test:Fn", "Thrown"));
            case Behaviour::ThrowsStandardException:
                throw std::runtime_error("broken");
            case Behaviour::ThrowsOther:
                throw 17;
        }
        return nullptr;
    };
}

std::vector<std::string> itemsOf(const vqsvDiagnosticImpl* d) {
    std::vector<std::string> items;
    if (d)
        for (const auto& item : d->items()) items.push_back(item.getCatalog() + ":" + item.getKey());
    return items;
}

class HostFunctionCallTest : public ::testing::TestWithParam<CallCase> {
protected:
    void SetUp() override {
        vqhost::clearFunctions();
        vqhost::clearFunctionCalls();
        arrays_ = vqhost::liveArrayCount();
        diagnostics_ = vqhost::liveDiagnosticCount();
        if (GetParam().registered) vqhost::registerFunction(kFunction, scripted(GetParam()));
    }
    void TearDown() override {
        vqhost::clearFunctions();
        vqhost::clearFunctionCalls();
        EXPECT_EQ(vqhost::liveArrayCount(), arrays_) << "host arrays leaked";
        EXPECT_EQ(vqhost::liveDiagnosticCount(), diagnostics_) << "diagnostics leaked";
    }

    static BlkMapManagerImpl& impl() { return *BlkMapManager::getInstance()->getImpl(); }
    static matrix::unique_array input() { return matrix::unique_array(wqCreateDoubleScalar(kInputValue)); }

    // The function saw the one input, and the copy the call log keeps of it is gone afterwards,
    // so that the live-array count holds only what the call left behind.
    void expectCalledOnceWithTheInputAndForgetIt(int nlhs) {
        ASSERT_EQ(vqhost::functionCalls().size(), 1u);
        const vqhost::FunctionCall& call = vqhost::functionCalls().front();
        EXPECT_EQ(call.name, kFunction);
        EXPECT_EQ(call.nlhs, nlhs);
        ASSERT_EQ(call.inputs.size(), 1u);
        EXPECT_EQ(wqGetScalar(call.inputs.front()), kInputValue);
        vqhost::clearFunctionCalls();
    }

    long arrays_ = 0;
    long diagnostics_ = 0;
};

TEST_P(HostFunctionCallTest, WithoutResultAnswersTheFailureAndDestroysTheInput) {
    const CallCase& c = GetParam();
    std::unique_ptr<vqsvDiagnosticImpl, vqsvDiagnosticDeleter> d(impl().callHostFunction(kFunction, input()));
    expectCalledOnceWithTheInputAndForgetIt(0);

    EXPECT_EQ(d == nullptr, c.succeeds);
    EXPECT_THAT(itemsOf(d.get()), ElementsAreArray(c.items));
    // An output the function made although none was asked for is the evaluator's to destroy.
    EXPECT_EQ(vqhost::liveArrayCount(), arrays_) << "the input or an output outlived the call";
}

TEST_P(HostFunctionCallTest, WithResultHandsOverTheOutputOnlyOnSuccess) {
    const CallCase& c = GetParam();
    matrix::unique_array output(wqCreateDoubleScalar(kEarlierValue));
    std::unique_ptr<vqsvDiagnosticImpl, vqsvDiagnosticDeleter> d(
        impl().callHostFunctionWithResult(kFunction, input(), output));
    expectCalledOnceWithTheInputAndForgetIt(1);

    EXPECT_EQ(d == nullptr, c.succeeds);
    EXPECT_THAT(itemsOf(d.get()), ElementsAreArray(c.items));
    if (!c.succeeds) {
        ASSERT_TRUE(output) << "a failed call leaves the holder as it was";
        EXPECT_EQ(wqGetScalar(output.get()), kEarlierValue);
    } else if (c.setsOutput) {
        ASSERT_TRUE(output);
        EXPECT_EQ(wqGetScalar(output.get()), kOutputValue);
    } else {
        EXPECT_FALSE(output) << "a call that answers no output empties the holder";
    }
    // Only what the holder holds may be alive: the input and any output not handed over are gone.
    EXPECT_EQ(vqhost::liveArrayCount(), arrays_ + (output ? 1 : 0)) << "the input or the raw output leaked";
}

INSTANTIATE_TEST_SUITE_P(Calls, HostFunctionCallTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CallCase>& info) { return info.param.name; });

}  // namespace
}  // namespace zqk::blkmap::test

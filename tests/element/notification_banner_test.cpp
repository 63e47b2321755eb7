/*
 * Calls the issuing and the removing function for banner notifications against a simulated host
 * and checks what reaches the two named host functions and what comes back. The fixture registers
 * scripted functions under both names, and the host logs each call with its inputs, which the
 * tests then read. A null answer stands for success; a failure comes back as a diagnostic with one
 * item. Parameterized suites repeat this for failing functions and for inputs the host cannot
 * create. Arrays and diagnostics are counted around each test, so anything a call leaves behind
 * fails it.
 */
#include "zqk/blkmap/notification_banner.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "vq/builder.hpp"
#include "vq/eval.hpp"
#include "vq/exception.hpp"

namespace zqk::blkmap::sharedutils {
namespace {

using Diagnostic = std::unique_ptr<vqsvDiagnosticImpl, vqsvDiagnosticDeleter>;
using mirel_core::BaseMsgID;

// The fixture registers its scripts under these exact names, and some of the expected diagnostics
// carry them as an argument.
const char kIssue[] = "Vornix.zqkblkmap.internal.issueNotificationToBannerForModel";
const char kRemove[] = "Vornix.zqkblkmap.internal.removeNotificationBannerInModel";

// The message shown: a catalog text with arguments, one beyond ASCII so that the text's length in
// UTF-16 differs from its length in bytes.
const BaseMsgID kMessage("Vornix:ZqkBlkMap", "DesignReferringCtxMdlAsRefMdl",
                         {u"d\u00e9sign", u"ctx", u"Observer"});
// Spelled out in full rather than built from kMessage, so the wording is checked against an
// independent text. It holds two é, so a length taken in UTF-8 bytes would come out two larger
// than the column count expected here.
const char16_t kMessageText[] =
    u"Model 'd\u00e9sign' cannot reference 'ctx', because 'ctx' is open in an Observer context of "
    u"'d\u00e9sign'.";

class NotificationBannerTest : public ::testing::Test {
protected:
    // The counts are taken last, after the model and the scripts exist, so that a difference in
    // TearDown can only come from the test itself. Both scripts answer null by default, which the
    // callers pass on as success.
    void SetUp() override {
        vqhost::resetHost();
        model_ = &vqhost::newModel("top");
        script(kIssue, [](int, wqArray_tag**, int, wqArray_tag* const*) { return nullptr; });
        script(kRemove, [](int, wqArray_tag**, int, wqArray_tag* const*) { return nullptr; });
        arraysBefore_ = vqhost::liveArrayCount();
        diagnosticsBefore_ = vqhost::liveDiagnosticCount();
    }
    // The logged inputs can still be read after a call has returned, so the log is emptied before
    // arrays are counted. The counts are compared before the final reset, so that they show what
    // the test left behind.
    void TearDown() override {
        vqhost::clearArrayCreationFailure();
        vqhost::clearFunctionCalls();
        EXPECT_EQ(arraysBefore_, vqhost::liveArrayCount());
        EXPECT_EQ(diagnosticsBefore_, vqhost::liveDiagnosticCount());
        vqhost::clearFunctions();
        vqhost::resetHost();
    }

    // Registers the function's side, which also notes whether every input it received was there.
    void script(const char* name, vqhost::HostFunction fn) {
        // The registered function captures this fixture, so it must not outlive it; clearFunctions
        // in TearDown drops it.
        vqhost::registerFunction(
            name, [this, fn](int nlhs, wqArray_tag** plhs, int nrhs, wqArray_tag* const* prhs) {
                // Once set, the flag stays set for the rest of the test, whichever call brought
                // the null.
                for (int i = 0; i < nrhs; ++i) nullInputSeen_ = nullInputSeen_ || prhs[i] == nullptr;
                return fn(nlhs, plhs, nrhs, prhs);
            });
    }

    // Takes over the raw diagnostic, so it is freed through its deleter before TearDown counts.
    // The model is read at the time of the call, which lets a test set it to null first.
    Diagnostic issue(bool flag = true, const char* id = "zqk.banner") {
        return Diagnostic(issueNotificationToBannerForModel(model_, flag, id, kMessage));
    }
    Diagnostic remove(const char* id = "zqk.banner") {
        return Diagnostic(removeNotificationBannerInModel(model_, id));
    }

    // The inputs of the only call so far, as the function received them; empty when none was made.
    std::vector<const wqArray_tag*> onlyCallInputs(const char* name) const {
        // The pointers belong to the host's log and are good until clearFunctionCalls. A test that
        // calls in a loop has to clear the log every round, or the count of one fails.
        const auto& calls = vqhost::functionCalls();
        // Answering an empty list leaves the failure to the caller, whose check of the size stops
        // the test before it indexes.
        if (calls.empty()) return {};
        EXPECT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls.front().name, name);
        EXPECT_EQ(calls.front().nlhs, 0);
        return {calls.front().inputs.begin(), calls.front().inputs.end()};
    }

    // A failed ASSERT leaves only this helper, not the test that called it, so a wrong type skips
    // the reads below and the test goes on.
    void expectHandle(const wqArray_tag* a) const {
        ASSERT_TRUE(wqIsDouble(a));
        EXPECT_EQ(wqGetM(a), 1u);
        EXPECT_EQ(wqGetN(a), 1u);
        EXPECT_EQ(wqGetScalar(a), model_->getHandle());
    }
    // Text is expected as one row with a column for each UTF-16 unit: "bänner" has 6 columns,
    // although it takes 7 bytes in UTF-8.
    static void expectText(const wqArray_tag* a, const std::u16string& text) {
        ASSERT_TRUE(wqIsChar(a));
        EXPECT_EQ(wqGetM(a), 1u);
        EXPECT_EQ(wqGetN(a), text.size());
        EXPECT_EQ(vqsvGetUStringFromWqArray(a), text);
    }
    static void expectEmptyDouble(const wqArray_tag* a) {
        ASSERT_TRUE(wqIsDouble(a));
        EXPECT_EQ(wqGetM(a), 0u);
        EXPECT_EQ(wqGetN(a), 0u);
    }

    VQRootBD* model_ = nullptr;
    bool nullInputSeen_ = false;
    long arraysBefore_ = 0;
    long diagnosticsBefore_ = 0;
};

// The null check has to stop the helper before the diagnostic is dereferenced, and the size check
// before front() is read.
void expectOnlyItem(const Diagnostic& d, const BaseMsgID& expected) {
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->items().size(), 1u);
    EXPECT_EQ(d->items().front(), expected);
}

// The flag's type is checked apart from its value, because a double 1 would give the same scalar
// as a logical true.
TEST_F(NotificationBannerTest, IssuingPassesHandleFlagIdentifierAndTheWordedMessage) {
    for (const bool flag : {true, false}) {
        SCOPED_TRACE(flag);
        EXPECT_EQ(issue(flag), nullptr);
        const auto in = onlyCallInputs(kIssue);
        ASSERT_EQ(in.size(), 4u);
        expectHandle(in[0]);
        ASSERT_TRUE(wqIsLogical(in[1]));
        EXPECT_EQ(wqGetScalar(in[1]), flag ? 1.0 : 0.0);
        expectText(in[2], u"zqk.banner");
        expectText(in[3], kMessageText);
        vqhost::clearFunctionCalls();
    }
}

TEST_F(NotificationBannerTest, RemovingPassesHandleAndIdentifier) {
    EXPECT_EQ(remove("b\u00e4nner"), nullptr);
    const auto in = onlyCallInputs(kRemove);
    ASSERT_EQ(in.size(), 2u);
    expectHandle(in[0]);
    expectText(in[1], u"b\u00e4nner");
}

// Which of the two functions a case calls.
enum class Banner { Issue, Remove };

const char* functionOf(Banner b) { return b == Banner::Issue ? kIssue : kRemove; }
// Issuing sends handle, flag, identifier and message; removing sends handle and identifier. The
// cases of InputFailure must cover the same positions.
std::size_t inputCountOf(Banner b) { return b == Banner::Issue ? 4u : 2u; }

// ---- The called function fails --------------------------------------------------------------------

struct FunctionFailure {
    const char* name;
    vqhost::HostFunction fn;  // null: the function does not exist
    // Takes the function's name because two of the five cases, the exception of unknown type and
    // the missing function, expect it in the message.
    std::function<BaseMsgID(const char* function)> expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the bytes of
// the struct.
void PrintTo(const FunctionFailure& f, std::ostream* out) { *out << f.name; }

class BannerFunctionFails : public NotificationBannerTest,
                            public ::testing::WithParamInterface<FunctionFailure> {};

// Whatever the function does, the answer is a diagnostic, never an exception, and the inputs go.
TEST_P(BannerFunctionFails, TheAnswerIsADiagnostic) {
    const FunctionFailure& f = GetParam();
    for (const Banner b : {Banner::Issue, Banner::Remove}) {
        const char* function = functionOf(b);
        SCOPED_TRACE(function);
        // An empty fn takes away the script that SetUp registered; left in place, that script
        // would answer null and the call would count as a success.
        if (f.fn)
            script(function, f.fn);
        else
            vqhost::unregisterFunction(function);
        // Declared outside the macro, so that the answer is still there for the checks after it.
        Diagnostic d;
        EXPECT_NO_THROW(d = b == Banner::Issue ? issue() : remove());
        expectOnlyItem(d, f.expected(function));
        // Holds for the missing function too: the attempted call is logged with its 4 or 2 inputs.
        EXPECT_EQ(onlyCallInputs(function).size(), inputCountOf(b));
        vqhost::clearFunctionCalls();
        // Checked in every round, under the trace of the function's name, so that a leaked array
        // is tied to the function that caused it.
        EXPECT_EQ(vqhost::liveArrayCount(), arraysBefore_);
    }
}

const BaseMsgID kRefusal("Test", "BannerRefused", {u"no"});

// The names become part of the test names, so they must be unique and free of spaces and
// punctuation.
const FunctionFailure kFunctionFailures[] = {
    {"ItsOwnDiagnostic",
     [](int, wqArray_tag**, int, wqArray_tag* const*) { return vqsvCreateDiagnostic(kRefusal, ""); },
     [](const char*) { return kRefusal; }},
    {"TheHostException",
     [](int, wqArray_tag**, int, wqArray_tag* const*) -> vqsvDiagnosticImpl* {
         throw tovrin::core::except::IException(kRefusal);
     },
     [](const char*) { return kRefusal; }},
    {"AStandardException",
     [](int, wqArray_tag**, int, wqArray_tag* const*) -> vqsvDiagnosticImpl* {
         throw std::runtime_error("banner area gone");
     },
     [](const char*) {
         // The exception's own text becomes the argument. A thrown 42 has no text to pass on, so
         // the next case expects the function's name instead.
         return BaseMsgID("Vornix:Host", "StandardException", {std::string("banner area gone")});
     }},
    {"AnExceptionOfNoKnownType",
     [](int, wqArray_tag**, int, wqArray_tag* const*) -> vqsvDiagnosticImpl* { throw 42; },
     [](const char* function) {
         return BaseMsgID("Vornix:ZqkBlkMap", "BannerFunctionFailed",
                          {xqs::string::cvt_string_ustring(function)});
     }},
    {"NoSuchFunction", nullptr,
     [](const char* function) {
         return BaseMsgID("Vornix:Host", "UndefinedFunction", {std::string(function)});
     }},
};

INSTANTIATE_TEST_SUITE_P(Failures, BannerFunctionFails, ::testing::ValuesIn(kFunctionFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The host fails to create an input ------------------------------------------------------------

struct InputFailure {
    Banner banner;
    int position;  // from 1
};

// Gives "IssueInput3" for the third input of issuing: letters and digits only, since it also
// serves as the test's name.
std::string nameOf(const InputFailure& f) {
    return std::string(f.banner == Banner::Issue ? "Issue" : "Remove") + "Input" + std::to_string(f.position);
}
void PrintTo(const InputFailure& f, std::ostream* out) { *out << nameOf(f); }

class BannerInputFails : public NotificationBannerTest, public ::testing::WithParamInterface<InputFailure> {
protected:
    Diagnostic call() { return GetParam().banner == Banner::Issue ? issue() : remove(); }

    // The input at position i (from 1) as the function should receive it when nothing failed.
    void expectInput(int i, const wqArray_tag* a) const {
        // The order of the tests matters: position 2 is the identifier when removing but the flag
        // when issuing. Issue with 2 therefore passes all three lines and ends at the logical
        // check, where 1 is the default flag of issue().
        if (i == 1) return expectHandle(a);
        if (GetParam().banner == Banner::Remove || i == 3) return expectText(a, u"zqk.banner");
        if (i == 4) return expectText(a, kMessageText);
        ASSERT_TRUE(wqIsLogical(a));
        EXPECT_EQ(wqGetScalar(a), 1.0);
    }
};

// Any input, the first included, that the host fails to create reaches the function as an empty
// double array.
TEST_P(BannerInputFails, OnceTheInputIsAnEmptyDoubleArray) {
    const InputFailure& f = GetParam();
    // For position 3, two creations succeed, the third fails, and the empty array made in its
    // place is already the fourth. This counts on one creation per input, in the order of the
    // positions.
    vqhost::failArrayCreationOnceAfter(f.position - 1);
    EXPECT_EQ(call(), nullptr);
    const auto in = onlyCallInputs(functionOf(f.banner));
    ASSERT_EQ(in.size(), inputCountOf(f.banner));
    for (int i = 1; i <= static_cast<int>(in.size()); ++i) {
        SCOPED_TRACE(i);
        if (i == f.position)
            expectEmptyDouble(in[i - 1]);
        else
            expectInput(i, in[i - 1]);
    }
    EXPECT_FALSE(nullInputSeen_);
}

// When not even the empty array can be made, the function is not called.
TEST_P(BannerInputFails, ForGoodTheFunctionIsNotCalled) {
    const InputFailure& f = GetParam();
    // From this creation on all of them fail, so the empty array meant to replace the input fails
    // as well.
    vqhost::failArrayCreationAfter(f.position - 1);
    const Diagnostic d = call();
    vqhost::clearArrayCreationFailure();
    const char* function = functionOf(f.banner);
    // The arguments are the function's name and the position as text, so a failure of the second
    // input reports "2".
    expectOnlyItem(d, BaseMsgID("Vornix:ZqkBlkMap", "BannerInputNotCreated",
                                {xqs::string::cvt_string_ustring(function),
                                 xqs::string::cvt_string_ustring(std::to_string(f.position))}));
    EXPECT_TRUE(vqhost::functionCalls().empty());
}

INSTANTIATE_TEST_SUITE_P(Inputs, BannerInputFails,
                         ::testing::Values(InputFailure{Banner::Issue, 1}, InputFailure{Banner::Issue, 2},
                                           InputFailure{Banner::Issue, 3}, InputFailure{Banner::Issue, 4},
                                           InputFailure{Banner::Remove, 1}, InputFailure{Banner::Remove, 2}),
                         [](const auto& info) { return nameOf(info.param); });

// ---- The request itself -----------------------------------------------------------------------------

// The message is worded inside the same guard as the call: a look-up that throws is answered too.
TEST_F(NotificationBannerTest, AMessageTheHostCannotWordIsAnsweredWithoutACall) {
    vqhost::setCatalogsUnavailable(true);
    Diagnostic d;
    EXPECT_NO_THROW(d = issue());
    // The catalogs are put back before anything is compared, so the checks run on a working host.
    vqhost::resetCatalogTexts();
    expectOnlyItem(d, BaseMsgID("Vornix:Host", "StandardException",
                                {std::string("the message catalogs are unavailable")}));
    EXPECT_TRUE(vqhost::functionCalls().empty());
}

TEST_F(NotificationBannerTest, WithoutAModelOrAnIdentifierNothingIsCalled) {
    const auto incomplete = [](const char* function) {
        return BaseMsgID("Vornix:ZqkBlkMap", "BannerRequestIncomplete",
                         {xqs::string::cvt_string_ustring(function)});
    };
    expectOnlyItem(issue(true, nullptr), incomplete(kIssue));
    expectOnlyItem(remove(nullptr), incomplete(kRemove));
    // From here the identifier is valid again and only the model is absent, so each of the two is
    // tested alone. TearDown does not use the pointer.
    model_ = nullptr;
    expectOnlyItem(issue(), incomplete(kIssue));
    expectOnlyItem(remove(), incomplete(kRemove));
    EXPECT_TRUE(vqhost::functionCalls().empty());
}

}  // namespace
}  // namespace zqk::blkmap::sharedutils

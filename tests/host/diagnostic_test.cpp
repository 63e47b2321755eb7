#include "vq/diagnostic.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "vq/event_queue.hpp"
#include "vq/exception.hpp"
#include "vq/message.hpp"

namespace {

using mirel_core::BaseMsgID;
using tovrin::core::except::IException;

BaseMsgID msg(const std::string& key, std::vector<BaseMsgID::Arg> args = {}) {
    return BaseMsgID("Vornix:ZqkBlkMap", key, std::move(args));
}

std::vector<std::string> keysOf(const vqsvDiagnosticImpl* d) {
    std::vector<std::string> keys;
    for (const auto& item : d->items()) keys.push_back(item.getKey());
    return keys;
}

// Every test leaves no diagnostic behind and no trace in the shared logs.
class DiagnosticTest : public ::testing::Test {
protected:
    void SetUp() override {
        baseline_ = vqhost::liveDiagnosticCount();
        vqhost::clearWarningLog();
    }
    void TearDown() override {
        EXPECT_EQ(vqhost::liveDiagnosticCount(), baseline_);
        vqhost::clearWarningLog();
        vqhost::resetCatalogTexts();
    }
    long baseline_ = 0;
};

TEST_F(DiagnosticTest, TextPutsEveryKindOfArgumentInItsPlaceholder) {
    vqhost::setCatalogText("Vornix:Test", "Mixed", u"{1}|{0}|{2}|{3}|{x}|{");
    const BaseMsgID id("Vornix:Test", "Mixed", {std::int64_t{-42}, std::string("b\xC3\xA4r"), u"\u4E2D"});
    // {3} has no argument and stays as written, as do texts that are no placeholder.
    EXPECT_EQ(vqsvGetMessageFromMessageIDAsUString(id, true), u"b\u00E4r|-42|\u4E2D|{3}|{x}|{");
}

TEST_F(DiagnosticTest, UnknownKeyAnswersTheIdentifier) {
    EXPECT_EQ(vqsvGetMessageFromMessageIDAsUString(msg("NoSuchKey", {u"x"}), true),
              u"Vornix:ZqkBlkMap:NoSuchKey");
    EXPECT_EQ(vqsvGetMessageFromMessageIDAsUString(BaseMsgID("Nowhere", "Key"), true), u"Nowhere:Key");
}

TEST_F(DiagnosticTest, TestTextOverridesTheShippedTextUntilReset) {
    vqhost::setCatalogText("Vornix:ZqkBlkMap", "Observer", u"Beobachter");
    EXPECT_EQ(vqsvGetMessageFromMessageIDAsUString(msg("Observer"), true), u"Beobachter");
    vqhost::resetCatalogTexts();
    EXPECT_EQ(vqsvGetMessageFromMessageIDAsUString(msg("Observer"), true), u"Observer");
}

TEST_F(DiagnosticTest, UnavailableCatalogsThrowOnEveryLookUpUntilReset) {
    vqhost::setCatalogsUnavailable(true);
    EXPECT_THROW(vqsvGetMessageFromMessageIDAsUString(msg("Observer"), true), std::runtime_error);
    vqhost::setCatalogsUnavailable(false);
    EXPECT_EQ(vqsvGetMessageFromMessageIDAsUString(msg("Observer"), true), u"Observer");
    vqhost::setCatalogsUnavailable(true);
    vqhost::resetCatalogTexts();
    EXPECT_EQ(vqsvGetMessageFromMessageIDAsUString(msg("Observer"), true), u"Observer");
}

// The shipped catalog has a text for every key, using each of the key's arguments.
TEST_F(DiagnosticTest, ShippedCatalogUsesEveryArgumentOfEveryKey) {
    const std::vector<std::pair<std::string, int>> keys = {
        {"Observer", 0},
        {"Injector", 0},
        {"ObserverPort", 0},
        {"InjectorInport", 0},
        {"InjectorOutport", 0},
        {"InjectorSubsystem", 0},
        {"ObserverModel", 0},
        {"InjectorModel", 0},
        {"ConditionalSubsystem", 0},
        {"IteratorSubsystem", 0},
        {"VornixFunction", 0},
        {"IRTSubsystem", 0},
        {"DataflowSubsystem", 0},
        {"SelfModifiableMaskedSubsystem", 0},
        {"SelfActivity", 0},
        {"ChildActivity", 0},
        {"LeafActivity", 0},
        {"DesignReferringCtxMdlAsRefMdl", 3},
        {"CtxMdlReferringDesignAsRefMdl", 3},
        {"CtxMdlReferringAnotherCtxMdlAsRefMdl", 5},
        {"DesignAndCtxMdlShareRefMdl", 4},
        {"TwoCtxMdlsShareRefMdl", 6},
        {"MapBlkResetFromModelRefChange", 1},
        {"CannotSaveMdlAsReferencedCtxBlk", 2},
        {"CannotDeleteCtxBlkWithCtxMdlOpen", 4},
        {"CannotAddContextBlockInNonRootGraph", 2},
        {"CannotAddContextBlockInLibrary", 2},
        {"CannotAddContextBlockToReferencingModel", 2},
        {"CannotChangeCtxMdlNameParamForActiveCtxBlk", 4},
        {"InvalidContextModelName", 4},
        {"CtxBlkCannotReferenceResidingMdl", 2},
        {"CtxMdlAlreadyOpenInAnotherContext", 4},
        {"MdlAlreadyInContext", 5},
        {"CannotSwitchContextToNonCtxBlk", 2},
        {"CtxBlkNotReferencingCtxMdl", 3},
        {"CtxMdlLoopDetected", 3},
        {"CannotSwitchContextDuringCompile", 2},
        {"CannotSwitchContextDuringDesignCompile", 3},
        {"BannerInputNotCreated", 2},
        {"BannerFunctionFailed", 1},
        {"BannerRequestIncomplete", 1},
    };
    for (const auto& [key, count] : keys) {
        std::vector<BaseMsgID::Arg> args;
        for (int i = 0; i < count; ++i) args.emplace_back(u"<arg" + std::u16string(1, u'0' + i) + u">");
        const std::u16string text = vqsvGetMessageFromMessageIDAsUString(msg(key, args), true);
        EXPECT_NE(text.rfind(u"Vornix:ZqkBlkMap:", 0), 0u) << key << " has no text";
        EXPECT_EQ(text.find(u'{'), std::u16string::npos) << key << " has a placeholder without argument";
        for (int i = 0; i < count; ++i)
            EXPECT_NE(text.find(u"<arg" + std::u16string(1, u'0' + i) + u">"), std::u16string::npos)
                << key << " does not use argument " << i;
    }
}

TEST_F(DiagnosticTest, ConcatenationHandsNextToTheAccumulatedDiagnostic) {
    // A null accumulator adopts next itself.
    vqsvDiagnosticImpl* acc = nullptr;
    vqsvDiagnosticImpl* first = vqsvCreateDiagnostic(msg("A"), "");
    vqsvConcatenateDiagnosticsNoCheck(acc, first, false);
    EXPECT_EQ(acc, first);

    // A joined diagnostic is flattened into acc and destroyed.
    vqsvDiagnosticImpl* joined = vqsvCreateDiagnostic(msg("B"), "");
    vqsvConcatenateDiagnosticsNoCheck(joined, vqsvCreateDiagnostic(msg("C"), ""), false);
    const long before = vqhost::liveDiagnosticCount();
    vqsvConcatenateDiagnosticsNoCheck(acc, joined, false);
    EXPECT_EQ(vqhost::liveDiagnosticCount(), before - 1);
    EXPECT_EQ(keysOf(acc), (std::vector<std::string>{"A", "B", "C"}));

    // Null and acc itself leave acc as it was.
    vqsvConcatenateDiagnosticsNoCheck(acc, nullptr, false);
    vqsvConcatenateDiagnosticsNoCheck(acc, acc, false);
    EXPECT_EQ(keysOf(acc), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(vqsvGetNumItemsInDiagnostic(acc), 3u);

    vqsvDiscardDiagnostic(acc);
    EXPECT_EQ(acc, nullptr);
    EXPECT_EQ(vqsvGetNumItemsInDiagnostic(acc), 0u);
}

TEST_F(DiagnosticTest, ReportingRecordsACopyAndLeavesTheDiagnosticToTheCaller) {
    vqsvDiagnosticImpl* d = vqsvCreateDiagnostic(msg("MapBlkResetFromModelRefChange", {u"top/ref"}), "");
    vqsvDiagnosticImpl* const original = d;
    vqsvReportAsWarning(d);
    ASSERT_EQ(d, original);
    EXPECT_EQ(vqsvGetNumItemsInDiagnostic(d), 1u);

    vqsvDiagnosticImpl* none = nullptr;
    vqsvReportAsWarning(none);
    std::unique_ptr<vqsvDiagnosticImpl, vqsvDiagnosticDeleter> silent(vqsvCreateDiagnostic(msg("Other"), ""));
    silent.reset();

    ASSERT_EQ(vqhost::warningLog().size(), 1u);
    ASSERT_EQ(vqhost::warningLog()[0].size(), 1u);
    EXPECT_EQ(vqhost::warningLog()[0][0], d->items()[0]);
    vqsvDiscardDiagnostic(d);
    // The log keeps its own copy.
    EXPECT_EQ(vqhost::warningLog()[0][0].getArg(0), BaseMsgID::Arg(u"top/ref"));
}

TEST_F(DiagnosticTest, CatchClauseConvertsByExceptionType) {
    struct Case {
        const char* what;
        void (*raise)();
        // Empty: null is expected.
        std::vector<BaseMsgID> expected;
    };
    const std::vector<Case> cases = {
        {"IException",
         [] { throw IException(msg("CtxMdlLoopDetected", {u"m"})); },
         {msg("CtxMdlLoopDetected", {u"m"})}},
        {"std::exception",
         [] { throw std::out_of_range("index 7"); },
         {BaseMsgID("Vornix:Host", "StandardException", {std::string("index 7")})}},
        {"int", [] { throw 7; }, {}},
    };
    for (const Case& c : cases) {
        vqsvDiagnosticImpl* d = nullptr;
        try {
            c.raise();
        } catch (...) {
            d = vqsvCreateDiagnosticFromCatchClause();
        }
        if (c.expected.empty()) {
            EXPECT_EQ(d, nullptr) << c.what;
        } else {
            ASSERT_NE(d, nullptr) << c.what;
            EXPECT_EQ(d->items(), c.expected) << c.what;
        }
        vqsvDiscardDiagnostic(d);
    }
    EXPECT_EQ(vqsvCreateDiagnosticFromCatchClause(), nullptr);  // no exception being handled
}

TEST_F(DiagnosticTest, ThrownDiagnosticComesBackFromTheCaughtException) {
    vqhost::setCatalogText("Vornix:ZqkBlkMap", "Thrown", u"thrown in {0}");
    vqsvDiagnosticImpl* d = vqsvCreateDiagnostic(msg("Thrown", {u"g\u00E9"}), "");
    vqsvConcatenateDiagnosticsNoCheck(d, vqsvCreateDiagnostic(msg("Second"), ""), false);
    try {
        vqsvThrowIExceptionFromDiagnostic(d);  // takes d over
    } catch (const IException& e) {
        EXPECT_STREQ(e.what(), "thrown in g\xC3\xA9");
        EXPECT_EQ(keysOf(e.getDiagnostic()), (std::vector<std::string>{"Thrown", "Second"}));
        const IException copy = e;
        EXPECT_EQ(copy.getDiagnostic(), e.getDiagnostic());

        vqsvDiagnosticImpl* taken = vqsvCreateDiagnosticFromIException(e, true);
        ASSERT_NE(taken, e.getDiagnostic());
        EXPECT_EQ(taken->items(), e.getDiagnostic()->items());
        vqsvDiscardDiagnostic(taken);
    }

    try {
        vqsvThrowIExceptionFromDiagnostic(nullptr, "custom");
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "custom");
        const auto* host = dynamic_cast<const IException*>(&e);
        ASSERT_NE(host, nullptr);
        EXPECT_EQ(vqsvGetNumItemsInDiagnostic(host->getDiagnostic()), 0u);
    }
}

TEST_F(DiagnosticTest, EventQueueOwnsItsDiagnostic) {
    const long before = vqhost::liveDiagnosticCount();
    {
        vqes::EventDiagnosticQueue queue;
        EXPECT_EQ(queue.diagnostic(), nullptr);
        vqsvConcatenateDiagnosticsNoCheck(queue.diagnostic(), vqsvCreateDiagnostic(msg("A"), ""), false);
        vqsvConcatenateDiagnosticsNoCheck(queue.diagnostic(), vqsvCreateDiagnostic(msg("B"), ""), false);
        EXPECT_EQ(keysOf(queue.diagnostic()), (std::vector<std::string>{"A", "B"}));
        EXPECT_EQ(vqhost::liveDiagnosticCount(), before + 1);
    }
    EXPECT_EQ(vqhost::liveDiagnosticCount(), before);
}

}  // namespace

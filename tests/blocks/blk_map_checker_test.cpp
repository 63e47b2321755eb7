// The checker base: checks run in order until a critical error, what each record operation keeps
// and destroys, who owns the result, and how one checker takes over another's findings.
#include "zqk/blkmap/blk_map_checker.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "blocks_fixture.hpp"
#include "checker_doubles.hpp"
#include "vq/diagnostic.hpp"

namespace zqk::blkmap::test {
namespace {

// Runs checkers whose steps the tests write as lambdas, then compares the keys, their order, the
// critical flag and the number of live diagnostics with what is expected. A step is stored by
// ScriptedChecker and runs only inside check(), where it calls the record operations on the
// checker it is handed. Findings leave through the result of check(); the tests wrap it in
// TakenResult and read it with keysOf. The helpers here make the input: a message, a diagnostic
// with one item, or one with none.
mirel_core::BaseMsgID msg(const std::string& key) { return mirel_core::BaseMsgID("Test:Checks", key); }
vqsvDiagnosticImpl* diag(const std::string& key) { return vqsvCreateDiagnostic(msg(key), std::string()); }
vqsvDiagnosticImpl* emptyDiag() { return new vqsvDiagnosticImpl(); }

// A null diagnostic and one without items both give an empty list, so tests that care about the
// difference compare the pointer with nullptr as well.
std::vector<std::string> keysOf(const vqsvDiagnosticImpl* d) {
    std::vector<std::string> keys;
    if (d)
        for (const auto& item : d->items()) keys.push_back(item.getKey());
    return keys;
}

// A checker whose checks the test writes; each check is told the checker it runs on.
class ScriptedChecker : public BlkMapChecker {
public:
    // The stored lambda keeps this, so the checker must stay at its address once a step is added.
    // The step itself is copied, but whatever it captures by reference has to outlive check().
    void add(std::function<void(ScriptedChecker&)> step) {
        checkList.emplace_back([this, step] { step(*this); });
    }
    bool critical() const { return hasCriticalError; }
    // Lends the pointer without giving it up: the checker still owns it, and it turns null once
    // check() has handed the findings over.
    vqsvDiagnosticImpl* heldErrors() const { return errors; }
    vqsvDiagnosticImpl* heldWarnings() const { return warnings; }
};

using BlkMapCheckerTest = BlocksTest;

TEST_F(BlkMapCheckerTest, ChecksRunInOrderAndTheFirstCriticalErrorStopsEveryLaterOne) {
    ScriptedChecker c;
    std::vector<int> ran;
    c.add([&](ScriptedChecker& self) {
        ran.push_back(1);
        self.recordAsWarning(msg("W"));
    });
    // A plain error does not end the run, so step 3 still gets its turn.
    c.add([&](ScriptedChecker& self) {
        ran.push_back(2);
        self.recordAsError(msg("E"));
    });
    c.add([&](ScriptedChecker& self) {
        ran.push_back(3);
        self.recordAsCriticalError(msg("C"));
    });
    c.add([&](ScriptedChecker& self) {
        ran.push_back(4);
        self.recordAsError(msg("After"));
    });
    const TakenResult r(c.check());
    // Step 4 is missing here and its key After is missing below. The critical message C shares the
    // error list with E and follows it in recording order.
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(r.critical);
    EXPECT_EQ(keysOf(r.errors.get()), (std::vector<std::string>{"E", "C"}));
    EXPECT_EQ(keysOf(r.warnings.get()), (std::vector<std::string>{"W"}));
}

TEST_F(BlkMapCheckerTest, AnEmptyListAnswersAnEmptyResult) {
    ScriptedChecker c;
    // The raw result is enough here, since both pointers are expected to be null and nothing needs
    // an owner.
    const CheckResult r = c.check();
    EXPECT_FALSE(r.hasCriticalError);
    EXPECT_EQ(r.errors, nullptr);
    EXPECT_EQ(r.warnings, nullptr);
}

// One record operation given one kind of diagnostic.
struct RecordCase {
    // Becomes the last part of the generated test name, so it must be unique and made of letters,
    // digits or underscores.
    const char* name;
    // Has to create its diagnostics when called, not when the table is built, or they would fall
    // outside the live count taken in the test.
    std::function<void(BlkMapChecker&)> record;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    // Not implied by the error list: CriticalWithoutItems expects true with no error at all.
    bool critical;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RecordCase; without it a failing case would be printed as raw bytes.
void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

class RecordingTest : public BlocksTest, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(RecordingTest, KeepsWhatHoldsItemsDestroysWhatHoldsNoneAndIgnoresNull) {
    const RecordCase& c = GetParam();
    ScriptedChecker checker;
    checker.add([&](ScriptedChecker& self) { c.record(self); });
    // Taken before check(), because the step creates its diagnostics only then.
    // WarningWithoutItems creates one that must be gone again, a difference of 0;
    // SeveralAppendInOrder creates three that must end as one, a difference of 1; MessageForms
    // leaves an error and a warning diagnostic, a difference of 2.
    const long before = vqhost::liveDiagnosticCount();
    const TakenResult r(checker.check());
    EXPECT_EQ(keysOf(r.errors.get()), c.errors);
    EXPECT_EQ(keysOf(r.warnings.get()), c.warnings);
    EXPECT_EQ(r.critical, c.critical);
    // Only the result's own diagnostics are left alive.
    EXPECT_EQ(vqhost::liveDiagnosticCount() - before, (r.errors ? 1 : 0) + (r.warnings ? 1 : 0));
}

// The critical operation has three outcomes: an item is kept and sets the flag, a diagnostic
// without items is destroyed but still sets it, and null leaves the flag alone.
INSTANTIATE_TEST_SUITE_P(
    Records, RecordingTest,
    ::testing::Values(
        RecordCase{
            "WarningWithAnItem", [](BlkMapChecker& c) { c.recordAsWarning(diag("W")); }, {}, {"W"}, false},
        RecordCase{
            "WarningWithoutItems", [](BlkMapChecker& c) { c.recordAsWarning(emptyDiag()); }, {}, {}, false},
        RecordCase{"NullWarning", [](BlkMapChecker& c) { c.recordAsWarning(nullptr); }, {}, {}, false},
        RecordCase{"ErrorWithAnItem", [](BlkMapChecker& c) { c.recordAsError(diag("E")); }, {"E"}, {}, false},
        RecordCase{
            "ErrorWithoutItems", [](BlkMapChecker& c) { c.recordAsError(emptyDiag()); }, {}, {}, false},
        RecordCase{"NullError", [](BlkMapChecker& c) { c.recordAsError(nullptr); }, {}, {}, false},
        RecordCase{"CriticalWithAnItem",
                   [](BlkMapChecker& c) { c.recordAsCriticalError(diag("C")); },
                   {"C"},
                   {},
                   true},
        RecordCase{"CriticalWithoutItems",
                   [](BlkMapChecker& c) { c.recordAsCriticalError(emptyDiag()); },
                   {},
                   {},
                   true},
        RecordCase{"NullCritical", [](BlkMapChecker& c) { c.recordAsCriticalError(nullptr); }, {}, {}, false},
        RecordCase{"MessageForms",
                   [](BlkMapChecker& c) {
                       c.recordAsWarning(msg("W"));
                       c.recordAsError(msg("E"));
                       c.recordAsCriticalError(msg("C"));
                   },
                   {"E", "C"},
                   {"W"},
                   true},
        RecordCase{"SeveralAppendInOrder",
                   [](BlkMapChecker& c) {
                       // Created before E1 but recorded after it, so the expected order E1, E2,
                       // E3, E4 follows the recording and not the creation. Its two items are
                       // taken over one after the other.
                       vqsvDiagnosticImpl* two = diag("E2");
                       two->append(msg("E3"));
                       c.recordAsError(diag("E1"));
                       c.recordAsError(two);
                       c.recordAsError(diag("E4"));
                   },
                   {"E1", "E2", "E3", "E4"},
                   {},
                   false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BlkMapCheckerTest, RecordingTheCheckersOwnDiagnosticAgainChangesNothing) {
    ScriptedChecker c;
    c.add([](ScriptedChecker& self) {
        self.recordAsError(diag("E"));
        self.recordAsWarning(diag("W"));
        // Hands the checker the very object it holds. Appending it would double the key E, and
        // destroying it afterwards would leave the checker with a dangling pointer.
        self.recordAsError(self.heldErrors());
        // The same across the two lists: E must not turn up among the warnings, nor W among the
        // errors in the next call.
        self.recordAsWarning(self.heldErrors());
        self.recordAsError(self.heldWarnings());
        self.recordAsCriticalError(self.heldErrors());
    });
    const TakenResult r(c.check());
    EXPECT_EQ(keysOf(r.errors.get()), (std::vector<std::string>{"E"}));
    EXPECT_EQ(keysOf(r.warnings.get()), (std::vector<std::string>{"W"}));
    EXPECT_TRUE(r.critical) << "a diagnostic that is not null makes the run critical";
}

TEST_F(BlkMapCheckerTest, ASecondRunStartsEmptyAndLeavesTheFirstResultToItsReceiver) {
    ScriptedChecker c;
    int runs = 0;
    c.add([&](ScriptedChecker& self) {
        ++runs;
        // Only the first run is critical, so a flag or an error list carried over would show in
        // the second result.
        if (runs == 1) self.recordAsCriticalError(msg("First"));
        self.recordAsWarning(msg("Run"));
    });
    const TakenResult first(c.check());
    // The first result is still alive during this run, which must neither free its diagnostics nor
    // append to them.
    const TakenResult second(c.check());
    EXPECT_TRUE(first.critical);
    EXPECT_EQ(keysOf(first.errors.get()), (std::vector<std::string>{"First"})) << "still the receiver's";
    EXPECT_EQ(keysOf(first.warnings.get()), (std::vector<std::string>{"Run"}));
    EXPECT_FALSE(second.critical);
    EXPECT_EQ(second.errors, nullptr);
    EXPECT_EQ(keysOf(second.warnings.get()), (std::vector<std::string>{"Run"}));
    EXPECT_EQ(c.heldErrors(), nullptr) << "nothing is held once handed over";
}

TEST_F(BlkMapCheckerTest, WhatACheckRecordedBeforeItThrewGoesWithTheChecker) {
    const long before = vqhost::liveDiagnosticCount();
    {
        // The inner scope destroys the checker before the live count is compared.
        ScriptedChecker c;
        c.add([](ScriptedChecker& self) {
            self.recordAsError(msg("E"));
            self.recordAsWarning(msg("W"));
            throw std::runtime_error("a check failed");
        });
        EXPECT_THROW(c.check(), std::runtime_error);
        // No result was handed over, so the checker still holds the findings after the throw, and
        // its destructor has to free them.
        EXPECT_NE(c.heldErrors(), nullptr);
    }
    EXPECT_EQ(vqhost::liveDiagnosticCount(), before);
}

TEST_F(BlkMapCheckerTest, AnotherCheckersFindingsBecomeWarningsAndPlainErrorsHere) {
    ScriptedChecker other;
    other.add([](ScriptedChecker& self) {
        self.recordAsWarning(msg("OtherW"));
        self.recordAsError(msg("OtherE"));
        self.recordAsCriticalError(msg("OtherC"));
    });
    ScriptedChecker outer;
    bool answered = false;
    outer.add([&](ScriptedChecker& self) {
        self.recordAsError(msg("Own"));
        // Nothing here calls check() on the other checker; this call runs its steps and takes the
        // findings over behind Own.
        answered = self.appendResultFromAnotherChecker(other);
        EXPECT_FALSE(self.critical()) << "the caller decides about its own flag";
    });
    // Runs only because OtherC arrived as a plain error; had the critical flag come along, Later
    // would be missing from the warnings.
    outer.add([](ScriptedChecker& self) { self.recordAsWarning(msg("Later")); });
    const TakenResult r(outer.check());
    EXPECT_TRUE(answered);
    EXPECT_FALSE(r.critical);
    EXPECT_EQ(keysOf(r.errors.get()), (std::vector<std::string>{"Own", "OtherE", "OtherC"}));
    EXPECT_EQ(keysOf(r.warnings.get()), (std::vector<std::string>{"OtherW", "Later"}));
    EXPECT_EQ(other.heldErrors(), nullptr);
}

TEST_F(BlkMapCheckerTest, AnotherCheckerWithoutFindingsAddsNothing) {
    ScriptedChecker other;
    other.add([](ScriptedChecker& self) { self.recordAsError(emptyDiag()); });
    ScriptedChecker outer;
    // Starts as true so that the false expected below can only come from the call.
    bool answered = true;
    outer.add([&](ScriptedChecker& self) { answered = self.appendResultFromAnotherChecker(other); });
    const TakenResult r(outer.check());
    EXPECT_FALSE(answered);
    EXPECT_EQ(r.errors, nullptr);
    EXPECT_EQ(r.warnings, nullptr);
}

}  // namespace
}  // namespace zqk::blkmap::test

// Checkers validate an operation on context blocks and context models before, and as part of,
// doing it. A checker holds an ordered list of checks; check() runs them in order, each check
// records warnings, errors or critical errors, and a critical error stops the checks after it.
//
// Ownership: the checker owns what it records until check() hands it over in the CheckResult;
// from then on the result's receiver owns both diagnostics and the checker holds none. What a
// checker still holds when it is destroyed (a check threw, or the result was never taken) is
// destroyed with it. Every record operation takes its diagnostic over: it is appended, or
// destroyed when it holds no item.
#pragma once

#include <functional>
#include <vector>

#include "vq/message.hpp"

class vqsvDiagnosticImpl;

namespace zqk::blkmap {

// What a run of a checker found. The receiver owns both diagnostics (null when there are none).
struct CheckResult {
    bool hasCriticalError = false;
    vqsvDiagnosticImpl* errors = nullptr;  // errors and critical errors
    vqsvDiagnosticImpl* warnings = nullptr;
};

class BlkMapChecker {
public:
    BlkMapChecker();
    virtual ~BlkMapChecker();
    BlkMapChecker(const BlkMapChecker&) = delete;
    BlkMapChecker& operator=(const BlkMapChecker&) = delete;

    // Starts from an empty result, runs the checks in order until one records a critical error,
    // and hands the result over. An exception from a check leaves check() and reaches the caller.
    CheckResult check();
    // Discards the diagnostics the checker holds and clears the critical flag.
    void resetResult();

    // Append d when it holds at least one item; a d without items is destroyed. Null, or one of
    // the checker's own diagnostics, changes nothing.
    void recordAsWarning(vqsvDiagnosticImpl* d);
    void recordAsError(vqsvDiagnosticImpl* d);
    // As recordAsError, and any d that is not null makes the run critical, even one without items.
    void recordAsCriticalError(vqsvDiagnosticImpl* d);
    // The same with a new diagnostic of the message; the critical form always makes the run critical.
    void recordAsWarning(const mirel_core::BaseMsgID& id);
    void recordAsError(const mirel_core::BaseMsgID& id);
    void recordAsCriticalError(const mirel_core::BaseMsgID& id);

    // Runs the other checker and takes its warnings and errors over (its critical errors become
    // plain errors here). Answers whether the other run was critical; the caller decides about its
    // own flag.
    bool appendResultFromAnotherChecker(BlkMapChecker& other);

protected:
    // Each entry runs one check of the concrete checker on the checker itself.
    std::vector<std::function<void()>> checkList;
    vqsvDiagnosticImpl* errors;
    vqsvDiagnosticImpl* warnings;
    bool hasCriticalError;

private:
    void populateBlkMapCheckList();
    void record(vqsvDiagnosticImpl*& target, vqsvDiagnosticImpl* d);
};

}  // namespace zqk::blkmap

/*
 * Runs the functions in a list in order and gathers what they report into an error and a warning
 * diagnostic. Each run first clears the earlier result, then hands both diagnostics to its caller.
 * A critical error ends the run early.
 */
#include "zqk/blkmap/blk_map_checker.hpp"

#include <string>

#include "vq/diagnostic.hpp"

namespace zqk::blkmap {

BlkMapChecker::BlkMapChecker() : errors(nullptr), warnings(nullptr), hasCriticalError(false) {
    // A call made during construction cannot reach a derived class's override, so this adds no
    // checks.
    populateBlkMapCheckList();
}

BlkMapChecker::~BlkMapChecker() {
    // Only what was never handed over is left here.
    vqsvDiscardDiagnostic(errors);
    vqsvDiscardDiagnostic(warnings);
}

void BlkMapChecker::populateBlkMapCheckList() {}

CheckResult BlkMapChecker::check() {
    resetResult();
    for (const auto& runCheck : checkList) {
        // Tested before each check: if the second of three is critical, the third never runs.
        if (hasCriticalError) break;
        runCheck();
    }
    CheckResult result{hasCriticalError, errors, warnings};
    // The receiver owns them now; a later run must not discard what it may still hold.
    errors = nullptr;
    warnings = nullptr;
    return result;
}

void BlkMapChecker::resetResult() {
    vqsvDiscardDiagnostic(errors);
    vqsvDiscardDiagnostic(warnings);
    hasCriticalError = false;
}

void BlkMapChecker::record(vqsvDiagnosticImpl*& target, vqsvDiagnosticImpl* d) {
    // A diagnostic already held as either result stays where it is, even when the other one is the
    // target.
    if (!d || d == errors || d == warnings) return;
    if (vqsvGetNumItemsInDiagnostic(d) == 0) {
        vqsvDiscardDiagnostic(d);
        return;
    }
    vqsvConcatenateDiagnosticsNoCheck(target, d, false);
}

void BlkMapChecker::recordAsWarning(vqsvDiagnosticImpl* d) { record(warnings, d); }

void BlkMapChecker::recordAsError(vqsvDiagnosticImpl* d) { record(errors, d); }

void BlkMapChecker::recordAsCriticalError(vqsvDiagnosticImpl* d) {
    // Null leaves the flag unset; an empty diagnostic still sets it, though record() discards it.
    if (!d) return;
    record(errors, d);
    hasCriticalError = true;
}

void BlkMapChecker::recordAsWarning(const mirel_core::BaseMsgID& id) {
    recordAsWarning(vqsvCreateDiagnostic(id, std::string()));
}

void BlkMapChecker::recordAsError(const mirel_core::BaseMsgID& id) {
    recordAsError(vqsvCreateDiagnostic(id, std::string()));
}

void BlkMapChecker::recordAsCriticalError(const mirel_core::BaseMsgID& id) {
    recordAsError(vqsvCreateDiagnostic(id, std::string()));
    hasCriticalError = true;
}

bool BlkMapChecker::appendResultFromAnotherChecker(BlkMapChecker& other) {
    const CheckResult r = other.check();
    recordAsWarning(r.warnings);
    recordAsError(r.errors);
    // This checker's own flag is unchanged, so the caller must act on the returned value.
    return r.hasCriticalError;
}

}  // namespace zqk::blkmap

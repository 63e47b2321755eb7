// Checkers derived for the tests: a switch checker that makes every check but the switch itself,
// and a pre-load checker that hands out such switch checkers and counts them.
#pragma once

#include <memory>
#include <vector>

#include "blocks_fixture.hpp"
#include "zqk/blkmap/ctx_mdl_pre_load_checker.hpp"
#include "zqk/blkmap/mdl_ctx_switch_checker.hpp"

namespace zqk::blkmap::test {

class ChecksOnlySwitchChecker : public MdlCtxSwitchChecker {
public:
    ChecksOnlySwitchChecker(VQBlock* ctxBlock, VQRootBD* mdl, bool toContexted)
        : MdlCtxSwitchChecker(ctxBlock, mdl, toContexted) {
        checkList.pop_back();  // the switch comes last
    }
};

class CountingPreLoadChecker : public CtxMdlPreLoadChecker {
public:
    using CtxMdlPreLoadChecker::CtxMdlPreLoadChecker;

    struct Request {
        VQBlock* ctxBlock;
        VQRootBD* mdl;
        bool toContexted;
    };
    std::vector<Request> requests;

    std::unique_ptr<MdlCtxSwitchChecker> getCtxSwitchChecker(VQBlock* ctxBlock, VQRootBD* mdl,
                                                             bool toContexted) override {
        requests.push_back({ctxBlock, mdl, toContexted});
        return std::make_unique<ChecksOnlySwitchChecker>(ctxBlock, mdl, toContexted);
    }
};

// A run's result, taken over by the test and destroyed at its end.
struct TakenResult {
    explicit TakenResult(const CheckResult& r)
        : critical(r.hasCriticalError), errors(r.errors), warnings(r.warnings) {}
    bool critical;
    DiagnosticPtr errors;
    DiagnosticPtr warnings;
};

}  // namespace zqk::blkmap::test

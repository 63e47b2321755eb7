#include "vq/eval.hpp"

#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace {

struct Evaluator {
    std::mutex mutex;
    std::map<std::string, vqhost::HostFunction> functions;
    std::vector<vqhost::FunctionCall> calls;
};

Evaluator& evaluator() {
    static auto* e = new Evaluator();
    return *e;
}

// A deep copy for the call log. It is built directly rather than with wqDuplicateArray, so that
// the log neither trips nor uses up an armed creation failure meant for the code under test.
// Keep it in step with the members of wqArray_tag.
wqArray_tag* logCopy(const wqArray_tag* a) {
    if (!a) return nullptr;
    auto copy = std::make_unique<wqArray_tag>();
    copy->kind = a->kind;
    copy->m = a->m;
    copy->n = a->n;
    copy->fieldNames = a->fieldNames;
    copy->fieldValues.reserve(a->fieldValues.size());
    for (const auto& value : a->fieldValues) copy->fieldValues.emplace_back(logCopy(value.get()));
    copy->text = a->text;
    copy->text8 = a->text8;
    copy->real = a->real;
    copy->logical = a->logical;
    return copy.release();
}

vqsvDiagnosticImpl* evaluate(int nlhs, wqArray_tag** plhs, int nrhs, wqArray_tag** prhs,
                             const char* functionName) {
    const std::string name = functionName ? functionName : "";
    if (nrhs < 0 || !prhs) nrhs = 0;
    if (nlhs < 0) nlhs = 0;

    vqhost::FunctionCall call;
    call.name = name;
    call.nlhs = nlhs;
    vqhost::HostFunction fn;
    try {
        call.inputs.reserve(static_cast<std::size_t>(nrhs));
        for (int i = 0; i < nrhs; ++i) call.inputs.push_back(logCopy(prhs[i]));
        Evaluator& e = evaluator();
        std::lock_guard<std::mutex> lock(e.mutex);
        e.calls.push_back(std::move(call));
        const auto found = e.functions.find(name);
        if (found != e.functions.end()) fn = found->second;
    } catch (...) {
        for (wqArray_tag* a : call.inputs) wqDestroyArray(a);
        throw;
    }
    // Run outside the lock: a scripted function may itself call the evaluator.
    if (!fn)
        return vqsvCreateDiagnostic(mirel_core::BaseMsgID("Vornix:Host", "UndefinedFunction", {name}), "");

    if (nlhs > 0 && !plhs) {
        std::vector<wqArray_tag*> unwanted(static_cast<std::size_t>(nlhs), nullptr);
        struct Drop {
            std::vector<wqArray_tag*>& outputs;
            ~Drop() {
                for (wqArray_tag* a : outputs) wqDestroyArray(a);
            }
        } drop{unwanted};
        return fn(nlhs, unwanted.data(), nrhs, prhs);
    }
    return fn(nlhs, plhs, nrhs, prhs);
}

}  // namespace

vqsvDiagnosticImpl* vqsvFEVAL_NoThrow(int nlhs, wqArray_tag** plhs, int nrhs, wqArray_tag** prhs,
                                      const char* functionName, void* /*a*/, bool /*b*/, void* /*c*/) {
    return evaluate(nlhs, plhs, nrhs, prhs, functionName);
}

vqsvDiagnosticImpl* vqsvFEVAL_NoThrow(int nlhs, wqArray_tag** plhs, int nrhs, wqArray_tag** prhs,
                                      const char* functionName, bool /*b*/, void* /*c*/) {
    return evaluate(nlhs, plhs, nrhs, prhs, functionName);
}

namespace vqhost {

void registerFunction(const std::string& name, HostFunction fn) {
    Evaluator& e = evaluator();
    std::lock_guard<std::mutex> lock(e.mutex);
    e.functions[name] = std::move(fn);
}

void unregisterFunction(const std::string& name) {
    Evaluator& e = evaluator();
    std::lock_guard<std::mutex> lock(e.mutex);
    e.functions.erase(name);
}

void clearFunctions() {
    Evaluator& e = evaluator();
    std::lock_guard<std::mutex> lock(e.mutex);
    e.functions.clear();
}

const std::vector<FunctionCall>& functionCalls() { return evaluator().calls; }

void clearFunctionCalls() {
    std::vector<FunctionCall> calls;
    {
        Evaluator& e = evaluator();
        std::lock_guard<std::mutex> lock(e.mutex);
        calls.swap(e.calls);
    }
    for (const FunctionCall& call : calls)
        for (wqArray_tag* a : call.inputs) wqDestroyArray(a);
}

}  // namespace vqhost

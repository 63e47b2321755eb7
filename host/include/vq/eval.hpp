// The evaluator: runs host-language functions by name.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "vq/array.hpp"
#include "vq/diagnostic.hpp"

// Runs the host-language function functionName with nrhs inputs and room for nlhs outputs, and
// answers its diagnostic (null when it succeeded).
//
// The inputs stay the caller's: the evaluator never destroys or changes them. Outputs that the
// function sets in plhs[0 .. nlhs-1] belong to the caller, also when a diagnostic comes back; a
// slot the function leaves alone keeps what the caller put there. When nlhs > 0 but plhs is null,
// whatever the function answers is destroyed, as nobody could receive it.
//
// An unknown (or null) name answers a diagnostic with catalog "Vornix:Host", key
// "UndefinedFunction" and the name as its 8-bit argument. An exception the function throws passes
// out of the call unchanged, as it does from the host.
//
// The trailing arguments are the host's. Callers pass "null, true, null", or the shorter
// "true, null"; the stand-in's behaviour depends on neither.
vqsvDiagnosticImpl* vqsvFEVAL_NoThrow(int nlhs, wqArray_tag** plhs, int nrhs, wqArray_tag** prhs,
                                      const char* functionName, void* a, bool b, void* c);
vqsvDiagnosticImpl* vqsvFEVAL_NoThrow(int nlhs, wqArray_tag** plhs, int nrhs, wqArray_tag** prhs,
                                      const char* functionName, bool b, void* c);

// The stand-in's own test surface: a registry of scripted host-language functions.
namespace vqhost {

// A scripted function. It answers its diagnostic (null on success), which the caller of
// vqsvFEVAL_NoThrow then owns; it may set outputs plhs[0 .. nlhs-1], and it may throw.
using HostFunction =
    std::function<vqsvDiagnosticImpl*(int nlhs, wqArray_tag** plhs, int nrhs, wqArray_tag* const* prhs)>;

// Adds or replaces the function of that name.
void registerFunction(const std::string& name, HostFunction fn);
void unregisterFunction(const std::string& name);
void clearFunctions();

// One call of vqsvFEVAL_NoThrow, known function or not, recorded before the function runs.
struct FunctionCall {
    std::string name;
    int nlhs = 0;
    // Deep copies of the inputs as they were at the call (null where an input was null), owned by
    // the log.
    std::vector<wqArray_tag*> inputs;
};

// The calls since the last clearFunctionCalls, in order. The copies of the inputs are arrays like
// any other and count in liveArrayCount until clearFunctionCalls destroys them. They are made
// outside the creation-failure switch, so recording a call never changes when a creation fails.
const std::vector<FunctionCall>& functionCalls();
void clearFunctionCalls();

}  // namespace vqhost

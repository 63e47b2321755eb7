// Compile state and parameter re-evaluation services.
#pragma once

#include "vq/object.hpp"

bool IsCompileActive(const VQBlock* block);
bool IsBdCompiled(const VQRootBD* bd);

namespace VqGrClasses {
class VQContext {
public:
    virtual ~VQContext() = default;
    // Asks the host to evaluate the block's parameters again.
    virtual void ctxBlockEvalParams(VQBlock* block, bool, bool, bool, void*);
};
VQContext& GetVQContext();
}  // namespace VqGrClasses

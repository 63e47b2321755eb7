// The host's exception type, which carries a diagnostic.
#pragma once

#include <exception>
#include <memory>
#include <string>

#include "vq/diagnostic.hpp"

namespace tovrin::core::except {

// Carries a diagnostic that the exception owns. Copies of the exception (as throwing and catching
// by value make) share that one diagnostic, which nobody may change; copying therefore never
// fails. The diagnostic is never null: an exception made from nothing carries an empty one.
class IException : public std::exception {
public:
    // Takes a copy of d; null gives an empty diagnostic.
    explicit IException(const vqsvDiagnosticImpl* d);
    explicit IException(const vqsvDiagnosticImpl& d);
    // Carries one item, id.
    explicit IException(const mirel_core::BaseMsgID& id);

    // Takes d over instead of copying it (null gives an empty diagnostic). text, when not null,
    // is the what() text.
    static IException adopt(vqsvDiagnosticImpl* d, const char* text = nullptr);

    // The carried diagnostic, owned by the exception and valid while any copy of it lives.
    const vqsvDiagnosticImpl* getDiagnostic() const noexcept { return state_->diagnostic.get(); }

    // The 8-bit (UTF-8) text of the first item, or empty when there is none.
    const char* what() const noexcept override { return state_->what.c_str(); }

private:
    struct State {
        std::unique_ptr<vqsvDiagnosticImpl, vqsvDiagnosticDeleter> diagnostic;
        std::string what;
    };
    IException(vqsvDiagnosticImpl* owned, const char* text);

    std::shared_ptr<const State> state_;
};

}  // namespace tovrin::core::except

// The diagnostic of the exception a catch handler is handling, for outside code (host-language
// functions, the sibling's tags and objects) whose failure must reach the host as a diagnostic
// rather than as an exception it does not take.
#pragma once

#include "vq/diagnostic.hpp"

namespace zqk::blkmap {

// Call only inside a catch handler. The host says nothing about an exception of a type it does not
// know; the call failed all the same, so it is answered as a diagnostic with nothing to say rather
// than as success.
inline vqsvDiagnosticImpl* diagnosticOfCaughtException() {
    vqsvDiagnosticImpl* d = vqsvCreateDiagnosticFromCatchClause();
    return d ? d : new vqsvDiagnosticImpl();
}

// Call only inside a catch handler. For outside code whose failure costs only what it was asked
// for: the host is told as a warning, and the handler goes on.
inline void warnOfCaughtException() {
    vqsvDiagnosticImpl* failure = diagnosticOfCaughtException();
    vqsvReportAsWarning(failure);
    vqsvDiscardDiagnostic(failure);
}

}  // namespace zqk::blkmap

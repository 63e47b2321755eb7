// Runs registry work for a compile event so that a host exception becomes a
// message of the event's diagnostic queue instead of leaving the hook.
#pragma once

#include "vq/diagnostic.hpp"
#include "vq/event_queue.hpp"
#include "vq/exception.hpp"

namespace zqk::blkmap {

// Other exceptions pass through: only the host's own carries a diagnostic to queue.
template <class Work>
void runQueueingHostExceptions(vqes::EventDiagnosticQueue& queue, Work&& work) {
    try {
        work();
    } catch (const tovrin::core::except::IException& e) {
        vqsvDiagnosticImpl* d = vqsvCreateDiagnosticFromIException(e, true);
        vqsvDiagnosticImpl*& queued = queue.diagnostic();
        if (d && vqsvGetNumItemsInDiagnostic(d) > 0 && d != queued)
            vqsvConcatenateDiagnosticsNoCheck(queued, d, false);
        else if (d != queued)
            vqsvDiscardDiagnostic(d);
    }
}

}  // namespace zqk::blkmap

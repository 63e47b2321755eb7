// The diagnostic queue that compile events hand to their listeners.
#pragma once

#include "vq/diagnostic.hpp"

namespace vqes {

// Collects the diagnostics of one compile event in a diagnostic of its own. Listeners join theirs
// into it with vqsvConcatenateDiagnosticsNoCheck(queue.diagnostic(), d, false). The queue owns it
// and destroys it with itself; it starts null.
class EventDiagnosticQueue {
public:
    EventDiagnosticQueue() = default;
    EventDiagnosticQueue(const EventDiagnosticQueue&) = delete;
    EventDiagnosticQueue& operator=(const EventDiagnosticQueue&) = delete;
    ~EventDiagnosticQueue() { vqsvDiscardDiagnostic(diagnostic_); }

    vqsvDiagnosticImpl*& diagnostic() { return diagnostic_; }
    const vqsvDiagnosticImpl* diagnostic() const { return diagnostic_; }

private:
    vqsvDiagnosticImpl* diagnostic_ = nullptr;
};

}  // namespace vqes

// Diagnostics: ordered lists of messages that the host passes around as vqsvDiagnosticImpl*.
//
// A null diagnostic means that all is well. Every function that answers a new diagnostic hands it
// to the caller, who destroys it with vqsvDiscardDiagnostic or vqsvDiagnosticDeleter, or passes it
// on to a function that takes it over (vqsvConcatenateDiagnosticsNoCheck,
// vqsvThrowIExceptionFromDiagnostic).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "vq/message.hpp"

class vqsvDiagnosticImpl {
public:
    // A diagnostic with no items.
    vqsvDiagnosticImpl();
    explicit vqsvDiagnosticImpl(const mirel_core::BaseMsgID& id);
    vqsvDiagnosticImpl(const vqsvDiagnosticImpl& other);
    vqsvDiagnosticImpl& operator=(const vqsvDiagnosticImpl& other) = default;
    ~vqsvDiagnosticImpl();

    // The messages in order. Joining diagnostics flattens them: the items of the joined one follow.
    const std::vector<mirel_core::BaseMsgID>& items() const { return items_; }
    void append(const mirel_core::BaseMsgID& id) { items_.push_back(id); }
    // Moves every item of other to the end of this one; other is left empty.
    void appendItemsOf(vqsvDiagnosticImpl& other);

private:
    std::vector<mirel_core::BaseMsgID> items_;
};

// A new diagnostic holding id. The 8-bit text is accepted for the host's signature; every caller
// passes an empty one and the stand-in keeps no use for it.
vqsvDiagnosticImpl* vqsvCreateDiagnostic(const mirel_core::BaseMsgID& id, const std::string& text);

// The number of items; 0 for null.
std::size_t vqsvGetNumItemsInDiagnostic(const vqsvDiagnosticImpl* d);

// Joins next onto acc, and acc takes next over:
//   - next null, or next the same diagnostic as acc: nothing happens;
//   - acc null: acc becomes next;
//   - otherwise next's items are appended to acc and next is destroyed.
// Either way the caller's copy of next must not be used afterwards (unless it was null or acc).
// The flag is accepted for the host's signature and has no effect here.
void vqsvConcatenateDiagnosticsNoCheck(vqsvDiagnosticImpl*& acc, vqsvDiagnosticImpl* next, bool flag);

// Shows d to the user as a warning: the stand-in records a copy of its items in the warning log
// (vqhost::warningLog). d stays valid and stays the caller's. Null does nothing; a diagnostic with
// no items is recorded as an empty entry.
void vqsvReportAsWarning(vqsvDiagnosticImpl*& d);

// Destroys d without reporting it and sets it to null. Null is ignored.
void vqsvDiscardDiagnostic(vqsvDiagnosticImpl*& d);

// Destroys a diagnostic without reporting it; usable as a std::unique_ptr deleter.
struct vqsvDiagnosticDeleter {
    void operator()(vqsvDiagnosticImpl* d) const;
};

namespace tovrin::core::except {
class IException;
}

// Call only inside a catch handler. A new diagnostic, owned by the caller, for the exception
// being handled:
//   - tovrin::core::except::IException: a copy of the diagnostic it carries;
//   - any other std::exception: one item, catalog "Vornix:Host", key "StandardException", with the
//     what() text as its 8-bit argument;
//   - an exception of any other type, or no exception being handled: null.
vqsvDiagnosticImpl* vqsvCreateDiagnosticFromCatchClause();

// A copy of the diagnostic the exception carries, owned by the caller; the exception keeps its
// own. The flag is accepted for the host's signature and has no effect here.
vqsvDiagnosticImpl* vqsvCreateDiagnosticFromIException(const tovrin::core::except::IException& e, bool flag);

// Throws a tovrin::core::except::IException that takes d over (the caller must not use or destroy
// d afterwards). Null throws an exception carrying an empty diagnostic. text, when not null,
// becomes the exception's what(); otherwise what() is the text of d's first item.
[[noreturn]] void vqsvThrowIExceptionFromDiagnostic(vqsvDiagnosticImpl* d, const char* text = nullptr);

// The stand-in's own test surface.
namespace vqhost {
// One entry per vqsvReportAsWarning call, in call order: the items of the reported diagnostic.
const std::vector<std::vector<mirel_core::BaseMsgID>>& warningLog();
void clearWarningLog();
// Diagnostics constructed and not yet destroyed, in the whole process (those held by live
// exceptions and by event queues included).
long liveDiagnosticCount();
}  // namespace vqhost

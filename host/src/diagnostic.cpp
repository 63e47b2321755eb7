#include "vq/diagnostic.hpp"

#include <atomic>
#include <mutex>

#include "vq/exception.hpp"
#include "vq/string.hpp"

namespace {

std::atomic<long>& liveDiagnostics() {
    static std::atomic<long> count{0};
    return count;
}

struct WarningLog {
    std::mutex mutex;
    std::vector<std::vector<mirel_core::BaseMsgID>> entries;
};

WarningLog& warnings() {
    static auto* log = new WarningLog();
    return *log;
}

std::string firstItemText(const vqsvDiagnosticImpl& d) {
    if (d.items().empty()) return std::string();
    return xqs::string::cvt_ustring_string(vqsvGetMessageFromMessageIDAsUString(d.items().front(), true),
                                           false);
}

}  // namespace

vqsvDiagnosticImpl::vqsvDiagnosticImpl() { ++liveDiagnostics(); }

vqsvDiagnosticImpl::vqsvDiagnosticImpl(const mirel_core::BaseMsgID& id) : items_{id} { ++liveDiagnostics(); }

vqsvDiagnosticImpl::vqsvDiagnosticImpl(const vqsvDiagnosticImpl& other) : items_(other.items_) {
    ++liveDiagnostics();
}

vqsvDiagnosticImpl::~vqsvDiagnosticImpl() { --liveDiagnostics(); }

void vqsvDiagnosticImpl::appendItemsOf(vqsvDiagnosticImpl& other) {
    if (&other == this) return;
    items_.reserve(items_.size() + other.items_.size());
    for (auto& item : other.items_) items_.push_back(std::move(item));
    other.items_.clear();
}

vqsvDiagnosticImpl* vqsvCreateDiagnostic(const mirel_core::BaseMsgID& id, const std::string& /*text*/) {
    return new vqsvDiagnosticImpl(id);
}

std::size_t vqsvGetNumItemsInDiagnostic(const vqsvDiagnosticImpl* d) { return d ? d->items().size() : 0; }

void vqsvConcatenateDiagnosticsNoCheck(vqsvDiagnosticImpl*& acc, vqsvDiagnosticImpl* next, bool /*flag*/) {
    if (!next || next == acc) return;
    if (!acc) {
        acc = next;
        return;
    }
    acc->appendItemsOf(*next);
    delete next;
}

void vqsvReportAsWarning(vqsvDiagnosticImpl*& d) {
    if (!d) return;
    WarningLog& log = warnings();
    std::lock_guard<std::mutex> lock(log.mutex);
    log.entries.push_back(d->items());
}

void vqsvDiscardDiagnostic(vqsvDiagnosticImpl*& d) {
    delete d;
    d = nullptr;
}

void vqsvDiagnosticDeleter::operator()(vqsvDiagnosticImpl* d) const { delete d; }

vqsvDiagnosticImpl* vqsvCreateDiagnosticFromCatchClause() {
    const std::exception_ptr current = std::current_exception();
    if (!current) return nullptr;
    try {
        std::rethrow_exception(current);
    } catch (const tovrin::core::except::IException& e) {
        return new vqsvDiagnosticImpl(*e.getDiagnostic());
    } catch (const std::exception& e) {
        return new vqsvDiagnosticImpl(
            mirel_core::BaseMsgID("Vornix:Host", "StandardException", {std::string(e.what())}));
    } catch (...) {
        return nullptr;
    }
}

vqsvDiagnosticImpl* vqsvCreateDiagnosticFromIException(const tovrin::core::except::IException& e,
                                                       bool /*flag*/) {
    return new vqsvDiagnosticImpl(*e.getDiagnostic());
}

void vqsvThrowIExceptionFromDiagnostic(vqsvDiagnosticImpl* d, const char* text) {
    throw tovrin::core::except::IException::adopt(d, text);
}

namespace tovrin::core::except {

IException::IException(vqsvDiagnosticImpl* owned, const char* text) {
    // Take ownership first, so that nothing leaks if building the text fails.
    std::unique_ptr<vqsvDiagnosticImpl, vqsvDiagnosticDeleter> diagnostic(owned ? owned
                                                                                : new vqsvDiagnosticImpl());
    auto state = std::make_shared<State>();
    state->diagnostic = std::move(diagnostic);
    state->what = text ? std::string(text) : firstItemText(*state->diagnostic);
    state_ = std::move(state);
}

IException::IException(const vqsvDiagnosticImpl* d)
    : IException(d ? new vqsvDiagnosticImpl(*d) : nullptr, nullptr) {}

IException::IException(const vqsvDiagnosticImpl& d) : IException(new vqsvDiagnosticImpl(d), nullptr) {}

IException::IException(const mirel_core::BaseMsgID& id) : IException(new vqsvDiagnosticImpl(id), nullptr) {}

IException IException::adopt(vqsvDiagnosticImpl* d, const char* text) { return IException(d, text); }

}  // namespace tovrin::core::except

namespace vqhost {

const std::vector<std::vector<mirel_core::BaseMsgID>>& warningLog() { return warnings().entries; }

void clearWarningLog() {
    WarningLog& log = warnings();
    std::lock_guard<std::mutex> lock(log.mutex);
    log.entries.clear();
}

long liveDiagnosticCount() { return liveDiagnostics().load(); }

}  // namespace vqhost

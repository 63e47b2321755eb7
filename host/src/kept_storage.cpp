#include "kept_storage.hpp"

#include <iterator>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define VQHOST_WITH_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VQHOST_WITH_ASAN 1
#endif
#endif

#ifdef VQHOST_WITH_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace vqhost::detail {

namespace {
void poison(void* storage, std::size_t size) {
#ifdef VQHOST_WITH_ASAN
    ASAN_POISON_MEMORY_REGION(storage, size);
#else
    (void)storage;
    (void)size;
#endif
}

void unpoison(void* storage, std::size_t size) {
#ifdef VQHOST_WITH_ASAN
    ASAN_UNPOISON_MEMORY_REGION(storage, size);
#else
    (void)storage;
    (void)size;
#endif
}
}  // namespace

void* KeptStorage::allocate(std::size_t size) {
    if (keeping_)
        for (auto it = kept_.rbegin(); it != kept_.rend(); ++it) {
            if (it->capacity < size) continue;
            const Kept taken = *it;
            if (taken.capacity != size) capacityOf_[taken.storage] = taken.capacity;
            kept_.erase(std::next(it).base());
            unpoison(taken.storage, taken.capacity);
            return taken.storage;
        }
    return ::operator new(size);
}

void KeptStorage::release(void* storage, std::size_t size) noexcept {
    if (!storage) return;
    std::size_t capacity = size;
    // Empty unless storage was handed out again: every delete would look it up otherwise.
    if (!capacityOf_.empty()) {
        auto it = capacityOf_.find(storage);
        if (it != capacityOf_.end()) {
            capacity = it->second;
            capacityOf_.erase(it);
        }
    }
    if (keeping_) {
        try {
            kept_.push_back({storage, capacity});
            poison(storage, capacity);
            return;
        } catch (...) {
            // No room to keep it: it goes as if storage were not kept.
        }
    }
    // Sized or not, the storage came from ::operator new; the size it was asked with may be smaller.
    ::operator delete(storage);
}

void KeptStorage::setKeeping(bool on) {
    keeping_ = on;
    if (on) return;
    for (const Kept& k : kept_) {
        unpoison(k.storage, k.capacity);
        ::operator delete(k.storage);
    }
    kept_.clear();
}

KeptStorage& keptBlockStorage() {
    // Never destroyed: blocks and diagrams may be torn down during static destruction.
    static auto* s = new KeptStorage();
    return *s;
}

KeptStorage& keptDiagramStorage() {
    static auto* s = new KeptStorage();
    return *s;
}

}  // namespace vqhost::detail

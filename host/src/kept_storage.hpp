// Storage of destroyed blocks and diagrams kept for new ones, so that a pointer kept to a destroyed
// object points at a new one (vqhost::reuseHostAddresses). Private to the host layer.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace vqhost::detail {

class KeptStorage {
public:
    // Storage for an object of size bytes: that of the object destroyed last that it fits in while
    // storage is kept, or new storage.
    void* allocate(std::size_t size);
    // Takes back the storage of a destroyed object of size bytes (it may come from ::operator new
    // directly): kept while storage is kept, let go otherwise.
    void release(void* storage, std::size_t size) noexcept;
    // Off lets every kept storage go.
    void setKeeping(bool on);

private:
    struct Kept {
        void* storage;
        std::size_t capacity;
    };
    bool keeping_ = false;
    // Destroyed last at the end. Under AddressSanitizer kept storage is poisoned while it waits, so
    // a read through a pointer to a destroyed object is still reported.
    std::vector<Kept> kept_;
    // Storage handed out again to a smaller object, by its whole size.
    std::unordered_map<void*, std::size_t> capacityOf_;
};

KeptStorage& keptBlockStorage();
KeptStorage& keptDiagramStorage();

}  // namespace vqhost::detail

// The blocks by handle. Private to the host layer.
//
// Handles are handed out one after the other and never twice, so blocks made together sit side by
// side in fixed-size chunks indexed by handle; a chunk goes once every block of it is gone and no
// more handles of it are to come.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

class VQBlock;

namespace vqhost::detail {

class HandleTable {
public:
    // Gives b the next handle and answers it.
    double add(VQBlock* b) {
        const std::size_t h = next_++;
        const std::size_t k = h / kChunkSize;
        if (k >= chunks_.size()) chunks_.resize(k + 1);
        // The chunk handles were given from until now goes if its blocks went meanwhile.
        if (k > 0 && h % kChunkSize == 0 && chunks_[k - 1] && chunks_[k - 1]->live == 0)
            chunks_[k - 1].reset();
        if (!chunks_[k]) chunks_[k] = std::make_unique<Chunk>();
        chunks_[k]->blocks[h % kChunkSize] = b;
        ++chunks_[k]->live;
        return static_cast<double>(h);
    }
    void erase(double handle) {
        const std::size_t h = indexOf(handle);
        if (h == 0) return;
        Chunk* c = chunks_[h / kChunkSize].get();
        if (!c || !c->blocks[h % kChunkSize]) return;
        c->blocks[h % kChunkSize] = nullptr;
        // The chunk handles are still given from stays.
        if (--c->live == 0 && h / kChunkSize != next_ / kChunkSize) chunks_[h / kChunkSize].reset();
    }
    VQBlock* find(double handle) const {
        const std::size_t h = indexOf(handle);
        if (h == 0) return nullptr;
        const Chunk* c = chunks_[h / kChunkSize].get();
        return c ? c->blocks[h % kChunkSize] : nullptr;
    }

private:
    static constexpr std::size_t kChunkSize = 1024;
    struct Chunk {
        std::array<VQBlock*, kChunkSize> blocks{};
        std::size_t live = 0;
    };

    // The index a handle stands for, or 0 for a value that is no handle given so far.
    std::size_t indexOf(double handle) const {
        if (!(handle >= 1) || handle >= static_cast<double>(next_) || std::floor(handle) != handle) return 0;
        return static_cast<std::size_t>(handle);
    }

    std::size_t next_ = 1;
    std::vector<std::unique_ptr<Chunk>> chunks_;
};

}  // namespace vqhost::detail

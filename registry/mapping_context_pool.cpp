#include "registry/mapping_context_pool.hpp"

#include <iterator>

namespace zqk::blkmap {

// Compiled once here: the header keeps every other unit from compiling the pool's body again.
template class RecordPool<MappingContext, MappingContextPoolTraits>;

void MappingContextPool::markDialogsForRefresh() {
    for (auto it = mayAwaitDialogRefresh_.begin(); it != mayAwaitDialogRefresh_.end();) {
        MappingContext& ctx = **it;
        if (!ctx.dialogNeedsRefresh && ctx.ctxVQBlk && !ctx.deleted) ctx.dialogNeedsRefresh = true;
        // One without a block or deleted stays: it is flagged once it is live again.
        it = ctx.dialogNeedsRefresh ? mayAwaitDialogRefresh_.erase(it) : std::next(it);
    }
}

}  // namespace zqk::blkmap

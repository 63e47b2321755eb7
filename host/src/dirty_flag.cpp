#include "vq/dirty_flag.hpp"

#include "host_state.hpp"
#include "vq/diagram.hpp"

using vqhost::detail::state;

void PreserveBlockDiagramDirtyFlag::enable(VQRootBD* bd) {
    if (enabled_) disable();
    bd_ = bd;
    if (!bd_) return;
    saved_ = bd_->isDirty();
    handle_ = bd_->getHandle();
    enabled_ = true;
    ++state().guardDepth[bd_];
}

void PreserveBlockDiagramDirtyFlag::disable() {
    if (!enabled_) return;
    enabled_ = false;
    // The diagram may have been destroyed while guarded; then there is nothing to restore.
    if (vqBlockDiagramSet::handleToBlockDiagram(handle_) != bd_) return;
    auto& depth = state().guardDepth;
    auto it = depth.find(bd_);
    if (it == depth.end()) return;
    bd_->setDirty(saved_);
    if (--it->second == 0) depth.erase(it);
}

bool PreserveBlockDiagramDirtyFlag::isGuarded(const VQRootBD* bd) {
    auto it = state().guardDepth.find(bd);
    return it != state().guardDepth.end() && it->second > 0;
}

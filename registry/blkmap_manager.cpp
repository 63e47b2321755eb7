#include "zqk/blkmap/blkmap_manager.hpp"

#include "registry/blkmap_manager_impl.hpp"

namespace zqk::blkmap {

namespace {
// A plain global: calls into the library never overlap, and the singleton is
// never destroyed, so elements released during static destruction still find it.
BlkMapManager* g_instance = nullptr;
}  // namespace

BlkMapManager* BlkMapManager::getInstance() {
    if (!g_instance) g_instance = new BlkMapManager();
    return g_instance;
}

BlkMapManager::BlkMapManager() : impl_(new BlkMapManagerImpl()) {}
BlkMapManager::~BlkMapManager() { delete impl_; }

std::shared_ptr<BlockNode> BlkMapManager::getOrCreateBlockNode(const std::string& blockNodeStr) {
    return impl_->blockNodePool.getOrCreateBlockNodeInPool(blockNodeStr);
}

void BlkMapManager::removeBlockNode(BlockNode* node) { impl_->blockNodePool.eraseBlockNode(node); }

void BlkMapManager::removeHierElement(HierElement* element) { impl_->hierElementPool.eraseHierElement(element); }

std::shared_ptr<HierElement> BlkMapManager::findPooledHierElement(const std::string& key, bool& found) {
    return impl_->hierElementPool.find(key, found);
}

std::shared_ptr<HierElement> BlkMapManager::poolNewHierElement(std::unique_ptr<HierElement> element) {
    // A control block of its own, not one allocation with the element.
    std::shared_ptr<HierElement> shared(element.release());
    shared->weakPtrCache = shared;
    shared->hasSelfPtr = true;
    impl_->hierElementPool.insert(shared.get());
    for (const auto& node : shared->blockNodes) node->hierElems.insert(shared->weakPtrCache);
    return shared;
}

std::shared_ptr<HierElement> BlkMapManager::getOrCreateDefaultHierElement() {
    return getOrCreateHierElement<HierElement>(HierElement::constructHierElementStr());
}

bool BlkMapManager::isBlockDataBeingObserved(const VQBlock*, std::string blockNodeStr, const VQRootBD*) {
    return impl_->blockNodePool.containsBlockNodeStr(blockNodeStr);
}

bool BlkMapManager::isBlockNodeMapEmpty() { return impl_->blockNodePool.empty(); }

}  // namespace zqk::blkmap

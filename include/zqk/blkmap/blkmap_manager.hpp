// The block map's single front: a process-wide singleton reached by the host's
// event hooks, the sibling core library, the element model and the block classes.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "zqk/blkmap/block_node.hpp"
#include "zqk/blkmap/hier_element.hpp"

class VQBlock;
class VQRootBD;

namespace zqk::blkmap {

class BlkMapManagerImpl;

class BlkMapManager {
public:
    // Created on first use and never destroyed.
    static BlkMapManager* getInstance();

    // Element pools.
    std::shared_ptr<BlockNode> getOrCreateBlockNode(const std::string& blockNodeStr);
    void removeBlockNode(BlockNode* node);
    void removeHierElement(HierElement* element);
    // The pooled element under key, made from args as a T when there is none.
    template <class T, class... Args>
    std::shared_ptr<HierElement> getOrCreateHierElement(const std::string& key, Args&&... args);
    std::shared_ptr<HierElement> getOrCreateDefaultHierElement();
    bool isBlockDataBeingObserved(const VQBlock* block, std::string blockNodeStr, const VQRootBD* model);
    bool isBlockNodeMapEmpty();

    BlkMapManagerImpl* getImpl() const { return impl_; }

private:
    BlkMapManager();
    ~BlkMapManager();
    BlkMapManager(const BlkMapManager&) = delete;
    BlkMapManager& operator=(const BlkMapManager&) = delete;

    // The two halves of getOrCreateHierElement that need the pool.
    std::shared_ptr<HierElement> findPooledHierElement(const std::string& key, bool& found);
    std::shared_ptr<HierElement> poolNewHierElement(std::unique_ptr<HierElement> element);

    BlkMapManagerImpl* impl_;
};

template <class T, class... Args>
std::shared_ptr<HierElement> BlkMapManager::getOrCreateHierElement(const std::string& key, Args&&... args) {
    bool found = false;
    std::shared_ptr<HierElement> hit = findPooledHierElement(key, found);
    if (found) return hit;
    return poolNewHierElement(std::unique_ptr<HierElement>(new T(std::forward<Args>(args)...)));
}

}  // namespace zqk::blkmap

// The registry's state, held by the manager singleton.
#pragma once

#include "element/block_node_pool.hpp"
#include "element/hier_element_pool.hpp"

namespace zqk::blkmap {

class BlkMapManagerImpl {
public:
    BlockNodePool blockNodePool;
    HierElementPool hierElementPool;
};

}  // namespace zqk::blkmap

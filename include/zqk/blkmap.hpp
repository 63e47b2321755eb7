// The whole public API of libqzzqk_blkmaputil.
#pragma once

#include "zqk/blkmap/blkmap_manager.hpp"
#include "zqk/blkmap/block_classification.hpp"
#include "zqk/blkmap/block_node.hpp"
#include "zqk/blkmap/enums.hpp"
#include "zqk/blkmap/hier_element.hpp"
#include "zqk/blkmap/qid_utils.hpp"
#include "zqk/blkmap/shared_constants.hpp"

// The whole public API of libqzzqk_blkmaputil.
#pragma once

#include "zqk/blkmap/blkmap_manager.hpp"
#include "zqk/blkmap/block_classification.hpp"
#include "zqk/blkmap/block_node.hpp"
#include "zqk/blkmap/element_array_form.hpp"
#include "zqk/blkmap/element_string_forms.hpp"
#include "zqk/blkmap/enums.hpp"
#include "zqk/blkmap/hier_block.hpp"
#include "zqk/blkmap/hier_element.hpp"
#include "zqk/blkmap/hier_element_object.hpp"
#include "zqk/blkmap/hier_model.hpp"
#include "zqk/blkmap/hier_outport.hpp"
#include "zqk/blkmap/hier_qf_data.hpp"
#include "zqk/blkmap/hier_qf_state.hpp"
#include "zqk/blkmap/mappable_object.hpp"
#include "zqk/blkmap/qid_utils.hpp"
#include "zqk/blkmap/shared_constants.hpp"

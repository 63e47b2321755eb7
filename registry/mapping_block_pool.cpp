#include "registry/mapping_block_pool.hpp"

namespace zqk::blkmap {

// Compiled once here: the header keeps every other unit from compiling the pool's body again.
template class RecordPool<MappingBlock, MappingBlockPoolTraits>;

}  // namespace zqk::blkmap

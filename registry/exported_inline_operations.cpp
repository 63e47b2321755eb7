// The manager's operations that its public header defines inline for the library's own callers,
// kept as symbols of the plug-in for the host and the sibling library, which are built apart and
// reach them by name (see element/exported_inline_operations.cpp).
#include <tuple>

#include "zqk/blkmap/blkmap_manager.hpp"

namespace zqk::blkmap {
namespace {

[[gnu::used]] constexpr auto kExportedInlineOperations = std::make_tuple(&BlkMapManager::getInstance);

}  // namespace
}  // namespace zqk::blkmap

// The block and checker operations that the public headers define inline, kept as symbols of the
// plug-in for the host and the sibling library, which are built apart and reach them by name (see
// element/exported_inline_operations.cpp).
#include <tuple>

#include "zqk/blkmap/co_sim_ref_block.hpp"
#include "zqk/blkmap/ctx_mdl_pre_load_checker.hpp"

namespace zqk::blkmap {
namespace {

[[gnu::used]] constexpr auto kExportedInlineOperations =
    std::make_tuple(&CoSimRefBlock::isInternalContextBlock, &CoSimRefBlock::setInternalContextBlock,
                    &CoSimRefBlock::getAllowSetGetMappingParams, &CoSimRefBlock::setAllowSetGetMappingParams,
                    &CtxMdlPreLoadChecker::getCtxBd);

}  // namespace
}  // namespace zqk::blkmap

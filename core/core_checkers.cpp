/*
 * Creates the three checkers for a context tag as new objects that the caller owns; the checkers'
 * static getters wrap them in smart pointers. Only the addition checker is given type_, since it
 * has no block to ask.
 */
#include "core_tags.hpp"
#include "zqk/blkmap/ctx_mdl_pre_load_checker.hpp"
#include "zqk/blkmap/map_ctx_blk_addition_checker.hpp"
#include "zqk/blkmap/mdl_ctx_switch_checker.hpp"

namespace zqk::blkmap::core {

MapCtxBlkAdditionChecker* CoreMapCtxTag::createMapCtxBlkAdditionChecker(vqGraph* graph) {
    return new MapCtxBlkAdditionChecker(graph, type_);
}

CtxMdlPreLoadChecker* CoreMapCtxTag::createCtxMdlPreLoadChecker(VQBlock* ctxBlock) {
    return new CtxMdlPreLoadChecker(ctxBlock);
}

MdlCtxSwitchChecker* CoreMapCtxTag::createMdlCtxSwitchChecker(VQBlock* ctxBlock, VQRootBD* model,
                                                              bool toContexted) {
    return new MdlCtxSwitchChecker(ctxBlock, model, toContexted);
}

}  // namespace zqk::blkmap::core

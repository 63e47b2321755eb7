// Switches a model into the context of a context block (contexted) or out of its context
// (standalone). Switching in checks that the block names the model, that the contexts make no
// loop and that neither model compiles, then switches; switching out makes only the compile
// checks before it switches. A critical error stops everything after it, the switch included.
#pragma once

#include <memory>

#include "zqk/blkmap/blk_map_checker.hpp"

class VQBlock;
class VQRootBD;

namespace zqk::blkmap {

class MdlCtxSwitchChecker : public BlkMapChecker {
public:
    // toContexted true: switch the standalone mdl into ctxBlock's context; false: take the
    // contexted mdl out of its context (ctxBlock is then its current context block).
    MdlCtxSwitchChecker(VQBlock* ctxBlock, VQRootBD* mdl, bool toContexted);
    ~MdlCtxSwitchChecker() override;

    // The checker the sibling library builds for the block's context type (through a context tag);
    // null when no tag can be made or the tag builds none.
    static std::shared_ptr<MdlCtxSwitchChecker> getMdlCtxSwitchChecker(VQBlock* ctxBlock, VQRootBD* mdl,
                                                                       bool toContexted);

protected:
    // Switching in only: the model is standalone, the block is a context block and names it.
    void checkIfMdlReferencedByCtxBlk();
    // Switching in only: the chain of contexts from the block's model back does not come round.
    void checkForCtxMdlLoop();
    void checkIfCtxMdlInCompile();
    void checkIfDesignInCompile();
    // The registry's conversion, with the model's dirty flag kept; its diagnostic is critical.
    void switchContext();

    VQBlock* ctxBlock;
    VQRootBD* mdl;
    bool toContexted;

private:
    void populateMdlCtxSwitchCheckList();
};

}  // namespace zqk::blkmap

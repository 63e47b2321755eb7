// Opens the context model of a context block: loads it, then switches it into the block's
// context unless it is open in that context already or in another one.
#pragma once

#include <memory>

#include "zqk/blkmap/blk_map_checker.hpp"

class VQBlock;
class VQRootBD;

namespace zqk::blkmap {

class MdlCtxSwitchChecker;

class CtxMdlPreLoadChecker : public BlkMapChecker {
public:
    explicit CtxMdlPreLoadChecker(VQBlock* ctxBlock);
    ~CtxMdlPreLoadChecker() override;

    // The checker that switches the loaded model; a derived pre-load checker may supply its own.
    virtual std::unique_ptr<MdlCtxSwitchChecker> getCtxSwitchChecker(VQBlock* ctxBlock, VQRootBD* mdl,
                                                                     bool toContexted);

    // The loaded context model; null until a load succeeded (also when a later check failed).
    VQRootBD* getCtxBd() const { return ctxBd; }

    // The checker the sibling library builds for the block's context type (through a context tag);
    // null when no tag can be made or the tag builds none.
    static std::unique_ptr<CtxMdlPreLoadChecker> getCtxMdlPreLoadChecker(VQBlock* ctxBlock);

protected:
    // Loads through the block's getOrLoadMdlForCoSimRefBlock; a host exception is a critical error.
    // A block that is not a CoSimRefBlock loads nothing and records nothing.
    void loadMdlFromCtxBlk();
    // Standalone: switched in by a nested switch checker, whose findings become this checker's.
    // Open in this block's context: nothing. Open in another context: a critical error. Nothing
    // loaded: nothing.
    void checkAndSwitchCtx();

    VQBlock* ctxBlock;
    VQRootBD* ctxBd;

private:
    void populateCtxMdlPreLoadCheckList();
};

}  // namespace zqk::blkmap

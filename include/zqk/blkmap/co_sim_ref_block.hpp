// Base class of the context blocks (observer and injector references) in the host's block
// framework. A context block sits in a design model and names a context model; while that model
// is open in the block's context, the mapping blocks inside it map to the design's elements.
//
// The concrete block types derive from it outside this library and supply the context type and
// the context-model operations; the answers here are the base defaults. The class makes its own
// placement check and context-model-name checks.
#pragma once

#include <memory>
#include <string>

#include "vq/block.hpp"
#include "vq/string.hpp"
#include "zqk/blkmap/enums.hpp"
#include "zqk/blkmap/map_ctx_tag.hpp"

class VQRootBD;
class vqGraph;
class vqsvDiagnosticImpl;

class CoSimRefBlock : public VQBlock {
public:
    CoSimRefBlock(InternalBlockTypeEnum type, VqBlockContext* ctx);
    // A copy of the source's host state; getAllowSetGetMappingParams starts false whatever the
    // source held.
    explicit CoSimRefBlock(const CoSimRefBlock* source);
    // The block's context records are erased before the host part goes.
    ~CoSimRefBlock() override;

    // ---- Host block framework, in the host's order ----------------------------------------------
    // A new CoSimRefBlock copied from this one; the caller owns it.
    VQBlock* Clone() const override;
    // Sets the block's own foreground colour in the window; nothing else is drawn.
    void Draw(WinRec_tag* win, const VQRect& rect) override;
    void DialogCallback(int) override;
    // Always true.
    bool isVirtual(VQBlkVirtualQueryType kind) const override;
    // Refuses (throws the host exception "InvalidContextModelName") a context model name that is
    // empty, the model-reference placeholder or not a valid name. The mode is not read.
    void CheckPrmsAndCreateDlgPrmCache(vqEvalParamsSimulationMode mode) override;
    // "Vornix.QVDSource".
    std::string getDialogController() const override;
    // Capability set 9 with capability 12 supported.
    BlockCapCreator getCapabilities() const override;
    // Throws the host exception when the block may not go into the graph: not a root graph
    // (rootGraph false, or a graph of no model), a library other than "xqvalelib" and "ostrolib",
    // or the very model the block names as its context model.
    void checkCanAddToGraph(bool rootGraph, const vqGraph* graph) const override;

    // ---- Context-block interface ----------------------------------------------------------------
    // The kind of context; the base is none.
    virtual zqk::blkmap::MappingContextType getMappingContextType() const;
    // The name of the context model the block names; the base answers the empty string.
    virtual vqsvString getContextMdlName() const;
    // Records a new context model name; the base does nothing.
    virtual void setContextMdlName(vqsvString name);
    // The context model, loaded when it is not loaded yet. A failure to load throws
    // tovrin::core::except::IException. The base answers null.
    virtual VQRootBD* getOrLoadMdlForCoSimRefBlock() const;
    // Closes the block's dialogs before its context model name changes: a diagnostic the caller
    // owns when that fails, null when all is well. The base answers null.
    virtual vqsvDiagnosticImpl* closeDialogsForCtxBlk() const;

    // A new context tag for getMappingContextType(); null when the sibling library is not
    // available.
    std::unique_ptr<zqk::blkmap::MapCtxTag> getMapCtxTag() const;
    // Whether a context of this block's type accepts mapping blocks of the type; false without a
    // tag. Asks a new tag every time.
    bool isAssociatedWithMapBlkType(zqk::blkmap::MappingBlockType type);
    // The context model name while that model is open in this block's context; empty otherwise.
    vqsvString getContextMdlNameIfActive() const;
    bool isInternalContextBlock() const { return false; }
    void setInternalContextBlock(bool) {}
    bool getAllowSetGetMappingParams() const { return allowSetGetMappingParams; }
    void setAllowSetGetMappingParams(bool allow) { allowSetGetMappingParams = allow; }

    // Validates newName as the context model name of the context block blk and writes it into
    // blk's parameter of descriptor id prmId. Null when the name was written; otherwise the
    // refusal, which the caller owns, and the parameter is left as it was. A block that is not a
    // CoSimRefBlock (null included) is refused with "InvalidContextModelName".
    static vqsvDiagnosticImpl* setCtxMdlName(VQBlock* blk, const std::u16string& newName, PrmDescID prmId);

private:
    bool allowSetGetMappingParams;
};

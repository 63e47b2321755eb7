// The block classes of the stand-in sibling library: observer ports, injector inports and
// outports, and observer and injector references, each a class of the plug-in's block framework
// for its type. The host makes blocks of these type names as these classes while the library is
// installed as a block library (vq/block_types.hpp), so destroying one runs its class's
// destructor, as it does in a host.
#pragma once

#include "vq/block.hpp"
#include "zqk/blkmap/co_sim_port_block.hpp"
#include "zqk/blkmap/co_sim_ref_block.hpp"
#include "zqk/blkmap/enums.hpp"

namespace zqk::blkmap::core {

// A mapping block of one type.
class CorePortBlock : public CoSimPortBlock {
public:
    explicit CorePortBlock(MappingBlockType type);
    explicit CorePortBlock(const CorePortBlock* source);
    VQBlock* Clone() const override { return new CorePortBlock(this); }
    MappingBlockType getMappingBlockType() const override { return type_; }

private:
    MappingBlockType type_;
};

// A context block of one type. It names its context model in the parameter its context tag names,
// opens the model by loading it, and has no dialogs of its own to close.
class CoreRefBlock : public CoSimRefBlock {
public:
    explicit CoreRefBlock(MappingContextType type);
    explicit CoreRefBlock(const CoreRefBlock* source);
    VQBlock* Clone() const override { return new CoreRefBlock(this); }
    MappingContextType getMappingContextType() const override { return type_; }
    vqsvString getContextMdlName() const override;
    void setContextMdlName(vqsvString name) override;
    VQRootBD* getOrLoadMdlForCoSimRefBlock() const override;

private:
    const char* nameParameter() const;
    MappingContextType type_;
};

}  // namespace zqk::blkmap::core

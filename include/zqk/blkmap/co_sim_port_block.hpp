// Base class of the mapping blocks a user places inside a context model (observer ports, injector
// inports and injector outports), in the host's block framework. The concrete block types derive
// from it outside this library and name their own mapping-block type.
//
// A mapping block is bound while its model is open in the context of a context block that accepts
// its type; it then maps to what the registry holds for it in that context. The block asks the
// registry afresh on every question, so its answers follow the registry at the time of the call.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "vq/block.hpp"
#include "zqk/blkmap/enums.hpp"
#include "zqk/blkmap/mappable_object.hpp"
#include "zqk/blkmap/mapped_element.hpp"

class CoSimRefBlock;

class CoSimPortBlock : public VQBlock {
public:
    CoSimPortBlock(InternalBlockTypeEnum type, VqBlockContext* ctx);
    // A copy of the source's host state.
    explicit CoSimPortBlock(const CoSimPortBlock* source);
    // The block's mapping records are marked deleted before the host part goes.
    ~CoSimPortBlock() override;

    // ---- Host block framework, in the host's order ----------------------------------------------
    // A new CoSimPortBlock copied from this one; the caller owns it.
    VQBlock* Clone() const override;
    // Sets the block's own foreground colour in the window; nothing else is drawn.
    void Draw(WinRec_tag* win, const VQRect& rect) override;
    void DialogCallback(int) override;
    // Query kind 0: false. Any other kind: true while the block is unbound.
    bool isVirtual(VQBlkVirtualQueryType kind) const override;
    // "Vornix.QVDSource".
    std::string getDialogController() const override;
    // Capability set 9 with capability 12 supported.
    BlockCapCreator getCapabilities() const override;

    // ---- Mapping-block interface ----------------------------------------------------------------
    // The kind of mapping block; the base is none.
    virtual zqk::blkmap::MappingBlockType getMappingBlockType() const;

    // The context block this block is bound to now: the active context block of the block's model
    // when that is a CoSimRefBlock accepting this block's type; null otherwise.
    CoSimRefBlock* getGrCoSimContext() const;
    // A new copy of what the block maps to (in the active context, else the default object of its
    // type); null when the registry has none to give.
    std::unique_ptr<zqk::blkmap::MappableObject> getMappableObject() const;

    // Each of these reads a fresh object from getMappableObject. Without an object they answer type
    // 0, count 0, an empty element and a null result; with one, an index it does not hold throws
    // std::out_of_range.
    zqk::blkmap::MappableObjType getMappableObjectType() const;
    std::uint64_t getNumHierElements() const;
    std::shared_ptr<zqk::blkmap::HierElement> getHierElement(std::uint64_t i) const;
    // Element i resolved, both flags passed on (HierElement::getMappedElement).
    std::unique_ptr<zqk::blkmap::MappedElement> getMappedElement(std::uint64_t i, bool load,
                                                                 bool stopAtMdlRef) const;
};

// The resolved form of an outport element: the block's output port at the element's index.
#pragma once

#include <vector>

#include "vq/string.hpp"
#include "zqk/blkmap/mapped_block.hpp"

class vqPort;

namespace zqk::blkmap {

class HierOutport;

class MappedOutport : public MappedBlock {
public:
    // Not found also when the element resolves to a model or the block has no output port at the index.
    MappedOutport(const HierOutport* elem, bool load, bool stopAtMdlRef);
    // A null block is not found.
    MappedOutport(const std::vector<VQBlock*>& path, VQBlock* block, int portIndex);

    ElementType getType() const override { return ElementTypeOutport; }
    // Null unless found.
    vqPort* getMappedPort() const { return mappedPort; }
    int getMappedPortIndex() const { return mappedPortIndex; }
    // The port's current signal name and label; empty when there is no port.
    vqsvString getSignalName() const;
    vqsvString getSignalLabel() const;

private:
    // Takes the port at the index from a found block, or marks the element not found.
    void bindPort();

    vqPort* mappedPort = nullptr;
    int mappedPortIndex;
};

}  // namespace zqk::blkmap

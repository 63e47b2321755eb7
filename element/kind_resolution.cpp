// Resolution operations of the element kinds, and the mapped forms built from them.
#include <memory>

#include "vq/block.hpp"
#include "vq/diagram.hpp"
#include "zqk/blkmap/hier_block.hpp"
#include "zqk/blkmap/hier_model.hpp"
#include "zqk/blkmap/hier_outport.hpp"
#include "zqk/blkmap/hier_qf_data.hpp"
#include "zqk/blkmap/hier_qf_state.hpp"
#include "zqk/blkmap/mapped_block.hpp"
#include "zqk/blkmap/mapped_model.hpp"
#include "zqk/blkmap/mapped_outport.hpp"
#include "zqk/blkmap/mapped_qf_data.hpp"
#include "zqk/blkmap/mapped_qf_state.hpp"

namespace zqk::blkmap {

namespace {

// The status of the element's own mapped form; resolving it is the only way to know.
int statusOfMappedForm(const HierElement& elem, bool load) {
    std::unique_ptr<MappedElement> mapped(elem.getMappedElement(load, false));
    return mapped->getStatus();
}

}  // namespace

// ---- Mapped forms from elements -------------------------------------------------------------------

MappedModel::MappedModel(const HierModel* elem, bool load, bool stopAtMdlRef)
    : MappedElement(elem, load, stopAtMdlRef) {}

MappedBlock::MappedBlock(const HierBlock* elem, bool load, bool stopAtMdlRef)
    : MappedElement(elem, load, stopAtMdlRef) {}

MappedOutport::MappedOutport(const HierOutport* elem, bool load, bool stopAtMdlRef)
    : MappedBlock(elem, load, stopAtMdlRef), mappedPortIndex(elem->getMappedPortIndex()) {
    bindPort();
}

MappedQFState::MappedQFState(const HierQFState* elem, bool load, bool stopAtMdlRef)
    : MappedBlock(elem, load, stopAtMdlRef),
      cqid(elem->getCQID()),
      stateActivityType(elem->getStateActType()) {
    // Only a found chart block is asked; a stopped walk keeps its status and no record.
    if (status == MappedStatusFound) askChart(getMappedBlock());
}

MappedQFData::MappedQFData(const HierQFData* elem, bool load, bool stopAtMdlRef)
    : MappedBlock(elem, load, stopAtMdlRef), cqid(elem->getCQID()) {
    if (status == MappedStatusFound) askChart(getMappedBlock());
}

// ---- The kinds' resolution operations -------------------------------------------------------------

MappedElement* HierModel::getMappedElement(bool load, bool stopAtMdlRef) const {
    return new MappedModel(this, load, stopAtMdlRef);
}

VQRootBD* HierModel::getMappedModel(bool load) const { return vqObjectAsBlockDiagram(getBlockNodeObj(load)); }

MappedElement* HierBlock::getMappedElement(bool load, bool stopAtMdlRef) const {
    return new MappedBlock(this, load, stopAtMdlRef);
}

VQBlock* HierBlock::getMappedBlock(bool load) const { return vqObjectAsBlock(getBlockNodeObj(load)); }

int HierOutport::getHierElementStatus(bool load) const { return statusOfMappedForm(*this, load); }

MappedElement* HierOutport::getMappedElement(bool load, bool stopAtMdlRef) const {
    return new MappedOutport(this, load, stopAtMdlRef);
}

vqPort* HierOutport::getMappedPort(bool load) const {
    std::unique_ptr<MappedElement> mapped(getMappedElement(load, false));
    const auto* outport = dynamic_cast<const MappedOutport*>(mapped.get());
    return outport ? outport->getMappedPort() : nullptr;
}

int HierQFState::getHierElementStatus(bool load) const { return statusOfMappedForm(*this, load); }

MappedElement* HierQFState::getMappedElement(bool load, bool stopAtMdlRef) const {
    return new MappedQFState(this, load, stopAtMdlRef);
}

int HierQFData::getHierElementStatus(bool load) const { return statusOfMappedForm(*this, load); }

MappedElement* HierQFData::getMappedElement(bool load, bool stopAtMdlRef) const {
    return new MappedQFData(this, load, stopAtMdlRef);
}

}  // namespace zqk::blkmap

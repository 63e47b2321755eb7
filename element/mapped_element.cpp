// The mapped-element classes: what every form shares, the path forms, and the
// kinds' own checks on a resolved block.
#include "zqk/blkmap/mapped_element.hpp"

#include <cstdlib>

#include "vq/block.hpp"
#include "vq/diagram.hpp"
#include "vq/port.hpp"
#include "zqk/blkmap/hier_element.hpp"
#include "zqk/blkmap/mapped_block.hpp"
#include "zqk/blkmap/mapped_model.hpp"
#include "zqk/blkmap/mapped_outport.hpp"
#include "zqk/blkmap/mapped_qf_data.hpp"
#include "zqk/blkmap/mapped_qf_state.hpp"

namespace zqk::blkmap {

namespace {

// A decimal number at the start of the text, after white space and one sign; 0 without digits.
std::int64_t readDecimal(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 10); }

}  // namespace

// ---- MappedElement --------------------------------------------------------------------------------

MappedElement::MappedElement(const HierElement* elem, bool load, bool stopAtMdlRef)
    : mappedObjQID(elem->getBlockNodeStr()), mappedElementStr(elem->getHierElementStr()) {
    status = elem->getMappedObjInternal(&obj, &mdlRefBlks, load, stopAtMdlRef);
}

MappedElement::MappedElement(const std::vector<VQBlock*>& path, VQSVQZObjectBase* obj)
    : obj(obj), mdlRefBlks(path), status(MappedStatusFound) {}

MappedElement::~MappedElement() = default;

VQSVQZObjectBase* MappedElement::getMappedObj() const { return status == MappedStatusFound ? obj : nullptr; }

VQRootBD* MappedElement::getMappedModelIfApplicable() const {
    return status == MappedStatusFound ? getRawModelIfApplicable() : nullptr;
}

VQBlock* MappedElement::getMappedBlockIfApplicable() const {
    return status == MappedStatusFound ? getRawBlockIfApplicable() : nullptr;
}

VQRootBD* MappedElement::getRawModelIfApplicable() const { return vqObjectAsBlockDiagram(obj); }

VQBlock* MappedElement::getRawBlockIfApplicable() const { return vqObjectAsBlock(obj); }

std::string MappedElement::getMappedObjLocalQID() const {
    const auto bar = mappedObjQID.rfind('|');
    return bar == std::string::npos ? mappedObjQID : mappedObjQID.substr(bar + 1);
}

// ---- Model and block ------------------------------------------------------------------------------

MappedModel::MappedModel(const std::vector<VQBlock*>& path, VQRootBD* model) : MappedElement(path, model) {}

MappedBlock::MappedBlock(const std::vector<VQBlock*>& path, VQBlock* block) : MappedElement(path, block) {}

// ---- Outport --------------------------------------------------------------------------------------

MappedOutport::MappedOutport(const std::vector<VQBlock*>& path, VQBlock* block, int portIndex)
    : MappedBlock(path, block), mappedPortIndex(portIndex) {
    bindPort();
}

void MappedOutport::bindPort() {
    if (status != MappedStatusFound) return;
    VQBlock* block = getMappedBlock();
    if (!block || mappedPortIndex < 0 || mappedPortIndex >= block->getNumOutputPorts()) {
        status = MappedStatusNotFound;
        return;
    }
    mappedPort = block->getOutputPort(mappedPortIndex);
}

vqsvString MappedOutport::getSignalName() const {
    return mappedPort ? mappedPort->getSignalName() : vqsvString();
}

vqsvString MappedOutport::getSignalLabel() const {
    return mappedPort ? mappedPort->getSignalLabel() : vqsvString();
}

// ---- Chart state and chart data -------------------------------------------------------------------

MappedQFState::MappedQFState(const std::vector<VQBlock*>& path, VQBlock* chartBlock, const std::string& cqid,
                             StateActivityType stateActivityType)
    : MappedBlock(path, chartBlock), cqid(cqid), stateActivityType(stateActivityType) {
    askChart(chartBlock);
}

void MappedQFState::askChart(VQBlock* chartBlock) {
    if (!chartBlock) {
        status = MappedStatusNotFound;
        return;
    }
    mappedState = sharedutils::getQFObjFromQFState(chartBlock, cqid, stateActivityType);
    status = mappedState && mappedState->valid ? MappedStatusFound : MappedStatusNotFound;
}

std::int64_t MappedQFState::getCQID() const { return readDecimal(cqid); }

std::int64_t MappedQFState::getStateID() const { return mappedState ? readDecimal(mappedState->id) : 0; }

MappedQFData::MappedQFData(const std::vector<VQBlock*>& path, VQBlock* chartBlock, const std::string& cqid)
    : MappedBlock(path, chartBlock), cqid(cqid) {
    askChart(chartBlock);
}

void MappedQFData::askChart(VQBlock* chartBlock) {
    if (!chartBlock) {
        status = MappedStatusNotFound;
        return;
    }
    mappedData = sharedutils::getQFObjFromQFData(chartBlock, cqid);
    status = mappedData && mappedData->valid ? MappedStatusFound : MappedStatusNotFound;
}

std::int64_t MappedQFData::getCQID() const { return readDecimal(cqid); }

std::int64_t MappedQFData::getDataID() const { return mappedData ? readDecimal(mappedData->id) : 0; }

}  // namespace zqk::blkmap

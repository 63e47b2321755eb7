// The public headers define some operations of the element model inline, so that the library's own
// callers pay no call for them. The host and the sibling library are built apart and may reach the
// same operations by symbol, so each of them also needs its out-of-line copy in the plug-in: holding
// its address here makes the compiler emit that copy, and the default visibility exports it. The
// callers compiled with the headers go on using the inline bodies.
#include <tuple>

#include "zqk/blkmap/hier_block.hpp"
#include "zqk/blkmap/hier_element.hpp"
#include "zqk/blkmap/hier_model.hpp"
#include "zqk/blkmap/hier_outport.hpp"
#include "zqk/blkmap/hier_qf_data.hpp"
#include "zqk/blkmap/hier_qf_state.hpp"
#include "zqk/blkmap/mappable_object.hpp"
#include "zqk/blkmap/mapped_block.hpp"
#include "zqk/blkmap/mapped_element.hpp"
#include "zqk/blkmap/mapped_model.hpp"
#include "zqk/blkmap/mapped_outport.hpp"
#include "zqk/blkmap/mapped_qf_data.hpp"
#include "zqk/blkmap/mapped_qf_state.hpp"

namespace zqk::blkmap {
namespace {

// Read by nobody; "used" keeps it, and with it the copies, in an optimised build.
[[gnu::used]] constexpr auto kExportedInlineOperations = std::make_tuple(
    // Elements and their kinds.
    &HierElement::getBlockNodeStr, &HierElement::getSPtrFromSelf, &HierElement::insertMapObjCache,
    &HierElement::removeMapObjCache, &HierElement::constructHierElementStr,
    &HierElement::constructHierElementSpecStr, &HierElement::getDefaultHierElement,
    &HierModel::constructHierModelSpecStr, &HierModel::constructHierModelStr,
    &HierModel::getOrCreateHierModel, &HierBlock::constructHierBlockSpecStr,
    &HierBlock::constructHierBlockStr, &HierBlock::getOrCreateHierBlock, &HierOutport::getMappedPortIndex,
    &HierQFState::getCQID, &HierQFState::getStateActType, &HierQFData::getCQID,
    &HierQFData::constructHierQFDataSpecStr, &HierQFData::constructHierQFDataStr,
    // Mappable objects.
    &MappableObject::getObjectType, &MappableObject::getHierElements, &MappableObject::getNumHierElements,
    // Resolution results.
    &MappedElement::getRawObj, &MappedElement::getMappedObjQID, &MappedElement::getMappedElementStr,
    &MappedElement::getMdlRefBlks, &MappedElement::getStatus, &MappedModel::getMappedModel,
    &MappedBlock::getMappedBlock, &MappedOutport::getMappedPort, &MappedOutport::getMappedPortIndex,
    &MappedQFState::getMappedState, &MappedQFState::getStateActivityType, &MappedQFState::getChartID,
    &MappedQFData::getMappedData);

}  // namespace
}  // namespace zqk::blkmap

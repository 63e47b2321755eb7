// Asking a chart for its record of a state or a data object.
#include <new>
#include <stdexcept>
#include <vector>

#include "vq/array.hpp"
#include "vq/block.hpp"
#include "vq/diagnostic.hpp"
#include "vq/eval.hpp"
#include "zqk/blkmap/block_classification.hpp"
#include "zqk/blkmap/qf_obj_struct.hpp"

namespace zqk::blkmap::sharedutils {

namespace {

const char* const kGetQFObjFunction = "Vornix.zqkblkmap.internal.getQFObj";

enum QFObjField : int {
    FieldName = 0,
    FieldId = 1,
    FieldCQID = 2,
    FieldChartHandle = 3,
    FieldBusType = 4,
    FieldDataType = 5,
    FieldActivity = 6,
    FieldValid = 7,
};

matrix::unique_array makeInput(wqArray_tag* array) {
    if (!array) throw std::bad_alloc();
    return matrix::unique_array(array);
}

// A text field that must be text, as a string made from no text would fail.
std::string requiredText(const wqArray_tag* field) {
    const char* text = wqArrayToString(field);
    if (!text) throw std::logic_error("basic_string: construction from null is not valid");
    return text;
}

// Calls the chart's look-up with the inputs and builds the record of the given kind from its answer.
std::shared_ptr<QFObjStruct> askChart(std::vector<matrix::unique_array>& inputs, ElementType type) {
    std::vector<wqArray_tag*> prhs;
    prhs.reserve(inputs.size());
    for (const auto& in : inputs) prhs.push_back(in.get());
    matrix::unique_array output;
    vqsvDiagnosticImpl* diag = vqsvFEVAL_NoThrow(1, output.out(), static_cast<int>(prhs.size()), prhs.data(),
                                                 kGetQFObjFunction, true, nullptr);
    if (diag) vqsvThrowIExceptionFromDiagnostic(diag);
    return constructQFObjFromWqArray(output.get(), type);
}

}  // namespace

std::shared_ptr<QFStateStruct> getQFObjFromQFState(VQBlock* chartBlock, const std::string& cqid,
                                                   StateActivityType stateActivityType) {
    if (!chartBlock) return nullptr;
    std::vector<matrix::unique_array> inputs;
    inputs.push_back(makeInput(wqCreateDoubleScalar(chartBlock->getHandle())));
    inputs.push_back(makeInput(wqCreateString("QFState")));
    inputs.push_back(makeInput(wqCreateString(cqid.c_str())));
    inputs.push_back(makeInput(wqCreateString(getStateActivityTypeName(stateActivityType))));
    return std::static_pointer_cast<QFStateStruct>(askChart(inputs, ElementTypeQFState));
}

std::shared_ptr<QFDataStruct> getQFObjFromQFData(VQBlock* chartBlock, const std::string& cqid) {
    if (!chartBlock) return nullptr;
    std::vector<matrix::unique_array> inputs;
    inputs.push_back(makeInput(wqCreateDoubleScalar(chartBlock->getHandle())));
    inputs.push_back(makeInput(wqCreateString("QFData")));
    inputs.push_back(makeInput(wqCreateString(cqid.c_str())));
    return std::static_pointer_cast<QFDataStruct>(askChart(inputs, ElementTypeQFData));
}

std::shared_ptr<QFObjStruct> constructQFObjFromWqArray(const wqArray_tag* array, ElementType type) {
    // Every field is read, in position order, whatever the kind needs.
    const vqsvString name(vqsvGetUStringFromWqArray(wqGetFieldByNumber(array, 0, FieldName)));
    const std::string id = requiredText(wqGetFieldByNumber(array, 0, FieldId));
    const std::string cqid = requiredText(wqGetFieldByNumber(array, 0, FieldCQID));
    VQBlock* chartBlk =
        VQBlock::Handle2Block(wqGetScalar(wqGetFieldByNumber(array, 0, FieldChartHandle)), false);
    const vqsvString busType(vqsvGetUStringFromWqArray(wqGetFieldByNumber(array, 0, FieldBusType)));
    const QFDataType dataType = getQFDataType(wqArrayToString(wqGetFieldByNumber(array, 0, FieldDataType)));
    const StateActivityType activity =
        getStateActivityType(wqArrayToString(wqGetFieldByNumber(array, 0, FieldActivity)));
    // NaN compares unequal to 0, so it counts as valid.
    const bool valid = wqGetScalar(wqGetFieldByNumber(array, 0, FieldValid)) != 0;

    switch (type) {
        case ElementTypeQFState:
            return std::make_shared<QFStateStruct>(name, id, cqid, chartBlk, valid, activity);
        case ElementTypeQFData:
            return std::make_shared<QFDataStruct>(name, id, cqid, chartBlk, valid, dataType, busType);
        default:
            return nullptr;
    }
}

}  // namespace zqk::blkmap::sharedutils

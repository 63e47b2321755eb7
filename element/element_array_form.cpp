#include "zqk/blkmap/element_array_form.hpp"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "element/exact_type_names.hpp"
#include "vq/array.hpp"
#include "vq/string.hpp"
#include "zqk/blkmap/block_classification.hpp"
#include "zqk/blkmap/element_string_forms.hpp"

namespace zqk::blkmap::sharedutils {

namespace {

constexpr int kTypeField = 0;
constexpr int kBlockNodeStrField = 1;
constexpr int kSpecField = 2;
constexpr const char* kFieldNames[] = {"Type", "BlockNodeStr", "Spec"};
constexpr int kFieldCount = 3;

// The local model name and its ":" taken out; the model itself strips to the empty text.
std::string stripLocalModelName(const std::string& blockNodeStr) {
    const std::size_t colon = blockNodeStr.find(':');
    return colon == std::string::npos ? std::string() : blockNodeStr.substr(colon + 1);
}

// Hands a new char array to the struct; false when the host could not make it.
bool setTextField(wqArray_tag* table, std::size_t row, int field, const std::string& text) {
    wqArray_tag* value = matrix::create(text, text.size());
    if (value == nullptr) return false;
    wqSetFieldByNumber(table, row, field, value);
    return true;
}

// The field's whole text. Taken with its length rather than as a C string, so that a NUL in a
// stored text cannot cut it short and read back as another element.
std::string fieldText(const wqArray_tag* table, std::size_t row, int field) {
    const wqArray_tag* value = wqGetFieldByNumber(table, row, field);
    if (!wqIsChar(value)) {
        throw std::logic_error("element table row " + std::to_string(row) + ": field \"" +
                               kFieldNames[field] + "\" is not text");
    }
    return xqs::string::cvt_ustring_string(vqsvGetUStringFromWqArray(value), false);
}

// Room for the rows the table can hold an element for. The row count alone may come from a
// corrupt file: an array of 2^32 rows and no columns holds nothing, and the read ends at its
// first row.
std::size_t rowsToReserve(const wqArray_tag* table) {
    if (!wqIsStruct(table) || wqGetNumberOfFields(table) < kFieldCount) return 0;
    const std::size_t m = wqGetM(table), n = wqGetN(table);
    const std::size_t elements = n != 0 && m > std::numeric_limits<std::size_t>::max() / n ? 0 : m * n;
    return std::min(m, elements);
}

std::vector<std::shared_ptr<HierElement>> readRows(const wqArray_tag* table, const std::string& mdlName) {
    const std::size_t rows = wqGetM(table);
    std::vector<std::shared_ptr<HierElement>> elements;
    elements.reserve(rowsToReserve(table));
    for (std::size_t i = 0; i < rows; ++i) {
        const ElementType type = elementTypeOfText(fieldText(table, i, kTypeField));
        std::string blockNodeStr = fieldText(table, i, kBlockNodeStrField);
        if (!mdlName.empty()) {
            // The writer strips the model element of the local model to the empty text; every
            // other stripped string is what followed the name's ":".
            blockNodeStr = blockNodeStr.empty() ? mdlName : mdlName + ":" + blockNodeStr;
        }
        const std::string spec = fieldText(table, i, kSpecField);
        elements.push_back(constructHierElementFromStr(type, blockNodeStr, spec));
    }
    return elements;
}

}  // namespace

wqArray_tag* constructWqArrayFromHierElement(const std::shared_ptr<HierElement>& element, bool strip) {
    return constructWqArrayFromHierElement(std::vector<std::shared_ptr<HierElement>>{element}, strip);
}

wqArray_tag* constructWqArrayFromHierElement(const std::vector<std::shared_ptr<HierElement>>& elements,
                                             bool strip) {
    for (const auto& element : elements) {
        if (!element) throw std::invalid_argument("an element host array cannot hold an empty element");
    }
    matrix::unique_array table(
        vqu::WqArrayUtil::SafeCreateStructMatrix(elements.size(), 1, kFieldCount, kFieldNames));
    if (!table) return nullptr;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const HierElement& element = *elements[i];
        const std::string& blockNodeStr = element.getBlockNodeStr();
        if (!setTextField(table.get(), i, kTypeField, getElementTypeName(element.getHierElementType())) ||
            !setTextField(table.get(), i, kBlockNodeStrField,
                          strip ? stripLocalModelName(blockNodeStr) : blockNodeStr) ||
            !setTextField(table.get(), i, kSpecField, element.getHierElementSpecStr())) {
            return nullptr;
        }
    }
    return table.release();
}

std::vector<std::shared_ptr<HierElement>> constructHierElementFromWqArray(const wqArray_tag* array) {
    return readRows(array, std::string());
}

std::vector<std::shared_ptr<HierElement>> constructHierElementFromWqArrayRawBlockNodeStr(
    const wqArray_tag* array, const std::string& mdlName) {
    return readRows(array, mdlName);
}

}  // namespace zqk::blkmap::sharedutils

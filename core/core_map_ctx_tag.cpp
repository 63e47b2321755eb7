/*
 * Keeps a context block's mappings as a struct table in the block's user data and turns them back
 * into objects. Each row holds a mapping block, its type, the mapped object and that object's
 * type. storeMappingTable writes the whole table or nothing, while loadMappingTable drops single
 * rows it cannot read. Block elements are read against the context model's name and mapped objects
 * against the design model's. The tag's type_ chooses the parameter that names the context model
 * and the mapping blocks the context accepts.
 */
#include <cmath>
#include <exception>
#include <limits>
#include <string>

#include "core_tags.hpp"
#include "vq/array.hpp"
#include "vq/diagram.hpp"
#include "vq/graph.hpp"
#include "zqk/blkmap/element_array_form.hpp"
#include "zqk/blkmap/hier_element.hpp"
#include "zqk/blkmap/hier_element_object.hpp"

namespace zqk::blkmap::core {

namespace {

// The values are field positions in the table and indexes into kTableFieldNames, so the two must
// keep the same order. Loading goes by position and does not compare names, so a new order would
// misread tables already stored.
enum TableField : int { FieldMapBlk = 0, FieldMapBlkType = 1, FieldMapObj = 2, FieldMapObjType = 3 };
const char* const kTableFieldNames[] = {"MapBlk", "MapBlkType", "MapObj", "MapObjType"};
constexpr int kTableFieldCount = 4;

// Name of the model that holds the context block: the design model its objects map into. In
// UTF-8, as element strings carry model names.
std::string designModelName(const VQBlock* ctxBlock) {
    const VQRootBD* bd = ctxBlock->getPlatformInfo().getGrBlockDiagram();
    return bd ? xqs::string::cvt_ustring_string(bd->getName().ustr(), false) : std::string();
}

std::string contextModelName(const VQBlock* ctxBlock, const char* prmName) {
    return xqs::string::cvt_ustring_string(ctxBlock->getGrPrmUValue(ctxBlock->getGrPrmDesc(prmName)), false);
}

bool isIntegral(double v) { return std::isfinite(v) && std::floor(v) == v; }

// A whole number an int holds: only such a value converts to an enumeration of int.
bool isInt(double v) {
    // The range test comes before the cast because converting a double that does not fit is
    // undefined. 2147483647 passes; 2147483648, 2.5 and NaN do not.
    return isIntegral(v) && v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

}  // namespace

const char* CoreMapCtxTag::getCtxMdlNamePrmName() {
    switch (type_) {
        case MappingContextObserver:
            return kObserverModelNamePrm;
        case MappingContextInjector:
            return kInjectorModelNamePrm;
        default:
            return kNoContextModelNamePrm;
    }
}

// CoSimPortBlock::getGrCoSimContext rests on this answer. With this tag, an injector inport in a
// model open through an observer reference gets false, so the port finds no context and stays
// virtual.
bool CoreMapCtxTag::acceptsMapBlkType(MappingBlockType type) {
    switch (type_) {
        case MappingContextObserver:
            return type == MappingBlockObserverPort;
        case MappingContextInjector:
            return type == MappingBlockInjectorInport || type == MappingBlockInjectorOutport ||
                   type == MappingBlockInjectorSubsystem;
        default:
            return false;
    }
}

// Appends to the three lists without clearing them. Entries at one index belong together, and the
// caller takes over the raw pointers put in objects.
void CoreMapCtxTag::loadMappingTable(VQBlock* ctxBlock, std::vector<std::shared_ptr<HierElement>>& elements,
                                     std::vector<MappingBlockType>& types,
                                     std::vector<MappableObject*>& objects) {
    if (!ctxBlock) return;
    const wqArray_tag* table = ctxBlock->getUserData(kMappingTableKey);
    if (!wqIsStruct(table) || wqGetNumberOfFields(table) < kTableFieldCount) return;
    const std::string ctxMdl = contextModelName(ctxBlock, getCtxMdlNamePrmName());
    const std::string designMdl = designModelName(ctxBlock);
    // The product counts the rows of a table of either orientation, though storeMappingTable
    // writes a single column.
    const std::size_t rows = wqGetM(table) * wqGetN(table);
    for (std::size_t i = 0; i < rows; ++i) {
        // A row that no longer reads (an element kind or type this library does not know) is
        // left out rather than failing the whole table: the other mappings stay usable.
        try {
            const wqArray_tag* typeArr = wqGetFieldByNumber(table, i, FieldMapBlkType);
            const wqArray_tag* objTypeArr = wqGetFieldByNumber(table, i, FieldMapObjType);
            if (!wqIsDouble(typeArr) || !wqIsDouble(objTypeArr)) continue;
            const double type = wqGetScalar(typeArr);
            const double objType = wqGetScalar(objTypeArr);
            // Tested as a double before the cast: a fraction such as 1.5 or a number outside the
            // enumeration's span drops the row.
            if (!isIntegral(type) || type < MappingBlockObserverPort || type > MappingBlockInjectorSubsystem)
                continue;
            if (!isInt(objType)) continue;

            auto blkElems = sharedutils::constructHierElementFromWqArrayRawBlockNodeStr(
                wqGetFieldByNumber(table, i, FieldMapBlk), ctxMdl);
            // A row stands for exactly one mapping block, so none or several elements drop it.
            if (blkElems.size() != 1 || !blkElems.front()) continue;

            auto obj = std::make_unique<HierElementObject>(static_cast<MappableObjType>(objType));
            obj->loadFromWqArrayRawBlockNodeStr(wqGetFieldByNumber(table, i, FieldMapObj), designMdl);

            // Reading and converting are finished before the first push, so a row skipped for its
            // contents leaves nothing in any list and the indexes stay matched.
            elements.push_back(blkElems.front());
            types.push_back(static_cast<MappingBlockType>(type));
            objects.push_back(obj.release());
        } catch (const std::exception&) {
            continue;
        }
    }
}

void CoreMapCtxTag::storeMappingTable(VQBlock* ctxBlock,
                                      const std::vector<const std::shared_ptr<HierElement>*>& elements,
                                      const std::vector<MappingBlockType>& types,
                                      const std::vector<MappableObject*>& objects) {
    if (!ctxBlock) return;
    const std::size_t rows = elements.size();
    // Lists of different lengths cannot be paired row by row, so nothing is stored. Three empty
    // lists pass and ask for a table of no rows.
    if (types.size() != rows || objects.size() != rows) return;
    matrix::unique_array table(
        vqu::WqArrayUtil::SafeCreateStructMatrix(rows, 1, kTableFieldCount, kTableFieldNames));
    if (!table) return;
    for (std::size_t i = 0; i < rows; ++i) {
        const std::shared_ptr<HierElement>* element = elements[i];
        MappableObject* obj = objects[i];
        // One missing entry gives up the whole store; the half-filled table is freed by its owner
        // on return.
        if (!element || !*element || !obj) return;
        matrix::unique_array blkArr(sharedutils::constructWqArrayFromHierElement(*element, true));
        matrix::unique_array objArr(obj->constructWqArray(true));
        // An object without a host-array form of its own is stored by its elements.
        if (!objArr) objArr.reset(sharedutils::constructWqArrayFromHierElement(obj->getHierElements(), true));
        matrix::unique_array typeArr(wqCreateDoubleScalar(static_cast<double>(types[i])));
        matrix::unique_array objTypeArr(wqCreateDoubleScalar(static_cast<double>(obj->getObjectType())));
        // A table the host cannot build in full is not written: the block keeps its earlier one.
        if (!blkArr || !objArr || !typeArr || !objTypeArr) return;
        // Ownership is released only after all four arrays exist, so the early return above still
        // frees those already built.
        wqSetFieldByNumber(table.get(), i, FieldMapBlk, blkArr.release());
        wqSetFieldByNumber(table.get(), i, FieldMapBlkType, typeArr.release());
        wqSetFieldByNumber(table.get(), i, FieldMapObj, objArr.release());
        wqSetFieldByNumber(table.get(), i, FieldMapObjType, objTypeArr.release());
    }
    // The block is touched only here, once the table is complete.
    ctxBlock->setUserData(kMappingTableKey, table.release());
}

}  // namespace zqk::blkmap::core

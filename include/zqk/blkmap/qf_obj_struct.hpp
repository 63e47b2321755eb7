// The chart's record of a chart object (a state or a data object), and the look-ups that ask the
// chart for it through the host-language function "Vornix.zqkblkmap.internal.getQFObj".
//
// That function is given the chart block's handle (a double scalar), the kind text "QFState" or
// "QFData", the CQID and, for a state, the activity name, and answers a struct array whose
// element 0 holds, by field position: 0 name (text), 1 id (text), 2 CQID (text), 3 chart block
// handle (numeric), 4 bus type (text), 5 data kind ("Unknown", "Local", "Parameter"),
// 6 activity ("Unknown", "Self", "Child", "Leaf"), 7 valid (numeric; anything but 0 is true).
#pragma once

#include <memory>
#include <string>

#include "vq/string.hpp"
#include "zqk/blkmap/enums.hpp"

class VQBlock;
struct wqArray_tag;

namespace zqk::blkmap {

// Held through shared pointers made for the derived type, so no virtual destructor is needed.
struct QFObjStruct {
    QFObjStruct() = default;
    QFObjStruct(const vqsvString& name, const std::string& id, const std::string& cqid, VQBlock* chartBlk,
                bool valid)
        : name(name), id(id), cqid(cqid), chartBlk(chartBlk), valid(valid) {}

    vqsvString name;
    // A number as text.
    std::string id;
    std::string cqid;
    VQBlock* chartBlk = nullptr;
    // Whether the chart knows the object; a mapped chart element is found only then.
    bool valid = false;
};

struct QFStateStruct : QFObjStruct {
    QFStateStruct() = default;
    QFStateStruct(const vqsvString& name, const std::string& id, const std::string& cqid, VQBlock* chartBlk,
                  bool valid, StateActivityType stateActivityType)
        : QFObjStruct(name, id, cqid, chartBlk, valid), stateActivityType(stateActivityType) {}

    StateActivityType stateActivityType = StateActivityUnknown;
};

struct QFDataStruct : QFObjStruct {
    QFDataStruct() = default;
    QFDataStruct(const vqsvString& name, const std::string& id, const std::string& cqid, VQBlock* chartBlk,
                 bool valid, QFDataType dataType, const vqsvString& busType)
        : QFObjStruct(name, id, cqid, chartBlk, valid), dataType(dataType), busType(busType) {}

    QFDataType dataType = QFDataUnknown;
    vqsvString busType;
};

namespace sharedutils {

// Ask the chart for its record of a state or a data object. A diagnostic of the host-language
// function is thrown as the host exception (tovrin::core::except::IException). A null chart
// block asks nothing and answers an empty pointer. std::bad_alloc when the host cannot make the
// input arrays.
std::shared_ptr<QFStateStruct> getQFObjFromQFState(VQBlock* chartBlock, const std::string& cqid,
                                                   StateActivityType stateActivityType);
std::shared_ptr<QFDataStruct> getQFObjFromQFData(VQBlock* chartBlock, const std::string& cqid);

// A record built from element 0 of the function's answer: a QFStateStruct for ElementTypeQFState,
// a QFDataStruct for ElementTypeQFData, empty for any other type. The id or CQID field not being
// text (a missing array included) raises std::logic_error; a data kind or activity that is not
// text reads as Unknown.
std::shared_ptr<QFObjStruct> constructQFObjFromWqArray(const wqArray_tag* array, ElementType type);

}  // namespace sharedutils

}  // namespace zqk::blkmap

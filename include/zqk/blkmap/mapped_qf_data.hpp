// The resolved form of a chart-data element: the chart block and the chart's record of the data object.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zqk/blkmap/mapped_block.hpp"
#include "zqk/blkmap/qf_obj_struct.hpp"

namespace zqk::blkmap {

class HierQFData;

class MappedQFData : public MappedBlock {
public:
    // Asks the chart when the chart block is found; found only when the chart reports the data
    // object valid. A diagnostic of the chart's look-up leaves as a host exception.
    MappedQFData(const HierQFData* elem, bool load, bool stopAtMdlRef);
    // Always asks the chart (a null chart block is not found and asks nothing).
    MappedQFData(const std::vector<VQBlock*>& path, VQBlock* chartBlock, const std::string& cqid);

    ElementType getType() const override { return ElementTypeQFData; }
    // Empty when the chart was not asked; kept also when the data object is not valid.
    std::shared_ptr<QFDataStruct> getMappedData() const { return mappedData; }
    // The CQID read as a decimal number (0 when it holds no leading digits).
    std::int64_t getCQID() const;
    // The record's id read the same way; 0 when the chart was not asked.
    std::int64_t getDataID() const;

private:
    void askChart(VQBlock* chartBlock);

    std::string cqid;
    std::shared_ptr<QFDataStruct> mappedData;
};

}  // namespace zqk::blkmap

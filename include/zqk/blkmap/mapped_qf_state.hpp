// The resolved form of a chart-state element: the chart block and the chart's record of the state.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zqk/blkmap/mapped_block.hpp"
#include "zqk/blkmap/qf_obj_struct.hpp"

namespace zqk::blkmap {

class HierQFState;

class MappedQFState : public MappedBlock {
public:
    // Asks the chart when the chart block is found; found only when the chart reports the state
    // valid. A diagnostic of the chart's look-up leaves as a host exception.
    MappedQFState(const HierQFState* elem, bool load, bool stopAtMdlRef);
    // Always asks the chart (a null chart block is not found and asks nothing).
    MappedQFState(const std::vector<VQBlock*>& path, VQBlock* chartBlock, const std::string& cqid,
                  StateActivityType stateActivityType);

    ElementType getType() const override { return ElementTypeQFState; }
    // Empty when the chart was not asked; kept also when the state is not valid.
    std::shared_ptr<QFStateStruct> getMappedState() const { return mappedState; }
    StateActivityType getStateActivityType() const { return stateActivityType; }
    // The CQID read as a decimal number (0 when it holds no leading digits).
    std::int64_t getCQID() const;
    // The record's id read the same way; 0 when the chart was not asked.
    std::int64_t getStateID() const;
    std::int64_t getChartID() const { return getStateID(); }

private:
    void askChart(VQBlock* chartBlock);

    std::string cqid;
    StateActivityType stateActivityType;
    std::shared_ptr<QFStateStruct> mappedState;
};

}  // namespace zqk::blkmap

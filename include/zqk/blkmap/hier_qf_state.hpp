// The element of one state of a chart block: "QFS|", the chart block's block node
// string, "|", the observed activity's name, "|" and the state's chart-object
// identifier ("QFS|top:5:9|Child|17").
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "zqk/blkmap/hier_block.hpp"

class VQBlock;

namespace zqk::blkmap {

class HierQFState : public HierBlock {
public:
    // An activity outside the four named ones is taken as StateActivityUnknown, here and in the
    // string builders, so that an element's string always reads back to the element.
    HierQFState(const std::string& blockNodeStr, const std::string& cqid, StateActivityType stateActType);
    HierQFState(const std::vector<VQBlock*>& path, const VQBlock* chartBlock, const std::string& cqid,
                StateActivityType stateActType);
    HierQFState(const HierQFState& other);
    HierQFState& operator=(const HierQFState&) = delete;
    ~HierQFState() override = default;

    ElementType getHierElementType() const override { return ElementTypeQFState; }
    std::string getHierElementStr() const override {
        return constructHierQFStateStr(blockNodeStr, cqid, stateActType);
    }
    std::string getHierElementSpecStr() const override {
        return constructHierQFStateSpecStr(cqid, stateActType);
    }
    // The status of the element's MappedQFState, resolved now.
    int getHierElementStatus(bool load) const override;
    // A new MappedQFState, owned by the caller.
    MappedElement* getMappedElement(bool load, bool stopAtMdlRef) const override;
    HierQFState* clone() const override { return new HierQFState(*this); }

    const std::string& getCQID() const { return cqid; }
    StateActivityType getStateActType() const { return stateActType; }

    static std::string constructHierQFStateSpecStr(const std::string& cqid, StateActivityType stateActType);
    static std::string constructHierQFStateStr(const std::string& blockNodeStr, const std::string& cqid,
                                               StateActivityType stateActType);
    static std::shared_ptr<HierElement> getOrCreateHierQFState(const std::string& blockNodeStr,
                                                               const std::string& cqid,
                                                               StateActivityType stateActType);

private:
    static constexpr char kPrefix[] = "QFS|";
    std::string cqid;
    StateActivityType stateActType;
};

}  // namespace zqk::blkmap

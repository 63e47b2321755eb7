// The element of one data object of a chart block: "QFD|", the chart block's block
// node string, "|" and the data object's chart-object identifier ("QFD|top:5:9|23").
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "zqk/blkmap/hier_block.hpp"

class VQBlock;

namespace zqk::blkmap {

class HierQFData : public HierBlock {
public:
    HierQFData(const std::string& blockNodeStr, const std::string& cqid);
    HierQFData(const std::vector<VQBlock*>& path, const VQBlock* chartBlock, const std::string& cqid);
    HierQFData(const HierQFData& other);
    HierQFData& operator=(const HierQFData&) = delete;
    ~HierQFData() override = default;

    ElementType getHierElementType() const override { return ElementTypeQFData; }
    std::string getHierElementStr() const override { return constructHierQFDataStr(blockNodeStr, cqid); }
    std::string getHierElementSpecStr() const override { return constructHierQFDataSpecStr(cqid); }
    // The status of the element's MappedQFData, resolved now.
    int getHierElementStatus(bool load) const override;
    // A new MappedQFData, owned by the caller.
    MappedElement* getMappedElement(bool load, bool stopAtMdlRef) const override;
    HierQFData* clone() const override { return new HierQFData(*this); }

    const std::string& getCQID() const { return cqid; }

    static std::string constructHierQFDataSpecStr(const std::string& cqid) { return "|" + cqid; }
    static std::string constructHierQFDataStr(const std::string& blockNodeStr, const std::string& cqid) {
        return kPrefix + blockNodeStr + constructHierQFDataSpecStr(cqid);
    }
    static std::shared_ptr<HierElement> getOrCreateHierQFData(const std::string& blockNodeStr,
                                                              const std::string& cqid);

private:
    static constexpr char kPrefix[] = "QFD|";
    std::string cqid;
};

}  // namespace zqk::blkmap

// The element of one output port of a block: "OPT|", the block node string of the
// block, "|" and the 1-based port number ("OPT|top:5:9|2" is the second outport).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "zqk/blkmap/hier_block.hpp"

class VQBlock;
class vqPort;

namespace zqk::blkmap {

class HierOutport : public HierBlock {
public:
    // portIndex is 0-based.
    HierOutport(const std::string& blockNodeStr, int portIndex);
    // From a live port: the path ends at the port's owning block when the port belongs to a block,
    // and at the last path block otherwise; the index is the port's own. A null port is taken as a
    // port of no block with index 0.
    HierOutport(const std::vector<VQBlock*>& path, const vqPort* port);
    HierOutport(const HierOutport& other);
    HierOutport& operator=(const HierOutport&) = delete;
    ~HierOutport() override = default;

    ElementType getHierElementType() const override { return ElementTypeOutport; }
    std::string getHierElementStr() const override {
        return constructHierOutportStr(blockNodeStr, portIndex);
    }
    std::string getHierElementSpecStr() const override { return constructHierOutportSpecStr(portIndex); }
    // The status of the element's MappedOutport, resolved now.
    int getHierElementStatus(bool load) const override;
    // A new MappedOutport, owned by the caller.
    MappedElement* getMappedElement(bool load, bool stopAtMdlRef) const override;
    HierOutport* clone() const override { return new HierOutport(*this); }
    // The output port the element resolves to; null when the block is not found or has no port
    // at the index.
    vqPort* getMappedPort(bool load) const;

    int getMappedPortIndex() const { return portIndex; }

    // "|" and portIndex + 1 in decimal; the addition wraps in 32 bits.
    static std::string constructHierOutportSpecStr(int portIndex);
    static std::string constructHierOutportStr(const std::string& blockNodeStr, int portIndex);
    // The pooled outport element; portIndex is 0-based.
    static std::shared_ptr<HierElement> getOrCreateHierOutport(const std::string& blockNodeStr,
                                                               int portIndex);

    // Outport strings of the earlier table format: a prefix that is not read, "|", the block node
    // string, "|" and the 1-based port number. The empty string gives the default element "UNK|".
    // A port number that is not a decimal int throws boost::bad_lexical_cast and pools nothing.
    static std::shared_ptr<HierElement> legacyGetOrCreateHierOutport(const std::string& legacyStr);
    // The same for strings whose block node string lacks the leading model name and its ":";
    // mdlName is put back in front.
    static std::shared_ptr<HierElement> legacyGetOrCreateHierOutportRawBlockNodeStr(
        const std::string& legacyStr, const std::string& mdlName);

private:
    static constexpr char kPrefix[] = "OPT|";
    int portIndex;
};

}  // namespace zqk::blkmap

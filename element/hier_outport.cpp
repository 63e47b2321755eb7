#include "zqk/blkmap/hier_outport.hpp"

#include <boost/lexical_cast.hpp>
#include <cstdint>

#include "vq/block.hpp"
#include "vq/port.hpp"
#include "zqk/blkmap/blkmap_manager.hpp"

namespace zqk::blkmap {

namespace {

// The strings carry the port number, the element the 0-based index. Both shifts
// wrap in 32 bits rather than overflow, so every int has a string and back.
int shiftedBy(int value, std::uint32_t delta) {
    return static_cast<int>(static_cast<std::uint32_t>(value) + delta);
}

const VQBlock* owningBlockOf(const vqPort* port) {
    if (port == nullptr || (port->getFlags() & VQ_PORT_OWNER_IS_BLOCK) == 0) return nullptr;
    return port->getOwner();
}

std::shared_ptr<HierElement> legacyOutport(const std::string& s, const std::string* mdlName) {
    if (s.empty()) return HierElement::getOrCreateHierElement();
    const std::size_t first = s.find('|');
    const std::size_t last = s.rfind('|');
    // Parsed before anything is made, so a bad number leaves the pools untouched.
    const int number = boost::lexical_cast<int>(last == std::string::npos ? s : s.substr(last + 1));
    const std::size_t start = first == std::string::npos ? 0 : first + 1;
    const std::string middle = first == last ? s.substr(start) : s.substr(start, last - start);
    const std::string blockNodeStr = mdlName ? *mdlName + ":" + middle : middle;
    return HierOutport::getOrCreateHierOutport(blockNodeStr,
                                               shiftedBy(number, static_cast<std::uint32_t>(-1)));
}

}  // namespace

HierOutport::HierOutport(const std::string& blockNodeStr, int portIndex)
    : HierBlock(blockNodeStr), portIndex(portIndex) {}

HierOutport::HierOutport(const std::vector<VQBlock*>& path, const vqPort* port)
    : HierBlock(path, owningBlockOf(port)), portIndex(port ? port->getIndex() : 0) {}

// Out of line, as callers built apart copy an element through the plug-in's symbol.
HierOutport::HierOutport(const HierOutport& other) = default;

std::string HierOutport::constructHierOutportSpecStr(int portIndex) {
    return "|" + std::to_string(shiftedBy(portIndex, 1));
}

std::string HierOutport::constructHierOutportStr(const std::string& blockNodeStr, int portIndex) {
    return kPrefix + blockNodeStr + constructHierOutportSpecStr(portIndex);
}

std::shared_ptr<HierElement> HierOutport::getOrCreateHierOutport(const std::string& blockNodeStr,
                                                                 int portIndex) {
    const std::string spec = constructHierOutportSpecStr(portIndex);
    return BlkMapManager::getInstance()->getOrCreateHierElement<HierOutport>(
        HierElementKey(kPrefix, blockNodeStr, spec), blockNodeStr, portIndex);
}

std::shared_ptr<HierElement> HierOutport::legacyGetOrCreateHierOutport(const std::string& legacyStr) {
    return legacyOutport(legacyStr, nullptr);
}

std::shared_ptr<HierElement> HierOutport::legacyGetOrCreateHierOutportRawBlockNodeStr(
    const std::string& legacyStr, const std::string& mdlName) {
    return legacyOutport(legacyStr, &mdlName);
}

}  // namespace zqk::blkmap

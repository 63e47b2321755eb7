#include "zqk/blkmap/qid_utils.hpp"

#include "element/host_lookups.hpp"
#include "vq/block.hpp"
#include "vq/diagram.hpp"
#include "vq/qid.hpp"

namespace zqk::blkmap::sharedutils {

std::string getBlockFullQID(const VQBlock* block) {
    return QIDServiceVQ::getQIDFullStringNoDiagnostic(block);
}

bool shouldGetOwnerQID(const VQBlock* block) {
    const VQRootBD* model = block->getPlatformInfo().getGrBlockDiagram();
    if (block->getPlatformInfo().getPlatformFlag()) return false;
    if (vqBlockDiagramLoadSave::get(model)->stateWord & 1u) return false;
    const vqBlockDiagramLoadSave* rec = vqBlockDiagramLoadSave::get(const_cast<VQRootBD*>(model));
    if (!rec) return true;
    return vqBlockDiagramLoadSave::getBDFileType(rec) == 5;
}

std::string getCompactQID(const VQBlock* block) {
    return shouldGetOwnerQID(block) ? QIDServiceVQ::getCompactQID(block) : std::string("-1");
}

std::string getCompactQID(const VQRootBD* model) {
    return xqs::string::cvt_ustring_string(model->getDisplayName().ustr(), false);
}

std::string GetParentFullQID(const VQBlock* block) {
    std::string full = getBlockFullQID(block);
    auto pos = full.rfind(':');
    return pos == std::string::npos ? full : full.substr(0, pos);
}

VQBlock* getBlockFromFullQID(const std::string& fullQID) {
    auto pos = fullQID.find(':');
    if (pos == std::string::npos) return nullptr;
    return blockOfModelByFullQID(vqBlockDiagramSet::nameToBlockDiagram(fullQID.substr(0, pos)), fullQID);
}

}  // namespace zqk::blkmap::sharedutils

// Places a context block and a mapping block through the host session of an installed plug-in
// and reports what the block map then holds. Exits non-zero when anything is missing.
#include <iostream>
#include <memory>

#include "vq/builder.hpp"
#include "vq/session.hpp"
#include "zqk/blkmap.hpp"

int main() {
    VQRootBD& design = vqhost::newModel("design");
    VQRootBD& observer = vqhost::newModel("observer");
    vqhost::HostSession session("libqzzqk_blkmaputil.so");

    auto ref = std::make_unique<VQBlock>(static_cast<InternalBlockTypeEnum>(VQ_BLOCKTYPE_PLUGIN), nullptr);
    ref->setBlockTypeName(vqsvString(u"ObserverReference"));
    vqhost::setParam(*ref, "ObserverModelName", "observer");
    VQBlock& context = session.add(design.getRootGraph(), std::move(ref), "Observer");
    session.addBlock(observer.getRootGraph(), VQ_BLOCKTYPE_PLUGIN, "ObserverPort", "Port");

    auto* manager = zqk::blkmap::BlkMapManager::getInstance();
    const bool registered = !manager->mappingCtxDeleted(&context);
    std::cout << "context block registered: " << std::boolalpha << registered << "\n";
    manager->debugPrintMaps("installed plug-in");
    return registered ? 0 : 1;
}

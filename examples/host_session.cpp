// The life of a mapping, told through the host: a design model with an observer and an injector
// reference, their context models with mapping blocks, mappings to the design model's outports,
// then save, close and reopen (the mappings are back), a change closed without saving (the saved
// mapping is back) and a save under a new name. The host session loads the plug-in by its file
// name and raises its events exactly as the host does; the block map is shown after each stage.
//
// Run with --dump to see the registry's own debug tables at the end as well.
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "vq/array.hpp"
#include "vq/block_types.hpp"
#include "vq/builder.hpp"
#include "vq/diagnostic.hpp"
#include "vq/eval.hpp"
#include "vq/session.hpp"
#include "zqk/blkmap.hpp"

namespace bm = zqk::blkmap;
namespace su = zqk::blkmap::sharedutils;

namespace {

std::string u8(const std::u16string& s) { return xqs::string::cvt_ustring_string(s, false); }

VQBlock* blockNamed(const char* model, const char* name) {
    VQRootBD* bd = vqBlockDiagramSet::nameToBlockDiagram(vqsvStringFrom8(model));
    return bd ? name_to_block(vqsvStringFrom8(name), bd->getRootGraph()) : nullptr;
}

// A context block as the library places it, its context model already named.
VQBlock& placeReference(vqhost::HostSession& host, VQRootBD& bd, const char* type, const char* prm,
                        const char* name, const char* ctxModel) {
    std::unique_ptr<VQBlock> b = vqhost::makeBlock(VQ_BLOCKTYPE_PLUGIN, vqsvStringFrom8(type));
    vqhost::setParam(*b, prm, ctxModel);
    return host.add(bd.getRootGraph(), std::move(b), name);
}

// What the sibling library does when the user picks a signal: the mapping block maps, in the
// context of the context block, to output `port` of the gain.
void mapToGain(VQBlock* ctxBlock, VQBlock* mapBlock, int port) {
    const std::string gain = su::getBlockFullQID(blockNamed("design", "Gain"));
    auto* object = new bm::HierElementObject(bm::MappableObjTypeUnknown,
                                             bm::HierOutport::getOrCreateHierOutport(gain, port));
    bm::BlkMapManager::getInstance()->setMappableObjForCtxAndBlkPair(ctxBlock, su::getBlockFullQID(mapBlock),
                                                                     object, false);
}

// One line per mapping, as the sibling library's dialog lists them.
void show(const char* stage) {
    std::cout << "\n" << stage << "\n";
    auto* manager = bm::BlkMapManager::getInstance();
    for (const char* ref : {"Observer", "Injector"}) {
        VQBlock* ctxBlock = blockNamed("design", ref);
        if (!ctxBlock) {
            std::cout << "  " << ref << ": design model not open\n";
            continue;
        }
        auto pairs = manager->getMapBlkAndObjPairsForCtxBlk(ctxBlock, true, true);
        std::cout << "  " << ref << " (" << u8(su::GetMappingContextTypeStrFromBlock(ctxBlock)) << "), "
                  << pairs.size() << " mapping(s)\n";
        for (const auto& [record, object] : pairs) {
            std::string to = "-";
            if (object && object->getNumHierElements()) to = object->getHierElement(0)->getHierElementStr();
            std::cout << "    " << record->getHierElementStr() << (record->deleted ? " (not loaded)" : "")
                      << " -> " << to << "\n";
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bool dump = argc > 1 && std::strcmp(argv[1], "--dump") == 0;
    // What the host's own language answers for the two functions the plug-in calls by name.
    vqhost::registerFunction(
        "Vornix.zqkblkmap.internal.getMdlsToBeClosed",
        [](int nlhs, wqArray_tag** plhs, int nrhs, wqArray_tag* const* prhs) -> vqsvDiagnosticImpl* {
            if (nlhs >= 1 && nrhs >= 1) plhs[0] = wqDuplicateArray(prhs[0]);
            return nullptr;
        });
    vqhost::registerFunction(
        "Vornix.zqkblkmap.internal.closeDialogForCtxBlk",
        [](int, wqArray_tag**, int, wqArray_tag* const*) -> vqsvDiagnosticImpl* { return nullptr; });

    auto* manager = bm::BlkMapManager::getInstance();
    vqhost::PluginServices services;
    services.preModelSave = [manager](VQRootBD* bd, const vqsvString& o, const vqsvString& n) {
        return manager->PreModelSave(bd, o, n);
    };
    services.postModelSave = [manager](VQRootBD* bd, const vqsvString& o, const vqsvString& n) {
        return manager->PostModelSave(bd, o, n);
    };
    services.checkModelCloseAccess = [manager](VQRootBD* bd) { return manager->checkModelCloseAccess(bd); };
    services.checkBlockDeleteAccess = [manager](const VQBlock* b) {
        return manager->checkBlockDeleteAccess(b);
    };
    // The sibling library brings the blocks' classes as well as their tags.
    vqhost::HostSession host("libqzzqk_blkmaputil.so", services, {"libqzzqk_blkmaputil_core.so"});

    // The design model: a gain with two outputs, and the two references.
    VQRootBD& design = vqhost::newModel("design");
    VQRootBD& observer = vqhost::newModel("observer");
    VQRootBD& injector = vqhost::newModel("injector");
    host.addBlock(design.getRootGraph(), 1, "Gain", "Gain").setNumOutputPorts(2);
    VQBlock& obsRef =
        placeReference(host, design, "ObserverReference", "ObserverModelName", "Observer", "observer");
    VQBlock& injRef =
        placeReference(host, design, "InjectorReference", "InjectorModelName", "Injector", "injector");
    // The context models: an observer port, an injector inport.
    VQBlock& port = host.addBlock(observer.getRootGraph(), VQ_BLOCKTYPE_PLUGIN, "ObserverPort", "Speed");
    VQBlock& inport = host.addBlock(injector.getRootGraph(), VQ_BLOCKTYPE_PLUGIN, "InjectorInport", "Torque");
    show("placed: every mapping block starts unmapped in each context that takes it");

    mapToGain(&obsRef, &port, 0);
    mapToGain(&injRef, &inport, 1);
    show("mapped to the gain's outputs");

    // Snapshots of the mappings are taken when a context model is saved; the design model's save
    // writes each context block's table into the block.
    for (VQRootBD* bd : {&observer, &injector, &design})
        if (vqhost::DiagnosticPtr refusal = host.save(*bd)) std::cout << "save refused\n";
    host.close(injector);
    host.close(observer);
    host.close(design);
    show("saved and closed");

    host.open("design");
    host.open("observer");
    host.open("injector");
    show("opened again: the mappings are back");

    // A change that is never saved: the context model closes and the saved mapping is back.
    mapToGain(blockNamed("design", "Observer"), blockNamed("observer", "Speed"), 1);
    show("observer port remapped, not saved");
    host.close(*vqBlockDiagramSet::nameToBlockDiagram(vqsvString(u"observer")));
    host.open("observer");
    show("observer model closed without saving and opened: the saved mapping is back");

    // Saved under a new name, the context model's ports are new blocks to the contexts naming
    // the old name, which keep what the old file holds.
    host.saveAs(*vqBlockDiagramSet::nameToBlockDiagram(vqsvString(u"observer")), "observer2");
    show("observer model saved as observer2: the Observer reference still names the old file");
    if (dump) manager->debugPrintMaps("The registry at the end:");
    return 0;
}

// A small host session: builds a design model and a context model with the
// stand-in host and prints what it made.
#include <iostream>

#include "vq/builder.hpp"
#include "vq/qid.hpp"

int main() {
    VQRootBD& design = vqhost::newModel("design");
    SubsystemBlock& plant = vqhost::addSubsystem(design.getRootGraph(), "Plant");
    VQBlock& gain = vqhost::addBlock(plant.get_subsystem_graph(), 1, "Gain", "Gain");
    gain.setNumOutputPorts(1);
    VQBlock& ref = vqhost::addBlock(design.getRootGraph(), 165, "ObserverReference", "Observer");
    vqhost::setParam(ref, "ObserverModelName", "observer");

    VQRootBD& observer = vqhost::newModel("observer");
    vqhost::addBlock(observer.getRootGraph(), 165, "ObserverPort", "Port");

    for (VQRootBD* bd : vqBlockDiagramSet::loadedDiagrams()) {
        std::cout << "model " << bd->getName().str8() << "\n";
        for (VQBlock* b : bd->getRootGraph()->blocks())
            std::cout << "  " << xqs::string::cvt_ustring_string(b->getFullPath(false)) << "  "
                      << QIDServiceVQ::getQIDFullStringNoDiagnostic(b) << "\n";
    }
    std::cout << "  " << xqs::string::cvt_ustring_string(gain.getFullPath(false)) << "  "
              << QIDServiceVQ::getQIDFullStringNoDiagnostic(&gain) << "\n";
    return 0;
}

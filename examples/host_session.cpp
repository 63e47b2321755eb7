// A small host session: builds a design model and an observer context model
// with the stand-in host, then walks through what the block map does with them
// so far: classify blocks, intern and resolve elements, turn a mapping into its
// host-array form and back, and keep a context block's mapping table in the
// block across a save, a close and a load of the design model.
#include <iostream>
#include <memory>

#include "vq/array.hpp"
#include "vq/builder.hpp"
#include "vq/qid.hpp"
#include "zqk/blkmap.hpp"

namespace bm = zqk::blkmap;
namespace su = zqk::blkmap::sharedutils;

namespace {

std::string u8(const std::u16string& s) { return xqs::string::cvt_ustring_string(s, false); }

const char* statusName(int status) {
    switch (status) {
        case 2:
            return "found";
        case 1:
            return "stopped";
        default:
            return "not found";
    }
}

void printModel(const VQRootBD& bd, const vqGraph* g, int depth) {
    for (VQBlock* b : g->blocks()) {
        std::cout << std::string(2 * depth, ' ') << "  " << b->getName().str8() << "  ["
                  << b->getBlockTypeName().str8() << "]  " << QIDServiceVQ::getQIDFullStringNoDiagnostic(b)
                  << "\n";
        if (vqGraph* child = b->getChildGraph()) printModel(bd, child, depth + 1);
    }
}

}  // namespace

int main() {
    // The design model: a plant subsystem with a gain whose output carries "speed",
    // and an observer reference block that names the context model "observer".
    VQRootBD& design = vqhost::newModel("design");
    SubsystemBlock& plant = vqhost::addSubsystem(design.getRootGraph(), "Plant", true);
    VQBlock& gain = vqhost::addBlock(plant.get_subsystem_graph(), 1, "Gain", "Gain");
    gain.setNumOutputPorts(1);
    gain.getOutputPort(0)->setSignalName(vqsvString(u"speed"));
    VQBlock& ref = vqhost::addBlock(design.getRootGraph(), 165, "ObserverReference", "Observer");
    vqhost::setParam(ref, "ObserverModelName", "observer");

    // The context model with one observer port.
    VQRootBD& observer = vqhost::newModel("observer");
    VQBlock& port = vqhost::addBlock(observer.getRootGraph(), 165, "ObserverPort", "SpeedPort");

    for (VQRootBD* bd : vqBlockDiagramSet::loadedDiagrams()) {
        std::cout << "model " << bd->getName().str8() << "\n";
        printModel(*bd, bd->getRootGraph(), 0);
    }

    std::cout << "\nclassification\n"
              << "  Observer is a context block of kind " << u8(su::GetMappingContextTypeStrFromBlock(&ref))
              << "\n"
              << "  SpeedPort is a mapping block of kind " << u8(su::GetMappingBlockTypeStrFromBlock(&port))
              << "\n  Gain is a mapping block: " << std::boolalpha << su::BlockIsMappingBlock(&gain) << "\n";

    auto* manager = bm::BlkMapManager::getInstance();
    {
        // The element the port will observe: output 1 of the gain.
        std::shared_ptr<bm::HierElement> speed =
            bm::HierOutport::getOrCreateHierOutport(su::getBlockFullQID(&gain), 0);
        std::cout << "\nelement " << speed->getHierElementStr() << " with " << speed->getBlockNodes().size()
                  << " shared block nodes\n";
        std::unique_ptr<bm::MappedElement> mapped(speed->getMappedElement(false, false));
        std::cout << "  resolves: " << statusName(mapped->getStatus()) << ", signal "
                  << static_cast<bm::HierOutport&>(*speed).getMappedPort(false)->getSignalName().str8()
                  << "\n";

        // A mapping as the registry keeps it, and its stored host-array form.
        bm::HierElementObject mapping(bm::MappableObjTypeUnknown, speed);
        wqArray_tag* stored = mapping.constructWqArray(true);
        std::cout << "  stored as " << wqGetM(stored) << " row(s), BlockNodeStr \""
                  << wqArrayToString(wqGetFieldByNumber(stored, 0, 1)) << "\" (the model name stripped)\n";
        bm::HierElementObject restored(bm::MappableObjTypeUnknown);
        restored.loadFromWqArrayRawBlockNodeStr(stored, "design");
        wqDestroyArray(stored);
        std::cout << "  read back as the same pooled element: " << (restored.getHierElement() == speed)
                  << "\n";

        // The registry's records, with their tags from the sibling core library.
        auto context = std::make_shared<bm::MappingContext>(&ref, bm::MappingContextObserver);
        context->weakPtrCache = context;
        auto mappingBlock = std::make_shared<bm::MappingBlock>(&port, bm::MappingBlockObserverPort);
        mappingBlock->weakPtrCache = mappingBlock;
        if (!context->tag || !mappingBlock->tag) {
            std::cout << "\nthe sibling core library was not found; no tags\n";
            return 1;
        }
        std::cout << "\ncontext record " << context->getHierElementStr() << ": context model \""
                  << context->getContextMdlName().str8() << "\", accepts observer ports: "
                  << context->tag->acceptsMapBlkType(bm::MappingBlockObserverPort) << "\n";

        // The context tag keeps the mapping table in the context block itself.
        std::vector<const std::shared_ptr<bm::HierElement>*> blocks{&mappingBlock->hierElement};
        std::vector<bm::MappingBlockType> types{bm::MappingBlockObserverPort};
        std::vector<bm::MappableObject*> objects{&mapping};
        context->tag->storeMappingTable(&ref, blocks, types, objects);
        mappingBlock->tag->refreshBlockAppearance(&port);
        std::cout << "  table stored in " << ref.getName().str8()
                  << "; observer model dirty after refresh: " << observer.isDirty() << "\n";
    }

    // The table travels with the design model's file.
    vqhost::saveModel(&design);
    vqhost::closeModel(&design);
    VQRootBD* reloaded = VQRootBD::loadSystem(vqsvString(u"design"));
    VQBlock* reloadedRef = name_to_block(vqsvString(u"Observer"), reloaded->getRootGraph());
    std::unique_ptr<bm::MapCtxTag> tag(manager->createMapCtxTag(bm::MappingContextObserver));
    std::vector<std::shared_ptr<bm::HierElement>> elements;
    std::vector<bm::MappingBlockType> types;
    std::vector<bm::MappableObject*> objects;
    tag->loadMappingTable(reloadedRef, elements, types, objects);
    std::cout << "\nafter save, close and load of design: " << elements.size() << " mapping(s)\n";
    for (std::size_t i = 0; i < elements.size(); ++i) {
        std::cout << "  " << elements[i]->getHierElementStr() << " -> "
                  << objects[i]->getHierElement(0)->getHierElementStr() << "\n";
        delete objects[i];
    }
    return 0;
}

// A compilation in the stand-in host: the top model and every model it references get compiled
// diagrams that belong to the top model's compilation.
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "vq/builder.hpp"

namespace vqhost {

namespace {

// The loaded models that the model-reference blocks of graph g, and of the graphs below it, name.
void referencedModelsBelow(const vqGraph* g, std::vector<VQRootBD*>& found) {
    if (!g) return;
    for (const VQBlock* b : g->blocks()) {
        if (b->getBlockTypeCode() == VQ_BLOCKTYPE_MODELREF) {
            const std::u16string name = b->getGrPrmUValue(b->getGrPrmDesc("ModelName"));
            if (VQRootBD* m = vqBlockDiagramSet::nameToBlockDiagram(name)) found.push_back(m);
        }
        referencedModelsBelow(b->getChildGraph(), found);
    }
}

}  // namespace

void compileModelHierarchy(VQRootBD& top) {
    std::unordered_set<const VQRootBD*> seen{&top};
    std::vector<VQRootBD*> pending{&top};
    while (!pending.empty()) {
        VQRootBD* m = pending.back();
        pending.pop_back();
        // A compiled diagram that exists already is kept: whoever holds it (a compile hook's
        // argument) still holds the model's compiled diagram.
        if (VQCompBD* compiled = m->getCompBd(true))
            compiled->setTopModel(&top);
        else
            m->setCompBd(std::make_unique<VQCompBD>(&top));
        std::vector<VQRootBD*> referenced;
        referencedModelsBelow(m->getRootGraph(), referenced);
        for (VQRootBD* r : referenced)
            if (seen.insert(r).second) pending.push_back(r);
    }
}

}  // namespace vqhost

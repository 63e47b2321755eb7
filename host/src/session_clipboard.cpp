// Copies through the clipboard graph, drag-and-drop copies and custom clones in a host session.
#include "host_state.hpp"
#include "qid_space.hpp"
#include "removal_history.hpp"
#include "session_operation.hpp"

namespace vqhost {

namespace {
const SegmentSet kNoSegments;
const AnnotationSet kNoAnnotations;
const ConnectorSet kNoConnectors;

BlockSet setOf(const std::vector<VQBlock*>& blocks) { return BlockSet(blocks.begin(), blocks.end()); }

// Pairs every block of a copied subtree with its copy, outer blocks first; a copy keeps its
// original's order.
void pairCopies(VQBlock* original, VQBlock* copy, std::vector<std::pair<VQBlock*, VQBlock*>>& pairs) {
    pairs.emplace_back(original, copy);
    const vqGraph* from = original->getChildGraph();
    const vqGraph* to = copy->getChildGraph();
    if (!from || !to) return;
    for (std::size_t i = 0; i < from->blocks().size() && i < to->blocks().size(); ++i)
        pairCopies(from->blocks()[i], to->blocks()[i], pairs);
}
}  // namespace

VQBlock& HostSession::cloneInto(VQBlock& source, vqGraph* target) {
    std::unique_ptr<VQBlock> copy(source.Clone());
    VQRootBD* bd = target->getBlockDiagram();
    std::vector<std::pair<VQBlock*, VQBlock*>> pairs;
    pairCopies(&source, copy.get(), pairs);
    // A lambda may not capture a structured binding in C++17, so the pair is named whole.
    for (const auto& pair : pairs) raise([&] { hooks_.cloneBlock(bd, pair.first, pair.second); });
    detail::giveFreeIdentifiers(target, copy.get());
    VQBlock* placed = target->addBlock(std::move(copy));
    raiseAdded(bd, placed);
    raiseLinksInstantiated(bd, {placed});
    return *placed;
}

void HostSession::copy(const std::vector<VQBlock*>& blocks, CopyRefOption option) {
    Operation op(*this, "copy");
    clearClipboard();
    const BlockSet sources = setOf(blocks);
    raise([&] { hooks_.beginCopyToScrapGraph(option, sources, kNoSegments, kNoAnnotations, kNoConnectors); });
    vqGraph* clipboard = vqGraph::getClipboardGraph();
    std::vector<VQBlock*> copies;
    for (VQBlock* source : blocks) {
        std::unique_ptr<VQBlock> copy(source->Clone());
        std::vector<std::pair<VQBlock*, VQBlock*>> pairs;
        pairCopies(source, copy.get(), pairs);
        for (const auto& pair : pairs)
            raise([&] { hooks_.cloneBlock(pair.first->getBlockDiagram(), pair.first, pair.second); });
        copies.push_back(clipboard->addBlock(std::move(copy)));
    }
    const BlockSet copied = setOf(copies);
    raise([&] { hooks_.endCopyToScrapGraph(option, copied, kNoSegments, kNoAnnotations, kNoConnectors); });
    op.done();
}

std::vector<VQBlock*> HostSession::paste(vqGraph* target, CopyRefOption option) {
    Operation op(*this, "paste");
    const std::vector<VQBlock*> originals = vqGraph::getClipboardGraph()->blocks();
    std::vector<VQBlock*> pasted;
    if (!originals.empty()) {
        const BlockSet fromClipboard = setOf(originals);
        raise([&] {
            hooks_.beginPasteFromScrapGraph(option, fromClipboard, kNoSegments, kNoAnnotations,
                                            kNoConnectors);
        });
        for (VQBlock* original : originals) pasted.push_back(&cloneInto(*original, target));
        const BlockSet made = setOf(pasted);
        raise([&] {
            hooks_.endPasteFromScrapGraph(option, made, kNoSegments, kNoAnnotations, kNoConnectors);
            hooks_.successfulPasteFromScrapGraph(option, made, kNoSegments, kNoAnnotations, kNoConnectors);
        });
    }
    op.done();
    return pasted;
}

void HostSession::clearClipboard() {
    Operation op(*this, "clearClipboard");
    vqGraph* clipboard = vqGraph::getClipboardGraph();
    if (!clipboard->empty()) {
        const BlockSet held = setOf(clipboard->blocks());
        raise([&] { hooks_.clearScrapGraph(0, held, kNoSegments, kNoAnnotations, kNoConnectors); });
        for (const VQBlock* b : vqgg::blocksOf(clipboard, vqgg::IterationStyle::Direct))
            destroyRemovedInside(b);
        clipboard->destroyAllBlocks();
    }
    op.done();
}

VQBlock& HostSession::dragCopy(VQBlock& source, vqGraph* target) {
    Operation op(*this, "dragCopy");
    raise([&] { hooks_.beginExecuteDrop(); });
    BlockSet dragged{&source};
    if (services_.startDragAndDrop) services_.startDragAndDrop(&dragged);
    VQBlock& copy = cloneInto(source, target);
    BlockSet dropped{&copy};
    if (services_.endDragAndDrop) services_.endDragAndDrop(&dropped);
    raise([&] {
        hooks_.endExecuteDrop();
        hooks_.successfulDrop();
    });
    op.done();
    return copy;
}

VQBlock& HostSession::customClone(VQBlock& source, vqGraph* target) {
    Operation op(*this, "customClone");
    BlockSet cloned{&source};
    if (services_.startCustomClone) services_.startCustomClone(&cloned);
    VQBlock& copy = cloneInto(source, target);
    BlockSet made{&copy};
    if (services_.endCustomClone) services_.endCustomClone(&made);
    op.done();
    return copy;
}

}  // namespace vqhost

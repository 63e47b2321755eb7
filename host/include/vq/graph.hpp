// Graphs: a diagram's root graph, subsystem graphs and the clipboard graph.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "vq/object.hpp"
#include "vq/string.hpp"

namespace vqhost::detail {
class QIDSpace;
struct GraphAccess;
}  // namespace vqhost::detail

enum class ConfiguratorBlockIndex : int { IRT = 4 };

// Holder of a configurator block of a graph; "held" when a block is attached.
class ConfiguratorBlockMgr {
public:
    bool hasHeldObject() const { return held_; }
    void setHeldObject(bool h) { held_ = h; }

private:
    bool held_ = false;
};

// Owner kinds of a graph: 0 the root graph of a diagram, 1 a subsystem graph,
// 2 the clipboard graph.
enum VQGraphOwnerKind : int { VQ_GRAPH_ROOT = 0, VQ_GRAPH_SUBSYSTEM = 1, VQ_GRAPH_CLIPBOARD = 2 };

class vqGraph {
public:
    vqGraph(VQRootBD* bd, int ownerKind, VQBlock* owner);
    ~vqGraph();
    vqGraph(const vqGraph&) = delete;
    vqGraph& operator=(const vqGraph&) = delete;

    int getOwnerKind() const { return ownerKind_; }
    void setOwnerKind(int k) { ownerKind_ = k; }
    VQBlock* getOwnerBlock() const { return owner_; }
    void setOwnerBlock(VQBlock* b) { owner_ = b; }

    VQRootBD* getBlockDiagram() const { return bd_; }
    static VQRootBD* GraphGetBlockDiagram(const vqGraph* g) { return g ? g->bd_ : nullptr; }

    // "model/sub/inner": the model name followed by the names of the enclosing blocks.
    std::u16string getFullPath() const;

    static void GraphInvalidate(vqGraph* g);
    static vqGraph* getClipboardGraph();

    ConfiguratorBlockMgr* getConfiguratorBlockMgr(ConfiguratorBlockIndex idx) const;
    void setConfiguratorBlockMgr(bool present, bool held);
    int getConditionCount() const { return conditionCount_; }
    void setConditionCount(int n) { conditionCount_ = n; }
    VQBlock* getIteratorBlock() const { return iteratorBlock_; }
    void setIteratorBlock(VQBlock* b) { iteratorBlock_ = b; }

    // The blocks lying directly in this graph, in insertion order. The list is the graph's own: a
    // walk that removes or destroys blocks walks a copy (vqgg::blocksOf).
    const std::vector<VQBlock*>& blocks() const {
        if (holes_ != 0) closeHoles();
        return order_;
    }
    bool empty() const { return order_.size() == holes_; }

    // Takes ownership; the block joins the graph's diagram and gets a QID
    // unless it already has one.
    VQBlock* addBlock(std::unique_ptr<VQBlock> block);
    // Hands the block back to the caller; it keeps its QID but no longer lies in a graph.
    // Null when the block does not lie in this graph.
    std::unique_ptr<VQBlock> removeBlock(VQBlock* block);
    void destroyAllBlocks();

private:
    friend class VQBlock;
    friend struct vqhost::detail::GraphAccess;
    void setBlockDiagramRecursive(VQRootBD* bd);
    // Drops the slots that removed blocks left, keeping the others' order.
    void closeHoles() const;

    VQRootBD* bd_;
    int ownerKind_;
    VQBlock* owner_;
    // The block the graph was made for, which holds it whatever owner link is set later: QID spaces
    // follow what holds what, as the look-up walks down it.
    VQBlock* holder_;
    int conditionCount_ = 0;
    VQBlock* iteratorBlock_ = nullptr;
    std::unique_ptr<ConfiguratorBlockMgr> irtMgr_;
    // Slot by slot the same blocks; a block knows its slot, so it leaves in constant time. The slot
    // it leaves stays empty until the next walk of the list, or until more than half are empty, so
    // the blocks keep their order.
    mutable std::vector<VQBlock*> order_;
    mutable std::vector<std::unique_ptr<VQBlock>> owned_;
    mutable std::size_t holes_ = 0;
    // The identifiers of the QID space this graph opens (a model's root graph, the graph of a block
    // with a QID space of its own, the clipboard); made when first asked for.
    mutable std::shared_ptr<vqhost::detail::QIDSpace> qidSpace_;
};

namespace vqgg {
enum class IterationStyle : int { All = 0, Direct = 1 };
// A snapshot of the graph's blocks, so callers may change the graph while they walk it.
std::vector<VQBlock*> blocksOf(const vqGraph* g, IterationStyle style);
}  // namespace vqgg

// The block of that name lying directly in the graph, or null.
VQBlock* name_to_block(const vqsvString& name, const vqGraph* g);

// The registry's record of one mapping block (an observer port, an injector
// port or an injector subsystem): the host objects of the block, the model
// that holds it, the pooled element that names it and its block tag.
//
// Records are always made as shared objects and owned by the mapping-block
// pool; the entry table refers to them through weak pointers. Destroying a
// record erases every entry that names it.
//
// mapVQBlk, mdlName, rootGraph and the element string of hierElement are keys
// of the pool: once a record is pooled, change them only through the pool's
// modify. The other fields are changed in place.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "vq/string.hpp"
#include "zqk/blkmap/enums.hpp"

class VQBlock;
class VQRootBD;
class vqGraph;

namespace zqk::blkmap {

class HierElement;
class MapBlkTag;

class MappingBlock : public std::enable_shared_from_this<MappingBlock> {
public:
    // For a row of a stored mapping table: the record is bound to the block when the element's
    // model is loaded and holds the block, and is deleted (unbound) otherwise. Never saved.
    MappingBlock(const std::shared_ptr<HierElement>& element, MappingBlockType type);
    // The same for a block named by its model and full QID.
    MappingBlock(const vqsvString& modelName, const std::string& fullQID, MappingBlockType type);
    // For a live block, in whatever diagram holds it (none: no model).
    MappingBlock(VQBlock* block, MappingBlockType type);
    // For a block copied into the clipboard graph: no model, the default element.
    MappingBlock(vqGraph* graph, VQBlock* block, MappingBlockType type);
    ~MappingBlock();
    MappingBlock(const MappingBlock&) = delete;
    MappingBlock& operator=(const MappingBlock&) = delete;

    // The full element string of hierElement.
    std::string getHierElementStr() const;
    // The tag's type; none without a tag.
    MappingBlockType getMapBlkType() const;

    VQRootBD* rootBD;
    vqGraph* rootGraph;
    VQBlock* mapVQBlk;
    vqsvString mdlName;
    std::shared_ptr<HierElement> hierElement;
    MapBlkTag* tag;  // owned; null when no sibling library was found
    bool deleted;
    bool saved;
    // The element the block has in its model's file: set whenever the record becomes saved. A model
    // closed without saving takes its blocks back to it (a renumbering since is undone with the
    // model). Empty until the record is saved.
    std::shared_ptr<HierElement> savedElement;
    // Shared with the rows of the stored tables written from this record, and set when its block is
    // in no file any more (its model closed without saving it): those rows are then known stale,
    // even after the record is gone. Made when a table first stores the record.
    std::shared_ptr<bool> discarded;
    std::weak_ptr<MappingBlock> weakPtrCache;  // set by whoever makes the shared record
    // The hash of the element string the pool filed the record under; the pool's own.
    std::size_t filedElementStrHash = 0;
    // Where the pool holds the record; the pool's own.
    std::size_t poolSlot = static_cast<std::size_t>(-1);
};

}  // namespace zqk::blkmap

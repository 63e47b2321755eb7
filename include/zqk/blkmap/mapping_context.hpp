// The registry's record of one context block (an observer or injector
// reference): the host objects of the block, the model that holds it, the
// context model it names, the pooled element that names it and its tag.
//
// Records are always made as shared objects and owned by the mapping-context
// pool; the entry table refers to them through weak pointers. Destroying a
// record erases every entry that names it.
//
// ctxVQBlk, mdlName, rootGraph, ctxMdlName and the element string of
// hierElement are keys of the pool: once a record is pooled, change them only
// through the pool's modify. The other fields are changed in place.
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
class MapCtxTag;

class MappingContext : public std::enable_shared_from_this<MappingContext> {
public:
    // For a live context block, in whatever diagram holds it (none: no model).
    MappingContext(VQBlock* block, MappingContextType type);
    // For a context block copied into the clipboard graph: no model, the default element.
    MappingContext(vqGraph* graph, VQBlock* block, MappingContextType type);
    ~MappingContext();
    MappingContext(const MappingContext&) = delete;
    MappingContext& operator=(const MappingContext&) = delete;

    // The full element string of hierElement.
    std::string getHierElementStr() const;
    // The tag's type; none without a tag.
    MappingContextType getMapCtxType() const;
    // The block's context-model-name parameter as it reads now (the tag names the parameter);
    // empty without a tag, without a block, or when the block lacks the parameter.
    vqsvString getContextMdlName() const;

    VQRootBD* rootBD;
    vqGraph* rootGraph;
    VQBlock* ctxVQBlk;
    vqsvString mdlName;
    vqsvString ctxMdlName;
    std::shared_ptr<HierElement> hierElement;
    MapCtxTag* tag;  // owned; null when no sibling library was found
    bool deleted;
    bool dialogNeedsRefresh;
    std::weak_ptr<MappingContext> weakPtrCache;  // set by whoever makes the shared record
    // The hash of the element string the pool filed the record under; the pool's own.
    std::size_t filedElementStrHash = 0;
    // Where the pool holds the record; the pool's own.
    std::size_t poolSlot = static_cast<std::size_t>(-1);

private:
    void readContextMdlNameOrDropTag();
};

}  // namespace zqk::blkmap

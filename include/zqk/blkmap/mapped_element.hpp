// The resolved form of an element: the live host object it leads to, with the
// status of the walk and the model-reference blocks crossed on the way.
//
// A mapped element is a snapshot taken when it is made; it never follows later
// changes of the element or of the host, and its host pointers are valid only
// while those objects live. It holds no share of the element.
#pragma once

#include <string>
#include <vector>

#include "zqk/blkmap/enums.hpp"

class VQBlock;
class VQRootBD;
class VQSVQZObjectBase;

namespace zqk::blkmap {

class HierElement;

// Resolution status of an element.
enum MappedStatus : int {
    MappedStatusNotFound = 0,
    // The walk reached a model that is not loaded, or a block whose content resolves on demand,
    // and loading was not asked for.
    MappedStatusStopped = 1,
    MappedStatusFound = 2,
};

class MappedElement {
public:
    // Resolves elem now (see HierElement::getMappedObjInternal).
    MappedElement(const HierElement* elem, bool load, bool stopAtMdlRef);
    // An object reached by the caller: found, with path as the model-reference blocks and no strings.
    MappedElement(const std::vector<VQBlock*>& path, VQSVQZObjectBase* obj);
    virtual ~MappedElement();
    MappedElement(const MappedElement&) = delete;
    MappedElement& operator=(const MappedElement&) = delete;

    virtual ElementType getType() const { return ElementTypeUnknown; }

    // The object when found, else null.
    VQSVQZObjectBase* getMappedObj() const;
    // The object whatever the status: for a stopped walk, the block where it stopped.
    VQSVQZObjectBase* getRawObj() const { return obj; }
    // The element's block node string; empty for the path forms.
    const std::string& getMappedObjQID() const { return mappedObjQID; }
    // The element's full string; empty for the path forms.
    const std::string& getMappedElementStr() const { return mappedElementStr; }
    VQRootBD* getMappedModelIfApplicable() const;
    VQBlock* getMappedBlockIfApplicable() const;
    VQRootBD* getRawModelIfApplicable() const;
    VQBlock* getRawBlockIfApplicable() const;
    const std::vector<VQBlock*>& getMdlRefBlks() const { return mdlRefBlks; }
    int getStatus() const { return status; }
    // The last item of the block node string: "ref:7" for "top:5|ref:7".
    std::string getMappedObjLocalQID() const;

protected:
    VQSVQZObjectBase* obj = nullptr;
    std::string mappedObjQID;
    std::string mappedElementStr;
    std::vector<VQBlock*> mdlRefBlks;
    int status = MappedStatusNotFound;
};

}  // namespace zqk::blkmap

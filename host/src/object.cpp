#include "vq/object.hpp"

#include "vq/block.hpp"
#include "vq/diagram.hpp"

VQRootBD* vqObjectAsBlockDiagram(VQSVQZObjectBase* obj) {
    return obj && obj->getObjectTypeId() == VQ_OBJTYPE_MODEL ? static_cast<VQRootBD*>(obj) : nullptr;
}
const VQRootBD* vqObjectAsBlockDiagram(const VQSVQZObjectBase* obj) {
    return obj && obj->getObjectTypeId() == VQ_OBJTYPE_MODEL ? static_cast<const VQRootBD*>(obj) : nullptr;
}
VQBlock* vqObjectAsBlock(VQSVQZObjectBase* obj) {
    return obj && obj->getObjectTypeId() == VQ_OBJTYPE_BLOCK ? static_cast<VQBlock*>(obj) : nullptr;
}
const VQBlock* vqObjectAsBlock(const VQSVQZObjectBase* obj) {
    return obj && obj->getObjectTypeId() == VQ_OBJTYPE_BLOCK ? static_cast<const VQBlock*>(obj) : nullptr;
}

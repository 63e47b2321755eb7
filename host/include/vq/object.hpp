// Common base of the host's diagrams and blocks, with their type ids and casts.
#pragma once

class VQRootBD;
class VQBlock;
class vqGraph;
class vqPort;
struct wqArray_tag;

// Type ids the host reports through the common base.
enum VQObjectTypeId : int { VQ_OBJTYPE_MODEL = 7, VQ_OBJTYPE_BLOCK = 9 };

class VQSVQZObjectBase {
public:
    virtual ~VQSVQZObjectBase() = default;
    virtual int getObjectTypeId() const = 0;
};

// Casts of the common base; each answers null for an object of the other type.
VQRootBD* vqObjectAsBlockDiagram(VQSVQZObjectBase* obj);
const VQRootBD* vqObjectAsBlockDiagram(const VQSVQZObjectBase* obj);
VQBlock* vqObjectAsBlock(VQSVQZObjectBase* obj);
const VQBlock* vqObjectAsBlock(const VQSVQZObjectBase* obj);

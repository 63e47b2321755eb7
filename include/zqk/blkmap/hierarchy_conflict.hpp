// Whether a model reference breaks the separation between a design model and the context models
// opened from its context blocks.
#pragma once

class VQRootBD;
class vqsvDiagnosticImpl;

namespace zqk::blkmap::sharedutils {

// Asked by the host before referencingModel takes referencedModel as a referenced model. A
// conflict is a new diagnostic of the catalog "Vornix:ZqkBlkMap" that the caller owns; null when
// the reference is allowed:
//   "DesignReferringCtxMdlAsRefMdl"        a design references one of its context models;
//   "CtxMdlReferringDesignAsRefMdl"        a context model references its design;
//   "CtxMdlReferringAnotherCtxMdlAsRefMdl" a context model references another of its design;
//   "DesignAndCtxMdlShareRefMdl"           a context model references a model that its design
//                                          compiles as the top model;
//   "TwoCtxMdlsShareRefMdl"                as above, the top model another context model of the
//                                          same design.
// The cases are tried in this order. A model's design is the model holding its active context
// block; a context block that lies in no model leads to no design, which matches no model (not
// even another missing design) and names as the empty text. A null model is a standalone model
// without a compiled diagram.
vqsvDiagnosticImpl* checkForBlkMapHierarchyConflict(const VQRootBD* referencedModel,
                                                    const VQRootBD* referencingModel);

}  // namespace zqk::blkmap::sharedutils

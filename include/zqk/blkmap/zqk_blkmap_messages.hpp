// Message identifiers of the catalog "Vornix:ZqkBlkMap" that have a class of their own: each
// constructor fills the catalog, the key (the class name) and exactly its arguments, in order, as
// UTF-16 texts. They add no state to mirel_core::BaseMsgID, so a copy of the base loses nothing.
#pragma once

#include <string>

#include "vq/message.hpp"
#include "vq/string.hpp"

namespace Vornix::ZqkBlkMap {

// Two context models of one design may not reference each other.
class CtxMdlReferringAnotherCtxMdlAsRefMdl : public mirel_core::BaseMsgID {
public:
    CtxMdlReferringAnotherCtxMdlAsRefMdl(const vqsvString& referencingModel,
                                         const vqsvString& referencedModel, const vqsvString& design,
                                         const std::u16string& referencingContextType,
                                         const std::u16string& referencedContextType);
};

// Two context models of one design, one of them the top model of a compilation, may not share a
// referenced model.
class TwoCtxMdlsShareRefMdl : public mirel_core::BaseMsgID {
public:
    TwoCtxMdlsShareRefMdl(const vqsvString& referencingModel, const vqsvString& topModel,
                          const vqsvString& design, const vqsvString& referencedModel,
                          const std::u16string& referencingContextType, const std::u16string& topContextType);
};

}  // namespace Vornix::ZqkBlkMap

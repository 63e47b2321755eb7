/*
 * Builds two catalog messages about context models and the models they reference. Each constructor
 * selects the catalog and key, declares the argument count, then fills the arguments by position.
 * Model and design names are converted with ustr(), while the context type texts arrive as UTF-16
 * strings and are passed on unchanged.
 */
#include "zqk/blkmap/zqk_blkmap_messages.hpp"

#include "zqk/blkmap/shared_constants.hpp"

namespace Vornix::ZqkBlkMap {

CtxMdlReferringAnotherCtxMdlAsRefMdl::CtxMdlReferringAnotherCtxMdlAsRefMdl(
    const vqsvString& referencingModel, const vqsvString& referencedModel, const vqsvString& design,
    const std::u16string& referencingContextType, const std::u16string& referencedContextType) {
    setCatalog(zqk::blkmap::sharedutils::kBlkMapMessageCatalog);
    setKey("CtxMdlReferringAnotherCtxMdlAsRefMdl");
    // Must agree with the setArg calls below, which use the zero-based indexes 0 to 4.
    setNumArgs(5);
    setArg(0, referencingModel.ustr());
    setArg(1, referencedModel.ustr());
    setArg(2, design.ustr());
    setArg(3, referencingContextType);
    setArg(4, referencedContextType);
}

TwoCtxMdlsShareRefMdl::TwoCtxMdlsShareRefMdl(const vqsvString& referencingModel, const vqsvString& topModel,
                                             const vqsvString& design, const vqsvString& referencedModel,
                                             const std::u16string& referencingContextType,
                                             const std::u16string& topContextType) {
    setCatalog(zqk::blkmap::sharedutils::kBlkMapMessageCatalog);
    setKey("TwoCtxMdlsShareRefMdl");
    setNumArgs(6);
    setArg(0, referencingModel.ustr());
    setArg(1, topModel.ustr());
    setArg(2, design.ustr());
    // The referenced model comes after the design here, at index 3, whereas the message above has
    // it at 1; positions cannot be carried over between the two.
    setArg(3, referencedModel.ustr());
    setArg(4, referencingContextType);
    setArg(5, topContextType);
}

}  // namespace Vornix::ZqkBlkMap

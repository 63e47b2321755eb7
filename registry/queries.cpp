// Queries and mapping updates. Not built yet: every operation fails loudly until it is.
#include "registry/blkmap_manager_impl.hpp"
#include "registry/not_implemented.hpp"
#include "zqk/blkmap/mappable_object.hpp"

namespace zqk::blkmap {

std::vector<MappingContext*> BlkMapManagerImpl::getContextsReferencingModel(const vqsvString&,
                                                                            MappingContextFilter, bool,
                                                                            bool) {
    failNotImplemented("getContextsReferencingModel");
}
std::vector<MappingContext*> BlkMapManagerImpl::getContextBlksInBD(const VQRootBD*, MappingContextFilter,
                                                                   bool, bool) {
    failNotImplemented("getContextBlksInBD");
}
std::vector<MappingBlock*> BlkMapManagerImpl::getMappingBlksInBD(const VQRootBD*, MappingBlockFilter, bool,
                                                                 bool) {
    failNotImplemented("getMappingBlksInBD");
}
std::vector<MappingBlock*> BlkMapManagerImpl::getMappingBlksMappedToElement(ElementType, const std::string&,
                                                                            const std::string&,
                                                                            MappingBlockFilter, bool, bool) {
    failNotImplemented("getMappingBlksMappedToElement");
}
std::vector<VQBlock*> BlkMapManagerImpl::getMappingVQBlocksMappedToElement(ElementType, const std::string&,
                                                                           const std::string&,
                                                                           MappingBlockFilter, bool, bool) {
    failNotImplemented("getMappingVQBlocksMappedToElement");
}
unsigned BlkMapManagerImpl::mappingBlkExistsForElement(ElementType, const std::string&, const std::string&,
                                                       MappingBlockFilter, bool, bool) {
    failNotImplemented("mappingBlkExistsForElement");
}
unsigned BlkMapManagerImpl::mappingBlkExistsForElementInCtx(const VQBlock*, ElementType, const std::string&,
                                                            const std::string&, MappingBlockFilter, bool,
                                                            bool) {
    failNotImplemented("mappingBlkExistsForElementInCtx");
}
unsigned BlkMapManagerImpl::mappingBlkExistsForHierElement(const std::string&, MappingBlockFilter, bool,
                                                           bool) {
    failNotImplemented("mappingBlkExistsForHierElement");
}
unsigned BlkMapManagerImpl::mappingBlkExistsForHierElementInCtx(const std::string&, const VQBlock*,
                                                                MappingBlockFilter, bool, bool) {
    failNotImplemented("mappingBlkExistsForHierElementInCtx");
}
std::vector<std::pair<MappingContext*, MappingBlock*>> BlkMapManagerImpl::getCtxAndBlkPairsForHierElement(
    ElementType, const std::string&, const std::string&, MappingContextFilter, MappingBlockFilter, bool,
    bool) {
    failNotImplemented("getCtxAndBlkPairsForHierElement");
}
std::vector<std::pair<MappingBlock*, std::unique_ptr<MappableObject>>>
BlkMapManagerImpl::getMapBlkAndObjPairsForCtxBlk(VQBlock*, bool, bool) {
    failNotImplemented("getMapBlkAndObjPairsForCtxBlk");
}
std::unique_ptr<MappableObject> BlkMapManagerImpl::getMapObjForMappingCtxAndBlk(VQBlock*,
                                                                                const std::string&) {
    failNotImplemented("getMapObjForMappingCtxAndBlk");
}
std::unique_ptr<MappableObject> BlkMapManagerImpl::getMapObjFromMapBlkWithContext(const VQBlock*) {
    failNotImplemented("getMapObjFromMapBlkWithContext");
}
void BlkMapManagerImpl::setMappableObjForCtxAndBlkPair(VQBlock*, const std::string&, MappableObject* obj,
                                                       bool) {
    // The registry takes obj over, so it is not left behind when the operation refuses.
    delete obj;
    failNotImplemented("setMappableObjForCtxAndBlkPair");
}

}  // namespace zqk::blkmap

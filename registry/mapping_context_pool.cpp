#include "registry/mapping_context_pool.hpp"

#include "zqk/blkmap/hier_element.hpp"

namespace zqk::blkmap {

void MappingContextPool::insertMappingContext(const Record& record) { records_.insert(record); }

MappingContextPool::Record MappingContextPool::createMappingContext(VQBlock* block, MappingContextType type) {
    Record record = std::make_shared<MappingContext>(block, type);
    record->weakPtrCache = record;
    insertMappingContext(record);
    return record;
}

MappingContextPool::Record MappingContextPool::findMappingContextByBlock(const VQBlock* block) const {
    auto& byBlock = records_.get<ByBlock>();
    auto it = byBlock.find(const_cast<VQBlock*>(block));
    return it == byBlock.end() ? Record() : *it;
}

MappingContextPool::Range<MappingContextPool::ByBlock> MappingContextPool::byBlock(
    const VQBlock* block) const {
    auto range = records_.get<ByBlock>().equal_range(const_cast<VQBlock*>(block));
    return {range.first, range.second};
}

MappingContextPool::Range<MappingContextPool::ByMdlName> MappingContextPool::byMdlName(
    const vqsvString& mdlName) const {
    auto range = records_.get<ByMdlName>().equal_range(mdlName);
    return {range.first, range.second};
}

MappingContextPool::Range<MappingContextPool::ByRootGraph> MappingContextPool::byRootGraph(
    const vqGraph* rootGraph) const {
    auto range = records_.get<ByRootGraph>().equal_range(const_cast<vqGraph*>(rootGraph));
    return {range.first, range.second};
}

MappingContextPool::Range<MappingContextPool::ByHierElementStr> MappingContextPool::byHierElementStr(
    const std::string& hierElementStr) const {
    auto range = records_.get<ByHierElementStr>().equal_range(hierElementStr);
    return {range.first, range.second};
}

MappingContextPool::Range<MappingContextPool::ByCtxMdlName> MappingContextPool::byCtxMdlName(
    const vqsvString& ctxMdlName) const {
    auto range = records_.get<ByCtxMdlName>().equal_range(ctxMdlName);
    return {range.first, range.second};
}

MappingContextPool::Container::iterator MappingContextPool::locate(const MappingContext* record) {
    if (!record) return records_.end();
    // Found among the records of its block, which are few. Records bound to no block (every row of
    // a table whose model is not loaded) are many, so those are found among the records of their
    // element instead.
    if (record->ctxVQBlk) {
        auto range = records_.get<ByBlock>().equal_range(record->ctxVQBlk);
        for (auto it = range.first; it != range.second; ++it)
            if (it->get() == record) return records_.project<0>(it);
        return records_.end();
    }
    auto range = records_.get<ByHierElementStr>().equal_range(record->getHierElementStr());
    for (auto it = range.first; it != range.second; ++it)
        if (it->get() == record) return records_.project<0>(it);
    return records_.end();
}

bool MappingContextPool::erase(const MappingContext* record) {
    auto it = locate(record);
    if (it == records_.end()) return false;
    // Held past the erase, so the record dies (and erases its entries) with the pool consistent.
    Record keep = *it;
    records_.erase(it);
    return true;
}

void MappingContextPool::clear() {
    // Swapped out first: the records die with the pool already empty.
    Container dropped;
    dropped.swap(records_);
}

}  // namespace zqk::blkmap

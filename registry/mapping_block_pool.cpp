#include "registry/mapping_block_pool.hpp"

#include "zqk/blkmap/hier_element.hpp"

namespace zqk::blkmap {

void MappingBlockPool::insertMappingBlock(const Record& record) { records_.insert(record); }

MappingBlockPool::Record MappingBlockPool::createMappingBlock(VQBlock* block, MappingBlockType type) {
    Record record = std::make_shared<MappingBlock>(block, type);
    record->weakPtrCache = record;
    insertMappingBlock(record);
    return record;
}

MappingBlockPool::Record MappingBlockPool::findMappingBlockByBlock(const VQBlock* block) const {
    auto& byBlock = records_.get<ByBlock>();
    auto it = byBlock.find(const_cast<VQBlock*>(block));
    return it == byBlock.end() ? Record() : *it;
}

MappingBlockPool::Range<MappingBlockPool::ByBlock> MappingBlockPool::byBlock(const VQBlock* block) const {
    auto range = records_.get<ByBlock>().equal_range(const_cast<VQBlock*>(block));
    return {range.first, range.second};
}

MappingBlockPool::Range<MappingBlockPool::ByMdlName> MappingBlockPool::byMdlName(
    const vqsvString& mdlName) const {
    auto range = records_.get<ByMdlName>().equal_range(mdlName);
    return {range.first, range.second};
}

MappingBlockPool::Range<MappingBlockPool::ByRootGraph> MappingBlockPool::byRootGraph(
    const vqGraph* rootGraph) const {
    auto range = records_.get<ByRootGraph>().equal_range(const_cast<vqGraph*>(rootGraph));
    return {range.first, range.second};
}

MappingBlockPool::Range<MappingBlockPool::ByHierElementStr> MappingBlockPool::byHierElementStr(
    const std::string& hierElementStr) const {
    auto range = records_.get<ByHierElementStr>().equal_range(hierElementStr);
    return {range.first, range.second};
}

MappingBlockPool::Container::iterator MappingBlockPool::locate(const MappingBlock* record) {
    if (!record) return records_.end();
    // Found among the records of its block, which are few. Records bound to no block (every row of
    // a table whose model is not loaded) are many, so those are found among the records of their
    // element instead.
    if (record->mapVQBlk) {
        auto range = records_.get<ByBlock>().equal_range(record->mapVQBlk);
        for (auto it = range.first; it != range.second; ++it)
            if (it->get() == record) return records_.project<0>(it);
        return records_.end();
    }
    auto range = records_.get<ByHierElementStr>().equal_range(record->getHierElementStr());
    for (auto it = range.first; it != range.second; ++it)
        if (it->get() == record) return records_.project<0>(it);
    return records_.end();
}

bool MappingBlockPool::erase(const MappingBlock* record) {
    auto it = locate(record);
    if (it == records_.end()) return false;
    // Held past the erase, so the record dies (and erases its entries) with the pool consistent.
    Record keep = *it;
    records_.erase(it);
    return true;
}

void MappingBlockPool::clear() {
    // Swapped out first: the records die with the pool already empty.
    Container dropped;
    dropped.swap(records_);
}

}  // namespace zqk::blkmap

// The mapping-context pool: owns the context records and finds them by block,
// model name, root graph, context model name and element string. Several
// records may share any key, also one block.
#pragma once

#include <boost/functional/hash.hpp>
#include <boost/multi_index/hashed_index.hpp>
#include <boost/multi_index/mem_fun.hpp>
#include <boost/multi_index/member.hpp>
#include <boost/multi_index/tag.hpp>
#include <boost/multi_index_container.hpp>
#include <boost/range/iterator_range.hpp>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "zqk/blkmap/mapping_context.hpp"

namespace zqk::blkmap {

class MappingContextPool {
public:
    struct ByBlock {};
    struct ByMdlName {};
    struct ByRootGraph {};
    struct ByCtxMdlName {};
    struct ByHierElementStr {};

    using Record = std::shared_ptr<MappingContext>;
    using Container = boost::multi_index_container<
        Record, boost::multi_index::indexed_by<
                    boost::multi_index::hashed_non_unique<
                        boost::multi_index::tag<ByBlock>,
                        boost::multi_index::member<MappingContext, VQBlock*, &MappingContext::ctxVQBlk>>,
                    boost::multi_index::hashed_non_unique<
                        boost::multi_index::tag<ByMdlName>,
                        boost::multi_index::member<MappingContext, vqsvString, &MappingContext::mdlName>,
                        boost::hash<vqsvString>>,
                    boost::multi_index::hashed_non_unique<
                        boost::multi_index::tag<ByRootGraph>,
                        boost::multi_index::member<MappingContext, vqGraph*, &MappingContext::rootGraph>>,
                    boost::multi_index::hashed_non_unique<
                        boost::multi_index::tag<ByCtxMdlName>,
                        boost::multi_index::member<MappingContext, vqsvString, &MappingContext::ctxMdlName>,
                        boost::hash<vqsvString>>,
                    boost::multi_index::hashed_non_unique<
                        boost::multi_index::tag<ByHierElementStr>,
                        boost::multi_index::const_mem_fun<MappingContext, std::string,
                                                          &MappingContext::getHierElementStr>>>>;
    template <class Tag>
    using Range = boost::iterator_range<typename Container::index<Tag>::type::const_iterator>;

    MappingContextPool() = default;
    MappingContextPool(const MappingContextPool&) = delete;
    MappingContextPool& operator=(const MappingContextPool&) = delete;

    // Files the record under its keys; always succeeds.
    void insertMappingContext(const Record& record);
    // Makes the record for a live context block (one allocation with its control block), points
    // its weak self pointer at it, pools and answers it.
    Record createMappingContext(VQBlock* block, MappingContextType type);
    // The first record whose ctxVQBlk is the block; empty when none.
    Record findMappingContextByBlock(const VQBlock* block) const;

    Range<ByBlock> byBlock(const VQBlock* block) const;
    Range<ByMdlName> byMdlName(const vqsvString& mdlName) const;
    Range<ByRootGraph> byRootGraph(const vqGraph* rootGraph) const;
    Range<ByCtxMdlName> byCtxMdlName(const vqsvString& ctxMdlName) const;
    Range<ByHierElementStr> byHierElementStr(const std::string& hierElementStr) const;

    // Applies change to the record and files it again under its new keys. A record that is not
    // pooled is changed all the same; answers whether it was pooled. A change that leaves every key
    // as it was (a flag) costs no re-filing, which would walk every record sharing a key.
    template <class F>
    bool modify(MappingContext* record, F&& change);
    // The same for every pooled record, in the pool's order as it stood before the walk, so each
    // record is changed exactly once.
    template <class F>
    void modifyEach(F&& change);

    // Dropping the pool's share destroys a record that nothing else holds; its destructor erases
    // its entries. erase answers whether the record was pooled.
    bool erase(const MappingContext* record);
    void clear();

    // All records, in the order of the first index (hash order).
    const Container& records() const { return records_; }
    std::size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }

private:
    // What the record is filed under. Elements never change their string, so the element's
    // identity stands for its string.
    struct Keys {
        const VQBlock* block;
        const std::u16string* mdlName;
        const vqGraph* rootGraph;
        const std::u16string* ctxMdlName;
        const HierElement* element;
        bool operator==(const Keys& o) const {
            return block == o.block && mdlName == o.mdlName && rootGraph == o.rootGraph &&
                   ctxMdlName == o.ctxMdlName && element == o.element;
        }
    };
    static Keys keysOf(const MappingContext& r) {
        return {r.ctxVQBlk, r.mdlName.rep(), r.rootGraph, r.ctxMdlName.rep(), r.hierElement.get()};
    }
    Container::iterator locate(const MappingContext* record);
    // Applies change; whether a key changed.
    template <class F>
    static bool changeKeys(MappingContext& record, F& change);

    Container records_;
};

template <class F>
bool MappingContextPool::modify(MappingContext* record, F&& change) {
    auto it = locate(record);
    if (it == records_.end()) {
        change(*record);
        return false;
    }
    // The indices unlink a node by position, not by key, so filing after the change is sound.
    if (changeKeys(*record, change)) records_.modify(it, [](Record&) {});
    return true;
}

template <class F>
bool MappingContextPool::changeKeys(MappingContext& record, F& change) {
    // Held through the comparison: were the old element to die in the change, a new one could be
    // made at its address and pass for it.
    const std::shared_ptr<const HierElement> held = record.hierElement;
    const Keys before = keysOf(record);
    change(record);
    return !(keysOf(record) == before);
}

template <class F>
void MappingContextPool::modifyEach(F&& change) {
    // Each record is re-filed right after its own change, while every other one is still filed
    // where its keys say: re-filing one record among several stale ones breaks the hashed groups.
    // A re-filed record may move ahead in the order, so from the first re-filing on the walk goes
    // over the positions that were still ahead of it.
    for (auto it = records_.begin(); it != records_.end(); ++it) {
        if (!changeKeys(**it, change)) continue;
        std::vector<Container::iterator> ahead;
        for (auto next = std::next(it); next != records_.end(); ++next) ahead.push_back(next);
        records_.modify(it, [](Record&) {});
        for (auto next : ahead)
            if (changeKeys(**next, change)) records_.modify(next, [](Record&) {});
        return;
    }
}

}  // namespace zqk::blkmap

// The mapping-block pool: owns the mapping-block records and finds them by
// block, model name, root graph and element string. Several records may share
// any key, also one block.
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

#include "zqk/blkmap/mapping_block.hpp"

namespace zqk::blkmap {

class MappingBlockPool {
public:
    struct ByBlock {};
    struct ByMdlName {};
    struct ByRootGraph {};
    struct ByHierElementStr {};

    using Record = std::shared_ptr<MappingBlock>;
    using Container = boost::multi_index_container<
        Record, boost::multi_index::indexed_by<
                    boost::multi_index::hashed_non_unique<
                        boost::multi_index::tag<ByBlock>,
                        boost::multi_index::member<MappingBlock, VQBlock*, &MappingBlock::mapVQBlk>>,
                    boost::multi_index::hashed_non_unique<
                        boost::multi_index::tag<ByMdlName>,
                        boost::multi_index::member<MappingBlock, vqsvString, &MappingBlock::mdlName>,
                        boost::hash<vqsvString>>,
                    boost::multi_index::hashed_non_unique<
                        boost::multi_index::tag<ByRootGraph>,
                        boost::multi_index::member<MappingBlock, vqGraph*, &MappingBlock::rootGraph>>,
                    boost::multi_index::hashed_non_unique<
                        boost::multi_index::tag<ByHierElementStr>,
                        boost::multi_index::const_mem_fun<MappingBlock, std::string,
                                                          &MappingBlock::getHierElementStr>>>>;
    template <class Tag>
    using Range = boost::iterator_range<typename Container::index<Tag>::type::const_iterator>;

    MappingBlockPool() = default;
    MappingBlockPool(const MappingBlockPool&) = delete;
    MappingBlockPool& operator=(const MappingBlockPool&) = delete;

    // Files the record under its keys; always succeeds.
    void insertMappingBlock(const Record& record);
    // Makes the record for a live block (one allocation with its control block), points its weak
    // self pointer at it, pools and answers it.
    Record createMappingBlock(VQBlock* block, MappingBlockType type);
    // The first record whose mapVQBlk is the block; empty when none.
    Record findMappingBlockByBlock(const VQBlock* block) const;

    Range<ByBlock> byBlock(const VQBlock* block) const;
    Range<ByMdlName> byMdlName(const vqsvString& mdlName) const;
    Range<ByRootGraph> byRootGraph(const vqGraph* rootGraph) const;
    Range<ByHierElementStr> byHierElementStr(const std::string& hierElementStr) const;

    // Applies change to the record and files it again under its new keys. A record that is not
    // pooled is changed all the same; answers whether it was pooled. A change that leaves every key
    // as it was (a flag) costs no re-filing, which would walk every record sharing a key.
    template <class F>
    bool modify(MappingBlock* record, F&& change);

    // Dropping the pool's share destroys a record that nothing else holds; its destructor erases
    // its entries. erase answers whether the record was pooled.
    bool erase(const MappingBlock* record);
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
        const HierElement* element;
        bool operator==(const Keys& o) const {
            return block == o.block && mdlName == o.mdlName && rootGraph == o.rootGraph &&
                   element == o.element;
        }
    };
    static Keys keysOf(const MappingBlock& r) {
        return {r.mapVQBlk, r.mdlName.rep(), r.rootGraph, r.hierElement.get()};
    }
    Container::iterator locate(const MappingBlock* record);

    Container records_;
};

template <class F>
bool MappingBlockPool::modify(MappingBlock* record, F&& change) {
    auto it = locate(record);
    if (it == records_.end()) {
        change(*record);
        return false;
    }
    // Held through the comparison: were the old element to die in the change, a new one could be
    // made at its address and pass for it.
    const std::shared_ptr<const HierElement> held = record->hierElement;
    const Keys before = keysOf(*record);
    change(*record);
    // The indices unlink a node by position, not by key, so filing after the change is sound.
    if (!(keysOf(*record) == before)) records_.modify(it, [](Record&) {});
    return true;
}

}  // namespace zqk::blkmap

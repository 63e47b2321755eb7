// Memory each kept item costs, read from the allocator: pooled elements, block nodes, mapping-block
// records and entries. Each benchmark builds its items once, holders reserved beforehand, and
// divides the heap's growth by their count:
//   bytes_per_item   glibc's bytes in use (chunk sizes: the allocator's overhead counts)
//   allocs_per_item  operator new calls still live
// The time column is the building time and is not what these benchmarks are for.
//
// Element shapes, 100,000 block elements each, nodes shared as in a real model:
//   Shape  "top:A:B|ref:C": 100 model-reference blocks (10 subsystems of 10) in "top", all naming
//          the model "ref", and 1,000 blocks in "ref", one element per pair (1,112 nodes in all).
//   Deep   "top:A:B|r1:3:4|r2:5:6|ref:7:C": the same pairs three model references deeper
//          (12 nodes per element, 1,120 in all).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/heap_counters.hpp"
#include "registry/blkmap_manager_impl.hpp"
#include "vq/builder.hpp"
#include "vq/graph.hpp"
#include "zqk/blkmap/blkmap_manager.hpp"
#include "zqk/blkmap/hier_block.hpp"
#include "zqk/blkmap/map_blk_tag.hpp"
#include "zqk/blkmap/mapping_block.hpp"
#include "zqk/blkmap/mapping_context.hpp"

namespace {

using namespace zqk::blkmap;

BlkMapManagerImpl& impl() { return *BlkMapManager::getInstance()->getImpl(); }

constexpr int kElements = 100000;
constexpr int kLeaves = 1000;  // blocks of "ref"; kElements / kLeaves model-reference blocks
constexpr int kRecords = 10000;

// The model-reference block and the block inside "ref" of element i.
std::string refBlockOf(int i) {
    const int ref = i / kLeaves;
    return "top:" + std::to_string(2 + ref / 10) + ":" + std::to_string(2 + ref % 10);
}
std::string leafOf(int i) { return std::to_string(1 + i % kLeaves); }

std::string shapePath(int i) { return refBlockOf(i) + "|ref:" + leafOf(i); }
std::string deepPath(int i) { return refBlockOf(i) + "|r1:3:4|r2:5:6|ref:7:" + leafOf(i); }

void report(benchmark::State& state, const bench::HeapCounters& grown, int items) {
    state.counters["bytes_per_item"] = static_cast<double>(grown.inUseBytes) / items;
    state.counters["allocs_per_item"] = static_cast<double>(grown.liveAllocations) / items;
}

// Builds the items with make (into a reserved holder), reports what they cost, then lets them go.
template <class Item, class Make>
void measure(benchmark::State& state, int items, Make make) {
    for (auto _ : state) {
        std::vector<Item> held;
        held.reserve(items);
        const bench::HeapCounters before = bench::readHeapCounters();
        for (int i = 0; i < items; ++i) held.push_back(make(i));
        report(state, bench::readHeapCounters() - before, items);
    }
}

void BM_BytesPerElement_Shape(benchmark::State& state) {
    const std::vector<std::string> paths = [] {
        std::vector<std::string> p;
        for (int i = 0; i < kElements; ++i) p.push_back(shapePath(i));
        return p;
    }();
    measure<std::shared_ptr<HierElement>>(state, kElements,
                                          [&](int i) { return HierBlock::getOrCreateHierBlock(paths[i]); });
}
BENCHMARK(BM_BytesPerElement_Shape)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_BytesPerElement_Deep(benchmark::State& state) {
    const std::vector<std::string> paths = [] {
        std::vector<std::string> p;
        for (int i = 0; i < kElements; ++i) p.push_back(deepPath(i));
        return p;
    }();
    measure<std::shared_ptr<HierElement>>(state, kElements,
                                          [&](int i) { return HierBlock::getOrCreateHierBlock(paths[i]); });
}
BENCHMARK(BM_BytesPerElement_Deep)->Iterations(1)->Unit(benchmark::kMillisecond);

// Nodes that no element holds, "top:A:B" over 100 x 1,000 blocks: the node, its pool entry and
// its string.
void BM_BytesPerBlockNode(benchmark::State& state) {
    const std::vector<std::string> strs = [] {
        std::vector<std::string> s;
        for (int i = 0; i < kElements; ++i)
            s.push_back("top:" + std::to_string(1 + i / kLeaves) + ":" + leafOf(i));
        return s;
    }();
    measure<std::shared_ptr<BlockNode>>(
        state, kElements, [&](int i) { return BlkMapManager::getInstance()->getOrCreateBlockNode(strs[i]); });
}
BENCHMARK(BM_BytesPerBlockNode)->Iterations(1)->Unit(benchmark::kMillisecond);

// Observer ports of a context model, made before the measurement; one context block in a design model.
struct PortBlocks {
    VQBlock* ctxBlock = nullptr;
    std::vector<VQBlock*> ports;

    PortBlocks() {
        vqhost::resetHost();
        VQRootBD& top = vqhost::newModel("top");
        VQRootBD& ctxMdl = vqhost::newModel("ctxModel");
        ctxBlock = &vqhost::addBlock(top.getRootGraph(), VQ_BLOCKTYPE_PLUGIN, "ObserverReference", "obs");
        vqhost::setParam(*ctxBlock, "ObserverModelName", "ctxModel");
        for (int i = 0; i < kRecords; ++i)
            ports.push_back(&vqhost::addBlock(ctxMdl.getRootGraph(), VQ_BLOCKTYPE_PLUGIN, "ObserverPort",
                                              "p" + std::to_string(i)));
        // The host indexes the model's QIDs on the first look-up after additions: not the records' cost.
        impl().mappingBlockPool.createMappingBlock(ports.front(), MappingBlockObserverPort);
        impl().mappingBlockPool.clear();
    }
    ~PortBlocks() {
        BlkMapManager::getInstance()->clearMaps();
        impl().entryTable.clear();
        vqhost::resetHost();
    }
};

// A record of a live observer port: the record, its pool entry, its tag from the sibling library,
// its element "BLK|ctxModel:N" and that element's own block node.
void BM_BytesPerMappingBlockRecord(benchmark::State& state) {
    PortBlocks blocks;
    measure<std::shared_ptr<MappingBlock>>(state, kRecords, [&](int i) {
        return impl().mappingBlockPool.createMappingBlock(blocks.ports[i], MappingBlockObserverPort);
    });
}
BENCHMARK(BM_BytesPerMappingBlockRecord)->Iterations(1)->Unit(benchmark::kMillisecond);

// An entry of one context and one record: the entry in the table's three indices, its default
// mappable object from the block tag and the saved snapshot of it.
void BM_BytesPerEntry(benchmark::State& state) {
    PortBlocks blocks;
    auto ctx = impl().mappingContextPool.createMappingContext(blocks.ctxBlock, MappingContextObserver);
    std::vector<std::shared_ptr<MappingBlock>> records;
    for (VQBlock* port : blocks.ports)
        records.push_back(impl().mappingBlockPool.createMappingBlock(port, MappingBlockObserverPort));
    if (!ctx->tag || !records.front()->tag) return state.SkipWithError("sibling core library not found");
    measure<const BlkMapEntry*>(state, kRecords, [&](int i) {
        BlkMapEntry e(ctx, records[i], records[i]->tag->createDefaultMappableObject());
        return impl().entryTable.insertEntry(&e);
    });
}
BENCHMARK(BM_BytesPerEntry)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

// Cost of the registry's containers as they grow: inserting entries, finding
// them by record pair and by entry ID, flagging every context dialog for a
// refresh and changing records of stored rows, for 10 to 100,000 records. Each benchmark reports its
// complexity fit over the sizes (the "_BigO" and "_RMS" rows) and the cost per entry or record
// (items_per_second).
//
// The records are real: blocks of a stand-in host model, tags from the sibling
// core library beside the plug-in.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "registry/blkmap_manager_impl.hpp"
#include "vq/builder.hpp"
#include "vq/graph.hpp"
#include "zqk/blkmap/blkmap_manager.hpp"
#include "zqk/blkmap/hier_block.hpp"
#include "zqk/blkmap/hier_element_object.hpp"
#include "zqk/blkmap/map_blk_tag.hpp"
#include "zqk/blkmap/mapping_block.hpp"
#include "zqk/blkmap/mapping_context.hpp"

namespace {

using namespace zqk::blkmap;

BlkMapManagerImpl& impl() { return *BlkMapManager::getInstance()->getImpl(); }

// n mapping-block records in a context model and ctxCount context records in a design model.
struct Records {
    std::vector<std::shared_ptr<MappingContext>> contexts;
    std::vector<std::shared_ptr<MappingBlock>> blocks;

    Records(int ctxCount, int blkCount) {
        vqhost::resetHost();
        VQRootBD& top = vqhost::newModel("top");
        VQRootBD& ctxMdl = vqhost::newModel("ctxModel");
        // All blocks first: the host indexes a model's QIDs again after each addition, so
        // alternating additions and record look-ups would measure the host's set-up instead.
        std::vector<VQBlock*> ctxBlocks, portBlocks;
        for (int i = 0; i < ctxCount; ++i) {
            VQBlock& b = vqhost::addBlock(top.getRootGraph(), VQ_BLOCKTYPE_PLUGIN, "ObserverReference",
                                          "obs" + std::to_string(i));
            vqhost::setParam(b, "ObserverModelName", "ctxModel");
            ctxBlocks.push_back(&b);
        }
        for (int i = 0; i < blkCount; ++i)
            portBlocks.push_back(&vqhost::addBlock(ctxMdl.getRootGraph(), VQ_BLOCKTYPE_PLUGIN, "ObserverPort",
                                                   "p" + std::to_string(i)));
        contexts.reserve(ctxCount);
        blocks.reserve(blkCount);
        for (VQBlock* b : ctxBlocks)
            contexts.push_back(impl().mappingContextPool.createMappingContext(b, MappingContextObserver));
        for (VQBlock* b : portBlocks)
            blocks.push_back(impl().mappingBlockPool.createMappingBlock(b, MappingBlockObserverPort));
    }
    ~Records() {
        contexts.clear();
        blocks.clear();
        BlkMapManager::getInstance()->clearMaps();
        impl().entryTable.clear();
        vqhost::resetHost();
    }
    bool haveTags() const { return !blocks.empty() && blocks.front()->tag && contexts.front()->tag; }

    void insertEntry(int ctx, int blk) {
        BlkMapEntry e(contexts[ctx], blocks[blk], blocks[blk]->tag->createDefaultMappableObject());
        impl().entryTable.insertEntry(&e);
    }
};

// Inserting one entry per mapping block, all in one context: the default object, its snapshot
// and the three index insertions.
void BM_InsertEntries(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Records records(1, n);
    if (!records.haveTags()) return state.SkipWithError("sibling core library not found");
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) records.insertEntry(0, i);
        state.PauseTiming();
        impl().entryTable.eraseEntriesOfContext(records.contexts[0]);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
}
BENCHMARK(BM_InsertEntries)->RangeMultiplier(10)->Range(10, 100000)->Complexity();

// Finding the entry of a (context, mapping block) pair in a table of n entries spread over
// 10 contexts: the ordered walk of the block's entries, here one per context.
void BM_FindEntry(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    constexpr int kContexts = 10;
    const int blkCount = n < kContexts ? 1 : n / kContexts;
    Records records(kContexts, blkCount);
    if (!records.haveTags()) return state.SkipWithError("sibling core library not found");
    for (int b = 0; b < blkCount; ++b)
        for (int c = 0; c < kContexts; ++c) records.insertEntry(c, b);
    std::mt19937 rng(7);
    std::vector<std::pair<int, int>> probes(1024);
    for (auto& p : probes) p = {static_cast<int>(rng() % kContexts), static_cast<int>(rng() % blkCount)};
    std::size_t k = 0;
    for (auto _ : state) {
        const auto& [c, b] = probes[k++ & 1023];
        benchmark::DoNotOptimize(impl().entryTable.findEntry(records.contexts[c], records.blocks[b]));
    }
    state.SetItemsProcessed(state.iterations());
    state.SetComplexityN(static_cast<std::int64_t>(impl().entryTable.size()));
}
BENCHMARK(BM_FindEntry)->RangeMultiplier(10)->Range(10, 100000)->Complexity();

// Finding an entry from a mappable object's ID in a table of n entries.
void BM_FindByEntryID(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Records records(1, n);
    if (!records.haveTags()) return state.SkipWithError("sibling core library not found");
    const std::uint32_t base = impl().entryTable.getNextEntryID();
    for (int i = 0; i < n; ++i) records.insertEntry(0, i);
    std::mt19937 rng(11);
    std::vector<std::uint32_t> probes(1024);
    for (auto& p : probes) p = base + static_cast<std::uint32_t>(rng() % n);
    std::size_t k = 0;
    for (auto _ : state) benchmark::DoNotOptimize(impl().entryTable.findByEntryID(probes[k++ & 1023]));
    state.SetItemsProcessed(state.iterations());
    state.SetComplexityN(n);
}
BENCHMARK(BM_FindByEntryID)->RangeMultiplier(10)->Range(10, 100000)->Complexity();

// One markContextDialogsForRefresh with n context records, as after every block event: the
// first marking flags them all; later ones visit only records filed or changed since, here none.
void BM_MarkContextDialogsForRefresh(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Records records(n, 1);
    if (!records.haveTags()) return state.SkipWithError("sibling core library not found");
    for (auto _ : state) impl().markContextDialogsForRefresh();
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
}
BENCHMARK(BM_MarkContextDialogsForRefresh)->RangeMultiplier(10)->Range(10, 100000)->Complexity();

// Marking n records of stored rows saved, one modify each: the rows of a table whose context
// model is not loaded, so no record is bound to a block.
void BM_ModifyUnboundRecords(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    vqhost::resetHost();
    std::vector<std::shared_ptr<MappingBlock>> records;
    records.reserve(n);
    for (int i = 0; i < n; ++i) {
        auto r = std::make_shared<MappingBlock>(
            HierBlock::getOrCreateHierBlock("closed:" + std::to_string(i)), MappingBlockObserverPort);
        r->weakPtrCache = r;
        impl().mappingBlockPool.insertMappingBlock(r);
        records.push_back(std::move(r));
    }
    for (auto _ : state)
        for (const auto& r : records)
            impl().mappingBlockPool.modify(r.get(), [](MappingBlock& b) { b.saved = true; });
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
    records.clear();
    BlkMapManager::getInstance()->clearMaps();
    vqhost::resetHost();
}
BENCHMARK(BM_ModifyUnboundRecords)->RangeMultiplier(10)->Range(10, 10000)->Complexity();

}  // namespace

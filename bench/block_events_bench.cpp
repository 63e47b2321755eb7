// Cost per block of the registry's block events at model scale: a bulk load of a model of n blocks
// (a tenth of them mapping blocks) with c contexts in the registry, the destruction of the same
// model, and the binding of stored records of one model to their blocks as it loads, against
// taking the same record out of its pool and putting it back (the least a re-filing can cost).
//
// Only one context names the loaded model; the others name models that are not loaded, so the
// cost a context adds to every block is what the c column shows.
//
// The "cold" column runs each timed pass after the caches were flushed, as a host event meets
// the registry: a model load or a rename comes once, after other work, not a thousand times in a
// row. Warm, a small model stays in the caches from one pass to the next and a large one cannot,
// so the warm column also shows the caches' sizes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "registry/blkmap_manager_impl.hpp"
#include "vq/builder.hpp"
#include "vq/diagram.hpp"
#include "vq/graph.hpp"
#include "vq/port.hpp"
#include "zqk/blkmap/blkmap_manager.hpp"
#include "zqk/blkmap/hier_block.hpp"
#include "zqk/blkmap/hier_element_object.hpp"
#include "zqk/blkmap/hier_outport.hpp"
#include "zqk/blkmap/mappable_object.hpp"
#include "zqk/blkmap/mapping_block.hpp"
#include "zqk/blkmap/mapping_context.hpp"
#include "zqk/blkmap/qid_utils.hpp"

namespace {

using namespace zqk::blkmap;

BlkMapManagerImpl& impl() { return *BlkMapManager::getInstance()->getImpl(); }

// Writes over far more memory than the caches hold, so whatever a timed pass reads comes from
// memory. Called with the timer paused.
void flushCaches() {
    static std::vector<std::uint64_t> spill(64u << 20 >> 3);
    for (std::size_t i = 0; i < spill.size(); i += 8) spill[i] += i;
    benchmark::ClobberMemory();
}

struct LoadedModel {
    VQRootBD* model = nullptr;
    VQRootBD* design = nullptr;
    std::vector<VQBlock*> ports;

    LoadedModel(int blocks, int contexts) {
        vqhost::resetHost();
        model = &vqhost::newModel("loaded");
        design = &vqhost::newModel("design");
        for (int i = 0; i < contexts; ++i) {
            VQBlock& b = vqhost::addBlock(design->getRootGraph(), VQ_BLOCKTYPE_PLUGIN, "ObserverReference",
                                          "obs" + std::to_string(i));
            vqhost::setParam(b, "ObserverModelName", i == 0 ? "loaded" : "elsewhere" + std::to_string(i));
        }
        for (int i = 0; i < blocks; ++i) {
            if (i % 10 == 0)
                ports.push_back(&vqhost::addBlock(model->getRootGraph(), VQ_BLOCKTYPE_PLUGIN, "ObserverPort",
                                                  "p" + std::to_string(i)));
            else
                vqhost::addBlock(model->getRootGraph(), 1, "Gain", "g" + std::to_string(i));
        }
        impl().addBlocksInGraph(design, design->getRootGraph(), nullptr);
    }
    ~LoadedModel() {
        BlkMapManager::getInstance()->clearMaps();
        impl().entryTable.clear();
        vqhost::resetHost();
    }
    bool haveTags() const {
        auto ctx = impl().mappingContextPool.records().empty() ? nullptr
                                                               : *impl().mappingContextPool.records().begin();
        return ctx && ctx->tag;
    }
};

// Seconds per block, printed with a unit prefix ("u" is microseconds, "n" nanoseconds).
void reportPerBlock(benchmark::State& state, int blocks) {
    state.SetItemsProcessed(state.iterations() * blocks);
    state.counters["per_block"] = benchmark::Counter(
        blocks, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Every block of the model added as a model load adds it; the records made are dropped between
// runs, so every run makes them anew.
void BM_BulkAddBlocks(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const int c = static_cast<int>(state.range(1));
    const bool cold = state.range(2) != 0;
    LoadedModel m(n, c);
    if (!m.haveTags()) return state.SkipWithError("sibling core library not found");
    for (auto _ : state) {
        benchmark::DoNotOptimize(impl().addBlocksInGraph(m.model, m.model->getRootGraph(), nullptr));
        state.PauseTiming();
        impl().mappingBlockPool.clear();
        if (cold) flushCaches();
        state.ResumeTiming();
    }
    reportPerBlock(state, n);
}

// What the host itself does in a bulk add, timed alone on the same model: the walk of its blocks,
// each block's full QID (asked once per block, and twice more per mapping block: binding and its
// record), and the look-up of each mapping block by its QID (as its node is made). The bulk add
// less this is roughly the registry's own cost per block; only roughly, since alone the host's
// calls meet the caches differently than between the registry's work.
void BM_HostCallsOfBulkAdd(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const bool cold = state.range(2) != 0;
    LoadedModel m(n, 1);
    for (auto _ : state) {
        int i = 0;
        // The walk meets the blocks in the order they were placed: every tenth is a port.
        for (VQBlock* b : vqgg::blocksOf(m.model->getRootGraph(), vqgg::IterationStyle::Direct)) {
            std::string q = sharedutils::getBlockFullQID(b);
            benchmark::DoNotOptimize(q);
            if (i++ % 10 == 0) {
                benchmark::DoNotOptimize(sharedutils::getBlockFullQID(b));
                benchmark::DoNotOptimize(sharedutils::getBlockFullQID(b));
                benchmark::DoNotOptimize(sharedutils::getBlockFromFullQID(q));
            }
        }
        if (cold) {
            state.PauseTiming();
            flushCaches();
            state.ResumeTiming();
        }
    }
    reportPerBlock(state, n);
}

// Every block of the loaded model destroyed, contents first; each run starts from the model
// added again (its records bound anew).
void BM_DestroyBlocks(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const int c = static_cast<int>(state.range(1));
    const bool cold = state.range(2) != 0;
    LoadedModel m(n, c);
    if (!m.haveTags()) return state.SkipWithError("sibling core library not found");
    impl().addBlocksInGraph(m.model, m.model->getRootGraph(), nullptr);
    for (auto _ : state) {
        benchmark::DoNotOptimize(impl().destroyBlocksInGraph(m.model, m.model->getRootGraph(), nullptr));
        state.PauseTiming();
        impl().addBlocksInGraph(m.model, m.model->getRootGraph(), nullptr);
        if (cold) flushCaches();
        state.ResumeTiming();
    }
    reportPerBlock(state, n);
}

void blockEventSizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"n", "c", "cold"});
    for (int cold : {0, 1})
        for (int n : {1000, 10000, 100000})
            for (int c : {1, 100, 1000})
                if (!cold || c == 1) b->Args({n, c, cold});
    b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_BulkAddBlocks)->Apply(blockEventSizes);
BENCHMARK(BM_HostCallsOfBulkAdd)
    ->ArgNames({"n", "c", "cold"})
    ->ArgsProduct({{1000, 10000, 100000}, {1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DestroyBlocks)->Apply(blockEventSizes);

// n stored, unbound records of one model, and the model's n ports loading: each port binds the
// record of its element string. The records are unbound again (untimed) between runs.
void BM_BindStoredRecords(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    LoadedModel m(n * 10, 1);
    if (!m.haveTags()) return state.SkipWithError("sibling core library not found");
    std::vector<std::shared_ptr<MappingBlock>> stored;
    for (VQBlock* p : m.ports) {
        auto r = std::make_shared<MappingBlock>(
            HierBlock::getOrCreateHierBlock(sharedutils::getBlockFullQID(p)), MappingBlockObserverPort);
        r->weakPtrCache = r;
        impl().mappingBlockPool.insertMappingBlock(r);
        stored.push_back(std::move(r));
    }
    auto unbindAll = [&] {
        for (VQBlock* p : m.ports) impl().removeMappingBlockVQBlock(p);
    };
    unbindAll();
    for (auto _ : state) {
        for (VQBlock* p : m.ports) impl().bindStoredMappingBlock(m.model, p);
        state.PauseTiming();
        unbindAll();
        state.ResumeTiming();
    }
    reportPerBlock(state, static_cast<int>(m.ports.size()));
}
BENCHMARK(BM_BindStoredRecords)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The baseline of a bind: the same records taken out of the pool and put back.
void BM_EraseAndReinsertRecords(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    vqhost::resetHost();
    std::vector<std::shared_ptr<MappingBlock>> stored;
    for (int i = 0; i < n; ++i) {
        auto r = std::make_shared<MappingBlock>(
            HierBlock::getOrCreateHierBlock("loaded:" + std::to_string(i)), MappingBlockObserverPort);
        r->weakPtrCache = r;
        impl().mappingBlockPool.insertMappingBlock(r);
        stored.push_back(std::move(r));
    }
    for (auto _ : state)
        for (const auto& r : stored) {
            impl().mappingBlockPool.erase(r.get());
            impl().mappingBlockPool.insertMappingBlock(r);
        }
    reportPerBlock(state, n);
    stored.clear();
    BlkMapManager::getInstance()->clearMaps();
    vqhost::resetHost();
}
BENCHMARK(BM_EraseAndReinsertRecords)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A QID space renumbered under e pooled elements, each held only by the record of a stored row:
// every element is replaced by its counterpart and every record re-keyed. Renamed there and back.
void BM_RenameQIDSpace(benchmark::State& state) {
    const int e = static_cast<int>(state.range(0));
    vqhost::resetHost();
    std::vector<std::shared_ptr<MappingBlock>> stored;
    for (int i = 0; i < e; ++i) {
        auto r = std::make_shared<MappingBlock>(
            HierBlock::getOrCreateHierBlock("closed:5:" + std::to_string(i)), MappingBlockObserverPort);
        r->weakPtrCache = r;
        impl().mappingBlockPool.insertMappingBlock(r);
        stored.push_back(std::move(r));
    }
    const bool cold = state.range(1) != 0;
    bool there = false;
    for (auto _ : state) {
        impl().blockQIDChanged(nullptr, there ? "closed:8" : "closed:5", there ? "closed:5" : "closed:8");
        there = !there;
        if (cold) {
            state.PauseTiming();
            flushCaches();
            state.ResumeTiming();
        }
    }
    reportPerBlock(state, e);
    stored.clear();
    BlkMapManager::getInstance()->clearMaps();
    vqhost::resetHost();
}
BENCHMARK(BM_RenameQIDSpace)
    ->ArgNames({"e", "cold"})
    ->Args({10, 0})
    ->ArgsProduct({{1000, 100000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// A signal renamed on the output of a subsystem with `below` pooled elements through it (blocks
// inside it held by stored records), one of whose mapping blocks maps to that output: what the
// forwarding costs against what it finds (one mapping block).
void BM_SignalRenameBelowSubsystem(benchmark::State& state) {
    const int below = static_cast<int>(state.range(0));
    LoadedModel m(10, 1);
    if (!m.haveTags()) return state.SkipWithError("sibling core library not found");
    SubsystemBlock& ss = vqhost::addSubsystem(m.model->getRootGraph(), "S");
    ss.setNumOutputPorts(1);
    const std::string q = sharedutils::getBlockFullQID(&ss);
    std::vector<std::shared_ptr<MappingBlock>> held;
    for (int i = 0; i < below; ++i) {
        auto r = std::make_shared<MappingBlock>(
            HierBlock::getOrCreateHierBlock(q + ":" + std::to_string(1000 + i)), MappingBlockObserverPort);
        r->weakPtrCache = r;
        impl().mappingBlockPool.insertMappingBlock(r);
        held.push_back(std::move(r));
    }
    impl().addBlocksInGraph(m.model, m.model->getRootGraph(), nullptr);
    auto ctx = *impl().mappingContextPool.byCtxMdlName(m.model->getName()).begin();
    auto port = impl().mappingBlockPool.findMappingBlockByBlock(m.ports.front());
    const BlkMapEntry* e = impl().entryTable.findEntry(ctx, port);
    if (!e) return state.SkipWithError("no entry to map");
    const HierElementObject mapped(static_cast<MappableObjType>(1),
                                   HierOutport::getOrCreateHierOutport(q, 0));
    delete e->MapObj;
    e->MapObj = mapped.clone(false);
    e->MapObj->setMapObjID(e->EntryID);
    const vqsvString name(u"speed"), label(u"v");
    for (auto _ : state) impl().forwardSignalChangeToTags(ss.getOutputPort(0), name, label);
    state.counters["elements_below"] = below;
}
BENCHMARK(BM_SignalRenameBelowSubsystem)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

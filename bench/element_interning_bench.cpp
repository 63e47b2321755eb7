// Cost of interning elements and building node lists, against a plain hash map
// probed with the same keys in the same run.
//
// The BM_HitRatio benchmarks time a pool hit and the plain map's hit in alternating rounds of the
// same run and print the ratio (ratio = ns / baseline_ns) and the allocations per hit:
//   ElementPool     the element pool's own look-up (the manager's get-or-create with the full string)
//   ElementFactory  HierBlock::getOrCreateHierBlock given the block node string, against the map
//                   probed with the full string
//   BlockNodePool   the manager's getOrCreateBlockNode given a full QID of that many blocks
//                   ("top:101:2:3"), against the map probed with the same node strings
// This process runs one thread, so libstdc++ copies the baseline's shared pointer without an atomic
// instruction, while a pool hit locks the element's weak self pointer with one, as it must; in a host
// with several threads both pay an atomic instruction, and the ratios would be lower.
//
// Path depth d is a path of d blocks, each inside the QID space of the one
// before, crossing a model reference after every second block
// ("top:1:2|r2:3:4|r4:5..."). Every benchmark cycles through kKeys paths of the
// same depth that differ in their first block, so probes do not all hit one
// bucket. No model is loaded: node creation pays a failing host look-up.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/heap_counters.hpp"
#include "zqk/blkmap/blkmap_manager.hpp"
#include "zqk/blkmap/hier_block.hpp"
#include "zqk/blkmap/hier_element.hpp"

namespace {

using zqk::blkmap::BlkMapManager;
using zqk::blkmap::BlockNode;
using zqk::blkmap::HierBlock;
using zqk::blkmap::HierElement;

class BenchBlockElement : public HierElement {
public:
    explicit BenchBlockElement(const std::string& blockNodeStr) : HierElement(blockNodeStr) {}
    std::string getHierElementStr() const override { return "BLK|" + blockNodeStr; }
};

// Same paths under another key: holds the nodes so that a miss of BenchBlockElement
// measures the element alone.
class BenchAnchorElement : public HierElement {
public:
    explicit BenchAnchorElement(const std::string& blockNodeStr) : HierElement(blockNodeStr) {}
    std::string getHierElementStr() const override { return "ANC|" + blockNodeStr; }
};

constexpr int kKeys = 64;
constexpr int kMaxDepth = 8;

std::string pathOfDepth(int depth, int variant) {
    std::string s = "top:" + std::to_string(100 + variant);
    for (int i = 2; i <= depth; ++i) {
        if (i % 2 == 1) s += "|r" + std::to_string(i - 1);
        s += ":" + std::to_string(i);
    }
    return s;
}

struct Keys {
    std::vector<std::string> paths;  // block node strings
    std::vector<std::string> keys;   // full strings of BenchBlockElement
};

Keys keysOfDepth(int depth) {
    Keys k;
    for (int v = 0; v < kKeys; ++v) {
        k.paths.push_back(pathOfDepth(depth, v));
        k.keys.push_back("BLK|" + k.paths.back());
    }
    return k;
}

std::shared_ptr<HierElement> getOrCreate(const std::string& key, const std::string& path) {
    return BlkMapManager::getInstance()->getOrCreateHierElement<BenchBlockElement>(key, path);
}

std::vector<std::shared_ptr<HierElement>> anchorsFor(const Keys& k) {
    std::vector<std::shared_ptr<HierElement>> anchors;
    for (const std::string& p : k.paths)
        anchors.push_back(
            BlkMapManager::getInstance()->getOrCreateHierElement<BenchAnchorElement>("ANC|" + p, p));
    return anchors;
}

void depthArgs(benchmark::internal::Benchmark* b) {
    for (int d = 1; d <= kMaxDepth; ++d) b->Arg(d);
}

// The timed part of every get-or-create benchmark: the benchmarks differ in what is held around it.
void timeGetOrCreate(benchmark::State& state, const Keys& k) {
    int i = 0;
    for (auto _ : state) {
        auto e = getOrCreate(k.keys[i], k.paths[i]);
        benchmark::DoNotOptimize(e.get());
        i = (i + 1) % kKeys;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_ElementGetOrCreateHit(benchmark::State& state) {
    const Keys k = keysOfDepth(static_cast<int>(state.range(0)));
    std::vector<std::shared_ptr<HierElement>> held;
    for (int i = 0; i < kKeys; ++i) held.push_back(getOrCreate(k.keys[i], k.paths[i]));
    timeGetOrCreate(state, k);
}
BENCHMARK(BM_ElementGetOrCreateHit)->Apply(depthArgs);

// Miss: the element is made, pooled and let go again; its nodes stay interned.
void BM_ElementGetOrCreateMissNodesInterned(benchmark::State& state) {
    const Keys k = keysOfDepth(static_cast<int>(state.range(0)));
    const auto anchors = anchorsFor(k);
    timeGetOrCreate(state, k);
}
BENCHMARK(BM_ElementGetOrCreateMissNodesInterned)->Apply(depthArgs);

// Miss with nothing interned: every node is made (and its host object looked up) and dies again.
void BM_ElementGetOrCreateMissCold(benchmark::State& state) {
    const Keys k = keysOfDepth(static_cast<int>(state.range(0)));
    timeGetOrCreate(state, k);
}
BENCHMARK(BM_ElementGetOrCreateMissCold)->Apply(depthArgs);

// Node-list building alone: an unpooled element over interned nodes.
void BM_NodeListBuild(benchmark::State& state) {
    const Keys k = keysOfDepth(static_cast<int>(state.range(0)));
    const auto anchors = anchorsFor(k);
    int i = 0;
    for (auto _ : state) {
        HierElement e(k.paths[i]);
        benchmark::DoNotOptimize(e.getBlockNodes().data());
        i = (i + 1) % kKeys;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NodeListBuild)->Apply(depthArgs);

// Baseline: the same keys in a plain map of owners.
struct Payload {
    std::string path;
};

void BM_BaselineUnorderedMapHit(benchmark::State& state) {
    const Keys k = keysOfDepth(static_cast<int>(state.range(0)));
    std::unordered_map<std::string, std::shared_ptr<Payload>> map;
    for (int i = 0; i < kKeys; ++i) map.emplace(k.keys[i], std::make_shared<Payload>(Payload{k.paths[i]}));
    int i = 0;
    for (auto _ : state) {
        auto it = map.find(k.keys[i]);
        std::shared_ptr<Payload> p = it->second;
        benchmark::DoNotOptimize(p.get());
        i = (i + 1) % kKeys;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BaselineUnorderedMapHit)->Apply(depthArgs);

void BM_BaselineUnorderedMapMiss(benchmark::State& state) {
    const Keys k = keysOfDepth(static_cast<int>(state.range(0)));
    std::unordered_map<std::string, std::shared_ptr<Payload>> map;
    int i = 0;
    for (auto _ : state) {
        auto it = map.find(k.keys[i]);
        if (it == map.end())
            it = map.emplace(k.keys[i], std::make_shared<Payload>(Payload{k.paths[i]})).first;
        benchmark::DoNotOptimize(it->second.get());
        map.erase(it);
        i = (i + 1) % kKeys;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BaselineUnorderedMapMiss)->Apply(depthArgs);

// ---- Hit against the plain map, in one run -----------------------------------------------------------

// A full QID of depth blocks in one model, the first block differing by variant.
std::string nodeStrOfDepth(int depth, int variant) {
    std::string s = "top:" + std::to_string(100 + variant);
    for (int i = 2; i <= depth; ++i) s += ":" + std::to_string(i);
    return s;
}

using Clock = std::chrono::steady_clock;

// Times rounds of kKeys * 4 probes of hit and of baseline by turns, so that both see the same
// machine state, and reports the mean time of each, their ratio and the allocations per hit.
template <class Hit, class Baseline>
void timeAgainstBaseline(benchmark::State& state, Hit hit, Baseline baseline) {
    constexpr int kRound = kKeys * 4;
    Clock::duration hitTime{}, baselineTime{};
    std::int64_t rounds = 0, allocations = 0;
    for (auto _ : state) {
        const std::int64_t allocsBefore = bench::allocationsSoFar();
        const auto t0 = Clock::now();
        for (int i = 0; i < kRound; ++i) hit(i % kKeys);
        const auto t1 = Clock::now();
        allocations += bench::allocationsSoFar() - allocsBefore;
        const auto t2 = Clock::now();
        for (int i = 0; i < kRound; ++i) baseline(i % kKeys);
        const auto t3 = Clock::now();
        hitTime += t1 - t0;
        baselineTime += t3 - t2;
        ++rounds;
    }
    const double probes = static_cast<double>(rounds) * kRound;
    const double hitNs = std::chrono::duration<double, std::nano>(hitTime).count() / probes;
    const double baselineNs = std::chrono::duration<double, std::nano>(baselineTime).count() / probes;
    state.counters["ns"] = hitNs;
    state.counters["baseline_ns"] = baselineNs;
    state.counters["ratio"] = hitNs / baselineNs;
    state.counters["allocs_per_hit"] = static_cast<double>(allocations) / probes;
}

// The plain map of owners over keys, probed as a caller holding the key would.
class BaselineMap {
public:
    explicit BaselineMap(const std::vector<std::string>& keys) : keys_(keys) {
        for (const std::string& key : keys) map_.emplace(key, std::make_shared<Payload>(Payload{key}));
    }
    void probe(int i) const {
        std::shared_ptr<Payload> p = map_.find(keys_[i])->second;
        benchmark::DoNotOptimize(p.get());
    }

private:
    const std::vector<std::string>& keys_;
    std::unordered_map<std::string, std::shared_ptr<Payload>> map_;
};

std::vector<std::shared_ptr<HierElement>> heldBlockElements(const Keys& k) {
    std::vector<std::shared_ptr<HierElement>> held;
    for (const std::string& p : k.paths) held.push_back(HierBlock::getOrCreateHierBlock(p));
    return held;
}

void BM_HitRatio_ElementPool(benchmark::State& state) {
    const Keys k = keysOfDepth(static_cast<int>(state.range(0)));
    const auto held = heldBlockElements(k);
    const BaselineMap map(k.keys);
    BlkMapManager* manager = BlkMapManager::getInstance();
    timeAgainstBaseline(
        state,
        [&](int i) {
            auto e = manager->getOrCreateHierElement<HierBlock>(k.keys[i], k.paths[i]);
            benchmark::DoNotOptimize(e.get());
        },
        [&](int i) { map.probe(i); });
}
BENCHMARK(BM_HitRatio_ElementPool)->Apply(depthArgs);

void BM_HitRatio_ElementFactory(benchmark::State& state) {
    const Keys k = keysOfDepth(static_cast<int>(state.range(0)));
    const auto held = heldBlockElements(k);
    const BaselineMap map(k.keys);
    timeAgainstBaseline(
        state,
        [&](int i) {
            auto e = HierBlock::getOrCreateHierBlock(k.paths[i]);
            benchmark::DoNotOptimize(e.get());
        },
        [&](int i) { map.probe(i); });
}
BENCHMARK(BM_HitRatio_ElementFactory)->Apply(depthArgs);

void BM_HitRatio_BlockNodePool(benchmark::State& state) {
    std::vector<std::string> strs;
    for (int v = 0; v < kKeys; ++v) strs.push_back(nodeStrOfDepth(static_cast<int>(state.range(0)), v));
    BlkMapManager* manager = BlkMapManager::getInstance();
    std::vector<std::shared_ptr<BlockNode>> held;
    for (const std::string& s : strs) held.push_back(manager->getOrCreateBlockNode(s));
    const BaselineMap map(strs);
    timeAgainstBaseline(
        state,
        [&](int i) {
            auto n = manager->getOrCreateBlockNode(strs[i]);
            benchmark::DoNotOptimize(n.get());
        },
        [&](int i) { map.probe(i); });
}
BENCHMARK(BM_HitRatio_BlockNodePool)->Apply(depthArgs);

}  // namespace

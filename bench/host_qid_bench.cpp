// Cost of the stand-in host's QID look-up while a model grows: N blocks are added to one model, and
// each is found by its full QID right after it joins, for 100 to 10,000 blocks. The flat form adds
// plain blocks to the root graph; the nested form adds them below subsystems (shared and own QID
// spaces), so the look-up index has to place them under the right prefix. Each benchmark reports
// its complexity fit over the sizes (the "_BigO" and "_RMS" rows) and the cost per block
// (items_per_second).
#include <benchmark/benchmark.h>

#include <string>

#include "vq/block.hpp"
#include "vq/builder.hpp"
#include "vq/diagram.hpp"
#include "vq/graph.hpp"
#include "vq/qid.hpp"

namespace {

constexpr int kMinBlocks = 100;
constexpr int kMaxBlocks = 10000;

// Looks b up by its full QID through the host's identifier service, as the plug-in does.
void findByFullQID(benchmark::State& state, const VQBlock& b) {
    const std::string qid = QIDServiceVQ::getQIDFullStringNoDiagnostic(&b);
    VQSVQZObjectBase* found = QIDServiceVQ::find(qid);
    if (found != &b) state.SkipWithError("a block was not found by its own QID");
    benchmark::DoNotOptimize(found);
}

void BM_AddThenFind_Flat(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        vqhost::resetHost();
        VQRootBD& top = vqhost::newModel("top");
        state.ResumeTiming();
        for (int i = 0; i < n; ++i) {
            VQBlock& b = vqhost::addBlock(top.getRootGraph(), VQ_BLOCKTYPE_GENERIC, "Gain", "G");
            findByFullQID(state, b);
        }
    }
    vqhost::resetHost();
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AddThenFind_Flat)
    ->RangeMultiplier(10)
    ->Range(kMinBlocks, kMaxBlocks)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// Every tenth block is a subsystem, alternately sharing its parent's QID space and opening its own;
// the blocks after it go inside it, so the model nests a level deeper every ten blocks up to a depth
// of eight, then starts again at the root.
void BM_AddThenFind_Nested(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        vqhost::resetHost();
        VQRootBD& top = vqhost::newModel("top");
        state.ResumeTiming();
        vqGraph* g = top.getRootGraph();
        int depth = 0;
        for (int i = 0; i < n; ++i) {
            if (i % 10 == 9) {
                SubsystemBlock& s = vqhost::addSubsystem(g, "S", depth % 2 == 1);
                findByFullQID(state, s);
                if (++depth > 8) {
                    depth = 0;
                    g = top.getRootGraph();
                } else {
                    g = s.get_subsystem_graph();
                }
            } else {
                findByFullQID(state, vqhost::addBlock(g, VQ_BLOCKTYPE_GENERIC, "Gain", "G"));
            }
        }
    }
    vqhost::resetHost();
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AddThenFind_Nested)
    ->RangeMultiplier(10)
    ->Range(kMinBlocks, kMaxBlocks)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace

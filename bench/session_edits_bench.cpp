// Cost per block of single edits made through a host session that drives the real plug-in, as a
// user's edits reach it: n blocks placed one by one into one model, then destroyed one by one in
// the order they were placed, at 10,000 and 100,000 blocks. Every tenth block is an observer port
// (a mapping block the registry files), the others plain blocks; every third goes into a subsystem
// that shares the model's QID space, the rest into the root graph, and a design model holds an
// observer reference whose context is the edited model, so every port is filed in that context.
//
// The session loads the plug-in by its file name, as the host does. A single edit should cost the
// same whatever the size of the model: the bar is that the cost per block at 100,000 blocks stays
// within 1.3 times the cost at 10,000 measured in the same run ("ratio", of placing and destroying
// together; "place_ratio" and "destroy_ratio" of each half).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "registry/blkmap_manager_impl.hpp"
#include "vq/block.hpp"
#include "vq/builder.hpp"
#include "vq/diagnostic.hpp"
#include "vq/diagram.hpp"
#include "vq/eval.hpp"
#include "vq/graph.hpp"
#include "vq/session.hpp"
#include "zqk/blkmap/blkmap_manager.hpp"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kObserverPortTypeCode = VQ_BLOCKTYPE_PLUGIN;

zqk::blkmap::BlkMapManagerImpl& impl() { return *zqk::blkmap::BlkMapManager::getInstance()->getImpl(); }

void resetAll() {
    zqk::blkmap::BlkMapManager::getInstance()->clearMaps();
    impl().entryTable.clear();
    vqhost::resetHost();
    vqhost::clearWarningLog();
    vqhost::clearFunctionCalls();
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct RoundTimes {
    double placing = 0;
    double destroying = 0;
};

// Places n blocks one by one into a fresh pair of models and destroys them one by one, timing each
// half; false (with the benchmark skipped) when the registry or the host is left in a wrong state.
bool placeThenDestroy(vqhost::HostSession& session, int n, benchmark::State& state, RoundTimes& times) {
    static const std::string gainNames[] = {"G0", "G1", "G2", "G3", "G4", "G5", "G6", "G7", "G8", "G9"};
    resetAll();
    VQRootBD& design = vqhost::newModel("design");
    VQRootBD& edited = vqhost::newModel("edited");
    VQBlock& ref = session.addBlock(design.getRootGraph(), VQ_BLOCKTYPE_PLUGIN, "ObserverReference", "obs");
    session.setParameter(ref, "ObserverModelName", "edited");
    SubsystemBlock& sub = session.addSubsystem(edited.getRootGraph(), "Sub");
    vqGraph* graphs[] = {edited.getRootGraph(), edited.getRootGraph(), sub.get_subsystem_graph()};
    std::vector<VQBlock*> placed;
    placed.reserve(static_cast<std::size_t>(n));

    const Clock::time_point start = Clock::now();
    for (int i = 0; i < n; ++i) {
        vqGraph* g = graphs[i % 3];
        placed.push_back(i % 10 == 0 ? &session.addBlock(g, kObserverPortTypeCode, "ObserverPort", "P")
                                     : &session.addBlock(g, VQ_BLOCKTYPE_GENERIC, "Gain", gainNames[i % 10]));
    }
    const Clock::time_point placedAll = Clock::now();
    if (impl().entryTable.size() != static_cast<std::size_t>((n + 9) / 10)) {
        state.SkipWithError("an observer port was not filed in the context");
        return false;
    }
    const Clock::time_point destroyStart = Clock::now();
    for (VQBlock* b : placed) session.destroy(*b);
    const Clock::time_point destroyedAll = Clock::now();
    times.placing += seconds(placedAll - start);
    times.destroying += seconds(destroyedAll - destroyStart);

    if (!sub.get_subsystem_graph()->blocks().empty() || edited.getRootGraph()->blocks().size() != 1) {
        state.SkipWithError("a destroyed block is still in the model");
        return false;
    }
    if (!vqhost::warningLog().empty()) {
        state.SkipWithError("the host was shown a warning");
        return false;
    }
    return true;
}

// Each iteration edits a model of 10,000 blocks and one of 100,000 by turns, so that both sizes see
// the same machine state, and the ratios of their costs per block are the bar's figures.
void BM_SessionPlaceThenDestroyEachBlock(benchmark::State& state) {
    constexpr int kSmall = 10000;
    constexpr int kLarge = 100000;
    // Placing and destroying blocks asks the plug-in's manager nothing directly, so the session
    // needs none of its services.
    vqhost::HostSession session(BLKMAP_PLUGIN_FILE_NAME);
    // A change of the context model closes the context block's dialogs through the host's language;
    // here every dialog closes.
    vqhost::registerFunction(
        "Vornix.zqkblkmap.internal.closeDialogForCtxBlk",
        [](int, wqArray_tag**, int, wqArray_tag* const*) -> vqsvDiagnosticImpl* { return nullptr; });
    RoundTimes small, large;
    for (auto _ : state)
        if (!placeThenDestroy(session, kSmall, state, small) ||
            !placeThenDestroy(session, kLarge, state, large))
            break;
    resetAll();
    vqhost::unregisterFunction("Vornix.zqkblkmap.internal.closeDialogForCtxBlk");
    const double rounds = static_cast<double>(state.iterations());
    const auto perBlockUs = [rounds](double seconds, int n) { return seconds * 1e6 / (rounds * n); };
    const double smallPlace = perBlockUs(small.placing, kSmall),
                 largePlace = perBlockUs(large.placing, kLarge);
    const double smallDestroy = perBlockUs(small.destroying, kSmall);
    const double largeDestroy = perBlockUs(large.destroying, kLarge);
    state.counters["place_us_10k"] = smallPlace;
    state.counters["place_us_100k"] = largePlace;
    state.counters["destroy_us_10k"] = smallDestroy;
    state.counters["destroy_us_100k"] = largeDestroy;
    state.counters["place_ratio"] = largePlace / smallPlace;
    state.counters["destroy_ratio"] = largeDestroy / smallDestroy;
    state.counters["ratio"] = (largePlace + largeDestroy) / (smallPlace + smallDestroy);
    state.SetItemsProcessed(state.iterations() * (kSmall + kLarge));
}
BENCHMARK(BM_SessionPlaceThenDestroyEachBlock)->Unit(benchmark::kMillisecond);

}  // namespace

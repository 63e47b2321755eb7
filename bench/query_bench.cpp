// Cost of the queries by element: which mapping blocks map an outport, and whether any does, for
// the outport of a block with n elements below it, in a registry of 10,000 mapping blocks that map
// those elements. The n = 10 rows are the baseline of the n = 10,000 rows: a query by element
// finds the elements of the block's node, and the rows show what the elements below the block
// cost it.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "registry/blkmap_manager_impl.hpp"
#include "vq/builder.hpp"
#include "vq/graph.hpp"
#include "zqk/blkmap/blkmap_manager.hpp"
#include "zqk/blkmap/hier_block.hpp"
#include "zqk/blkmap/hier_element_object.hpp"
#include "zqk/blkmap/hier_outport.hpp"
#include "zqk/blkmap/mapping_block.hpp"
#include "zqk/blkmap/mapping_context.hpp"
#include "zqk/blkmap/qid_utils.hpp"

namespace {

using namespace zqk::blkmap;

BlkMapManagerImpl& impl() { return *BlkMapManager::getInstance()->getImpl(); }

constexpr int kMappingBlocks = 10000;
const MappingBlockFilter kAnyBlock = [](const std::shared_ptr<MappingBlock>&) { return true; };

// In "top": Big (QID 1) with 10,000 elements below it and Small (QID 2) with 10; one observer
// context of "ctx", whose 10,000 ports map Big's outport (one port), Small's outport (one port)
// and the elements below the two blocks (the others, in turn).
struct MappedElements {
    std::vector<std::shared_ptr<HierElement>> below;
    bool ready = false;

    MappedElements() {
        vqhost::resetHost();
        VQRootBD& top = vqhost::newModel("top");
        VQRootBD& ctx = vqhost::newModel("ctx");
        vqhost::addBlock(top.getRootGraph(), 1, "Gain", "Big", "1");
        vqhost::addBlock(top.getRootGraph(), 1, "Gain", "Small", "2");
        VQBlock& obs = vqhost::addBlock(top.getRootGraph(), VQ_BLOCKTYPE_PLUGIN, "ObserverReference", "Obs");
        vqhost::setParam(obs, "ObserverModelName", "ctx");
        std::vector<VQBlock*> ports;
        for (int i = 0; i < kMappingBlocks; ++i)
            ports.push_back(&vqhost::addBlock(ctx.getRootGraph(), VQ_BLOCKTYPE_PLUGIN, "ObserverPort",
                                              "p" + std::to_string(i)));
        impl().addBlocksInGraph(&top, top.getRootGraph(), nullptr);
        impl().addBlocksInGraph(&ctx, ctx.getRootGraph(), nullptr);
        for (int i = 1; i <= 10000; ++i)
            below.push_back(HierBlock::getOrCreateHierBlock("top:1:" + std::to_string(i)));
        for (int i = 1; i <= 10; ++i)
            below.push_back(HierBlock::getOrCreateHierBlock("top:2:" + std::to_string(i)));
        for (int i = 0; i < kMappingBlocks; ++i) {
            std::shared_ptr<HierElement> mapped = i == 0 ? HierOutport::getOrCreateHierOutport("top:1", 0)
                                                  : i == 1
                                                      ? HierOutport::getOrCreateHierOutport("top:2", 0)
                                                      : below[static_cast<std::size_t>(i - 2) % below.size()];
            impl().setMappableObjForCtxAndBlkPair(
                &obs, sharedutils::getBlockFullQID(ports[i]),
                new HierElementObject(static_cast<MappableObjType>(1), mapped), false);
        }
        ready = impl().mappingBlockPool.size() == static_cast<std::size_t>(kMappingBlocks) &&
                impl().entryTable.size() == static_cast<std::size_t>(kMappingBlocks);
    }
    ~MappedElements() {
        below.clear();
        BlkMapManager::getInstance()->clearMaps();
        impl().entryTable.clear();
        vqhost::resetHost();
    }
    // The node string of the block with n elements below it.
    static std::string blockWith(int n) { return n == 10 ? "top:2" : "top:1"; }
};

void BM_MappingBlksMappedToElement(benchmark::State& state) {
    MappedElements m;
    if (!m.ready) return state.SkipWithError("sibling core library not found");
    const std::string node = MappedElements::blockWith(static_cast<int>(state.range(0)));
    if (impl()
            .getMappingBlksMappedToElement(ElementTypeOutport, node, "|1", kAnyBlock, false, false)
            .size() != 1)
        return state.SkipWithError("the outport is not mapped once");
    for (auto _ : state)
        benchmark::DoNotOptimize(
            impl().getMappingBlksMappedToElement(ElementTypeOutport, node, "|1", kAnyBlock, false, false));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MappingBlksMappedToElement)->ArgName("below")->Arg(10)->Arg(10000);

void BM_MappingBlkExistsForElement(benchmark::State& state) {
    MappedElements m;
    if (!m.ready) return state.SkipWithError("sibling core library not found");
    const std::string node = MappedElements::blockWith(static_cast<int>(state.range(0)));
    if (impl().mappingBlkExistsForElement(ElementTypeOutport, node, "|1", kAnyBlock, false, false) != 2)
        return state.SkipWithError("the outport is not mapped");
    for (auto _ : state)
        benchmark::DoNotOptimize(
            impl().mappingBlkExistsForElement(ElementTypeOutport, node, "|1", kAnyBlock, false, false));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MappingBlkExistsForElement)->ArgName("below")->Arg(10)->Arg(10000);

}  // namespace

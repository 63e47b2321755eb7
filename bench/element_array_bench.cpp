// Cost of the element host array: writing a 1,000-row mapping table, reading it
// back, and the whole round trip, with and without the local model name
// stripped. A table as a context block stores it: every kind of element, paths
// of two to six blocks inside the model "top", some crossing a model reference.
//
// "Held" runs keep every element of the table alive, so the reader's look-ups all
// hit the element pool; "Cold" runs hold nothing, so every row makes its element
// and nodes anew and they die with the answer. The plain copy of the same texts
// into a vector is the floor the readers are measured against.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "vq/array.hpp"
#include "zqk/blkmap/element_array_form.hpp"
#include "zqk/blkmap/hier_block.hpp"
#include "zqk/blkmap/hier_model.hpp"
#include "zqk/blkmap/hier_outport.hpp"
#include "zqk/blkmap/hier_qf_data.hpp"
#include "zqk/blkmap/hier_qf_state.hpp"

namespace {

using zqk::blkmap::HierElement;
using ElementPtr = std::shared_ptr<HierElement>;
namespace su = zqk::blkmap::sharedutils;

constexpr int kRows = 1000;

std::string pathOf(int row) {
    std::string s = "top:" + std::to_string(1 + row % 97);
    const int depth = 2 + row % 5;
    for (int i = 2; i <= depth; ++i) {
        if (i == 4 && row % 3 == 0) s += "|ref" + std::to_string(row % 7);
        s += ":" + std::to_string(i * 10 + row % 11);
    }
    return s;
}

ElementPtr elementOf(int row) {
    const std::string path = pathOf(row);
    switch (row % 6) {
        case 0:
            return zqk::blkmap::HierModel::getOrCreateHierModel(row % 12 == 0 ? "top" : path + "|ref");
        case 1:
            return zqk::blkmap::HierBlock::getOrCreateHierBlock(path);
        case 2:
        case 3:
            return zqk::blkmap::HierOutport::getOrCreateHierOutport(path, row % 4);
        case 4:
            return zqk::blkmap::HierQFState::getOrCreateHierQFState(
                path, std::to_string(row), static_cast<zqk::blkmap::StateActivityType>(1 + row % 3));
        default:
            return zqk::blkmap::HierQFData::getOrCreateHierQFData(path, std::to_string(row));
    }
}

std::vector<ElementPtr> table() {
    std::vector<ElementPtr> t;
    t.reserve(kRows);
    for (int row = 0; row < kRows; ++row) t.push_back(elementOf(row));
    return t;
}

void setRows(benchmark::State& state) { state.SetItemsProcessed(state.iterations() * kRows); }

void BM_ElementArrayWrite(benchmark::State& state) {
    const bool strip = state.range(0) != 0;
    const std::vector<ElementPtr> elements = table();
    for (auto _ : state) {
        matrix::unique_array a(su::constructWqArrayFromHierElement(elements, strip));
        benchmark::DoNotOptimize(a.get());
    }
    setRows(state);
}
BENCHMARK(BM_ElementArrayWrite)->ArgName("strip")->Arg(0)->Arg(1);

// Reads the table written with strip (arg 1, through the raw reader) or without.
void readBench(benchmark::State& state, bool hold) {
    const bool strip = state.range(0) != 0;
    matrix::unique_array a;
    std::vector<ElementPtr> held;
    {
        const std::vector<ElementPtr> elements = table();
        a.reset(su::constructWqArrayFromHierElement(elements, strip));
        if (hold) held = elements;
    }
    for (auto _ : state) {
        std::vector<ElementPtr> read =
            strip ? su::constructHierElementFromWqArrayRawBlockNodeStr(a.get(), "top")
                  : su::constructHierElementFromWqArray(a.get());
        benchmark::DoNotOptimize(read.data());
    }
    setRows(state);
}

void BM_ElementArrayReadHeld(benchmark::State& state) { readBench(state, true); }
void BM_ElementArrayReadCold(benchmark::State& state) { readBench(state, false); }
BENCHMARK(BM_ElementArrayReadHeld)->ArgName("strip")->Arg(0)->Arg(1);
BENCHMARK(BM_ElementArrayReadCold)->ArgName("strip")->Arg(0)->Arg(1);

// Store and load of a mapping table: write, read back, release the array.
void BM_ElementArrayRoundTrip(benchmark::State& state) {
    const bool strip = state.range(0) != 0;
    const std::vector<ElementPtr> elements = table();
    for (auto _ : state) {
        matrix::unique_array a(su::constructWqArrayFromHierElement(elements, strip));
        std::vector<ElementPtr> read =
            strip ? su::constructHierElementFromWqArrayRawBlockNodeStr(a.get(), "top")
                  : su::constructHierElementFromWqArray(a.get());
        benchmark::DoNotOptimize(read.data());
    }
    setRows(state);
}
BENCHMARK(BM_ElementArrayRoundTrip)->ArgName("strip")->Arg(0)->Arg(1);

// Floor: the three texts of every row copied out of the array into strings.
void BM_ElementArrayPlainTextCopy(benchmark::State& state) {
    const std::vector<ElementPtr> elements = table();
    matrix::unique_array a(su::constructWqArrayFromHierElement(elements, false));
    for (auto _ : state) {
        std::vector<std::string> texts;
        texts.reserve(3 * kRows);
        for (std::size_t i = 0; i < kRows; ++i) {
            for (int f = 0; f < 3; ++f)
                texts.emplace_back(wqArrayToString(wqGetFieldByNumber(a.get(), i, f)));
        }
        benchmark::DoNotOptimize(texts.data());
    }
    setRows(state);
}
BENCHMARK(BM_ElementArrayPlainTextCopy);

}  // namespace

// Random editing sessions from fixed seeds, driven through the same session driver as the session
// fuzz target: single operations of every kind, and short runs of operations whose order matters
// (a renumbering then a close without saving, or a save of the design only; the design saved under
// a new name and the context model closed; a context model renamed in a context block while it is
// open in it; destroys after a save under a new name; re-instantiations and undone removals of
// linked subsystems; new context blocks mapped; checkpoints in both orders). The driver checks the
// registry, the mappings, copies, round trips and discards after every step.
//
// The number of sequences is BLKMAP_RANDOM_SEQUENCES (default 20); each failure names its seed
// and the steps that led to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <vector>

#include "support/editing_session_driver.hpp"

namespace zqk::blkmap::test {
namespace {

using Op = EditingSessionDriver::Operation;
// The driver's roles: design, referenced model, context models.
constexpr std::uint8_t kDesign = 0;
constexpr std::uint8_t kContext = 2;

using Step = std::array<std::uint8_t, 3>;

// One move: a single operation most of the time, else a run of operations that go together.
std::vector<Step> move(std::mt19937& rng) {
    auto byte = [&] { return static_cast<std::uint8_t>(rng() & 0xff); };
    const std::uint8_t ctxRole = static_cast<std::uint8_t>(kContext + rng() % 2);
    const std::uint8_t closed = rng() % 2 ? kDesign : ctxRole;
    switch (rng() % 16) {
        case 0:  // renumbered, then closed without saving and opened again
            return {{Op::Renumber, byte(), 0}, {Op::CloseWithoutSaving, closed, 0}, {Op::Open, closed, 0}};
        case 1:  // renumbered, the design alone saved, then a round trip
            return {{Op::Renumber, byte(), 0}, {Op::Save, kDesign, 0}, {Op::Checkpoint, byte(), 0}};
        case 2:  // the design saved under a new name, the context model closed, both back
            return {{Op::SaveAs, kDesign, 1},
                    {Op::CloseWithoutSaving, ctxRole, 0},
                    {Op::Open, ctxRole, 0},
                    {Op::SaveAs, kDesign, 1},
                    {Op::Checkpoint, byte(), 0}};
        case 3: {  // a context model open in a context block, which then names another model
            const std::uint8_t ctxBlock = byte();
            return {{Op::SwitchContext, ctxBlock, 0}, {Op::ContextModelName, ctxBlock, byte()}};
        }
        case 4:  // destroys after a save under a new name
            return {
                {Op::SaveAs, byte(), byte()}, {Op::Destroy, byte(), byte()}, {Op::Destroy, byte(), byte()}};
        case 5:  // a linked subsystem removed and brought back, re-instantiated
            return {{Op::Instantiate, byte(), 0},
                    {Op::Remove, 2, byte()},
                    {Op::Undo, 0, 0},
                    {Op::Reinstantiate, byte(), 0}};
        case 6:  // a new context block, mapped at once
            return {{Op::PlaceContext, byte(), 0},
                    {Op::PlaceMappingBlock, byte(), byte()},
                    {Op::Map, byte(), byte()},
                    {Op::Map, byte(), byte()}};
        case 7:
            return {{Op::Checkpoint, byte(), 0}, {Op::Discard, byte(), 0}};
        default:
            return {
                {static_cast<std::uint8_t>(rng() % EditingSessionDriver::kOperationCount), byte(), byte()}};
    }
}

TEST(RandomEditingSequencesTest, EverySessionKeepsWhatTheUserMadeAndWhatWasSaved) {
    const char* configured = std::getenv("BLKMAP_RANDOM_SEQUENCES");
    const long sequences = configured ? std::max(1L, std::atol(configured)) : 20;
    const auto start = std::chrono::steady_clock::now();
    long failed = 0;
    for (long seed = 1; seed <= sequences; ++seed) {
        std::mt19937 rng(static_cast<std::mt19937::result_type>(seed));
        EditingSessionDriver driver(BLKMAP_PLUGIN_FILE_NAME);
        for (int moves = 0; moves < 40 && !driver.failed(); ++moves)
            for (const Step& s : move(rng)) driver.step(s[0], s[1], s[2]);
        driver.finish();
        if (driver.failed()) {
            ++failed;
            ADD_FAILURE() << "seed " << seed << ":\n" << driver.report();
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (configured) std::cout << sequences << " sequences, " << failed << " failed, in " << seconds << " s\n";
}

// An input of the session fuzz target, named by BLKMAP_SESSION_INPUT, run through the driver of a
// build without the fuzzer, to read what it did; skipped when the variable is not set.
TEST(RandomEditingSequencesTest, ASessionFuzzInputReplays) {
    const char* path = std::getenv("BLKMAP_SESSION_INPUT");
    if (!path) GTEST_SKIP() << "BLKMAP_SESSION_INPUT names no input";
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    const std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
    EditingSessionDriver driver(BLKMAP_PLUGIN_FILE_NAME);
    driver.run(data.data(), data.size(), EditingSessionDriver::kMaxInputSteps);
    driver.finish();
    EXPECT_FALSE(driver.failed()) << driver.report();
    std::cout << driver.report() << "\n";
}

}  // namespace
}  // namespace zqk::blkmap::test

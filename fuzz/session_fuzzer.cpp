// Whole editing sessions through the host session, on a fixed small world: the input decides the
// operations (three bytes a step: which operation, then two bytes that pick what it works on and
// the value it sets), and the registry, the mappings the user sees, copies, round trips and
// discarded changes are checked after every step (tests/support/editing_session_driver.hpp says
// which operations there are and what is checked). A failed check prints the steps so far and
// what broke, and aborts.
//
// Input: steps of three bytes, at most EditingSessionDriver::kMaxInputSteps of them; a short tail is
// padded with zeros.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "support/editing_session_driver.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using zqk::blkmap::test::EditingSessionDriver;
    EditingSessionDriver driver(BLKMAP_PLUGIN_FILE_NAME);
    driver.run(data, size, EditingSessionDriver::kMaxInputSteps);
    driver.finish();
    if (driver.failed()) {
        std::fprintf(stderr, "editing session check failed\n%s\n", driver.report().c_str());
        std::abort();
    }
    return 0;
}

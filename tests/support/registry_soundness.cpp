/*
 * Joins all registry violations into one GoogleTest failure, then dumps the registry.
 */
#include <gtest/gtest.h>

#include "registry_invariants.hpp"

namespace zqk::blkmap::test {

void expectRegistrySound(const std::string& step) {
    const std::vector<std::string> violations = registryViolations();
    if (violations.empty()) return;
    std::string text;
    for (const auto& v : violations) text += "\n  " + v;
    // ADD_FAILURE is non-fatal, so the dump below still prints and the test continues.
    ADD_FAILURE() << "the registry is not sound " << step << ":" << text;
    printRegistry("The registry " + step + ":");
}

}  // namespace zqk::blkmap::test

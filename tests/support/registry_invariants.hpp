// The registry's invariants, checked from outside after every step of a
// scenario: what must hold between the entry table, the record pools, the
// element pools and the host whatever events came before.
//
// The check itself needs no test framework, so the fuzz targets build it too;
// expectRegistrySound (registry_soundness.cpp) reports through GoogleTest.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

class VQBlock;

namespace zqk::blkmap::test {

// Mapping blocks a test placed in a loaded model without telling the plug-in (the builder raises no
// hook): the check does not ask them to have records until the plug-in files them. A test that
// makes one adds it; the scenario fixture empties the set.
std::unordered_set<const VQBlock*>& unannounced();

// Each broken invariant as one line naming what breaks it; empty when the registry is sound.
std::vector<std::string> registryViolations();

// The registry's debug dump under the title, safe to print while a record points at a destroyed
// block.
void printRegistry(const std::string& title);

// A test failure listing the violations, with the registry's dump, when the registry is not sound.
// step names the moment of the check in the failure message.
void expectRegistrySound(const std::string& step);

}  // namespace zqk::blkmap::test

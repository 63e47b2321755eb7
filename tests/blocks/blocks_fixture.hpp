// Shared set-up of the block and checker tests: a clean host, an empty registry and the sibling
// double for every test, and no diagnostic left behind at the end.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "registry/registry_fixture.hpp"
#include "test_blocks.hpp"
#include "vq/diagnostic.hpp"
#include "vq/valid_name.hpp"

namespace zqk::blkmap::test {

using DiagnosticPtr = std::unique_ptr<vqsvDiagnosticImpl, vqsvDiagnosticDeleter>;

class BlocksTest : public RegistryTest {
protected:
    void SetUp() override {
        RegistryTest::SetUp();
        vqhost::clearNameValidityOverrides();
        diagnostics_ = vqhost::liveDiagnosticCount();
    }
    void TearDown() override {
        vqhost::resetHost();
        vqhost::clearNameValidityOverrides();
        RegistryTest::TearDown();
        EXPECT_EQ(vqhost::liveDiagnosticCount(), diagnostics_) << "diagnostics leaked";
    }

private:
    long diagnostics_ = 0;
};

}  // namespace zqk::blkmap::test

// The fixture of scenario tests: the stand-in host loads the real plug-in by its file name and
// drives it through its hooks, the plug-in loads the real sibling stand-in from disk, and the
// registry invariant check runs after every operation of the session.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "manager_services.hpp"
#include "registry/blkmap_manager_impl.hpp"
#include "registry_invariants.hpp"
#include "vq/array.hpp"
#include "vq/builder.hpp"
#include "vq/eval.hpp"
#include "vq/loader.hpp"
#include "vq/session.hpp"
#include "zqk/blkmap/blk_map_util_creator.hpp"
#include "zqk/blkmap/blkmap_manager.hpp"
#include "zqk/blkmap/shared_constants.hpp"

namespace zqk::blkmap::test {

class SessionScenarioTest : public ::testing::Test {
protected:
    void SetUp() override {
        vqhost::resetHost();
        vqhost::clearLoaderFaults();
        vqhost::unregisterInProcessLibrary(kBlkMapUtilCoreLibraryName);
        vqhost::clearWarningLog();
        vqhost::clearFunctionCalls();
        BlkMapManager::getInstance()->clearMaps();
        impl().entryTable.clear();
        impl().cloneOperationMode = CloneOperationMode::None;
        diagnostics_ = vqhost::liveDiagnosticCount();
        arrays_ = vqhost::liveArrayCount();
        session_ = std::make_unique<vqhost::HostSession>(BLKMAP_PLUGIN_FILE_NAME, managerServices());
        session_->setAfterEachOperation([](const std::string& op) { expectRegistrySound("after " + op); });
    }
    void TearDown() override {
        expectRegistrySound("at the end of the test");
        session_.reset();
        BlkMapManager::getInstance()->clearMaps();
        EXPECT_TRUE(impl().entryTable.empty()) << "entries outlived their records";
        impl().entryTable.clear();
        vqhost::resetHost();
        vqhost::clearFunctionCalls();
        vqhost::clearWarningLog();
        EXPECT_EQ(vqhost::liveDiagnosticCount(), diagnostics_) << "diagnostics leaked";
        EXPECT_EQ(vqhost::liveArrayCount(), arrays_) << "host arrays leaked";
    }

    static BlkMapManagerImpl& impl() { return *BlkMapManager::getInstance()->getImpl(); }
    vqhost::HostSession& host() { return *session_; }

private:
    std::unique_ptr<vqhost::HostSession> session_;
    long diagnostics_ = 0;
    long arrays_ = 0;
};

}  // namespace zqk::blkmap::test

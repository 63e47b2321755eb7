// Shared set-up of the registry tests: a clean host and an empty registry for
// every test, with the sibling library either the test double (RegistryTest) or
// the real stand-in library on disk (RealCoreTest).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "registry/blkmap_manager_impl.hpp"
#include "sibling_double.hpp"
#include "vq/builder.hpp"
#include "vq/loader.hpp"
#include "zqk/blkmap/blkmap_manager.hpp"
#include "zqk/blkmap/hier_block.hpp"
#include "zqk/blkmap/mapping_block.hpp"
#include "zqk/blkmap/mapping_context.hpp"
#include "zqk/blkmap/shared_constants.hpp"

namespace zqk::blkmap::test {

inline BlkMapManager* manager() { return BlkMapManager::getInstance(); }
inline BlkMapManagerImpl* impl() { return manager()->getImpl(); }

// Blocks as the host makes them: context blocks and ports are plug-in blocks told apart by type name.
inline VQBlock& addObserverRef(vqGraph* g, const std::string& name, const std::string& ctxModel,
                               const std::string& prm = "CtxModel") {
    VQBlock& b = vqhost::addBlock(g, VQ_BLOCKTYPE_PLUGIN, "ObserverReference", name);
    vqhost::setParam(b, prm, ctxModel);
    return b;
}
inline VQBlock& addObserverPort(vqGraph* g, const std::string& name) {
    return vqhost::addBlock(g, VQ_BLOCKTYPE_PLUGIN, "ObserverPort", name);
}

class RegistryTestBase : public ::testing::Test {
protected:
    void SetUp() override {
        vqhost::resetHost();
        vqhost::clearLoaderFaults();
        vqhost::resetLoaderCounters();
        manager()->clearMaps();
        impl()->entryTable.clear();
        impl()->cloneOperationMode = CloneOperationMode::None;
    }
    void TearDown() override {
        // Records die with the pools; every entry must go with them.
        manager()->clearMaps();
        EXPECT_TRUE(impl()->entryTable.empty());
        impl()->entryTable.clear();
        vqhost::clearLoaderFaults();
        vqhost::resetHost();
    }
};

class RegistryTest : public RegistryTestBase {
protected:
    void SetUp() override {
        RegistryTestBase::SetUp();
        sib = &SiblingDouble::install();
    }
    void TearDown() override {
        RegistryTestBase::TearDown();
        EXPECT_EQ(sib->liveBlkTags, 0);
        EXPECT_EQ(sib->liveCtxTags, 0);
        SiblingDouble::uninstall();
    }

    SiblingDouble* sib = nullptr;
};

class RealCoreTest : public RegistryTestBase {
protected:
    void SetUp() override {
        vqhost::unregisterInProcessLibrary(kBlkMapUtilCoreLibraryName);
        RegistryTestBase::SetUp();
    }
};

}  // namespace zqk::blkmap::test

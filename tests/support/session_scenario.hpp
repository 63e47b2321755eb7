// The fixture of scenario tests: the stand-in host loads the real plug-in by its file name and
// drives it through its hooks, the plug-in loads the real sibling stand-in from disk, and the
// registry invariant check runs after every operation of the session.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/core_tags.hpp"
#include "manager_services.hpp"
#include "registry/blkmap_manager_impl.hpp"
#include "registry_invariants.hpp"
#include "session_setup.hpp"
#include "vq/array.hpp"
#include "vq/block_types.hpp"
#include "vq/builder.hpp"
#include "vq/eval.hpp"
#include "vq/loader.hpp"
#include "vq/session.hpp"
#include "zqk/blkmap/blk_map_util_creator.hpp"
#include "zqk/blkmap/blkmap_manager.hpp"
#include "zqk/blkmap/hier_element_object.hpp"
#include "zqk/blkmap/mapping_block.hpp"
#include "zqk/blkmap/mapping_context.hpp"
#include "zqk/blkmap/shared_constants.hpp"

namespace zqk::blkmap::test {

class SessionScenarioTest : public ::testing::Test {
protected:
    void SetUp() override {
        vqhost::resetHost();
        unannounced().clear();
        vqhost::clearLoaderFaults();
        vqhost::unregisterInProcessLibrary(kBlkMapUtilCoreLibraryName);
        vqhost::clearWarningLog();
        vqhost::clearFunctionCalls();
        BlkMapManager::getInstance()->clearMaps();
        impl().entryTable.clear();
        impl().cloneOperationMode = CloneOperationMode::None;
        diagnostics_ = vqhost::liveDiagnosticCount();
        arrays_ = vqhost::liveArrayCount();
        // The sibling library is a block library too: its blocks are made as its classes.
        session_ = std::make_unique<vqhost::HostSession>(
            BLKMAP_PLUGIN_FILE_NAME, managerServices(), std::vector<std::string>{kBlkMapUtilCoreLibraryName});
        session_->setAfterEachOperation([](const std::string& op) { expectRegistrySound("after " + op); });
    }
    void TearDown() override {
        expectRegistrySound("at the end of the test");
        session_.reset();
        BlkMapManager::getInstance()->clearMaps();
        EXPECT_TRUE(impl().entryTable.empty()) << "entries outlived their records";
        impl().entryTable.clear();
        vqhost::resetHost();
        unannounced().clear();
        vqhost::clearFunctions();
        vqhost::clearFunctionCalls();
        vqhost::clearWarningLog();
        EXPECT_EQ(vqhost::liveDiagnosticCount(), diagnostics_) << "diagnostics leaked";
        EXPECT_EQ(vqhost::liveArrayCount(), arrays_) << "host arrays leaked";
    }

    static BlkMapManagerImpl& impl() { return *BlkMapManager::getInstance()->getImpl(); }

    // A context block as the library places it: its context model already named.
    VQBlock& placeContext(vqGraph* g, const std::string& name, const std::string& ctxModel,
                          bool injector = false) {
        return placeContextBlock(host(), g, name, ctxModel, injector);
    }
    VQBlock& placeObserverPort(vqGraph* g, const std::string& name, const std::string& qid = {}) {
        return host().addBlock(g, VQ_BLOCKTYPE_PLUGIN, "ObserverPort", name, qid);
    }
    static std::shared_ptr<MappingContext> contextOf(const VQBlock* b) {
        return impl().mappingContextPool.findMappingContextByBlock(b);
    }
    static std::shared_ptr<MappingBlock> recordOf(const VQBlock* b) {
        return impl().mappingBlockPool.findMappingBlockByBlock(b);
    }
    // What the context block maps the block to, by the entry of the two; "none" without an entry,
    // "-" for an object that maps no element.
    static std::string mappedIn(const VQBlock* ctxBlock, const VQBlock* port) {
        const BlkMapEntry* e = impl().entryTable.findEntry(contextOf(ctxBlock), recordOf(port));
        if (!e) return "none";
        return e->MapObj->getNumHierElements() ? e->MapObj->getHierElement(0)->getHierElementStr() : "-";
    }
    // A block of the model's top graph, found by name as the user would.
    static VQBlock* blockNamed(VQRootBD* bd, const std::string& name) {
        return name_to_block(vqsvStringFrom8(name), bd->getRootGraph());
    }
    // Maps the port, in the context of ctxBlock, to the element; the object is listed with its
    // element, as one set through the registry's update is.
    static void mapTo(VQBlock& ctxBlock, VQBlock& port, const std::shared_ptr<HierElement>& element) {
        mapTo(ctxBlock, port, HierElementObject(static_cast<MappableObjType>(1), element));
    }
    // The same with a registered clone of the given object.
    static void mapTo(VQBlock& ctxBlock, VQBlock& port, const MappableObject& mapped) {
        const BlkMapEntry* e = impl().entryTable.findEntry(contextOf(&ctxBlock), recordOf(&port));
        ASSERT_NE(e, nullptr);
        delete e->MapObj;
        e->MapObj = mapped.clone(false);
        e->MapObj->setMapObjID(e->EntryID);
        expectRegistrySound("after mapping a port");
    }
    vqhost::HostSession& host() { return *session_; }
    // Closes the design model and the context model through the host and opens them again, the
    // context model first when asked; false (with a test failure) when a close is refused or a
    // model has no file.
    bool closeAndReopen(const char* design, const char* contextModel, bool contextModelFirst) {
        for (const char* name : {contextModel, design})
            if (VQRootBD* bd = vqBlockDiagramSet::nameToBlockDiagram(vqsvStringFrom8(name)))
                if (!host().close(*bd)) {
                    ADD_FAILURE() << "closing " << name << " was refused";
                    return false;
                }
        for (const char* name : contextModelFirst ? std::vector<const char*>{contextModel, design}
                                                  : std::vector<const char*>{design, contextModel})
            if (!host().open(name)) {
                ADD_FAILURE() << name << " has no file";
                return false;
            }
        return true;
    }

private:
    std::unique_ptr<vqhost::HostSession> session_;
    long diagnostics_ = 0;
    long arrays_ = 0;
};

}  // namespace zqk::blkmap::test

// Shared set-up of the element-model tests: a clean host for every test, and a
// check that no test leaves pooled nodes or elements behind in the process-wide
// manager (a leftover would make later tests see nodes they never made).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "registry/blkmap_manager_impl.hpp"
#include "vq/builder.hpp"
#include "zqk/blkmap/blkmap_manager.hpp"
#include "zqk/blkmap/block_node.hpp"
#include "zqk/blkmap/hier_element.hpp"

namespace zqk::blkmap::test {

// The smallest element kind with a full string of its own, so that several
// string-built elements can live in the element pool at once.
class TestBlockElement : public HierElement {
public:
    explicit TestBlockElement(const std::string& blockNodeStr) : HierElement(blockNodeStr) {}
    std::string getHierElementStr() const override { return "BLK|" + blockNodeStr; }

    static std::shared_ptr<HierElement> getOrCreate(const std::string& blockNodeStr) {
        return BlkMapManager::getInstance()->getOrCreateHierElement<TestBlockElement>("BLK|" + blockNodeStr,
                                                                                      blockNodeStr);
    }
};

// A second kind over the same block node strings: its elements share nodes with
// TestBlockElement's but are pooled under other keys.
class TestOtherElement : public HierElement {
public:
    explicit TestOtherElement(const std::string& blockNodeStr) : HierElement(blockNodeStr) {}
    std::string getHierElementStr() const override { return "OTH|" + blockNodeStr; }

    static std::shared_ptr<HierElement> getOrCreate(const std::string& blockNodeStr) {
        return BlkMapManager::getInstance()->getOrCreateHierElement<TestOtherElement>("OTH|" + blockNodeStr,
                                                                                      blockNodeStr);
    }
};

inline BlkMapManager* manager() { return BlkMapManager::getInstance(); }
inline BlockNodePool& nodePool() { return manager()->getImpl()->blockNodePool; }
inline HierElementPool& elementPool() { return manager()->getImpl()->hierElementPool; }

// The node strings of an element's node list, in order.
inline std::vector<std::string> nodeStrs(const HierElement& e) {
    std::vector<std::string> out;
    for (const auto& n : e.getBlockNodes()) out.push_back(n->getBlockNodeStr());
    return out;
}

// The node kinds of an element's node list, in order.
inline std::vector<BlockNodeKind> nodeKinds(const HierElement& e) {
    std::vector<BlockNodeKind> out;
    for (const auto& n : e.getBlockNodes()) out.push_back(n->getKind());
    return out;
}

// The node of e's list at position i, as the const pointer the queries take.
inline std::shared_ptr<const BlockNode> nodeAt(const HierElement& e, std::size_t i) {
    return e.getBlockNodes().at(i);
}

class ElementTest : public ::testing::Test {
protected:
    void SetUp() override { vqhost::resetHost(); }
    void TearDown() override {
        EXPECT_TRUE(manager()->isBlockNodeMapEmpty())
            << nodePool().size() << " block nodes outlived the test";
        EXPECT_TRUE(elementPool().empty()) << elementPool().size() << " elements outlived the test";
        vqhost::resetHost();
    }
};

}  // namespace zqk::blkmap::test

// The host's look-up routes by QID, checked together: the host tests of QIDs and of the look-up
// kept current through edits share them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vq/block.hpp"
#include "vq/diagram.hpp"
#include "vq/graph.hpp"
#include "vq/qid.hpp"

namespace vqhost::test {

// What the diagram context answers for a full QID, or null when its model is not loaded.
inline VQBlock* findInContext(const std::string& fullQID) {
    const auto colon = fullQID.find(':');
    const VQRootBD* bd = vqBlockDiagramSet::nameToBlockDiagram(fullQID.substr(0, colon));
    if (!bd || colon == std::string::npos) return nullptr;
    std::string local = fullQID.substr(colon + 1);
    return vqBlockDiagramContext::get(bd).findBlockFromQID(bd, local);
}

inline VQBlock* findBlock(const std::string& fullQID) { return vqObjectAsBlock(QIDServiceVQ::find(fullQID)); }

// Every look-up route agrees that fullQID names b.
inline void expectReachable(const VQBlock* b, const std::string& fullQID) {
    SCOPED_TRACE(fullQID);
    EXPECT_EQ(QIDServiceVQ::getQIDFullStringNoDiagnostic(b), fullQID);
    EXPECT_EQ(findBlock(fullQID), b);
    ASSERT_NE(fullQID.find(':'), std::string::npos);
    ASSERT_NE(vqBlockDiagramSet::nameToBlockDiagram(fullQID.substr(0, fullQID.find(':'))), nullptr);
    EXPECT_EQ(findInContext(fullQID), b);
}

// No route names any block by fullQID.
inline void expectUnreachable(const std::string& fullQID) {
    SCOPED_TRACE(fullQID);
    EXPECT_EQ(QIDServiceVQ::find(fullQID), nullptr);
    EXPECT_EQ(findInContext(fullQID), nullptr);
}

// Collects every block below g.
inline void collect(const vqGraph* g, std::vector<VQBlock*>& out) {
    for (VQBlock* b : g->blocks()) {
        out.push_back(b);
        if (const vqGraph* child = b->getChildGraph()) collect(child, out);
    }
}

}  // namespace vqhost::test

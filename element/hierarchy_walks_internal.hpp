// Steps of the path rewrite that only the hierarchy walks use.
#pragma once

#include "zqk/blkmap/hierarchy_walks.hpp"

namespace zqk::blkmap::sharedutils {

// Answers of comparePathInNewBlk.
enum PathComparison : int {
    PathGoesOn = 0,           // both blocks open a graph: the rewrite may go below them
    PathCannotGoOn = 1,       // one of them opens no graph
    PathSameContentBelow = 2  // links to the same library block, or references to the same model
};

// Adds a block to a hop list: a block already last is not added twice, and a last block that
// is no model reference gives way to the new one, so only model-reference blocks stack up.
// A null list or a null block leaves the list as it is.
void appendPathHop(PathHopList* hops, VQBlock* block);

// Whether the rewrite of a path may go below a (the old block) and b (its counterpart): links
// to the same library path, or model references naming the same model, have the same content
// below (2); else 1 when either opens no graph (getChildGraphOfBlock with load), 0 otherwise.
// A null block opens no graph.
int comparePathInNewBlk(const VQBlock* a, const VQBlock* b, bool load);

}  // namespace zqk::blkmap::sharedutils

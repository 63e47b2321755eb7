// Walks over the host's block hierarchy: ancestors, the graph a block opens, library
// links and their library counterparts, commented-out blocks, paths of block names
// relative to an ancestor, and the rewrite of an element path when one block is
// replaced by another.
//
// Every function reads the hierarchy as it is at the time of the call and keeps no
// state. Only getChildGraphOfBlock and the path functions given load true may load
// a referenced model, and InvalidateAllGraphsInGraph invalidates graphs; nothing else
// changes the host. Every walk ends on any hierarchy, also on one whose owner links
// loop back on themselves: a walk that comes back to where it has been answers as if
// it had met a root graph.
#pragma once

#include <string>
#include <vector>

#include "vq/string.hpp"

class VQBlock;
class vqGraph;

namespace zqk::blkmap::sharedutils {

// Block names from a block up to, and including, its ancestor that lies directly in a
// reference graph; the block's own name first.
using RelativePath = std::vector<vqsvString>;

// The blocks passed while a relative path is walked under a new block: every
// model-reference block passed and, last, the block reached so far. Joined as full
// QIDs with "|" it is a block node string.
using PathHopList = std::vector<VQBlock*>;

// ---- Ancestors ------------------------------------------------------------------------------------

// The block itself or its nearest ancestor that lies directly in graph; null when either
// is null or the climb meets a root graph first.
VQBlock* getTopParentBlockInGraph(const vqGraph* graph, const VQBlock* block);
// The same answer as getTopParentBlockInGraph.
VQBlock* getTopMostParentInGraph(const vqGraph* graph, const VQBlock* block);
// True when block is parent or lies inside it at any depth; false when either is null.
bool BlockIsChildOfBlock(const VQBlock* parent, const VQBlock* block);
// True when block lies in graph directly or inside its subsystems at any depth.
bool BlockIsChildOfGraph(const vqGraph* graph, const VQBlock* block);
// The context block through which the block's model is open as a context model; null
// while the model is standalone (or the block lies in no model).
VQBlock* getContextForMdlContainingBlock(const VQBlock* block);

// ---- Links and commented blocks -------------------------------------------------------------------

// The block itself or its nearest ancestor that is a library link, inactive or active.
VQBlock* getParentLinkedBlock(const VQBlock* block);
bool BlockIsInActiveOrInactiveLink(const VQBlock* block);
// False for null; else whether the block is commented out or lies in a commented-out block.
bool BlockIsInCommentedBlock(const VQBlock* block);
// Model-reference blocks always open a QID space of their own; other blocks when the
// host says they need one.
bool BlockHasOwnQIDSpace(const VQBlock* block);
// The library block that a linked block refers to, when its library is loaded; else null.
VQBlock* getLibBlockForLinkedBlock(const VQBlock* block);
// For a block that is, or lies inside, a linked subsystem: its counterpart inside the
// library subsystem. Null when the link or its library block is not a subsystem, the
// library is not loaded or the counterpart is missing. Never loads a model.
VQBlock* getAncestorForImplicitLink(const VQBlock* block);

// ---- Graphs ---------------------------------------------------------------------------------------

// The graph that the block opens: a subsystem's graph; for a block whose content the host
// resolves to another block (type code 112), that block's subsystem graph, only when load is
// true; for a model-reference block, the root graph of the referenced model, loading it first
// when load is true and it is not loaded. Null for any other block, and when nothing is found.
vqGraph* getChildGraphOfBlock(const VQBlock* block, bool load);
// Invalidates graph, then the graphs of its subsystems, depth first in the host's block order.
void InvalidateAllGraphsInGraph(vqGraph* graph);

// ---- Relative paths -------------------------------------------------------------------------------

// The relative path of block up to graph; empty when block does not lie in graph (or either is null).
RelativePath Block2RelativePathVector(const VQBlock* block, const vqGraph* graph);
// Follows names (outermost last) down from start, opening each block's graph with
// getChildGraphOfBlock(load); records the blocks passed in hops when given. Answers the block
// reached (start for an empty list), or null when a graph or a name is missing.
VQBlock* RelativePathVector2Block(const RelativePath& names, const VQBlock* start, bool load,
                                  PathHopList* hops = nullptr);
// The block that stands under newRoot where block stands under oldRoot (newRoot itself for
// oldRoot), or null.
VQBlock* FindBlockByRelativePath(const VQBlock* block, const VQBlock* oldRoot, const VQBlock* newRoot,
                                 bool load, PathHopList* hops = nullptr);

// Rewrites a block node string or an element string so that every item naming a block inside
// oldBlk names the block that stands at the same place under newBlk, across model references
// (a model-reference newBlk gives its full QID, "|" and the full QID of the counterpart in the
// referenced model). Answers the path unchanged when nothing in it lies in oldBlk, and the
// empty string when a rewrite fails: a block without a counterpart, a path token naming no
// block, or a path that goes on below a block that opens no graph.
//
// Tokens that are not full QIDs and follow the rewritten blocks (an element's port number,
// activity name or chart-object identifier) are kept. The model named after a model-reference
// block is renamed to the model that the replacing model-reference block names; when the
// replacing block is no model reference, or when either reference cannot open its model (not
// loaded, or naming none), that model has no counterpart and the rewrite fails.
// When the rewrite of an item stops early because old and new blocks have the same content
// below (links to the same library block), a deeper token of the same item that still names
// a block inside oldBlk is rewritten from the start of the item, so the result always names
// the counterpart found under newBlk.
std::string FindupdatedPathInNewBlk(const std::string& path, const VQBlock* oldBlk, const VQBlock* newBlk,
                                    bool load);

}  // namespace zqk::blkmap::sharedutils

// Checks that a context block about to be added to a graph goes to a model's root level.
#pragma once

#include <memory>

#include "zqk/blkmap/blk_map_checker.hpp"
#include "zqk/blkmap/enums.hpp"

class vqGraph;

namespace zqk::blkmap {

class MapCtxBlkAdditionChecker : public BlkMapChecker {
public:
    MapCtxBlkAdditionChecker(vqGraph* graph, MappingContextType ctxType);
    ~MapCtxBlkAdditionChecker() override;

    // The checker the sibling library builds for a context of the type (through a context tag);
    // null when no tag can be made or the tag builds none.
    static std::unique_ptr<MapCtxBlkAdditionChecker> getMapCtxBlkAdditionChecker(vqGraph* graph,
                                                                                 MappingContextType ctxType);

protected:
    // A nested graph (owner kind non-zero with an owner block) is an error, not a critical one.
    void checkIfAtModelRootLevel();

    vqGraph* graph;
    MappingContextType ctxType;

private:
    void populateMapCtxBlkAdditionCheckList();
};

}  // namespace zqk::blkmap

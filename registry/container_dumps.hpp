// Debug tables of the registry's containers, one each, printed to standard
// output with debugPrintTable. Each only reads its container; a record that
// has gone or a slot that is empty prints "0" (and empty texts) instead of
// being read.
#pragma once

namespace zqk::blkmap {

class BlkMapEntryTable;
class BlockNodePool;
class HierElementPool;
class MappingBlockPool;
class MappingContextPool;

void dumpEntries(const BlkMapEntryTable& entryTable);
void dumpMappingContextPool(const MappingContextPool& pool);
void dumpMappingBlockPool(const MappingBlockPool& pool);
void dumpHierElementPool(const HierElementPool& pool);
void dumpBlockNodePool(const BlockNodePool& pool);

}  // namespace zqk::blkmap

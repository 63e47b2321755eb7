// Debug dumps: the title and the six tables of the registry on standard output.
#include <iostream>
#include <string>

#include "registry/blkmap_manager_impl.hpp"
#include "registry/container_dumps.hpp"
#include "registry/debug_cell_text.hpp"
#include "registry/debug_print_table.hpp"
#include "zqk/blkmap/qid_utils.hpp"

namespace zqk::blkmap {

namespace {

// A pair may name no source; a null block has no QID to read.
std::string fullQIDOf(const VQBlock* block) {
    return block ? sharedutils::getBlockFullQID(block) : std::string();
}

// Key: the copy; value: the block it was copied from. A pair leaves the map with the record of
// either of its blocks, so both blocks can still be read here.
void dumpBlkCloneMap(const BlkCloneMap& cloneMap) {
    DebugTableRows rows{{"SrcBlk", "SrcBlkQID", "DstBlk", "DstBlkQID"}};
    for (const auto& [copy, source] : cloneMap)
        rows.push_back({toStr(source), fullQIDOf(source), toStr(copy), fullQIDOf(copy)});
    debugPrintTable("Captured BlkCloneMap entries:", rows);
}

void reportDumpFailure() {
    try {
        std::cerr << std::endl
                  << std::endl
                  << "Error occurred during debugPrintMap!" << std::endl
                  << std::endl;
    } catch (...) {
        // A standard error that throws has nowhere left to report to.
    }
}

}  // namespace

void BlkMapManagerImpl::printDebugMaps(const std::string& title, bool force) {
    if (!debugPrintEnabled && !force) return;
    // Left in force afterwards, on the failure path too.
    std::cout.setf(std::ios::left, std::ios::adjustfield);
    // A dump is a diagnostic aid: whatever goes wrong in it must not disturb the caller.
    try {
        std::cout << std::endl << title << std::endl;
        dumpEntries(entryTable);
        dumpMappingContextPool(mappingContextPool);
        dumpMappingBlockPool(mappingBlockPool);
        dumpHierElementPool(hierElementPool);
        dumpBlockNodePool(blockNodePool);
        dumpBlkCloneMap(blkCloneMap);
    } catch (...) {
        reportDumpFailure();
    }
}

void BlkMapManagerImpl::printDebugMapsDefault() { printDebugMaps("Printing debug maps:", true); }

}  // namespace zqk::blkmap

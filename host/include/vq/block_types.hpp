// Block classes that block libraries bring for the host's plug-in blocks. A library names its
// types in a table it exports; while the library is installed, the host makes every block of one
// of those type names as the library's class (its constructors, its Clone, its destructor), as the
// host's block framework does for the block types of a loaded block library. Other blocks are the
// host's own.
#pragma once

#include <memory>
#include <string>

#include "vq/block.hpp"
#include "vq/string.hpp"

namespace vqhost {

// One block type of a library: made by make, a new block the caller owns.
struct BlockTypeEntry {
    const char* typeName;  // null ends the table
    int typeCode;
    VQBlock* (*make)();
};

// The symbol under which a block library exports its table (an array of BlockTypeEntry ended by an
// entry with a null name), with C linkage.
inline constexpr const char* kBlockTypesSymbol = "vqBlockTypes";

// Loads the library by its file name (kqLoadLibrary) and installs its block types; false, and
// nothing installed, when it cannot be loaded or exports no table.
bool installBlockLibrary(const std::string& fileName);
// Blocks made from now on are the host's own again.
void withdrawBlockLibraries();

// A new block of that type: the installed library's class for its type name, otherwise a plain
// host block of that type code and name.
std::unique_ptr<VQBlock> makeBlock(int typeCode, const vqsvString& typeName);

}  // namespace vqhost

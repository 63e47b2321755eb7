// The dynamic symbol table of an ELF shared object, read from its file: what the dynamic loader
// lets a host and other libraries bind to, whatever the process that reads it has loaded.
#pragma once

#include <string>
#include <vector>

namespace zqk::blkmap::test {

struct DynamicSymbolTable {
    // Demangled (C names as they are), in table order: the symbols the object defines and lets
    // others bind to, global or weak, of default or protected visibility. Imports are not among them.
    std::vector<std::string> exported;
    // Why the file could not be read as an ELF shared object of this machine; empty when it was.
    std::string error;
};

DynamicSymbolTable readDynamicSymbolTable(const std::string& path);

}  // namespace zqk::blkmap::test

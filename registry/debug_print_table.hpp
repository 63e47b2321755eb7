// The printer of the registry's debug tables: a title, then every row with each
// cell padded to its column's width plus three, then an empty line.
#pragma once

#include <string>
#include <vector>

namespace zqk::blkmap {

// Row 0 names the columns; every later row has a cell for each of them.
using DebugTableRows = std::vector<std::vector<std::string>>;

// Writes to standard output. The printer sets each cell's field width but never the alignment:
// the caller chooses it (the dumps pad on the right).
void debugPrintTable(const std::string& title, const DebugTableRows& rows);

}  // namespace zqk::blkmap

// The node-list reservation and the node rename as the regular expressions that define them. The
// library computes both by scanning; the tests and the fuzz targets hold its answers against these.
#pragma once

#include <cstddef>
#include <string>

namespace zqk::blkmap::reference {

// The matches of \||:[^:] (ECMAScript) in the block node string, plus one.
std::size_t nodeCountByRegex(const std::string& blockNodeStr);

// The first match of (^|\|)OLD($|[:\|]), OLD the old node string taken literally, replaced by the
// first group, the new node string and the second group; the string as it was without a match.
std::string renameNodeByRegex(const std::string& blockNodeStr, const std::string& oldNodeStr,
                              const std::string& newNodeStr);

}  // namespace zqk::blkmap::reference

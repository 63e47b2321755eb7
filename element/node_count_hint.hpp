// Room for an element's node list, reckoned from its block node string before the string is split,
// so the list is reserved once.
#pragma once

#include <cstddef>
#include <string>

namespace zqk::blkmap {

// Number of nodes a well-formed block node string yields: one per "|" and one per ":" followed by
// something other than ":", plus one. Scans the way the regular expression \||:[^:] matches, so a
// ":|" pair counts once.
std::size_t nodeCountHint(const std::string& blockNodeStr);

}  // namespace zqk::blkmap

// An element's full string as a kind builds it, kept in its pieces (prefix, block node string,
// spec), so that a pool look-up needs no joined copy. A key of one piece is a full string as given.
// The key only views its pieces: they must outlive it.
#pragma once

#include <array>
#include <string_view>

namespace zqk::blkmap {

class HierElementKey {
public:
    explicit HierElementKey(std::string_view fullStr) : pieces_{fullStr, {}, {}} {}
    HierElementKey(std::string_view prefix, std::string_view blockNodeStr, std::string_view spec)
        : pieces_{prefix, blockNodeStr, spec} {}

    const std::array<std::string_view, 3>& pieces() const { return pieces_; }

private:
    std::array<std::string_view, 3> pieces_;
};

}  // namespace zqk::blkmap

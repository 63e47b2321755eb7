// A stored element table built by hand, as the host would hand one back.
#pragma once

#include <vector>

#include "vq/array.hpp"

namespace zqk::blkmap::test {

// One row per (type, block node string, spec); a null text leaves the field holding a
// non-text (double) array.
inline matrix::unique_array storedElementTable(const std::vector<std::vector<const char*>>& rows) {
    static const char* const names[] = {"Type", "BlockNodeStr", "Spec"};
    matrix::unique_array t(vqu::WqArrayUtil::SafeCreateStructMatrix(rows.size(), 1, 3, names));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (int f = 0; f < 3; ++f) {
            const char* text = rows[i][f];
            wqSetFieldByNumber(t.get(), i, f, text ? wqCreateString(text) : wqCreateDoubleScalar(1));
        }
    }
    return t;
}

}  // namespace zqk::blkmap::test

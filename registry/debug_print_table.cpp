#include "registry/debug_print_table.hpp"

#include <algorithm>
#include <cstddef>
#include <iostream>

namespace zqk::blkmap {

namespace {
constexpr std::size_t kColumnGap = 3;
}

void debugPrintTable(const std::string& title, const DebugTableRows& rows) {
    const std::size_t columns = rows.empty() ? 0 : rows.front().size();
    std::vector<std::size_t> widths(columns, 0);
    for (const auto& row : rows)
        for (std::size_t c = 0; c < columns && c < row.size(); ++c)
            widths[c] = std::max(widths[c], row[c].size());

    std::cout << title << std::endl;
    // A row short of cells is padded with empty ones rather than read past its end.
    static const std::string missingCell;
    for (const auto& row : rows) {
        for (std::size_t c = 0; c < columns; ++c) {
            std::cout.width(static_cast<std::streamsize>(widths[c] + kColumnGap));
            std::cout << (c < row.size() ? row[c] : missingCell);
        }
        std::cout << std::endl;
    }
    std::cout << std::endl;
}

}  // namespace zqk::blkmap

#include "reference/regex_forms.hpp"

#include <iterator>
#include <regex>

namespace zqk::blkmap::reference {

std::size_t nodeCountByRegex(const std::string& blockNodeStr) {
    static const std::regex separator("\\||:[^:]", std::regex::ECMAScript);
    const auto matches = std::distance(
        std::sregex_iterator(blockNodeStr.begin(), blockNodeStr.end(), separator), std::sregex_iterator());
    return static_cast<std::size_t>(matches) + 1;
}

// The result is put together from the match rather than through a format string, in which a new
// string such as "6" would turn "$1" into a reference to group 16.
std::string renameNodeByRegex(const std::string& blockNodeStr, const std::string& oldNodeStr,
                              const std::string& newNodeStr) {
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    const std::string literal = std::regex_replace(oldNodeStr, special, R"(\$&)");
    const std::regex pattern("(^|\\|)" + literal + "($|[:\\|])", std::regex::ECMAScript);
    std::smatch m;
    if (!std::regex_search(blockNodeStr, m, pattern)) return blockNodeStr;
    return m.prefix().str() + m[1].str() + newNodeStr + m[2].str() + m.suffix().str();
}

}  // namespace zqk::blkmap::reference

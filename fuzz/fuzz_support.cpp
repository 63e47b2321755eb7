/*
 * Reports failed checks and holds the text and leak tests the fuzz targets share. A check made
 * here goes through FUZZ_CHECK into fail, which prints and aborts, so the first failure ends the
 * process. The leak tests read process-wide state, so a target must drop its elements and arrays
 * before they run.
 */
#include "fuzz_support.hpp"

#include <cstdio>
#include <cstdlib>

#include "registry/blkmap_manager_impl.hpp"
#include "vq/array.hpp"
#include "vq/string.hpp"
#include "zqk/blkmap/blkmap_manager.hpp"

namespace zqk::blkmap::fuzz {

void fail(const char* check, const char* file, int line, const std::string& detail) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n  %s\n", file, line, check, detail.c_str());
    std::abort();
}

std::vector<std::string> splitInput(const std::uint8_t* data, std::size_t size, std::size_t count) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> parts;
    std::size_t begin = 0;
    // With count 3, "a\nb" gives "a" here, "b" from the push below and one empty part from the
    // resize.
    while (parts.size() + 1 < count && begin <= input.size()) {
        const std::size_t end = input.find('\n', begin);
        if (end == std::string::npos) break;
        parts.push_back(input.substr(begin, end - begin));
        begin = end + 1;
    }
    parts.push_back(begin <= input.size() ? input.substr(begin) : std::string());
    parts.resize(count);
    return parts;
}

std::string printable(const std::string& text) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // Unsigned, so that byte 0xe9 picks digits 14 and 9 instead of a negative index.
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out += static_cast<char>(c);
        } else {
            // A backslash comes here too, as \x5c, so typed text cannot pass for an escaped byte.
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 0xf];
        }
    }
    return out;
}

void checkPoolsEmpty() {
    BlkMapManager* manager = BlkMapManager::getInstance();
    FUZZ_CHECK(manager->isBlockNodeMapEmpty(), "a block node outlived the input");
    FUZZ_CHECK(manager->getImpl()->hierElementPool.empty(), "an element outlived the input");
}

std::string asHostKeepsIt(const std::string& text) {
    return xqs::string::cvt_ustring_string(xqs::string::cvt_string_ustring(text, false), false);
}

bool survivesCharArray(const std::string& text) { return asHostKeepsIt(text) == text; }

ArrayCountGuard::ArrayCountGuard() : atStart_(vqhost::liveArrayCount()) {}

ArrayCountGuard::~ArrayCountGuard() {
    const long now = vqhost::liveArrayCount();
    // The check can sit in a destructor because fail aborts and throws nothing.
    FUZZ_CHECK(now == atStart_, std::to_string(now - atStart_) + " host arrays outlived the input");
}

}  // namespace zqk::blkmap::fuzz

// What the fuzz targets share: a check that stops the run with a message (libFuzzer then keeps the
// input that broke it), the input cut into its parts, and the tests that an input left nothing
// behind: no element or block node in the pools once the elements it made are gone, no host array.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zqk::blkmap::fuzz {

[[noreturn]] void fail(const char* check, const char* file, int line, const std::string& detail);

#define FUZZ_CHECK(cond, detail)                                                     \
    do {                                                                             \
        if (!(cond)) ::zqk::blkmap::fuzz::fail(#cond, __FILE__, __LINE__, (detail)); \
    } while (false)

// The input cut at its first count - 1 newlines into exactly count parts; the last part keeps the
// rest of the input, newlines included, and parts past the end of the input are empty.
std::vector<std::string> splitInput(const std::uint8_t* data, std::size_t size, std::size_t count);

// A text fit for a message: printable ASCII as it is, every other byte as \xNN.
std::string printable(const std::string& text);

// Stops the run unless the block-node and element pools are empty.
void checkPoolsEmpty();

// The text as the host keeps it in a char array or a parameter: it reads 8-bit text as UTF-8, so
// bytes that are not UTF-8 come back as replacement characters.
std::string asHostKeepsIt(const std::string& text);
// Whether the host keeps the text as it is.
bool survivesCharArray(const std::string& text);

// Stops the run, when it goes, unless as many host arrays live as when it was made.
class ArrayCountGuard {
public:
    ArrayCountGuard();
    ~ArrayCountGuard();
    ArrayCountGuard(const ArrayCountGuard&) = delete;
    ArrayCountGuard& operator=(const ArrayCountGuard&) = delete;

private:
    long atStart_;
};

}  // namespace zqk::blkmap::fuzz

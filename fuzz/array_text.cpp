/*
 * Builds host arrays from lines of text, so that a fuzzer can describe its inputs. The first
 * character of a line selects the kind of array, and a struct line is followed by the lines of its
 * field values, read recursively. All reads advance one shared line position and draw on one
 * shared value budget, so the result of next() depends on the calls before it. Text that describes
 * no array gives an empty pointer.
 */
#include "array_text.hpp"

#include <cstdlib>
#include <limits>
#include <memory>

#include "fuzz_support.hpp"

namespace zqk::blkmap::fuzz {

namespace {

// Shared by all double and struct arrays of one ArrayText; strings and scalars do not draw on it.
constexpr std::size_t kValueBudget = 4096;
// A struct line at this depth is consumed but gives an empty array, and the lines meant for its
// fields are then read as whatever comes next.
constexpr int kMaxDepth = 6;
constexpr std::size_t kSizeMax = std::numeric_limits<std::size_t>::max();

// A decimal count at pos, saturating at the size range; pos moves past it and the blanks after it.
std::size_t readCount(const std::string& s, std::size_t& pos) {
    std::size_t value = 0;
    for (; pos < s.size() && s[pos] >= '0' && s[pos] <= '9'; ++pos) {
        const auto digit = static_cast<std::size_t>(s[pos] - '0');
        // Tests before multiplying, so the value cannot wrap to a small count. Once saturated it
        // stays at kSizeMax, whatever digits follow.
        value = value > (kSizeMax - digit) / 10 ? kSizeMax : value * 10 + digit;
    }
    while (pos < s.size() && s[pos] == ' ') ++pos;
    return value;
}

// Reads "-3 " as -3 and a missing number as 0. Clamping the magnitude to the int maximum keeps
// both the cast and the negation in range.
int readFieldCount(const std::string& s, std::size_t& pos) {
    const bool negative = pos < s.size() && s[pos] == '-';
    if (negative) ++pos;
    const std::size_t count = readCount(s, pos);
    const auto limit = static_cast<std::size_t>(std::numeric_limits<int>::max());
    const int magnitude = static_cast<int>(count > limit ? limit : count);
    return negative ? -magnitude : magnitude;
}

// The value count of a shape; false when it does not fit in a size.
bool valueCount(std::size_t m, std::size_t n, std::size_t k, std::size_t& count) {
    // Dividing instead of multiplying detects overflow before it happens, and the zero test avoids
    // dividing by zero. On failure count is left untouched.
    if (n != 0 && m > kSizeMax / n) return false;
    const std::size_t elements = m * n;
    if (k != 0 && elements > kSizeMax / k) return false;
    count = elements * k;
    return true;
}

}  // namespace

// Keeps empty lines, including the one after a final newline; they matter because read takes one
// as an empty array.
ArrayText::ArrayText(const std::string& text) : valuesLeft_(kValueBudget) {
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = text.find('\n', begin);
        lines_.push_back(text.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
        if (end == std::string::npos) break;
        begin = end + 1;
    }
}

matrix::unique_array ArrayText::next() { return read(0); }

bool ArrayText::nextLine(std::string& line) {
    if (at_ >= lines_.size()) return false;
    line = lines_[at_++];
    return true;
}

matrix::unique_array ArrayText::read(int depth) {
    std::string line;
    if (!nextLine(line) || line.empty()) return {};
    // Drops at most one blank after the kind letter, so "s  a" still yields " a" and "sabc" yields
    // "abc".
    const std::string rest = line.size() > 1 && line[1] == ' ' ? line.substr(2) : line.substr(1);
    switch (line[0]) {
        case 's':
            return matrix::unique_array(matrix::create(rest, rest.size()));
        case 'd':
            return matrix::unique_array(wqCreateDoubleScalar(std::strtod(rest.c_str(), nullptr)));
        case 'l':
            return matrix::unique_array(wqCreateLogicalScalar(rest == "1"));
        case 'D': {
            std::size_t pos = 0;
            const std::size_t m = readCount(rest, pos), n = readCount(rest, pos);
            std::size_t count = 0;
            const bool fits = valueCount(m, n, 1, count) && count <= std::vector<double>().max_size();
            // Only counts that fit are held to the budget. One that does not fit goes on to the
            // host, so the check below can confirm that it is refused.
            if (fits && count > valuesLeft_) return {};
            using namespace matrix::detail;
            matrix::unique_array a(do_create_numeric(m, n, ClassID::Double, Complexity::Real));
            FUZZ_CHECK(fits || !a, "the host made a double array whose value count does not fit: " + line);
            if (a) valuesLeft_ -= count;
            return a;
        }
        case 'S':
            return depth < kMaxDepth ? readStruct(rest, depth) : matrix::unique_array();
        default:
            return {};
    }
}

matrix::unique_array ArrayText::readStruct(const std::string& spec, int depth) {
    std::size_t pos = 0;
    const std::size_t m = readCount(spec, pos), n = readCount(spec, pos);
    const int k = readFieldCount(spec, pos);
    std::vector<std::string> names;
    for (std::size_t begin = pos; names.size() < static_cast<std::size_t>(k > 0 ? k : 0);) {
        const std::size_t comma = spec.find(',', begin);
        // Missing names become empty strings: a count of 3 with "a,b" gives "a", "b" and "".
        // Setting begin past the end marks the list as used up.
        names.push_back(begin <= spec.size() ? spec.substr(begin, comma - begin) : std::string());
        begin = comma == std::string::npos ? spec.size() + 1 : comma + 1;
        // Ends the loop early for huge field counts, which can reach the int maximum.
        if (names.size() >= kValueBudget) return {};
    }
    std::vector<const char*> namePtrs;
    for (const std::string& name : names) namePtrs.push_back(name.c_str());

    std::size_t count = 0;
    // A negative field count skips the size test and reaches the host with count 0, where a
    // refusal is expected.
    const bool fits = k < 0 || (valueCount(m, n, static_cast<std::size_t>(k), count) &&
                                count <= std::vector<std::unique_ptr<wqArray_tag>>().max_size());
    if (fits && count > valuesLeft_) return {};
    matrix::unique_array a(vqu::WqArrayUtil::SafeCreateStructMatrix(m, n, k, namePtrs.data()));
    FUZZ_CHECK(fits || !a, "the host made a struct whose value count does not fit: S " + spec);
    FUZZ_CHECK(k >= 0 || !a, "the host made a struct of a negative field count");
    if (!a) return a;
    // Charged before the fields are read, so nested arrays get only what remains.
    valuesLeft_ -= count;
    // Recovers m * n from the total: a 2 by 1 struct with 3 fields has count 6, hence 2 elements.
    const std::size_t elements = k > 0 ? count / static_cast<std::size_t>(k) : 0;
    for (std::size_t i = 0; i < elements && at_ < lines_.size(); ++i) {
        for (int f = 0; f < k && at_ < lines_.size(); ++f) {
            // Values are taken field by field within one element, then the next. release() gives
            // up the pointer so that the struct is left owning the value; an empty read stores
            // null.
            wqSetFieldByNumber(a.get(), i, f, read(depth + 1).release());
        }
    }
    return a;
}

}  // namespace zqk::blkmap::fuzz

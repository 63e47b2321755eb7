#include "element/string_pieces.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace zqk::blkmap::test {
namespace {

// Texts of every length around the hash's eight-byte steps, with bytes above 127.
std::vector<std::string> sampleTexts() {
    std::vector<std::string> texts;
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> byte(0, 255);
    for (std::size_t n = 0; n <= 27; ++n) {
        std::string s;
        for (std::size_t i = 0; i < n; ++i) s += static_cast<char>(byte(rng));
        texts.push_back(s);
    }
    texts.push_back("BLK|top:10:11|ref:1000");
    texts.push_back("QFS|top:5:9|Active|12:3");
    return texts;
}

std::string printable(const std::string& s) {
    std::string out;
    for (unsigned char c : s)
        out += c >= 32 && c < 127 ? std::string(1, static_cast<char>(c)) : "\\x" + std::to_string(c);
    return out;
}

TEST(StringPiecesTest, TheHashOfPiecesIsTheHashOfTheirTextWhereverItIsCut) {
    for (const std::string& s : sampleTexts()) {
        const std::size_t whole = hashString(s);
        for (std::size_t i = 0; i <= s.size(); ++i) {
            for (std::size_t j = i; j <= s.size(); ++j) {
                const std::string_view v(s);
                const StringPieces pieces{v.substr(0, i), v.substr(i, j - i), v.substr(j)};
                ASSERT_EQ(hashJoined(pieces), whole) << printable(s) << " cut at " << i << " and " << j;
            }
        }
    }
}

#if defined(__GLIBCXX__) && SIZE_MAX == UINT64_MAX && defined(__BYTE_ORDER__) && \
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
TEST(StringPiecesTest, TheHashIsTheStandardLibrarysStringHash) {
    for (const std::string& s : sampleTexts())
        EXPECT_EQ(hashString(s), std::hash<std::string>{}(s)) << printable(s);
}
#endif

TEST(StringPiecesTest, RunsOfBytesDifferWhereverOneByteDiffers) {
    for (std::size_t n = 0; n <= 40; ++n) {
        const std::string a(n, 'q');
        ASSERT_TRUE(sameBytes(a.data(), std::string(a).data(), n)) << n << " bytes";
        for (std::size_t k = 0; k < n; ++k) {
            std::string b = a;
            b[k] = 'r';
            ASSERT_FALSE(sameBytes(a.data(), b.data(), n)) << n << " bytes, byte " << k << " differs";
        }
    }
}

// Every way of cutting s in three, the pieces in order.
std::vector<StringPieces> cutsOf(const std::string& s) {
    std::vector<StringPieces> cuts;
    const std::string_view v(s);
    for (std::size_t i = 0; i <= v.size(); ++i)
        for (std::size_t j = i; j <= v.size(); ++j)
            cuts.push_back({v.substr(0, i), v.substr(i, j - i), v.substr(j)});
    return cuts;
}

std::string shown(const StringPieces& p) {
    return '"' + std::string(p[0]) + "\" + \"" + std::string(p[1]) + "\" + \"" + std::string(p[2]) + '"';
}

TEST(StringPiecesTest, TextsAreTheSameExactlyWhenTheirJoinedPiecesAre) {
    const std::vector<std::string> texts = {"",          "B",           "BLK|",      "BLK|top:5",
                                            "BLK|top:6", "BLK|top:5|1", "BLK|top:5:"};
    for (const std::string& a : texts) {
        for (const std::string& b : texts) {
            for (const StringPieces& pa : cutsOf(a)) {
                ASSERT_EQ(equalsJoined(b, pa), a == b) << '"' << b << "\" against " << shown(pa);
                for (const StringPieces& pb : cutsOf(b))
                    ASSERT_EQ(sameJoined(pa, pb), a == b) << shown(pa) << " against " << shown(pb);
            }
        }
    }
}

}  // namespace
}  // namespace zqk::blkmap::test

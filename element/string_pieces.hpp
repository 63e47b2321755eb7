// Strings handed over in pieces (a kind's prefix, a block node string, a spec), hashed and compared
// as the text they join to, so that a look-up needs no joined copy.
//
// The hash is the 64-bit MurmurHash2 variant that libstdc++ uses for std::hash<std::string>, eight
// bytes a step, fed piece by piece; Boost 1.74's string hash combines one character at a time.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace zqk::blkmap {

using StringPieces = std::array<std::string_view, 3>;

inline std::size_t joinedSize(const StringPieces& p) { return p[0].size() + p[1].size() + p[2].size(); }

namespace piecesdetail {
template <class Word>
Word load(const char* p) {
    Word w;
    std::memcpy(&w, p, sizeof w);
    return w;
}
// The differing bits of the first and the last sizeof(Word) bytes of n (sizeof(Word) <= n <= 2 *
// sizeof(Word)): two loads a side that may overlap.
template <class Word>
Word ends(const char* a, const char* b, std::size_t n) {
    return (load<Word>(a) ^ load<Word>(b)) |
           (load<Word>(a + n - sizeof(Word)) ^ load<Word>(b + n - sizeof(Word)));
}
}  // namespace piecesdetail

// Whether the n bytes at a and at b are the same. Runs up to 32 bytes (a kind's prefix, the node
// strings of most paths) are compared in place; a call of memcmp would cost more than the
// comparison itself.
inline bool sameBytes(const char* a, const char* b, std::size_t n) {
    using piecesdetail::ends;
    if (n > 32) return std::memcmp(a, b, n) == 0;
    if (n > 16) return (ends<std::uint64_t>(a, b, 16) | ends<std::uint64_t>(a + n - 16, b + n - 16, 16)) == 0;
    if (n >= 8) return ends<std::uint64_t>(a, b, n) == 0;
    if (n >= 4) return ends<std::uint32_t>(a, b, n) == 0;
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

inline bool samePiece(std::string_view a, std::string_view b) {
    return a.size() == b.size() && sameBytes(a.data(), b.data(), a.size());
}

// Whether text is the pieces joined.
inline bool equalsJoined(std::string_view text, const StringPieces& p) {
    if (text.size() != joinedSize(p)) return false;
    const char* at = text.data();
    for (std::string_view piece : p) {
        if (!sameBytes(at, piece.data(), piece.size())) return false;
        at += piece.size();
    }
    return true;
}

// Whether the two joined texts are the same.
inline bool sameJoined(const StringPieces& a, const StringPieces& b) {
    if (joinedSize(a) != joinedSize(b)) return false;
    // The usual cases: pieces cut at the same places, or one side given whole.
    if (a[0].size() == b[0].size() && a[1].size() == b[1].size())
        return samePiece(a[0], b[0]) && samePiece(a[1], b[1]) && samePiece(a[2], b[2]);
    if (a[1].empty() && a[2].empty()) return equalsJoined(a[0], b);
    if (b[1].empty() && b[2].empty()) return equalsJoined(b[0], a);
    std::size_t ia = 0, ib = 0;  // the pieces being compared
    std::size_t oa = 0, ob = 0;  // how far into them
    for (;;) {
        while (ia < a.size() && oa == a[ia].size()) ++ia, oa = 0;
        while (ib < b.size() && ob == b[ib].size()) ++ib, ob = 0;
        if (ia == a.size() || ib == b.size()) return ia == a.size() && ib == b.size();
        const std::size_t n = std::min(a[ia].size() - oa, b[ib].size() - ob);
        if (!sameBytes(a[ia].data() + oa, b[ib].data() + ob, n)) return false;
        oa += n;
        ob += n;
    }
}

// The hash of the pieces joined, fed one piece at a time: the same value whatever the cuts. The
// bytes of a step that a piece leaves unfinished wait in a register, not in memory, so that the next
// piece completes the step without a store and a reload.
class PiecewiseStringHash {
public:
    // totalSize is the sum of the sizes of the pieces that add will be given.
    explicit PiecewiseStringHash(std::size_t totalSize)
        : hash_(kSeed ^ (static_cast<std::uint64_t>(totalSize) * kMul)) {}

    void add(std::string_view piece) {
        const char* p = piece.data();
        std::size_t n = piece.size();
        const std::size_t shift = 8 * pendingSize_;
        if (shift == 0) {
            for (; n >= 8; p += 8, n -= 8) mixWord(load8(p));
            pending_ = loadShort(p, n);
            pendingSize_ = n;
            return;
        }
        // Each step is the waiting bytes topped up from the next word, whose rest then waits.
        for (; n >= 8; p += 8, n -= 8) {
            const std::uint64_t w = load8(p);
            mixWord(pending_ | (w << shift));
            pending_ = w >> (64 - shift);
        }
        const std::uint64_t w = loadShort(p, n);
        if (pendingSize_ + n >= 8) {
            mixWord(pending_ | (w << shift));
            pending_ = w >> (64 - shift);
            pendingSize_ = pendingSize_ + n - 8;
        } else {
            pending_ |= w << shift;
            pendingSize_ += n;
        }
    }

    std::size_t finish() const {
        std::uint64_t h = hash_;
        if (pendingSize_ != 0) h = (h ^ pending_) * kMul;
        h = shiftMix(h) * kMul;
        return static_cast<std::size_t>(shiftMix(h));
    }

private:
    static constexpr std::uint64_t kMul = (std::uint64_t{0xc6a4a793} << 32) + 0x5bd1e995;
    static constexpr std::uint64_t kSeed = 0xc70f6907;

    static std::uint64_t shiftMix(std::uint64_t v) { return v ^ (v >> 47); }
    // Bytes read as a little-endian number, the first byte lowest.
    static std::uint64_t load8(const char* p) {
        std::uint64_t v;
        std::memcpy(&v, p, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        v = __builtin_bswap64(v);
#endif
        return v;
    }
    static std::uint64_t load4(const char* p) {
        std::uint32_t v;
        std::memcpy(&v, p, 4);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        v = __builtin_bswap32(v);
#endif
        return v;
    }
    static std::uint64_t byteAt(const char* p, std::size_t i) {
        return static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
    }
    // The n < 8 bytes at p; two loads that may overlap, or single bytes, and no loop.
    static std::uint64_t loadShort(const char* p, std::size_t n) {
        if (n >= 4) return load4(p) | (load4(p + n - 4) << (8 * (n - 4)));
        if (n == 0) return 0;
        return byteAt(p, 0) | byteAt(p, n / 2) | byteAt(p, n - 1);
    }
    void mixWord(std::uint64_t word) { hash_ = (hash_ ^ (shiftMix(word * kMul) * kMul)) * kMul; }

    std::uint64_t hash_;
    std::uint64_t pending_ = 0;
    std::size_t pendingSize_ = 0;
};

inline std::size_t hashJoined(const StringPieces& pieces) {
    PiecewiseStringHash h(joinedSize(pieces));
    for (std::string_view piece : pieces)
        if (!piece.empty()) h.add(piece);
    return h.finish();
}

inline std::size_t hashString(std::string_view s) {
    PiecewiseStringHash h(s.size());
    h.add(s);
    return h.finish();
}

// The hash of the pools' string indices; takes a std::string or a view of one alike.
struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return hashString(s); }
    std::size_t operator()(const std::string& s) const { return hashString(s); }
};

}  // namespace zqk::blkmap

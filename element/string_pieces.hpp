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

// Whether text is the pieces joined.
inline bool equalsJoined(std::string_view text, const StringPieces& p) {
    if (text.size() != joinedSize(p)) return false;
    const char* at = text.data();
    for (std::string_view piece : p) {
        if (!piece.empty() && std::memcmp(at, piece.data(), piece.size()) != 0) return false;
        at += piece.size();
    }
    return true;
}

// Whether the two joined texts are the same.
inline bool sameJoined(const StringPieces& a, const StringPieces& b) {
    if (joinedSize(a) != joinedSize(b)) return false;
    // The usual cases: pieces cut at the same places, or one side given whole.
    if (a[0].size() == b[0].size() && a[1].size() == b[1].size())
        return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
    if (a[1].empty() && a[2].empty()) return equalsJoined(a[0], b);
    if (b[1].empty() && b[2].empty()) return equalsJoined(b[0], a);
    std::size_t ia = 0, ib = 0;  // the pieces being compared
    std::size_t oa = 0, ob = 0;  // how far into them
    for (;;) {
        while (ia < a.size() && oa == a[ia].size()) ++ia, oa = 0;
        while (ib < b.size() && ob == b[ib].size()) ++ib, ob = 0;
        if (ia == a.size() || ib == b.size()) return ia == a.size() && ib == b.size();
        const std::size_t n = std::min(a[ia].size() - oa, b[ib].size() - ob);
        if (a[ia].substr(oa, n) != b[ib].substr(ob, n)) return false;
        oa += n;
        ob += n;
    }
}

// The hash of the pieces joined, fed one piece at a time: the same value whatever the cuts.
class PiecewiseStringHash {
public:
    // totalSize is the sum of the sizes of the pieces that add will be given.
    explicit PiecewiseStringHash(std::size_t totalSize)
        : hash_(kSeed ^ (static_cast<std::uint64_t>(totalSize) * kMul)) {}

    void add(std::string_view piece) {
        const char* p = piece.data();
        std::size_t n = piece.size();
        if (pendingSize_ != 0) {
            const std::size_t take = std::min(n, 8 - pendingSize_);
            if (take != 0) std::memcpy(pending_ + pendingSize_, p, take);
            pendingSize_ += take;
            if (pendingSize_ < 8) return;
            p += take;
            n -= take;
            mixWord(pending_);
            pendingSize_ = 0;
        }
        for (; n >= 8; p += 8, n -= 8) mixWord(p);
        if (n != 0) std::memcpy(pending_, p, n);
        pendingSize_ = n;
    }

    std::size_t finish() const {
        std::uint64_t h = hash_;
        if (pendingSize_ != 0) {
            std::uint64_t tail = 0;
            for (std::size_t i = pendingSize_; i-- > 0;)
                tail = (tail << 8) + static_cast<unsigned char>(pending_[i]);
            h = (h ^ tail) * kMul;
        }
        h = shiftMix(h) * kMul;
        return static_cast<std::size_t>(shiftMix(h));
    }

private:
    static constexpr std::uint64_t kMul = (std::uint64_t{0xc6a4a793} << 32) + 0x5bd1e995;
    static constexpr std::uint64_t kSeed = 0xc70f6907;

    static std::uint64_t shiftMix(std::uint64_t v) { return v ^ (v >> 47); }
    void mixWord(const char* p) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        hash_ = (hash_ ^ (shiftMix(word * kMul) * kMul)) * kMul;
    }

    std::uint64_t hash_;
    char pending_[8];
    std::size_t pendingSize_ = 0;
};

inline std::size_t hashJoined(const StringPieces& pieces) {
    PiecewiseStringHash h(joinedSize(pieces));
    for (std::string_view piece : pieces) h.add(piece);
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

#include "vq/string.hpp"

#include <functional>
#include <unordered_set>

namespace {

// Function-local static: usable from any static initialiser, never destroyed
// (strings may be compared during other objects' static destruction).
std::unordered_set<std::u16string>& internTable() {
    static auto* table = new std::unordered_set<std::u16string>();
    return *table;
}

const std::u16string* intern(const std::u16string& text) { return &*internTable().insert(text).first; }

}  // namespace

vqsvString::vqsvString() : rep_(intern(std::u16string())) {}
vqsvString::vqsvString(const std::u16string& text) : rep_(intern(text)) {}
vqsvString::vqsvString(const char16_t* text) : rep_(intern(text ? std::u16string(text) : std::u16string())) {}

vqsvString vqsvString::persistent(const char16_t* text) { return vqsvString(text); }

std::string vqsvString::str8() const {
    std::string out;
    out.reserve(rep_->size());
    for (char16_t c : *rep_) {
        if (c > 0xFF) return std::string();
        out.push_back(static_cast<char>(c));
    }
    return out;
}

std::size_t hash_value(const vqsvString& s) { return std::hash<const void*>()(s.rep()); }

vqsvString vqsvStringFrom8(const std::string& text) {
    return vqsvString(xqs::string::cvt_string_ustring(text, false));
}

namespace xqs::string {

std::string cvt_ustring_string(const std::u16string& text, bool) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

std::u16string cvt_string_ustring(const std::string& text, bool) {
    std::u16string out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        // Length and payload of the lead byte, and the range its second byte must fall in;
        // the narrowed ranges after E0, ED, F0 and F4 shut out overlong forms, surrogates
        // and values past U+10FFFF.
        std::size_t len = 0;
        char32_t cp = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        }
        // A malformed sequence gives one U+FFFD for its longest valid prefix (at least the lead byte).
        std::size_t k = 1;
        for (; len && k < len && i + k < n; ++k) {
            const unsigned char t = s[i + k];
            if (t < (k == 1 ? lo : 0x80) || t > (k == 1 ? hi : 0xBF)) break;
            cp = (cp << 6) | (t & 0x3F);
        }
        i += k;
        if (k != len) {
            out.push_back(u'\uFFFD');
        } else if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

}  // namespace xqs::string

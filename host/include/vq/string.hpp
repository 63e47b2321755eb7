// Interned UTF-16 host strings and the 8-bit <-> UTF-16 conversions.
#pragma once

#include <cstddef>
#include <string>

// The host's interned string: equal texts share one representation, so two
// strings compare equal exactly when they point at the same entry of the one
// intern table. The table lives for the whole process, which also makes the
// strings safe to build during static initialisation of any library.
class vqsvString {
public:
    vqsvString();  // the empty string
    vqsvString(const std::u16string& text);
    vqsvString(const char16_t* text);

    // A string that stays valid for the rest of the process. Every interned
    // string already does; the separate name mirrors the host's API.
    static vqsvString persistent(const char16_t* text);

    bool empty() const { return rep_->empty(); }
    const std::u16string& ustr() const { return *rep_; }
    // The string's own 8-bit form; empty when the text has no 8-bit form
    // (any character outside the 8-bit range).
    std::string str8() const;

    const std::u16string* rep() const { return rep_; }

    friend bool operator==(const vqsvString& a, const vqsvString& b) { return a.rep_ == b.rep_; }
    friend bool operator!=(const vqsvString& a, const vqsvString& b) { return a.rep_ != b.rep_; }

private:
    const std::u16string* rep_;
};

std::size_t hash_value(const vqsvString& s);

namespace std {
template <>
struct hash<vqsvString> {
    std::size_t operator()(const vqsvString& s) const { return hash_value(s); }
};
}  // namespace std

namespace xqs::string {
// UTF-16 to UTF-8. Unpaired surrogates become U+FFFD.
std::string cvt_ustring_string(const std::u16string& text, bool strict = false);
// UTF-8 to UTF-16. Malformed input (overlong forms, surrogates and values past U+10FFFF
// included) becomes U+FFFD, one for each longest run that starts like a valid sequence.
std::u16string cvt_string_ustring(const std::string& text, bool strict = false);
}  // namespace xqs::string

// Convenience for building host strings from 8-bit text.
vqsvString vqsvStringFrom8(const std::string& text);

/*
 * Checks host strings and the UTF-8/UTF-16 conversions through gtest. The HostString tests compare
 * strings made by each constructor or factory with one another and with names the host stores. The
 * conversion tests feed paired texts to cvt_string_ustring and cvt_ustring_string: well-formed
 * pairs must survive in both directions, while malformed input is checked one way, against
 * replacement characters. Only the test that creates a model touches host state, and it resets the
 * host before and after.
 */
#include "vq/string.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "vq/block.hpp"
#include "vq/builder.hpp"

namespace {

using xqs::string::cvt_string_ustring;
using xqs::string::cvt_ustring_string;

// Every way of making a host string must land on one representation.
TEST(HostString, EqualTextsShareOneRepresentationHoweverMade) {
    // One character of each UTF-8 length from one to four bytes, so text holds 9 code units (the
    // last character is a surrogate pair) and text8 holds 14 bytes.
    const std::u16string text = u"Gain \u00e9\u4e2d\U0001F600";
    const std::string text8 = "Gain \xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80";
    const std::vector<vqsvString> made = {
        vqsvString(u"Gain \u00e9\u4e2d\U0001F600"),
        vqsvString(text),
        vqsvString(std::u16string(text.data(), text.size())),
        vqsvString::persistent(u"Gain \u00e9\u4e2d\U0001F600"),
        vqsvStringFrom8(text8),
    };
    for (const vqsvString& s : made) {
        // Stricter than comparing the strings, since two strings could compare equal and still
        // have separate representations.
        EXPECT_EQ(s.rep(), made.front().rep());
        EXPECT_EQ(s, made.front());
        EXPECT_EQ(hash_value(s), hash_value(made.front()));
        EXPECT_EQ(std::hash<vqsvString>()(s), hash_value(s));
        EXPECT_EQ(s.ustr(), text);
    }
}

TEST(HostString, DifferentTextsDiffer) {
    // The six-unit texts differ only after an embedded null, so a comparison that stopped there
    // would call them equal to each other and to "Gain". They carry explicit lengths because the
    // pointer constructor of std::u16string stops at the null.
    const std::vector<std::u16string> texts = {
        u"Gain", u"gain", u"Gain ", std::u16string(u"Gain\0x", 6), std::u16string(u"Gain\0y", 6), u"",
    };
    // Each pair is tried in both orders, and i == j builds two separate strings from one text.
    for (std::size_t i = 0; i < texts.size(); ++i)
        for (std::size_t j = 0; j < texts.size(); ++j)
            EXPECT_EQ(vqsvString(texts[i]) == vqsvString(texts[j]), i == j) << i << " vs " << j;
}

TEST(HostString, EveryEmptyStringIsTheDefault) {
    const vqsvString none;
    EXPECT_TRUE(none.empty());
    for (const vqsvString& s :
         {vqsvString(u""), vqsvString(static_cast<const char16_t*>(nullptr)), vqsvString(std::u16string()),
          vqsvString::persistent(nullptr), vqsvStringFrom8("")}) {
        EXPECT_TRUE(s.empty());
        EXPECT_EQ(s, none);
    }
    EXPECT_FALSE(vqsvString(u" ").empty());
}

// Names the host stores are interned in the same table as the test's own strings.
TEST(HostString, HostMadeNamesCompareWithOwnStrings) {
    vqhost::resetHost();
    // The model name goes in as UTF-8 (C3 BC) and must come out as the single unit U+00FC.
    VQRootBD& m = vqhost::newModel("m\xC3\xBC");
    SubsystemBlock& s = vqhost::addSubsystem(m.getRootGraph(), "__VQ_testing_harness_stub_");
    EXPECT_EQ(m.getName(), vqsvString(u"m\u00fc"));
    EXPECT_EQ(s.getName(), vqsvString::persistent(u"__VQ_testing_harness_stub_"));
    EXPECT_EQ(s.getBlockTypeName(), vqsvString(u"SubSystem"));
    vqhost::resetHost();
}

TEST(HostString, Str8IsEmptyForTextOutsideThe8BitRange) {
    struct Case {
        std::u16string text;
        std::string str8;
    };
    // Each unit up to U+00FF becomes one byte of the same value, so U+00E9 gives E9 and not the
    // UTF-8 pair. One unit above that empties the whole result: "Gain" followed by U+4E2D gives
    // "", not "Gain".
    const Case cases[] = {
        {u"", ""},       {u"Gain", "Gain"},   {u"caf\u00e9", "caf\xE9"}, {u"\u00ff", "\xFF"},
        {u"\u0100", ""}, {u"Gain\u4e2d", ""}, {u"\U0001F600", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(vqsvString(c.text).str8(), c.str8) << c.str8;
}

struct Utf {
    std::string utf8;
    std::u16string utf16;
};

// gtest names each case by its parameter; without a printer it would dump the struct's raw bytes,
// padding included.
void PrintTo(const Utf& u, std::ostream* os) { *os << ::testing::PrintToString(u.utf8); }

class HostStringRoundTrip : public ::testing::TestWithParam<Utf> {};

TEST_P(HostStringRoundTrip, ConvertsBothWays) {
    EXPECT_EQ(cvt_string_ustring(GetParam().utf8, false), GetParam().utf16);
    EXPECT_EQ(cvt_ustring_string(GetParam().utf16, false), GetParam().utf8);
    EXPECT_EQ(vqsvStringFrom8(GetParam().utf8).ustr(), GetParam().utf16);
}

// The pairs sit on both sides of each change in encoded length (U+007F/U+0080, U+07FF/U+0800,
// U+FFFF/U+10000), around the surrogate gap and at the last code point.
INSTANTIATE_TEST_SUITE_P(WellFormed, HostStringRoundTrip,
                         ::testing::Values(Utf{"", u""}, Utf{"top:5:9", u"top:5:9"},
                                           Utf{std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
                                           Utf{"\x7F\xC2\x80", u"\u007f\u0080"},
                                           Utf{"\xDF\xBF\xE0\xA0\x80", u"\u07ff\u0800"},
                                           Utf{"\xED\x9F\xBF\xEE\x80\x80", u"\ud7ff\ue000"},
                                           Utf{"\xEF\xBF\xBD\xEF\xBF\xBF", u"\ufffd\uffff"},
                                           Utf{"\xF0\x90\x80\x80", u"\U00010000"},
                                           Utf{"x\xF0\x9F\x98\x80y", u"x\U0001F600y"},
                                           Utf{"\xF4\x8F\xBF\xBF", u"\U0010FFFF"}));

// UTF-16 that is not well formed: every unpaired surrogate becomes one U+FFFD.
TEST(HostString, UnpairedSurrogatesBecomeReplacementCharacters) {
    const std::string r = "\xEF\xBF\xBD";
    struct Case {
        std::u16string utf16;
        std::string utf8;
    };
    const Case cases[] = {
        {u"a\xD83D", "a" + r},
        {u"\xDE00z", r + "z"},
        {u"\xD83D\xD83D\xDE00", r + "\xF0\x9F\x98\x80"},
        {u"\xDE00\xD83D", r + r},
        {u"\xD83Dx\xDE00", r + "x" + r},
    };
    for (const Case& c : cases) EXPECT_EQ(cvt_ustring_string(c.utf16, false), c.utf8) << c.utf8;
}

// UTF-8 that is not well formed: each maximal ill-formed subsequence becomes one U+FFFD, and
// the result is always well-formed UTF-16 (no overlong forms, no surrogates, nothing past U+10FFFF).
TEST(HostString, MalformedUtf8BecomesReplacementCharacters) {
    const std::u16string r = u"\ufffd";
    struct Case {
        const char* what;
        std::string utf8;
        std::u16string utf16;
    };
    // E2 82 is a valid beginning, so it is replaced as one unit. E0 80 is not, since 80 cannot
    // follow E0, so E0 80 AF gives three replacements. In the last case the bad lead must not
    // swallow the "(" after it.
    const Case cases[] = {
        {"lone continuation", "a\x80z", u"a" + r + u"z"},
        {"truncated at end", "a\xC3", u"a" + r},
        {"truncated 3-byte", "\xE2\x82z", r + u"z"},
        {"truncated 4-byte", "\xF0\x9F\x98z", r + u"z"},
        {"invalid lead", "\xFF\xFE", r + r},
        {"overlong 2-byte", "\xC0\x80", r + r},
        {"overlong 3-byte", "\xE0\x80\xAF", r + r + r},
        {"overlong 4-byte", "\xF0\x8F\xBF\xBF", r + r + r + r},
        {"encoded surrogate", "\xED\xA0\x80", r + r + r},
        {"past U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
        {"lead past F4", "\xF5\x80\x80\x80", r + r + r + r},
        {"good after bad", "\xC3\x28\xC3\xA9", r + u"(\u00e9"},
    };
    for (const Case& c : cases) EXPECT_EQ(cvt_string_ustring(c.utf8, false), c.utf16) << c.what;
}

}  // namespace

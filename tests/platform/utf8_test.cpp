/*
 * Checks the UTF-8 decoder ForEachUtf8 on good and malformed bytes, and AppendUtf8 for encoding.
 * Decode collects what the callback receives into Step values, so a whole text is compared at once
 * and Show can print it on failure. The same expected steps also give the answers for IsValidUtf8
 * and Utf8CharCount, so the three functions must agree on each case.
 */
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lgx {
namespace {

// length is the number of input bytes consumed. bad tells a decoding error from a U+FFFD that is
// really in the text, since both have the same code.
struct Step {
    char32_t code;
    int length;
    bool bad;
    bool operator==(const Step&) const = default;
};

constexpr char32_t kBad = kReplacementChar;

std::vector<Step> Decode(std::string_view s) {
    std::vector<Step> steps;
    ForEachUtf8(s, [&](const Utf8Char& c, size_t) { steps.push_back({c.code, c.length, c.bad}); });
    return steps;
}

std::string Show(const std::vector<Step>& steps) {
    std::string out;
    for (const Step& s : steps)
        out += "{U+" + std::to_string(static_cast<unsigned>(s.code)) + " " + std::to_string(s.length) +
               (s.bad ? " bad} " : "} ");
    return out;
}

// A maximal subpart is the longest run of bytes that could still begin a valid character. E2 82
// before "A" is therefore one bad step of length 2, while ED A0 80 gives three of length 1,
// because A0 cannot follow ED.
TEST(Utf8, DecodesStrictlyOneMaximalSubpartPerBadCharacter) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<Step> steps;
    };
    // Literals such as "\xD0" "A" are split because the hex escape would otherwise take the letter
    // as another digit.
    const Case cases[] = {
        {"ASCII", "A", {{U'A', 1, false}}},
        {"two bytes", "\xD0\x81", {{0x401, 2, false}}},
        {"three bytes", "\xE2\x82\xAC", {{0x20AC, 3, false}}},
        {"four bytes", "\xF0\x9F\x98\x80", {{0x1F600, 4, false}}},
        {"the highest code point", "\xF4\x8F\xBF\xBF", {{0x10FFFF, 4, false}}},
        {"the last before the surrogates", "\xED\x9F\xBF", {{0xD7FF, 3, false}}},
        {"U+FFFD written in the text", "\xEF\xBF\xBD", {{kBad, 3, false}}},
        {"lead byte without its continuation", "\xD0" "A", {{kBad, 1, true}, {U'A', 1, false}}},
        {"cut three-byte sequence before a letter", "\xE2\x82" "A", {{kBad, 2, true}, {U'A', 1, false}}},
        {"truncated at the end", "A\xD0", {{U'A', 1, false}, {kBad, 1, true}}},
        {"three of four bytes at the end", "\xF0\x9F\x98", {{kBad, 3, true}}},
        {"stray continuation byte", "\x80" "A", {{kBad, 1, true}, {U'A', 1, false}}},
        {"overlong two bytes", "\xC0\x80", {{kBad, 1, true}, {kBad, 1, true}}},
        {"overlong C1", "\xC1\xBF", {{kBad, 1, true}, {kBad, 1, true}}},
        {"overlong three bytes", "\xE0\x80\xAF", {{kBad, 1, true}, {kBad, 1, true}, {kBad, 1, true}}},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF",
         {{kBad, 1, true}, {kBad, 1, true}, {kBad, 1, true}, {kBad, 1, true}}},
        {"surrogate", "\xED\xA0\x80", {{kBad, 1, true}, {kBad, 1, true}, {kBad, 1, true}}},
        {"above U+10FFFF", "\xF4\x90\x80\x80",
         {{kBad, 1, true}, {kBad, 1, true}, {kBad, 1, true}, {kBad, 1, true}}},
        {"lead byte F5", "\xF5\x80", {{kBad, 1, true}, {kBad, 1, true}}},
        {"byte FF", "\xFF" "A", {{kBad, 1, true}, {U'A', 1, false}}},
        {"good character after a bad one", "\xE2\xD0\x81", {{kBad, 1, true}, {0x401, 2, false}}},
    };
    for (const Case& c : cases) {
        const std::vector<Step> steps = Decode(c.bytes);
        EXPECT_EQ(steps, c.steps) << c.what << ": " << Show(steps);
        bool anyBad = false;
        for (const Step& s : c.steps) anyBad |= s.bad;
        EXPECT_EQ(IsValidUtf8(c.bytes), !anyBad) << c.what;
        // Bad characters count as well: E2 82 followed by "A" makes two.
        EXPECT_EQ(Utf8CharCount(c.bytes), c.steps.size()) << c.what;
    }
}

TEST(Utf8, AppendEncodesEveryLength) {
    std::string out;
    // One code point for each encoded length, from one byte to four.
    for (char32_t c : {U'A', char32_t{0x401}, char32_t{0x20AC}, char32_t{0x1F600}}) AppendUtf8(out, c);
    EXPECT_EQ(out, "A\xD0\x81\xE2\x82\xAC\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace lgx

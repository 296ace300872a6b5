/*
 * Looks up the plain text that stands in for a character. Latin letters with marks are found by
 * their offset in two strings, letters that need two characters in a small sorted table, and
 * signs, spaces and the rest in a larger sorted one. NearestEquivalent picks the table by the
 * code's range. The views it returns point into static data, so they stay valid for the whole run.
 */
#include "infra/text_equivalents.h"

#include <algorithm>
#include <iterator>

namespace lgx {

namespace {

struct TEquivalent {
    char32_t code;
    // UTF-8 text. The encoder takes at most 8 bytes of it in the target page; a longer one would
    // count as no equivalent.
    const char* text;
};

// Sorted by code.
constexpr TEquivalent kEquivalents[] = {
    {0x00A0, " "},    {0x00A6, "|"},   {0x00A9, "(C)"}, {0x00AB, "\""},  {0x00AD, ""},    {0x00AE, "(R)"},
    {0x00B1, "+/-"},  {0x00B2, "2"},   {0x00B3, "3"},   {0x00B5, "u"},   {0x00B7, "."},   {0x00B9, "1"},
    {0x00BB, "\""},   {0x00BC, "1/4"}, {0x00BD, "1/2"}, {0x00BE, "3/4"}, {0x00D7, "x"},   {0x00F7, "/"},
    {0x0406, "I"},    {0x0456, "i"},   {0x0490, "Г"},   {0x0491, "г"},   {0x2002, " "},   {0x2003, " "},
    {0x2004, " "},    {0x2005, " "},   {0x2006, " "},   {0x2007, " "},   {0x2008, " "},   {0x2009, " "},
    {0x200A, " "},    {0x200B, ""},    {0x200C, ""},    {0x200D, ""},    {0x2010, "-"},   {0x2011, "-"},
    {0x2012, "-"},    {0x2013, "-"},   {0x2014, "-"},   {0x2015, "-"},   {0x2018, "'"},   {0x2019, "'"},
    {0x201A, ","},    {0x201B, "'"},   {0x201C, "\""},  {0x201D, "\""},  {0x201E, "\""},  {0x201F, "\""},
    {0x2022, "*"},    {0x2026, "..."}, {0x2030, "%o"},  {0x2032, "'"},   {0x2033, "\""},  {0x2039, "'"},
    {0x203A, "'"},    {0x2060, ""},    {0x20AC, "EUR"}, {0x2116, "N"},   {0x2122, "TM"},  {0x2212, "-"},
    {0x2264, "<="},   {0x2265, ">="},  {0xFEFF, ""},
};

// U+00C0..U+00FF: the letters of Latin-1 without their marks (× and ÷ are in
// the table above); "\0" where the letter needs more than one.
constexpr char kLatin1Letters[] = "AAAAAA\0CEEEEIIIIDNOOOOO\0OUUUUY\0\0aaaaaa\0ceeeeiiiidnooooo\0ouuuuy\0y";
// U+0100..U+017F: Latin Extended-A the same way.
constexpr char kLatinExtendedA[] =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi\0\0JjKkkLlLlLlLlLlNnNnNnnNnOoOoOo\0\0RrRrRrSsSsSsSsTtTtTt"
    "UuUuUuUuUuUuWwYyYZzZzZzs";
// The size less the final NUL must match the range, since one letter too many or too few would
// shift the ones after it.
static_assert(sizeof kLatin1Letters - 1 == 0x40);
static_assert(sizeof kLatinExtendedA - 1 == 0x80);

// The letters of more than one character.
constexpr TEquivalent kLigatures[] = {
    {0x00C6, "AE"}, {0x00DE, "TH"}, {0x00DF, "ss"}, {0x00E6, "ae"}, {0x00FE, "th"},
    {0x0132, "IJ"}, {0x0133, "ij"}, {0x0152, "OE"}, {0x0153, "oe"},
};

// The binary search needs the table sorted by code. It stops at the first entry not below c, which
// may be a different character or the end, hence both checks.
std::optional<std::string_view> Find(const TEquivalent* begin, const TEquivalent* end, char32_t c) {
    const TEquivalent* e = std::lower_bound(begin, end, c, [](const TEquivalent& a, char32_t b) { return a.code < b; });
    if (e != end && e->code == c) return std::string_view(e->text);
    return std::nullopt;
}

}  // namespace

std::optional<std::string_view> NearestEquivalent(char32_t c) {
    const char* letters = nullptr;
    if (c >= 0x00C0 && c < 0x0100) letters = kLatin1Letters + (c - 0x00C0);
    if (c >= 0x0100 && c < 0x0180) letters = kLatinExtendedA + (c - 0x0100);
    // × and ÷ lie among the Latin-1 letters but are signs, so they go on to kEquivalents and give
    // "x" and "/".
    if (letters && (c != 0x00D7 && c != 0x00F7)) {
        // "é" (U+00E9) is at offset 0x29, which holds "e". "ß" (U+00DF) meets a NUL and is found
        // as "ss" in kLigatures.
        if (*letters) return std::string_view(letters, 1);
        return Find(std::begin(kLigatures), std::end(kLigatures), c);
    }
    return Find(std::begin(kEquivalents), std::end(kEquivalents), c);
}

}  // namespace lgx

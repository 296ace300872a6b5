// The nearest equivalent of a character that a single-byte code page lacks:
// typographic quotes and dashes, the ellipsis, signs such as "™" and "€",
// Latin letters with diacritics and the like, each as the plain text a reader
// of the file understands ("«" as "\"", "…" as "...", "™" as "TM", "é" as
// "e"). The encoder (text_encoder.h) asks only for characters the file's code
// page does not hold, so a character the page has ("№" in Windows-1251 and in
// 866, "«" in Windows-1251) is never replaced.
#pragma once

#include <optional>
#include <string_view>

namespace lgx {

// The equivalent text (UTF-8, possibly empty for an invisible character such
// as a zero-width space), or none when the character has no equivalent.
std::optional<std::string_view> NearestEquivalent(char32_t c);

}  // namespace lgx

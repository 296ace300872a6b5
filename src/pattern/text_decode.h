// Text files of patterns: byte-order marks, UTF-16 and UTF-8 decoding, the
// lines of a text and their joining. Every decoder refuses malformed input
// instead of replacing characters, so that a damaged file is never stored.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lgx {

enum class TTextBom { None, Utf8, Utf16LE, Utf16BE };

// The byte-order mark at the start of the bytes.
TTextBom DetectBom(std::string_view bytes);
size_t BomLength(TTextBom bom);

// The text after its byte-order mark as UTF-8; raises EPatternError naming the
// byte offset of the first malformed sequence. TTextBom::None is taken as UTF-8.
std::string DecodeUnicodeText(std::string_view bytes, TTextBom bom);

// The lines of a text: breaks are CR LF, LF or a lone CR; a break at the very
// end does not start another line.
std::vector<std::string> SplitTextLines(std::string_view text);
// Every line followed by CR LF (the form stored patterns have).
std::string JoinTextLines(const std::vector<std::string>& lines);

}  // namespace lgx

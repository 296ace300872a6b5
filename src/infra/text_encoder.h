// The one way text leaves the program in a code page: an encoder is a code
// page and a policy for the characters that code page cannot hold. The run
// makes one and hands it to every writer and customer exporter, which take it
// over with the code page of their file (WithPage); so whatever the policy
// says happens in one place, for every file the run writes.
//
//   TTextEncoder ansi;                                   // Windows-1251, "?"
//   std::string bytes = ansi.Encode("Аптека №1");
//   TTextEncoder oem = ansi.WithPage(CodePage::Oem866);  // the same policy
//
// What cannot be held: a character outside the code page, and a bad UTF-8
// sequence (platform/utf8.h), which no file can hold. Code page 866 holds only
// the characters that Windows-1251 holds too, on purpose: an OEM file is the
// Windows-1251 text translated, so a table holds the same characters in
// either code page. UTF-8 holds every character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/codepage.h"

namespace lgx {

enum class TUnencodablePolicy {
    Substitute,  // "?" in its place; the text is written
    Stop,        // raises "Текст не представим в кодировке <code page> : " + the text
};

class TTextEncoder {
public:
    explicit TTextEncoder(CodePage page = CodePage::Ansi1251,
                          TUnencodablePolicy policy = TUnencodablePolicy::Substitute);

    CodePage Page() const { return page_; }
    TUnencodablePolicy Policy() const { return policy_; }
    // The same policy for a file in another code page.
    TTextEncoder WithPage(CodePage page) const { return TTextEncoder(page, policy_); }
    TTextEncoder WithPolicy(TUnencodablePolicy policy) const { return TTextEncoder(page_, policy); }

    // One text (one value, one line) in the code page.
    std::string Encode(std::string_view utf8) const;
    void Append(std::string& out, std::string_view utf8) const;
    // As much of the text as fits into room bytes, never part of a character;
    // returns the bytes written. Characters beyond the room are not looked at.
    size_t EncodeInto(std::string_view utf8, char* out, size_t room) const;

    // The code page's bytes back to UTF-8.
    std::string Decode(std::string_view bytes) const { return CodePageToUtf8(bytes, page_); }

private:
    // Hands the bytes of every character of s to put(bytes, length), which
    // returns false to stop (no room). The one place that meets a character
    // the code page cannot hold.
    template <class Put>
    void Walk(std::string_view s, Put&& put) const;

    CodePage page_;
    TUnencodablePolicy policy_;
    const uint16_t* bytes_ = nullptr;  // the 8-bit page's table; null for UTF-8
};

// The name of a code page in messages: "Windows-1251", "CP866", "UTF-8".
std::string_view CodePageName(CodePage page);

}  // namespace lgx

/*
 * Converts UTF-8 text to a code page one character at a time. The constructor picks a table
 * indexed by code point, or null for UTF-8, and Walk uses it to hand each character's bytes to a
 * callback. Append and EncodeInto supply callbacks that differ only in where the bytes go and when
 * to stop, so the policy for characters that cannot be held is applied in Walk alone.
 */
#include "infra/text_encoder.h"

#include <memory>

#include "infra/errors.h"

namespace lgx {

namespace {

constexpr size_t kBmpSize = 0x10000;

// Code page 866 as the OEM files use it: the characters of Windows-1251 that
// 866 holds (see the header).
const uint16_t* OemBytes() {
    // Built once, on first use, and shared by all encoders, which keep a plain pointer to it.
    // Entries start at 0, meaning not held: U+2500 exists in 866 but not in 1251, so it stays 0.
    static const std::unique_ptr<uint16_t[]> table = [] {
        std::unique_ptr<uint16_t[]> t(new uint16_t[kBmpSize]());
        const uint16_t* ansi = CodePageBytes(CodePage::Ansi1251);
        const uint16_t* oem = CodePageBytes(CodePage::Oem866);
        for (size_t c = 0; c < kBmpSize; ++c)
            if (ansi[c] != 0) t[c] = oem[c];
        return t;
    }();
    return table.get();
}

const uint16_t* BytesOf(CodePage page) {
    switch (page) {
        case CodePage::Ansi1251: return CodePageBytes(CodePage::Ansi1251);
        case CodePage::Oem866: return OemBytes();
        case CodePage::Utf8: break;
    }
    // Null tells Walk and Append that the target is UTF-8 and no table lookup applies.
    return nullptr;
}

}  // namespace

std::string_view CodePageName(CodePage page) {
    switch (page) {
        case CodePage::Ansi1251: return "Windows-1251";
        case CodePage::Oem866: return "CP866";
        case CodePage::Utf8: break;
    }
    return "UTF-8";
}

TTextEncoder::TTextEncoder(CodePage page, TUnencodablePolicy policy)
    : page_(page), policy_(policy), bytes_(BytesOf(page)) {}

template <class Put>
void TTextEncoder::Walk(std::string_view s, Put&& put) const {
    for (size_t i = 0; i < s.size();) {
        if (static_cast<unsigned char>(s[i]) < 0x80) {  // ASCII is itself in every code page
            if (!put(s.data() + i, 1)) return;
            ++i;
            continue;
        }
        const Utf8Char c = DecodeUtf8Sequence(s, i);
        bool held;
        char byte = 0;
        if (bytes_) {
            // Zero can mark a missing character without clashing with NUL, because codes below
            // 0x80 were handled above. The range check keeps code points beyond the table from
            // indexing it.
            const uint16_t e = !c.bad && c.code < kBmpSize ? bytes_[c.code] : 0;
            held = e != 0;
            byte = static_cast<char>(e & 0xFF);
        } else {
            held = !c.bad;
        }
        bool more;
        if (held) {
            more = bytes_ ? put(&byte, 1) : put(s.data() + i, c.length);
        } else if (policy_ == TUnencodablePolicy::Substitute) {
            // One "?" replaces the whole sequence: "é" takes two bytes in UTF-8 and is absent from
            // Windows-1251, so it becomes a single byte.
            more = put("?", 1);
        } else {
            throw ELgxError("Текст не представим в кодировке " + std::string(CodePageName(page_)) + " : " +
                            std::string(s));
        }
        if (!more) return;
        i += c.length;
    }
}

void TTextEncoder::Append(std::string& out, std::string_view utf8) const {
    if (!bytes_ && IsValidUtf8(utf8)) {  // UTF-8 holds every character: the text as it is
        out.append(utf8);
        return;
    }
    // Enough for the result, since no character grows: it becomes one byte or keeps its own bytes.
    out.reserve(out.size() + utf8.size());
    Walk(utf8, [&](const char* p, size_t n) {
        out.append(p, n);
        return true;
    });
}

std::string TTextEncoder::Encode(std::string_view utf8) const {
    std::string out;
    Append(out, utf8);
    return out;
}

size_t TTextEncoder::EncodeInto(std::string_view utf8, char* out, size_t room) const {
    size_t n = 0;
    Walk(utf8, [&](const char* p, size_t k) {
        // n never exceeds room, so the subtraction cannot wrap. With room 3 and the UTF-8 text
        // "аб", the first letter takes 2 bytes, the second does not fit into the last one, and 2
        // is returned.
        if (k > room - n) return false;
        for (size_t j = 0; j < k; ++j) out[n++] = p[j];
        // Stops as soon as the buffer is full, so a later character that cannot be held does not
        // raise. No terminator is written.
        return n < room;
    });
    return n;
}

}  // namespace lgx

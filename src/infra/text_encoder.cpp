/*
 * Turns UTF-8 text into the bytes of one code page and records the values that had to change. Walk
 * goes through the characters and hands their bytes to a callback; Append and EncodeInto supply
 * that callback and note the value once when Walk reports a replacement. A table entry of 0 means
 * the page lacks the character, otherwise its low byte is the byte to write. Encoders made by
 * WithPage share one record, which EncodingChangesWarning turns into a log line.
 */
#include "infra/text_encoder.h"

#include "infra/text_equivalents.h"
#include "infra/text_utils.h"

namespace lgx {

namespace {

constexpr size_t kBmpSize = 0x10000;
// Samples the warning line names.
constexpr size_t kWarningSamples = 3;

// Code page 866 as the OEM files use it: the characters of Windows-1251 that
// 866 holds (see the header).
const uint16_t* OemBytes() {
    static const std::unique_ptr<uint16_t[]> table = [] {
        // The trailing () zeroes the table, so a character the loop skips reads as lacking.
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
    return nullptr;
}

// The byte of c in the table, 0 when the code page lacks it.
uint16_t ByteOf(const uint16_t* bytes, char32_t c) {
    // Bit 0x100 marks a held character: "A" gives 0x141, and even NUL gives 0x100 rather than the
    // 0 of a missing one. Callers mask the bit off with 0xFF.
    if (c < 0x80) return static_cast<uint16_t>(0x100 | c);
    // The table ends at 0xFFFF, so a code point above it must not become an index and counts as
    // lacking.
    return c < kBmpSize ? bytes[c] : 0;
}

// The equivalent of c in the code page: its bytes into out (at most 8), or
// false when c has none there (an equivalent the page cannot hold either
// counts as none).
bool EquivalentBytes(const uint16_t* bytes, char32_t c, char* out, size_t& n) {
    const std::optional<std::string_view> eq = NearestEquivalent(c);
    if (!eq) return false;
    n = 0;
    bool held = true;
    // The loop goes on after a failure, so out may hold part of an equivalent and is usable only
    // on true. "½" gives n = 3; an empty equivalent gives true with n = 0.
    ForEachUtf8(*eq, [&](const Utf8Char& e, size_t) {
        const uint16_t b = e.bad || n == 8 ? 0 : ByteOf(bytes, e.code);
        if (b == 0) held = false;
        else out[n++] = static_cast<char>(b & 0xFF);
    });
    return held;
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

void TEncodingChanges::Note(CodePage page, const TTextSite& site, std::string_view value) {
    ++count_;
    if (samples_.size() < kMaxSamples)
        samples_.push_back(TEncodingChange{page, std::string(site.Field), site.Record, std::string(value)});
}

std::string EncodingChangesWarning(const TEncodingChanges& changes) {
    if (changes.Count() == 0) return {};
    std::string line = "Внимание! Заменены символы, которых нет в кодировке файла (на ближайшие подобные или \"?\"): "
                       "значений " + std::to_string(changes.Count()) + ", первые:";
    const std::vector<TEncodingChange>& samples = changes.Samples();
    for (size_t i = 0; i < samples.size() && i < kWarningSamples; ++i) {
        const TEncodingChange& s = samples[i];
        line += (i ? "; " : " ") + std::string(CodePageName(s.Page));
        // ShownText writes control characters as codes, so a line break inside a field or value
        // cannot split the warning.
        if (!s.Field.empty()) line += " поле " + ShownText(s.Field);
        if (s.Record > 0) line += " запись " + std::to_string(s.Record);
        line += " \"" + ShownText(s.Value) + "\"";
    }
    return line;
}

TTextEncoder::TTextEncoder(CodePage page) : TTextEncoder(page, std::make_shared<TEncodingChanges>()) {}

TTextEncoder::TTextEncoder(CodePage page, std::shared_ptr<TEncodingChanges> changes)
    : page_(page), bytes_(BytesOf(page)), changes_(std::move(changes)) {}

TTextEncoder TTextEncoder::WithPage(CodePage page) const { return TTextEncoder(page, changes_); }

template <class Put>
bool TTextEncoder::Walk(std::string_view s, Put&& put) const {
    bool changed = false;
    for (size_t i = 0; i < s.size();) {
        if (static_cast<unsigned char>(s[i]) < 0x80) {  // ASCII is itself in every code page
            if (!put(s.data() + i, 1)) return changed;
            ++i;
            continue;
        }
        const Utf8Char c = DecodeUtf8Sequence(s, i);
        bool taken;
        bool replaced = true;
        // Tested before the missing table, so that a bad sequence becomes "?" in UTF-8 too.
        if (c.bad) {
            taken = put("?", 1);
        } else if (!bytes_) {
            taken = put(s.data() + i, c.length);
            replaced = false;
        } else if (const uint16_t e = ByteOf(bytes_, c.code)) {
            const char byte = static_cast<char>(e & 0xFF);
            taken = put(&byte, 1);
            replaced = false;
        } else {
            char eq[8];
            size_t n = 0;
            // An equivalent without bytes counts as taken without calling put: the character
            // disappears, yet it is still a replacement.
            taken = EquivalentBytes(bytes_, c.code, eq, n) ? (n == 0 || put(eq, n)) : put("?", 1);
        }
        // Leaving before changed is updated keeps a replacement that found no room out of the
        // result.
        if (!taken) return changed;
        changed = changed || replaced;
        i += c.length;
    }
    return changed;
}

void TTextEncoder::Append(std::string& out, std::string_view utf8, const TTextSite& site) const {
    if (!bytes_ && IsValidUtf8(utf8)) {  // UTF-8 holds every character: the text as it is
        out.append(utf8);
        return;
    }
    // Only an estimate: a Cyrillic letter shrinks from two bytes to one, while "½" grows from two
    // to three. utf8 must not view out, whose bytes may move here.
    out.reserve(out.size() + utf8.size());
    const bool changed = Walk(utf8, [&](const char* p, size_t n) {
        out.append(p, n);
        return true;
    });
    if (changed) changes_->Note(page_, site, utf8);
}

std::string TTextEncoder::Encode(std::string_view utf8, const TTextSite& site) const {
    std::string out;
    Append(out, utf8, site);
    return out;
}

size_t TTextEncoder::EncodeInto(std::string_view utf8, char* out, size_t room, const TTextSite& site) const {
    size_t n = 0;
    const bool changed = Walk(utf8, [&](const char* p, size_t k) {
        // n never exceeds room, so the difference cannot wrap. With room 4, "AB½" in Windows-1251
        // stops at n = 2, because "1/2" needs 3 bytes and only 2 are left; nothing is noted then.
        if (k > room - n) return false;
        for (size_t j = 0; j < k; ++j) out[n++] = p[j];
        return true;
    });
    if (changed) changes_->Note(page_, site, utf8);
    return n;
}

}  // namespace lgx

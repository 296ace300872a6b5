// The one way text leaves the program in a code page: an encoder is a code
// page and the one policy for the characters that code page cannot hold. The
// run makes one and hands it to every writer and customer exporter, which
// take it over with the code page of their file (WithPage); so whatever the
// policy says happens in one place, for every file the run writes.
//
//   TTextEncoder ansi;                                   // Windows-1251
//   std::string bytes = ansi.Encode("Аптека №1", {"NAME", 3});
//   TTextEncoder oem = ansi.WithPage(CodePage::Oem866);  // the same record
//   if (ansi.Changes().Count() > 0) WriteLog(EncodingChangesWarning(ansi.Changes()));
//
// What cannot be held: a character outside the code page, and a bad UTF-8
// sequence (platform/utf8.h), which no file can hold. Code page 866 holds only
// the characters that Windows-1251 holds too, on purpose: an OEM file is the
// Windows-1251 text translated, so a table holds the same characters in
// either code page. UTF-8 holds every character.
//
// The policy, on purpose the same for every file: a character a single-byte
// code page lacks becomes its nearest equivalent (text_equivalents.h: "«" as
// "\"", "™" as "TM"), "?" where it has none; a bad sequence becomes "?" in
// any code page. The text is written and the run goes on, because a night's
// export must not stop for one odd goods name; but every value changed so is
// counted in the encoder's record of changes (TEncodingChanges), which every
// copy made by WithPage shares, so the run can name them in its log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codepage.h"

namespace lgx {

// Where a text goes in its file: the field (column, element; empty for a
// whole line) and the record (row, line) from 1; 0 for a text that belongs to
// no record, such as a field's name.
struct TTextSite {
    std::string_view Field;
    int64_t Record = 0;
};

// One value the encoder changed, as it was.
struct TEncodingChange {
    CodePage Page = CodePage::Ansi1251;  // the code page it was written in
    std::string Field;
    int64_t Record = 0;
    std::string Value;  // the text before the change (UTF-8, bad sequences as they were)
};

// The record of what the encoders of one run changed: how many values, and
// the first of them. Filled by encoding alone, so a check can encode texts
// without writing any file and read the record afterwards.
class TEncodingChanges {
public:
    static constexpr size_t kMaxSamples = 10;

    // Values changed (a value counts once, however many of its characters changed).
    int64_t Count() const { return count_; }
    // The first kMaxSamples of them, in the order met.
    const std::vector<TEncodingChange>& Samples() const { return samples_; }

private:
    friend class TTextEncoder;
    void Note(CodePage page, const TTextSite& site, std::string_view value);

    int64_t count_ = 0;
    std::vector<TEncodingChange> samples_;
};

// The one warning line of a run's changes, for the log: "Внимание! ..." with
// the count and the first three samples; empty when nothing was changed.
std::string EncodingChangesWarning(const TEncodingChanges& changes);

class TTextEncoder {
public:
    // A new encoder with a record of its own.
    explicit TTextEncoder(CodePage page = CodePage::Ansi1251);

    CodePage Page() const { return page_; }
    // The same policy and the same record of changes, for a file in another code page.
    TTextEncoder WithPage(CodePage page) const;

    // One text (one value, one line) in the code page; site names it in the
    // record when a character of it has to change.
    std::string Encode(std::string_view utf8, const TTextSite& site = {}) const;
    void Append(std::string& out, std::string_view utf8, const TTextSite& site = {}) const;
    // As much of the text as fits into room bytes, never part of a character
    // nor part of an equivalent; returns the bytes written. Characters beyond
    // the room are not written and not counted as changed.
    size_t EncodeInto(std::string_view utf8, char* out, size_t room, const TTextSite& site = {}) const;

    // The code page's bytes back to UTF-8.
    std::string Decode(std::string_view bytes) const { return CodePageToUtf8(bytes, page_); }

    // What the encoders sharing this one's record changed so far.
    const TEncodingChanges& Changes() const { return *changes_; }

private:
    TTextEncoder(CodePage page, std::shared_ptr<TEncodingChanges> changes);

    // Hands the bytes of every character of s to put(bytes, length), which
    // returns whether it took them (false: no room, stop). The one place that
    // meets a character the code page cannot hold; returns whether one was
    // replaced in what was taken.
    template <class Put>
    bool Walk(std::string_view s, Put&& put) const;

    CodePage page_;
    const uint16_t* bytes_ = nullptr;  // the 8-bit page's table; null for UTF-8
    std::shared_ptr<TEncodingChanges> changes_;
};

// The name of a code page in messages: "Windows-1251", "CP866", "UTF-8".
std::string_view CodePageName(CodePage page);

}  // namespace lgx

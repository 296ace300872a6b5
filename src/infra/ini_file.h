// An INI file kept line by line, so that writing a key changes only that key's
// line and leaves every other line, comment and section as it was.
//
// Reading follows Windows INI files: section and key names are compared without
// regard to letter case (Latin and Cyrillic), names and values are trimmed of
// blanks, lines starting with ";" are comments, a section that occurs twice is
// read as one. The text is UTF-8 (a byte-order mark is kept); a file that is not
// valid UTF-8 is read as Windows-1251 and saved back in it. A file of both (a
// UTF-8 file with a line another editor wrote in 1251) is decided line by line:
// a line that is valid UTF-8 and not plain ASCII is UTF-8, any other 1251;
// saving keeps the bytes of every line it did not change, and writes a changed
// line in the encoding of the line it replaces, a new one in that of its
// section's header (a new section in the encoding most lines have). CR LF and
// LF line ends are accepted; saving keeps the file's own line end.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "infra/text_utils.h"

namespace lgx {

class IniFile {
public:
    IniFile() = default;

    // Loads the file; a missing file gives an empty one (Save creates it).
    // Raises ELgxError when an existing file cannot be read.
    static IniFile Load(const std::string& path);
    static IniFile FromText(std::string_view text);

    const std::string& Path() const { return path_; }

    std::optional<std::string> Get(std::string_view section, std::string_view key) const;
    std::string ReadString(std::string_view section, std::string_view key, std::string_view def = "") const;
    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;

    // Section names in file order (each once).
    std::vector<std::string> Sections() const;
    // Key names of a section in file order (each once).
    std::vector<std::string> ReadSection(std::string_view section) const;
    // The section's entries as "key=value" lines (trimmed), in file order;
    // lines without "=" are given as they are.
    std::vector<std::string> ReadSectionValues(std::string_view section) const;

    // Sets the key's value: replaces its line when present, otherwise adds a
    // line at the end of the section, creating the section at the end of the
    // file when it is missing.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void DeleteKey(std::string_view section, std::string_view key);
    // Makes a section that occurs more than once one block: the entries of the
    // later blocks whose keys the first lacks, and their comments, move to the
    // end of the first block; the later blocks go. What a read gives is the
    // same before and after.
    void MergeSection(std::string_view section);

    // The file's text as it would be saved (UTF-8).
    std::string Text() const;
    // Writes to a temporary file beside the target and renames it over the
    // target. Raises ELgxError on failure.
    void Save() const;
    void SaveAs(const std::string& path) const;

private:
    enum class Kind { Blank, Comment, Section, Entry, Other };
    struct Line {
        std::string raw;  // the text, UTF-8
        Kind kind = Kind::Other;
        std::string name;   // section name or key
        std::string value;  // entry value
        bool ansi = false;  // saved as Windows-1251
        std::optional<std::string> disk{};  // a 1251 or mixed file's unchanged line: its bytes as read
    };

    static Line Classify(std::string raw, bool ansi = false);
    // The lines of a UTF-8 file.
    void AddLines(std::string_view text);
    // The lines of a file that is not UTF-8 throughout: plain 1251, or each
    // line decoded by its own encoding when some are UTF-8 (mixed_).
    void AddEncodedLines(std::string_view text);
    // Whether a new section is written in 1251.
    bool MostLinesAnsi() const;
    // The bytes of a 1251 or mixed file: unchanged lines as read (so a byte
    // 1251 leaves undefined stays), written ones encoded by their Line::ansi.
    std::string EncodedBytes() const;
    // Index of the first header of the section, or npos.
    size_t FindSection(std::string_view section) const;
    // Index of the key's line, or npos.
    size_t FindKey(std::string_view section, std::string_view key) const;
    // Calls f(index) for every line inside any occurrence of the section.
    template <class F>
    void ForEachInSection(std::string_view section, F f) const;

    std::string path_;
    std::vector<Line> lines_;
    bool bom_ = false;
    bool ansi_ = false;   // the whole file is Windows-1251
    bool mixed_ = false;  // lines of both encodings (Line::ansi)
    std::string eol_ = "\r\n";
    bool finalEol_ = true;
};

}  // namespace lgx

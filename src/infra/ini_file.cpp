/*
 * Holds an INI text as a list of classified lines, so that reading, editing and writing back
 * disturb only the lines that change. Load or FromText splits the text, notes the byte order mark,
 * line ending and encoding, and turns each line into a record with its raw text, kind, name and
 * value. Lookups are linear scans over that list with no index beside it, so edits need only
 * replace, insert or erase records. Save joins the records again, and for text that was not valid
 * UTF-8 it reuses the stored bytes of each unchanged line.
 */
#include "infra/ini_file.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "infra/errors.h"
#include "infra/text_encoder.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/fs_path.h"
#include "platform/replacing_file.h"

namespace lgx {

namespace {
constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr size_t npos = std::string::npos;
}  // namespace

// The order of the tests decides the kind: ";a=1" is a comment and "[a=b]" a section, because both
// are caught before the search for "=". An entry splits at its first "=", so "a = b=c" gives name
// "a" and value "b=c". The result has no disk bytes, which marks it as new or changed for
// EncodedBytes.
IniFile::Line IniFile::Classify(std::string raw, bool ansi) {
    Line l;
    l.raw = std::move(raw);
    l.ansi = ansi;
    std::string t = Trim(l.raw);
    if (t.empty()) {
        l.kind = Kind::Blank;
    } else if (t[0] == ';') {
        l.kind = Kind::Comment;
    } else if (t[0] == '[' && t.back() == ']') {
        l.kind = Kind::Section;
        l.name = Trim(std::string_view(t).substr(1, t.size() - 2));
    } else if (size_t eq = t.find('='); eq != npos) {
        l.kind = Kind::Entry;
        l.name = Trim(std::string_view(t).substr(0, eq));
        l.value = Trim(std::string_view(t).substr(eq + 1));
    } else {
        l.kind = Kind::Other;
        l.name = t;
    }
    return l;
}

namespace {

// Calls f(line) for every line of the text, without its CR LF or LF.
template <class F>
void ForEachTextLine(std::string_view text, F&& f) {
    size_t start = 0;
    // A final line feed yields no extra empty line: "a\nb\n" and "a\nb" both give two lines, and
    // finalEol_ keeps the difference.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        f(line);
        start = end + 1;
    }
}

bool IsAscii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

}  // namespace

void IniFile::AddLines(std::string_view text) {
    ForEachTextLine(text, [&](std::string_view line) { lines_.push_back(Classify(std::string(line))); });
}

// Expects lines_ to be empty on entry, as FromText provides: the last loop dereferences disk on
// every line, and only the first loop sets it.
void IniFile::AddEncodedLines(std::string_view text) {
    size_t utf8Lines = 0, ansiLines = 0;
    ForEachTextLine(text, [&](std::string_view bytes) {
        const bool ascii = IsAscii(bytes);
        const bool ansi = !ascii && !IsValidUtf8(bytes);
        if (!ascii) ++(ansi ? ansiLines : utf8Lines);
        Line l = Classify(ansi ? CodePageToUtf8(bytes, CodePage::Ansi1251) : std::string(bytes), ansi);
        // The original bytes are kept beside the converted text, so an unchanged line is written
        // back byte for byte without passing through the encoder.
        l.disk = std::string(bytes);
        lines_.push_back(std::move(l));
    });
    if (utf8Lines == 0) {
        // Plain 1251: every line is.
        ansi_ = true;
        // ASCII lines need the flag too, since WriteString passes it on to the lines it replaces
        // or inserts.
        for (Line& l : lines_) l.ansi = true;
        return;
    }
    mixed_ = true;
    // Lines of plain ASCII are written, once changed, in the encoding of their
    // section's header; an ASCII header and the lines before any header in
    // that of most lines.
    const bool majorityAnsi = ansiLines > utf8Lines;
    bool sectionAnsi = majorityAnsi;
    for (Line& l : lines_) {
        const bool ascii = IsAscii(*l.disk);
        if (l.kind == Kind::Section) sectionAnsi = ascii ? majorityAnsi : l.ansi;
        if (ascii) l.ansi = l.kind == Kind::Section ? majorityAnsi : sectionAnsi;
    }
}

IniFile IniFile::FromText(std::string_view text) {
    IniFile ini;
    // The mark has to go before the lines are classified, or a header on the first line would not
    // begin with "[".
    if (text.substr(0, kBom.size()) == kBom) {
        ini.bom_ = true;
        text.remove_prefix(kBom.size());
    }
    size_t firstLf = text.find('\n');
    // The first line feed settles the ending for the whole file; Text and EncodedBytes write it
    // after every line, including those that ended differently.
    if (firstLf != npos) ini.eol_ = (firstLf > 0 && text[firstLf - 1] == '\r') ? "\r\n" : "\n";
    ini.finalEol_ = text.empty() || text.back() == '\n';
    if (IsValidUtf8(text))
        ini.AddLines(text);
    else
        ini.AddEncodedLines(text);
    return ini;
}

IniFile IniFile::Load(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::exists(FsPath(path), ec)) {
        // A missing file gives an empty object that remembers its path, so a later Save can create
        // it.
        IniFile ini;
        ini.path_ = path;
        return ini;
    }
    // Binary mode keeps CR LF intact for FromText to detect.
    std::ifstream f(FsPath(path), std::ios::binary);
    if (!f) throw ELgxError("Не удалось прочитать файл " + path);
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (f.bad()) throw ELgxError("Не удалось прочитать файл " + path);
    IniFile ini = FromText(text);
    ini.path_ = path;
    return ini;
}

// Visits every block whose header matches, so a section split over several places reads as one.
// Headers are not passed to f, and lines before the first header belong to no section.
template <class F>
void IniFile::ForEachInSection(std::string_view section, F f) const {
    bool inside = false;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const Line& l = lines_[i];
        if (l.kind == Kind::Section)
            inside = SameText(l.name, section);
        else if (inside)
            f(i);
    }
}

size_t IniFile::FindSection(std::string_view section) const {
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == Kind::Section && SameText(lines_[i].name, section)) return i;
    return npos;
}

size_t IniFile::FindKey(std::string_view section, std::string_view key) const {
    size_t found = npos;
    ForEachInSection(section, [&](size_t i) {
        // The scan cannot stop early, so the test on found is what makes the first of several
        // equal keys win.
        if (found == npos && lines_[i].kind == Kind::Entry && SameText(lines_[i].name, key)) found = i;
    });
    return found;
}

std::optional<std::string> IniFile::Get(std::string_view section, std::string_view key) const {
    size_t i = FindKey(section, key);
    if (i == npos) return std::nullopt;
    return lines_[i].value;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
    auto v = Get(section, key);
    return v ? *v : std::string(def);
}

bool IniFile::SectionExists(std::string_view section) const { return FindSection(section) != npos; }

bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
    return FindKey(section, key) != npos;
}

std::vector<std::string> IniFile::Sections() const {
    std::vector<std::string> out;
    for (const auto& l : lines_) {
        if (l.kind != Kind::Section) continue;
        bool seen = false;
        for (const auto& s : out) seen = seen || SameText(s, l.name);
        if (!seen) out.push_back(l.name);
    }
    return out;
}

std::vector<std::string> IniFile::ReadSection(std::string_view section) const {
    std::vector<std::string> out;
    ForEachInSection(section, [&](size_t i) {
        if (lines_[i].kind != Kind::Entry) return;
        for (const auto& k : out)
            if (SameText(k, lines_[i].name)) return;
        out.push_back(lines_[i].name);
    });
    return out;
}

// Unlike ReadSection this keeps repeated keys, and also returns lines without "=". Entries are
// rebuilt from their trimmed parts, so "a = 1" comes out as "a=1".
std::vector<std::string> IniFile::ReadSectionValues(std::string_view section) const {
    std::vector<std::string> out;
    ForEachInSection(section, [&](size_t i) {
        const Line& l = lines_[i];
        if (l.kind == Kind::Entry)
            out.push_back(l.name + "=" + l.value);
        else if (l.kind == Kind::Other)
            out.push_back(l.name);
    });
    return out;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    std::string k = Trim(key), v = Trim(value);
    size_t i = FindKey(section, k);
    if (i != npos) {
        // The key keeps the spelling it has in the file, while indentation and spaces around "="
        // are dropped.
        lines_[i] = Classify(lines_[i].name + "=" + v, lines_[i].ansi);
        return;
    }
    size_t s = FindSection(section);
    if (s == npos) {
        const bool ansi = MostLinesAnsi();
        if (!lines_.empty() && lines_.back().kind != Kind::Blank) lines_.push_back(Classify("", ansi));
        lines_.push_back(Classify("[" + Trim(section) + "]", ansi));
        lines_.push_back(Classify(k + "=" + v, ansi));
        return;
    }
    // After the last non-blank line of the section's first block, so that blank
    // lines separating it from the next section stay where they are.
    size_t last = s;
    for (size_t j = s + 1; j < lines_.size() && lines_[j].kind != Kind::Section; ++j)
        if (lines_[j].kind != Kind::Blank) last = j;
    // With [A], x=1, a blank line and [B], last is 1 and the new key goes in at index 2, before
    // the blank line. It takes the encoding flag of its section's header.
    lines_.insert(lines_.begin() + static_cast<ptrdiff_t>(last + 1), Classify(k + "=" + v, lines_[s].ansi));
}

bool IniFile::MostLinesAnsi() const {
    if (!mixed_) return ansi_;
    size_t ansi = 0, utf8 = 0;
    // Tests raw rather than disk, because lines added or changed since loading have no disk bytes.
    for (const Line& l : lines_)
        if (!IsAscii(l.raw)) ++(l.ansi ? ansi : utf8);
    return ansi > utf8;
}

// Gathers later blocks of the section into its first one. For example [A] x=1, [B] y=2, [A] x=3
// z=4 becomes [A] x=1 z=4, [B] y=2: the second x is dropped because reads return the first.
// Comments in later blocks move along, while their headers and blank lines disappear.
void IniFile::MergeSection(std::string_view section) {
    const size_t first = FindSection(section);
    if (first == npos) return;
    std::vector<Line> kept, moved;
    std::vector<std::string> seen;  // the section's keys so far: a later one of the same name is never read
    auto wasSeen = [&](const std::string& key) {
        for (const auto& k : seen)
            if (SameText(k, key)) return true;
        return false;
    };
    bool inSection = false, later = false;
    for (size_t i = 0; i < lines_.size(); ++i) {
        Line& l = lines_[i];
        if (l.kind == Kind::Section) {
            inSection = SameText(l.name, section);
            later = inSection && i != first;
            if (!later) kept.push_back(std::move(l));
            continue;
        }
        if (inSection && l.kind == Kind::Entry) {
            const bool dead = wasSeen(l.name);
            // The name must be recorded before the line is moved from below.
            if (!dead) seen.push_back(l.name);
            if (later) {
                if (!dead) moved.push_back(std::move(l));
                continue;
            }
        } else if (later) {
            if (l.kind != Kind::Blank) moved.push_back(std::move(l));
            continue;
        }
        kept.push_back(std::move(l));
    }
    // After the last non-blank line of the first block, as WriteString adds keys.
    size_t last = first;
    // The index first, taken from lines_, is valid in kept as well, since nothing is left out
    // before the first block's header.
    for (size_t j = first + 1; j < kept.size() && kept[j].kind != Kind::Section; ++j)
        if (kept[j].kind != Kind::Blank) last = j;
    kept.insert(kept.begin() + static_cast<ptrdiff_t>(last + 1), std::make_move_iterator(moved.begin()),
                std::make_move_iterator(moved.end()));
    lines_ = std::move(kept);
}

// Removes the first match only; if the key is repeated, the next one becomes the value that reads
// return.
void IniFile::DeleteKey(std::string_view section, std::string_view key) {
    size_t i = FindKey(section, key);
    if (i != npos) lines_.erase(lines_.begin() + static_cast<ptrdiff_t>(i));
}

std::string IniFile::Text() const {
    std::string out;
    if (bom_) out += kBom;
    for (size_t i = 0; i < lines_.size(); ++i) {
        out += lines_[i].raw;
        if (i + 1 < lines_.size() || finalEol_) out += eol_;
    }
    return out;
}

std::string IniFile::EncodedBytes() const {
    const TTextEncoder ansi(CodePage::Ansi1251);
    std::string out;
    if (bom_) out += kBom;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const Line& l = lines_[i];
        // Stored bytes come first; only lines without them are encoded, to 1251 or as UTF-8
        // according to their flag.
        out += l.disk ? *l.disk : l.ansi ? ansi.Encode(l.raw) : l.raw;
        if (i + 1 < lines_.size() || finalEol_) out += eol_;
    }
    return out;
}

void IniFile::Save() const { SaveAs(path_); }

// Leaves path_ unchanged, so a later Save still writes to the object's own path.
void IniFile::SaveAs(const std::string& path) const {
    const std::string text = ansi_ || mixed_ ? EncodedBytes() : Text();
    // The run's status lives in this file: a reader sees the old text or the
    // new one, never half of it, and a failure leaves no temporary behind.
    TReplacingFile f;
    if (!f.Open(path) || !f.Write(text.data(), text.size())) throw ELgxError("Не удалось записать файл " + path);
    if (!f.Commit()) throw ELgxError("Не удалось записать файл " + path + " : " + OsErrorText(LastOsErrorCode()));
}

}  // namespace lgx

/*
 * Holds INI text as a list of classified lines and edits it in place. FromText notes the
 * byte-order mark, encoding and line ends, then splits the text and passes each line to Classify.
 * Lookups scan that list by name, while Text joins the raw strings, so a changed line has to go
 * through Classify to keep both in step. Edits stay in memory until Save or SaveAs, which goes
 * back to the encoding noted on reading and replaces the target file.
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

// The order of the tests decides: "[a=b]" is a section because brackets are checked before "=".
// Only the first "=" splits, so "a=b=c" is key a with value "b=c". raw keeps its blanks for
// saving.
IniFile::Line IniFile::Classify(std::string raw) {
    Line l;
    l.raw = std::move(raw);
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

IniFile IniFile::FromText(std::string_view text) {
    IniFile ini;
    if (text.substr(0, kBom.size()) == kBom) {
        ini.bom_ = true;
        text.remove_prefix(kBom.size());
    }
    std::string converted;
    if (!IsValidUtf8(text)) {
        ini.ansi_ = true;
        converted = CodePageToUtf8(text, CodePage::Ansi1251);
        // text now views converted, which must therefore outlive the loop below.
        text = converted;
    }
    size_t firstLf = text.find('\n');
    // The first line end stands for the whole file: Text uses it throughout, so mixed ends become
    // uniform on saving. Without a line feed the CR LF default stays.
    if (firstLf != npos) ini.eol_ = (firstLf > 0 && text[firstLf - 1] == '\r') ? "\r\n" : "\n";
    // Empty text counts as ended, so lines added later get a closing line end.
    ini.finalEol_ = text.empty() || text.back() == '\n';
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        ini.lines_.push_back(Classify(std::string(line)));
        start = end + 1;
    }
    return ini;
}

IniFile IniFile::Load(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::exists(FsPath(path), ec)) {
        IniFile ini;
        ini.path_ = path;
        return ini;
    }
    // Binary mode keeps CR LF intact for the line-end detection in FromText.
    std::ifstream f(FsPath(path), std::ios::binary);
    if (!f) throw ELgxError("Не удалось прочитать файл " + path);
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (f.bad()) throw ELgxError("Не удалось прочитать файл " + path);
    IniFile ini = FromText(text);
    ini.path_ = path;
    return ini;
}

template <class F>
void IniFile::ForEachInSection(std::string_view section, F f) const {
    // Lines before the first header belong to no section and are not visited. Each header switches
    // inside on or off, which is how repeated sections read as one.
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
        // The walk cannot stop early, so the test on found keeps the first match when a key
        // repeats.
        if (found == npos && lines_[i].kind == Kind::Entry && SameText(lines_[i].name, key)) found = i;
    });
    return found;
}

// A key with nothing after "=" yields an empty string, not nullopt, so ReadString uses def only
// for a missing key.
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
        // Names differing only in letter case count as one, and the first spelling is kept.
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

std::vector<std::string> IniFile::ReadSectionValues(std::string_view section) const {
    std::vector<std::string> out;
    // Unlike in ReadSection, repeated keys are kept.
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
        // Keeps the key's spelling from the file but drops the blanks around "=".
        lines_[i] = Classify(lines_[i].name + "=" + v);
        return;
    }
    size_t s = FindSection(section);
    if (s == npos) {
        if (!lines_.empty() && lines_.back().kind != Kind::Blank) lines_.push_back(Classify(""));
        lines_.push_back(Classify("[" + Trim(section) + "]"));
        lines_.push_back(Classify(k + "=" + v));
        return;
    }
    // After the last non-blank line of the section's first block, so that blank
    // lines separating it from the next section stay where they are.
    size_t last = s;
    // With the header at 4, keys at 5 and 6, a blank at 7 and the next header at 8, last is 6 and
    // the new line goes in at 7. In an empty section last stays at the header.
    for (size_t j = s + 1; j < lines_.size() && lines_[j].kind != Kind::Section; ++j)
        if (lines_[j].kind != Kind::Blank) last = j;
    lines_.insert(lines_.begin() + static_cast<ptrdiff_t>(last + 1), Classify(k + "=" + v));
}

// A missing key is no error, and the header stays even when its last key goes.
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

// Relies on the path set by Load; FromText does not set one.
void IniFile::Save() const { SaveAs(path_); }

void IniFile::SaveAs(const std::string& path) const {
    std::string text = Text();
    if (ansi_) {
        // The mark is split off before encoding, since it is not part of the Windows-1251 text,
        // and is put back in front unchanged.
        std::string body = bom_ ? text.substr(kBom.size()) : text;
        text = (bom_ ? std::string(kBom) : std::string()) + TTextEncoder(CodePage::Ansi1251).Encode(body);
    }
    // The run's status lives in this file: a reader sees the old text or the
    // new one, never half of it, and a failure leaves no temporary behind.
    TReplacingFile f;
    if (!f.Open(path) || !f.Write(text.data(), text.size())) throw ELgxError("Не удалось записать файл " + path);
    if (!f.Commit()) throw ELgxError("Не удалось записать файл " + path + " : " + OsErrorText(LastOsErrorCode()));
}

}  // namespace lgx

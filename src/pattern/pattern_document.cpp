/*
 * Loads pattern text into a pugixml tree and writes the tree back out. Both loads empty the
 * document first, bring their input to UTF-8 and end in Parse, which either fills the tree or
 * leaves it empty and reports one problem with its place in the text. Only LoadFromBytes looks at
 * the XML declaration, and only when the bytes carry no byte-order mark. The loads without a sink
 * pass a local one to their counterparts, so both kinds share one code path.
 */
#include "pattern/pattern_document.h"

#include <sstream>

#include "infra/text_utils.h"
#include "infra/utils.h"
#include "pattern/text_decode.h"
#include "platform/codepage.h"

namespace lgx {

namespace {

// Line and column (both from 1, the column in characters) of a byte offset.
std::pair<size_t, size_t> LineAndColumn(std::string_view text, size_t offset) {
    if (offset > text.size()) offset = text.size();
    size_t line = 1, lineStart = 0;
    // Comparing single bytes is enough here: in UTF-8 every byte of a multi-byte character is 0x80
    // or above, so none can look like a line feed.
    for (size_t i = 0; i < offset; ++i)
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    size_t col = 1;
    for (size_t i = lineStart; i < offset; i += DecodeUtf8(text, i).length) ++col;
    return {line, col};
}

bool IsXmlBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::string DeclaredEncoding(std::string_view text) {
    // The blank after "<?xml" keeps other processing instructions, such as "<?xml-stylesheet",
    // from being taken for the declaration.
    if (text.substr(0, 5) != "<?xml" || text.size() < 6 || !IsXmlBlank(text[5])) return {};
    size_t end = text.find("?>");
    if (end == std::string_view::npos) return {};
    // The search stays in front of "?>", so the word "encoding" in the body of the document is not
    // found.
    std::string_view decl = text.substr(0, end);
    size_t p = decl.find("encoding");
    if (p == std::string_view::npos) return {};
    p += 8;
    while (p < decl.size() && IsXmlBlank(decl[p])) ++p;
    if (p >= decl.size() || decl[p] != '=') return {};
    ++p;
    while (p < decl.size() && IsXmlBlank(decl[p])) ++p;
    if (p >= decl.size() || (decl[p] != '"' && decl[p] != '\'')) return {};
    char q = decl[p++];
    // The value ends at the same kind of quote that opened it; an unclosed value counts as no
    // encoding.
    size_t close = decl.find(q, p);
    if (close == std::string_view::npos) return {};
    return std::string(decl.substr(p, close - p));
}

TPatternDocument::TPatternDocument() : doc_(std::make_unique<pugi::xml_document>()) {}
TPatternDocument::~TPatternDocument() = default;

void TPatternDocument::Clear() { doc_->reset(); }

bool TPatternDocument::IsEmpty() const { return !doc_->document_element(); }

TXmlNode TPatternDocument::Root() const { return TXmlNode(doc_->document_element()); }

void TPatternDocument::LoadFromBytes(std::string_view bytes) {
    TDiagnostics firstRaises;
    LoadFromBytes(bytes, firstRaises);
}

void TPatternDocument::LoadFromUnicodeText(std::string_view utf8) {
    TDiagnostics firstRaises;
    LoadFromUnicodeText(utf8, firstRaises);
}

void TPatternDocument::LoadFromBytes(std::string_view bytes, TDiagnostics& diag) {
    // Runs before decoding, so a failure there also leaves the document empty rather than holding
    // the previous pattern.
    Clear();
    TTextBom bom = DetectBom(bytes);
    if (bom != TTextBom::None) {
        Parse(DecodeUnicodeText(bytes, bom), diag);
        return;
    }
    std::string enc = AnsiLowerCase(DeclaredEncoding(bytes));
    if (enc.empty() || enc == "utf-8" || enc == "utf8") {
        Parse(DecodeUnicodeText(bytes, TTextBom::None), diag);
    } else if (enc == "windows-1251" || enc == "cp1251" || enc == "win1251") {
        Parse(CodePageToUtf8(bytes, CodePage::Ansi1251), diag);
    } else {
        diag.Report<EPatternError>(
            {"", "encoding", 1, 1, "Неподдерживаемая кодировка документа : " + DeclaredEncoding(bytes)});
    }
}

void TPatternDocument::LoadFromUnicodeText(std::string_view utf8, TDiagnostics& diag) {
    Clear();
    // A byte-order mark left in front of the text is not part of the document.
    if (DetectBom(utf8) == TTextBom::Utf8) utf8.remove_prefix(3);
    Parse(utf8, diag);
}

void TPatternDocument::Parse(std::string_view utf8, TDiagnostics& diag) {
    // Whitespace-only text is kept where it is an element's whole content
    // (a blank decimal separator, say), not between elements.
    constexpr unsigned kOptions = pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single;
    // The encoding is passed explicitly because text converted from Windows-1251 still carries its
    // old declaration.
    pugi::xml_parse_result r = doc_->load_buffer(utf8.data(), utf8.size(), kOptions, pugi::encoding_utf8);
    if (r) return;
    // pugixml keeps what it parsed before the fault; the reset drops that partial tree.
    doc_->reset();
    auto [line, col] = LineAndColumn(utf8, r.offset < 0 ? 0 : size_t(r.offset));
    diag.Report<EPatternError>({"", "", int(line), int(col),
                                "Ошибка разбора XML : " + std::string(r.description()) + " (строка " +
                                    std::to_string(line) + ", позиция " + std::to_string(col) + ")"});
}

std::string TPatternDocument::WriteToString() const {
    std::ostringstream out;
    // The flag only stops pugixml from adding a declaration of its own; one that was parsed is a
    // node of the tree and is still written.
    doc_->save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return out.str();
}

}  // namespace lgx

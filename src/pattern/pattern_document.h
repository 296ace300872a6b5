// The pattern document: one XML document in memory, loaded from text and read
// through TXmlNode. Loading replaces the whole tree; handles taken before a
// load no longer point into the document.
//
// Two ways in:
//  - LoadFromBytes: bytes as a file holds them, decoded by the byte-order mark
//    or, without one, by the encoding of the XML declaration (UTF-8 when the
//    declaration names none; "windows-1251" is the 8-bit one patterns use).
//  - LoadFromUnicodeText: text the program already holds as Unicode (UTF-8),
//    such as REP_XML from the database, whose connection delivers UTF-8
//    whatever the stored declaration says; the declaration is kept as text
//    but not applied a second time.
// A text that is not well-formed XML raises EPatternError with the parser's
// message and the line and column of the fault; the document is then empty.
// The loads that take a TDiagnostics report it there instead (raised when the
// sink stops at the first problem, the same exception and text).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "infra/diagnostics.h"
#include "pattern/xml_node.h"

namespace lgx {

class TPatternDocument {
public:
    TPatternDocument();
    ~TPatternDocument();
    TPatternDocument(const TPatternDocument&) = delete;
    TPatternDocument& operator=(const TPatternDocument&) = delete;

    void LoadFromBytes(std::string_view bytes);
    void LoadFromUnicodeText(std::string_view utf8);
    void LoadFromBytes(std::string_view bytes, TDiagnostics& diag);
    void LoadFromUnicodeText(std::string_view utf8, TDiagnostics& diag);
    void Clear();

    bool IsEmpty() const;
    // The document element; null when nothing is loaded.
    TXmlNode Root() const;
    // The whole document as UTF-8 XML text (declaration included when the
    // document has one).
    std::string WriteToString() const;

private:
    void Parse(std::string_view utf8, TDiagnostics& diag);

    std::unique_ptr<pugi::xml_document> doc_;
};

// The encoding named in the XML declaration at the start of the text (without
// a byte-order mark), as written; empty when there is no declaration or it
// names none.
std::string DeclaredEncoding(std::string_view text);

}  // namespace lgx

// An XML file written as it is made: the declaration and the root's start tag
// first, then one finished subtree after another, then the root's end tag.
// Only one subtree is held in memory at a time, so a document of any length
// costs no more than its largest element. The bytes go to a temporary file
// beside the target that replaces it only when Finish succeeds, so a failed
// run leaves no partial file behind.
#pragma once

#include <string>

#include <pugixml.hpp>

#include "platform/replacing_file.h"

namespace lgx {

class TXmlStreamFile {
public:
    // Creates the temporary file and writes the UTF-8 declaration (no
    // byte-order mark) and rootStartTag, a start tag built from our own
    // constant names and values. Raises on failure.
    void Open(const std::string& path, const std::string& rootStartTag);
    // Appends node with its subtree, indented one level below the root.
    void WriteChild(const pugi::xml_node& node);
    // Writes the root's end tag and puts the file in place. Raises on failure.
    void Finish(const std::string& rootName);

private:
    void Flush(bool force);
    [[noreturn]] void Fail() const;

    std::string path_;
    std::string buf_;
    TReplacingFile file_;
};

}  // namespace lgx

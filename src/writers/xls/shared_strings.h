// The distinct texts of a sheet, each stored once (the shared string table of
// both spreadsheet formats). Texts are kept in large blocks, not one heap string
// each, so a big sheet stays small in memory.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lgx::xls {

class SharedStrings {
public:
    struct Entry {
        const char* data;
        uint32_t bytes;
        uint32_t utf16Units;
        float width;  // TextWidth
        bool latin1;  // all characters below 256
    };

    // The index of the text, adding it when new. Throws ESheetError for text that
    // is not UTF-8.
    uint32_t Add(std::string_view utf8);

    uint32_t Count() const { return static_cast<uint32_t>(entries_.size()); }
    const Entry& At(uint32_t index) const { return entries_[index]; }
    std::string_view Text(uint32_t index) const { return {entries_[index].data, entries_[index].bytes}; }

private:
    std::string_view Store(std::string_view text);

    std::vector<Entry> entries_;
    std::unordered_map<std::string_view, uint32_t> index_;
    std::vector<std::unique_ptr<char[]>> blocks_;
    char* free_ = nullptr;
    size_t freeBytes_ = 0;
};

}  // namespace lgx::xls

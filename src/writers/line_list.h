// The text lines of a file being built in memory. Lines are kept back to back
// in large blocks (no allocation per line); a line can later be replaced or
// deleted by its index, and deleting keeps the indexes of the other lines, so
// an index taken at Append stays valid for the life of the list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace lgx {

class TLineList {
public:
    // Room for that many lines without growing the index.
    void Reserve(size_t lines);
    // Appends a line and returns its index.
    size_t Append(std::string_view line);
    // Puts another text in place of the line.
    void Replace(size_t index, std::string_view line);
    // Removes the line from the list's content.
    void Delete(size_t index);
    void Clear();

    // Lines present (deleted ones not counted).
    size_t Count() const { return entries_.size() - deleted_; }
    // Indexes handed out so far (deleted lines counted).
    size_t Size() const { return entries_.size(); }
    std::string_view Line(size_t index) const;
    bool Deleted(size_t index) const { return entries_[index].length == kDeleted; }

    // Calls f(line) for every present line, in order.
    template <class F>
    void ForEach(F&& f) const {
        for (const Entry& e : entries_)
            if (e.length != kDeleted) f(std::string_view(blocks_[e.block].get() + e.offset, e.length));
    }

    // Bytes held by the list.
    size_t MemoryBytes() const;

private:
    static constexpr uint32_t kDeleted = UINT32_MAX;
    static constexpr size_t kBlockSize = size_t{1} << 20;

    struct Entry {
        uint32_t block;
        uint32_t offset;
        uint32_t length;
    };

    Entry Store(std::string_view line);

    std::vector<std::unique_ptr<char[]>> blocks_;
    std::vector<size_t> blockSizes_;
    static constexpr size_t kNoBlock = SIZE_MAX;
    size_t cur_ = kNoBlock;  // the block being filled
    size_t used_ = 0;        // bytes used in it
    std::vector<Entry> entries_;
    size_t deleted_ = 0;
};

}  // namespace lgx

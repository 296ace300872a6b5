/*
 * Gives each distinct text an index: Add looks it up, measures it, copies it into a block and
 * records the copy. The index keys and entries point into the blocks, which stay put when blocks_
 * grows, so these views remain valid.
 */
#include "writers/xls/shared_strings.h"

#include <cstring>

#include "writers/xls/column_width.h"
#include "writers/xls/utf16_text.h"

namespace lgx::xls {

namespace {
constexpr size_t kBlockBytes = 1 << 20;
}

std::string_view SharedStrings::Store(std::string_view text) {
    if (text.size() > freeBytes_) {
        // A text over a quarter block (262144 bytes) that does not fit gets its own block, so
        // switching blocks wastes less than that.
        const size_t size = text.size() > kBlockBytes / 4 ? text.size() : kBlockBytes;
        blocks_.push_back(std::make_unique<char[]>(size));
        char* block = blocks_.back().get();
        if (size != kBlockBytes) {
            // A long text gets a block of its own; the current block stays open.
            std::memcpy(block, text.data(), text.size());
            return {block, text.size()};
        }
        free_ = block;
        freeBytes_ = size;
    }
    char* p = free_;
    if (!text.empty()) std::memcpy(p, text.data(), text.size());
    free_ += text.size();
    freeBytes_ -= text.size();
    return {p, text.size()};
}

uint32_t SharedStrings::Add(std::string_view utf8) {
    if (auto it = index_.find(utf8); it != index_.end()) return it->second;
    // Measured before storing, so text rejected here leaves nothing behind.
    const Utf16Measure m = MeasureUtf16(utf8);
    const std::string_view stored = Store(utf8);
    const auto index = static_cast<uint32_t>(entries_.size());
    entries_.push_back({stored.data(), static_cast<uint32_t>(stored.size()), static_cast<uint32_t>(m.units),
                        static_cast<float>(TextWidth(stored)), m.latin1});
    index_.emplace(stored, index);
    return index;
}

}  // namespace lgx::xls

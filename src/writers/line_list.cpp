/*
 * Copies lines into 1 MiB blocks and keeps one small entry per line with its block, offset and
 * length. Append and Replace both go through Store, which only adds bytes; Replace and Delete
 * change just the entry, so superseded text keeps its space until Clear. Blocks stay in place
 * until then, so a view from Line remains readable while lines are added.
 */
#include "writers/line_list.h"

#include <cstring>

#include "infra/errors.h"

namespace lgx {

TLineList::Entry TLineList::Store(std::string_view line) {
    // The length UINT32_MAX marks a deleted entry, so a real line must stay shorter; the check
    // also keeps the cast below lossless.
    if (line.size() >= kDeleted) throw ELgxError("Слишком длинная строка файла выгрузки");
    const uint32_t length = static_cast<uint32_t>(line.size());
    if (line.size() > kBlockSize) {
        // A line larger than a block gets a block of its own; the block being
        // filled stays the same.
        auto own = std::make_unique_for_overwrite<char[]>(line.size());
        std::memcpy(own.get(), line.data(), line.size());
        blocks_.push_back(std::move(own));
        blockSizes_.push_back(line.size());
        return Entry{static_cast<uint32_t>(blocks_.size() - 1), 0, length};
    }
    // A line never spans two shared blocks: with 1048570 bytes used, a line of 10 would pass
    // 1048576, so it opens a new block and the last 6 bytes stay unused.
    if (cur_ == kNoBlock || used_ + line.size() > kBlockSize) {
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlockSize));
        blockSizes_.push_back(kBlockSize);
        cur_ = blocks_.size() - 1;
        used_ = 0;
    }
    // An empty view may carry a null pointer, which memcpy must not get even for zero bytes.
    if (!line.empty()) std::memcpy(blocks_[cur_].get() + used_, line.data(), line.size());
    Entry e{static_cast<uint32_t>(cur_), static_cast<uint32_t>(used_), length};
    used_ += line.size();
    return e;
}

void TLineList::Reserve(size_t lines) { entries_.reserve(lines); }

size_t TLineList::Append(std::string_view line) {
    entries_.push_back(Store(line));
    return entries_.size() - 1;
}

void TLineList::Replace(size_t index, std::string_view line) {
    Entry e = Store(line);
    Entry& old = entries_.at(index);
    // Replacing a deleted line brings it back, so Count includes it again.
    if (old.length == kDeleted) --deleted_;
    old = e;
}

void TLineList::Delete(size_t index) {
    Entry& e = entries_.at(index);
    if (e.length == kDeleted) return;
    e.length = kDeleted;
    ++deleted_;
}

void TLineList::Clear() {
    blocks_.clear();
    blockSizes_.clear();
    entries_.clear();
    cur_ = kNoBlock;
    used_ = 0;
    deleted_ = 0;
}

std::string_view TLineList::Line(size_t index) const {
    const Entry& e = entries_.at(index);
    if (e.length == kDeleted) return {};
    return std::string_view(blocks_[e.block].get() + e.offset, e.length);
}

size_t TLineList::MemoryBytes() const {
    size_t n = entries_.capacity() * sizeof(Entry) + blocks_.capacity() * sizeof(blocks_[0]) +
               blockSizes_.capacity() * sizeof(size_t);
    for (size_t s : blockSizes_) n += s;
    return n;
}

}  // namespace lgx

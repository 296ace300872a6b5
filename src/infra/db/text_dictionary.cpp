/*
 * Stores each accepted text once and identifies it by its index in the parallel vectors texts_,
 * lengths_ and hashes_. Intern looks a text up through the hash table in slots_ and copies a new
 * one into the current chunk. Chunks are not moved or freed until Clear, so the pointers in texts_
 * stay valid while the vectors grow.
 */
#include "infra/db/text_dictionary.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace lgx {
namespace {

// Text chunks grow from 4 KB to 256 KB: most queries hold a few short texts.
constexpr size_t kFirstChunk = size_t(4) * 1024;
constexpr size_t kChunk = size_t(256) * 1024;
// After this many texts, a column whose texts are more than half distinct takes no new ones.
constexpr uint64_t kTrial = 4096;

uint32_t HashOf(std::string_view s) { return uint32_t(std::hash<std::string_view>{}(s)); }

}  // namespace

// Relies on a power-of-two table with at least one empty slot, which ends the probing. With 64
// slots, hash 70 starts at slot 70 & 63 = 6, then tries 7, 8 and so on. On a miss, slot is left at
// the free place where Intern puts the new text.
int64_t TTextDictionary::Find(std::string_view text, uint32_t hash, size_t& slot) const {
    const size_t mask = slots_.size() - 1;
    for (slot = hash & mask;; slot = (slot + 1) & mask) {
        const uint32_t e = slots_[slot];
        if (e == 0) return kInline;
        const uint32_t n = e - 1;
        if (hashes_[n] == hash && lengths_[n] == text.size() && std::memcmp(texts_[n], text.data(), text.size()) == 0)
            return n;
    }
}

void TTextDictionary::Grow() {
    std::vector<uint32_t> old = std::move(slots_);
    slots_.assign(std::max<size_t>(old.size() * 2, 64), 0);
    const size_t mask = slots_.size() - 1;
    // The stored texts are distinct, so their saved hashes are enough to place them again and no
    // bytes are compared.
    for (uint32_t e : old) {
        if (e == 0) continue;
        size_t s = hashes_[e - 1] & mask;
        while (slots_[s] != 0) s = (s + 1) & mask;
        slots_[s] = e;
    }
}

int64_t TTextDictionary::Intern(std::string_view text) {
    ++seen_;
    if (slots_.empty()) Grow();
    const uint32_t hash = HashOf(text);
    size_t slot;
    const int64_t found = Find(text, hash, slot);
    if (found != kInline || closed_) return found;
    // seen_ counts repeats too. At the 4096th call a new text is still taken with 2048 stored, but
    // refused with 2049. Texts already stored are still found after closing.
    if (seen_ >= kTrial && texts_.size() * 2 > seen_) {
        closed_ = true;
        return kInline;
    }
    if (texts_.size() >= UINT32_MAX - 1) return kInline;
    if (chunks_.empty() || chunkUsed_ + text.size() > chunkBytes_) {
        // Chunk sizes double from 4 KB to 256 KB at the seventh chunk. A longer text gets a chunk
        // of exactly its own size.
        chunkBytes_ = std::max(std::min(kChunk, kFirstChunk << std::min<size_t>(chunks_.size(), 6)), text.size());
        chunks_.emplace_back(new char[chunkBytes_]);
        storeBytes_ += chunkBytes_;
        chunkUsed_ = 0;
    }
    char* at = chunks_.back().get() + chunkUsed_;
    std::memcpy(at, text.data(), text.size());
    chunkUsed_ += text.size();
    const uint32_t n = uint32_t(texts_.size());
    texts_.push_back(at);
    lengths_.push_back(uint32_t(text.size()));
    hashes_.push_back(hash);
    slots_[slot] = n + 1;
    // The table stays at most half full: the 33rd text in 64 slots doubles it. Growing must wait
    // until slot has been used, because it moves the entries.
    if (texts_.size() * 2 > slots_.size()) Grow();
    return n;
}

void TTextDictionary::Clear() {
    seen_ = 0;
    closed_ = false;
    slots_.clear();
    slots_.shrink_to_fit();
    texts_.clear();
    texts_.shrink_to_fit();
    lengths_.clear();
    lengths_.shrink_to_fit();
    hashes_.clear();
    hashes_.shrink_to_fit();
    chunks_.clear();
    chunkBytes_ = chunkUsed_ = storeBytes_ = 0;
}

size_t TTextDictionary::MemoryBytes() const {
    return storeBytes_ + slots_.capacity() * sizeof(uint32_t) + texts_.capacity() * sizeof(const char*) +
           (lengths_.capacity() + hashes_.capacity()) * sizeof(uint32_t);
}

}  // namespace lgx

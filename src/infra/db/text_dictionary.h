// The distinct texts of one result column, each held once, so that a cell can
// hold a text's number instead of its bytes (names of goods, suppliers and
// departments repeat on many rows). A column whose texts hardly repeat stops
// taking new ones: unique texts then stay in their cells and pay for no entry.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace lgx {

class TTextDictionary {
public:
    static constexpr int64_t kInline = -1;

    // The text's number, the text added when it is new and still taken;
    // kInline when the cell is to hold the text itself. A text, once given a
    // number, always gets that number.
    int64_t Intern(std::string_view text);
    std::string_view Text(uint64_t number) const { return {texts_[number], lengths_[number]}; }
    size_t Size() const { return texts_.size(); }

    void Clear();
    size_t MemoryBytes() const;

private:
    int64_t Find(std::string_view text, uint32_t hash, size_t& slot) const;
    void Grow();

    uint64_t seen_ = 0;
    bool closed_ = false;
    std::vector<uint32_t> slots_;  // open addressing: number + 1, 0 when empty
    std::vector<const char*> texts_;
    std::vector<uint32_t> lengths_;
    std::vector<uint32_t> hashes_;
    std::vector<std::unique_ptr<char[]>> chunks_;
    size_t chunkBytes_ = 0;
    size_t chunkUsed_ = 0;
    size_t storeBytes_ = 0;
};

}  // namespace lgx

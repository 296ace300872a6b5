// Writes BIFF records (2-byte type, 2-byte length, data) into a byte sink,
// through a buffer. The data of one record is at most 8,224 bytes; longer data
// continues in CONTINUE records, which the caller starts (RecordSpace tells
// how much still fits).
#pragma once

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace lgx::xls {

class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void Write(const uint8_t* data, size_t size) = 0;
};

class VectorSink : public ByteSink {
public:
    void Write(const uint8_t* data, size_t size) override { bytes.insert(bytes.end(), data, data + size); }
    std::vector<uint8_t> bytes;
};

class BiffRecordWriter {
public:
    static constexpr size_t kMaxRecordData = 8224;

    explicit BiffRecordWriter(ByteSink& sink, size_t bufferSize = 256 * 1024);
    BiffRecordWriter(const BiffRecordWriter&) = delete;
    BiffRecordWriter& operator=(const BiffRecordWriter&) = delete;

    void Begin(uint16_t type) {
        if (open_) throw std::logic_error("BIFF record not ended");
        if (buf_.size() - used_ < 4 + kMaxRecordData) Flush();
        recordStart_ = used_;
        used_ += 4;
        PutLE(buf_.data() + recordStart_, type);
        open_ = true;
    }
    void End() {
        PutLE(buf_.data() + recordStart_ + 2, static_cast<uint16_t>(RecordSize()));
        open_ = false;
    }

    void U8(uint8_t v) { Reserve(1)[0] = v; }
    void U16(uint16_t v) { PutLE(Reserve(2), v); }
    void U32(uint32_t v) { PutLE(Reserve(4), v); }
    void F64(double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        PutLE(Reserve(8), bits);
    }
    void Bytes(const void* data, size_t size) { std::memcpy(Reserve(size), data, size); }

    // Data bytes of the open record so far, and how many more fit.
    size_t RecordSize() const { return used_ - recordStart_ - 4; }
    size_t RecordSpace() const { return kMaxRecordData - RecordSize(); }

    // Stream offset of the next byte written.
    uint64_t Position() const { return flushed_ + used_; }

    // Passes the buffered records to the sink; only between records.
    void Flush();

    template <typename T>
    static void PutLE(uint8_t* p, T v) {
        for (size_t i = 0; i < sizeof(T); ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
    }

private:
    uint8_t* Reserve(size_t n) {
        if (!open_ || RecordSize() + n > kMaxRecordData) throw std::logic_error("BIFF record overflow");
        uint8_t* p = buf_.data() + used_;
        used_ += n;
        return p;
    }

    ByteSink& sink_;
    std::vector<uint8_t> buf_;
    size_t used_ = 0;
    size_t recordStart_ = 0;
    uint64_t flushed_ = 0;
    bool open_ = false;
};

}  // namespace lgx::xls

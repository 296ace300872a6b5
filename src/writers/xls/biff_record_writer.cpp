/*
 * Passes finished records to the sink and moves their size into flushed_, so that Position keeps
 * counting across flushes.
 */
#include "writers/xls/biff_record_writer.h"

namespace lgx::xls {

BiffRecordWriter::BiffRecordWriter(ByteSink& sink, size_t bufferSize)
    : sink_(sink), buf_(std::max(bufferSize, 4 * (4 + kMaxRecordData))) {}

void BiffRecordWriter::Flush() {
    if (open_) throw std::logic_error("BIFF flush inside a record");
    if (used_ == 0) return;
    sink_.Write(buf_.data(), used_);
    flushed_ += used_;
    used_ = 0;
}

}  // namespace lgx::xls

/*
 * Gathers the XML text in one string and passes it to the file in large blocks. Open starts the
 * string, each WriteChild prints a node onto it, and Finish adds the end tag, forces out the rest
 * and commits.
 */
#include "writers/xml/xml_stream_file.h"

#include "infra/errors.h"
#include "platform/files.h"

namespace lgx {

namespace {
// Written to the disk in blocks of about this size.
constexpr size_t kFlushBytes = size_t{1} << 20;
constexpr const char* kIndent = "  ";

struct TStringWriter : pugi::xml_writer {
    std::string& out;
    explicit TStringWriter(std::string& o) : out(o) {}
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};
}  // namespace

void TXmlStreamFile::Fail() const {
    throw ELgxError("Ошибка записи файла " + path_ + " : " + OsErrorText(LastOsErrorCode()));
}

void TXmlStreamFile::Open(const std::string& path, const std::string& rootStartTag) {
    path_ = path;
    if (!file_.Open(path)) Fail();
    // The size is tested only after a whole node is printed, so the buffer can run past 1 MiB; the
    // extra 64 KiB leaves room for that.
    buf_.reserve(kFlushBytes + 64 * 1024);
    buf_ = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    buf_ += rootStartTag;
    buf_ += '\n';
}

void TXmlStreamFile::WriteChild(const pugi::xml_node& node) {
    TStringWriter w(buf_);
    node.print(w, kIndent, pugi::format_indent, pugi::encoding_utf8, 1);
    Flush(false);
}

void TXmlStreamFile::Flush(bool force) {
    // 1048575 bytes still wait, 1048576 are written.
    if (!force && buf_.size() < kFlushBytes) return;
    if (!buf_.empty() && !file_.Write(buf_.data(), buf_.size())) Fail();
    buf_.clear();
}

void TXmlStreamFile::Finish(const std::string& rootName) {
    buf_ += "</" + rootName + ">\n";
    // Forced, as the tail is usually shorter than a block and must be written before Commit.
    Flush(true);
    if (!file_.Commit()) Fail();
}

}  // namespace lgx
